/*
 * Turns an HTML reply into plain text for the address search. bodyInner cuts out the body,
 * htmlBodyText turns <br> into line breaks and strips the tags, and decodeReferences, through
 * characterReference, replaces character references last. Because references come last, an escaped
 * "&lt;b&gt;" ends as literal text and is not taken for a tag.
 */
#include "HtmlBodyText.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>

namespace {

QString bodyInner(const QString &html)
{
    static const QRegularExpression open(QStringLiteral("<body\\b[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = open.match(html);
    if (!match.hasMatch())
        return html;
    const qsizetype start = match.capturedEnd();
    const qsizetype end = html.indexOf(QStringLiteral("</body"), start, Qt::CaseInsensitive);
    // A body with no closing tag runs to the end of the text.
    return html.mid(start, end < 0 ? -1 : end - start);
}

QString characterReference(const QString &name)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral(" ")},
    };
    // Names are looked up case-insensitively, so &AMP; also gives "&"; an unknown name gives an
    // empty text.
    if (!name.startsWith(u'#'))
        return named.value(name.toLower());
    bool ok = false;
    const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16)
                                                                              : name.mid(1).toUInt(&ok, 10);
    // Code 0, values past the Unicode range and surrogate halves give an empty text, which leaves
    // the reference as written. &#65; gives the single character with code 65.
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    const char32_t ch = code;
    return QString::fromUcs4(&ch, 1);
}

QString decodeReferences(const QString &text)
{
    static const QRegularExpression reference(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString replacement = characterReference(match.captured(1));
        if (replacement.isEmpty())
            continue; // unknown references stay as written
        // An unknown reference leaves last where it was, so its text is copied along with the next
        // stretch.
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += replacement;
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

} // namespace

QString htmlBodyText(const QString &html)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br\\b[^>]*>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = bodyInner(html);
    // Line breaks are put in before tags are removed; otherwise tag removal would drop <br> with
    // the rest.
    text.replace(lineBreak, QStringLiteral("\n"));
    text.remove(tag);
    return decodeReferences(text);
}

bool looksLikeHtml(const QByteArray &contentType, const QString &text)
{
    return contentType.toLower().contains("html") ||
           text.contains(QStringLiteral("<body"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("<html"), Qt::CaseInsensitive);
}
