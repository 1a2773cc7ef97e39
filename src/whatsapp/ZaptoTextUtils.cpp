/*
 * Three small helpers: a digit filter that hands off to SoNumero, a developer warning box that
 * reads the current developer-notice text at call time (so it follows the last installed
 * language), and a line splitter.
 */
#include "whatsapp/ZaptoTextUtils.h"

#include "services/MessageBoxHook.h"
#include "services/funcoes.h"
#include "whatsapp/ZaptoText.h"

using namespace Qt::StringLiterals;

QString TrazApenasNumeros(const QString &PValor)
{
    return SoNumero(PValor);
}

void WarningDesenv(const QString &Pvalor)
{
    ShowWarning(TZaptoText::Text(Tx_DeveloperNotice) + u"\r"_s + Pvalor);
}

QStringList TextListLines(const QString &PText)
{
    QStringList lines;
    qsizetype start = 0;
    // A CR directly followed by LF is taken as one break by stepping over the LF. Example:
    // "a\r\nb" appends "a" at i=1, skips to i=2, sets start=3, and the tail adds "b".
    for (qsizetype i = 0; i < PText.size(); ++i) {
        const QChar ch = PText.at(i);
        if (ch != u'\r' && ch != u'\n')
            continue;
        lines.append(PText.mid(start, i - start));
        if (ch == u'\r' && i + 1 < PText.size() && PText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A trailing break leaves start equal to the size, so no empty last line is added; an empty
    // text gives an empty list.
    if (start < PText.size())
        lines.append(PText.mid(start));
    return lines;
}
