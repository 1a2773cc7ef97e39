#include "services/funcoes.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct SplitCase
{
    QString text;
    QString separators;
    QString blanks;
    QStringList expected;
};

TEST(SplitTokens, FollowsTheSplittingRule)
{
    const std::vector<SplitCase> cases = {
        {u"a|b||c"_s, u"|"_s, u""_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"|a|"_s, u"|"_s, u""_s, {u"a"_s}},
        {u"a 'x|y' b|c"_s, u"|"_s, u""_s, {u"a 'x|y' b"_s, u"c"_s}},
        {u""_s, u"|"_s, u""_s, {}},
        {u"|||"_s, u"|"_s, u""_s, {}},
        // CR and LF always separate and are skipped at the start of a piece.
        {u"a\r\nb\nc\rd|e"_s, u"|"_s, u""_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}},
        // Blanks are skipped only at the start; trailing ones stay.
        {u"a; b ;  c"_s, u";"_s, u" "_s, {u"a"_s, u"b "_s, u"c"_s}},
        {u"a; b"_s, u";"_s, u""_s, {u"a"_s, u" b"_s}},
        // Double quotes protect too, and the other quote character inside a quoted stretch is plain.
        {u"\"x;y\";z"_s, u";"_s, u""_s, {u"\"x;y\""_s, u"z"_s}},
        {u"\"it's;ok\";z"_s, u";"_s, u""_s, {u"\"it's;ok\""_s, u"z"_s}},
        // An unclosed quote lasts to the end of the text, line breaks included.
        {u"a|'b|c\nd"_s, u"|"_s, u""_s, {u"a"_s, u"'b|c\nd"_s}},
        {u"Rua A, 1 - Centro#-8,05#-34,88"_s,
         u"#"_s,
         u""_s,
         {u"Rua A, 1 - Centro"_s, u"-8,05"_s, u"-34,88"_s}},
        // Several separators at once.
        {u"a,b;c"_s, u",;"_s, u""_s, {u"a"_s, u"b"_s, u"c"_s}},
        // Characters above code 255 never separate.
        {u"a€b"_s, u"€"_s, u""_s, {u"a€b"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitTokens(c.text, c.separators, c.blanks), c.expected) << c.text.toStdString();
}

TEST(SplitQuoted, KeepsEveryPieceAsItIs)
{
    const std::vector<std::pair<QString, QStringList>> cases = {
        {u""_s, {u""_s}},
        {u"a;;b;"_s, {u"a"_s, u""_s, u"b"_s, u""_s}},
        {u"'x;y';\"z;\" w"_s, {u"'x;y'"_s, u"\"z;\" w"_s}},
        {u"a\nb; c"_s, {u"a\nb"_s, u" c"_s}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(SplitQuoted(text, u';'), expected) << text.toStdString();
}

} // namespace
