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

QStringList TextListLines(const QString &PText)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < PText.size(); ++i) {
        const QChar ch = PText.at(i);
        if (ch != u'\r' && ch != u'\n')
            continue;
        lines.append(PText.mid(start, i - start));
        if (ch == u'\r' && i + 1 < PText.size() && PText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < PText.size())
        lines.append(PText.mid(start));
    return lines;
}
