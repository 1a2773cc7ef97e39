#include "whatsapp/ZaptoTextUtils.h"

#include "services/MessageBoxHook.h"
#include "whatsapp/ZaptoText.h"

using namespace Qt::StringLiterals;

QString TrazApenasNumeros(const QString &PValor)
{
    QString digits;
    digits.reserve(PValor.size());
    for (const QChar ch : PValor) {
        // Only ASCII digits: other Unicode digits are not part of a phone number.
        if (ch >= u'0' && ch <= u'9')
            digits.append(ch);
    }
    return digits;
}

void WarningDesenv(const QString &Pvalor)
{
    ShowWarning(TZaptoText::Text(Tx_DeveloperNotice) + u"\r"_s + Pvalor);
}
