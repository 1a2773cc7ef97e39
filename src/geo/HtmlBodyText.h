#pragma once

#include <QString>

// The text of an HTML page's body: what lies between <body ...> and </body> (the whole text when
// there is no body tag), with <br> as a line break, other tags dropped and character references
// (&amp;, &#227;, &#xE3;, ...) turned into their characters.
QString htmlBodyText(const QString &html);

// Whether a reply is an HTML page, by its content type or its tags.
bool looksLikeHtml(const QByteArray &contentType, const QString &text);
