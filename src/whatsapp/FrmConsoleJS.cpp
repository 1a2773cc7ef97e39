/*
 * Prepares values for the page scripts. CaractersWeb escapes one text so it can sit inside a
 * quoted script literal. FrmConsole_JS_AlterVar walks a template once, from left to right, copying
 * text and putting in each known placeholder's escaped, trimmed value.
 */
#include "whatsapp/FrmConsoleJS.h"

QString CaractersWeb(const QString &vText)
{
    QString out;
    // Space is reserved for about one escape in every eight characters, to limit reallocation.
    out.reserve(vText.size() + vText.size() / 8);
    const qsizetype size = vText.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = vText.at(i);
        switch (c.unicode()) {
        // A CR that is not followed by LF is dropped. With "a\r\nb", the pair becomes the two
        // characters backslash and n, and the LF is skipped.
        case u'\r':
            // A line break reaches the page only when written as CR LF.
            if (i + 1 < size && vText.at(i + 1) == u'\n') {
                out += u"\\n";
                ++i;
            }
            break;
        // An LF only reaches here when no CR came before it, so it is dropped.
        case u'\n':
            break;
        case u'"':
            out += u"\\\"";
            break;
        case u'\'':
            out += u"\\'";
            break;
        case u'\\':
            // The robot's texts mark their line breaks as backslash-n; every other backslash is
            // a character of the text.
            if (i + 1 < size && vText.at(i + 1) == u'n') {
                out += u"\\n";
                ++i;
            } else {
                out += u"\\\\";
            }
            break;
        // These two characters end a line inside a string literal in older JavaScript engines, so
        // they go out as escapes.
        case 0x2028:
            out += u"\\u2028";
            break;
        case 0x2029:
            out += u"\\u2029";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString FrmConsole_JS_AlterVar(QStringView PScript, std::initializer_list<TScriptValue> PValues)
{
    static constexpr QStringView open = u"<#";
    static constexpr QStringView close = u"#>";
    QString out;
    out.reserve(PScript.size());
    qsizetype from = 0;
    while (from < PScript.size()) {
        // With "x<#A#>y" and a value for A, start is 1 and end is 4. The name read is "A" and the
        // output becomes "x" + value + "y".
        const qsizetype start = PScript.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype end = PScript.indexOf(close, start + open.size());
        // A "<#" with no "#>" after it ends the search. The rest is then copied unchanged.
        if (end < 0)
            break;
        const QStringView name = PScript.mid(start + open.size(), end - start - open.size());
        const TScriptValue *value = nullptr;
        for (const TScriptValue &candidate : PValues) {
            // Values with an empty Name never match. When two values share a name, the first one
            // wins.
            if (!candidate.Name.isEmpty() && name.compare(candidate.Name, Qt::CaseInsensitive) == 0) {
                value = &candidate;
                break;
            }
        }
        if (value) {
            out += PScript.mid(from, start - from);
            // The value is trimmed after escaping, so only outer blanks go. "  Ana \r\n" gives
            // "Ana \n", because the escaped break is not whitespace.
            out += CaractersWeb(value->Value).trimmed();
            from = end + close.size();
        } else {
            // Not ours: keep "<#" and look for the next placeholder right after it.
            out += PScript.mid(from, start + open.size() - from);
            // Only the "<#" is skipped, so a real placeholder that starts inside a rejected name
            // is still found.
            from = start + open.size();
        }
    }
    // Whatever follows the last replacement, or a rejected or unclosed "<#", is copied as it is.
    out += PScript.mid(from);
    return out;
}
