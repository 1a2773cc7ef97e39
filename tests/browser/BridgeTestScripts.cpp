/*
 * Checks the escaping that puts text into the page's JavaScript, and the filling of script
 * templates whose placeholders look like <#NAME#>. CaractersWeb is checked against expected
 * escapes, and FrmConsole_JS_AlterVar against whole filled scripts. The last test fills the Send
 * template and runs it in a real page whose stubs record each chat and text. There it checks that
 * every text arrives as meant and never runs as script.
 */
#include "BridgeTestPage.h"

#include "whatsapp/FrmConsoleJS.h"

#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One input text with its expected escaped form.
struct EscapeCase
{
    const char *name;
    QString text;
    QString escaped;
};

TEST(BridgeScripts, CaractersWebKeepsTextInsideItsLiteral)
{
    const std::vector<EscapeCase> cases = {
        {"plain", u"Olá, tudo bem? 🛵"_s, u"Olá, tudo bem? 🛵"_s},
        {"CR LF is a line break", u"a\r\nb"_s, u"a\\nb"_s},
        {"lone CR dropped", u"a\rb"_s, u"ab"_s},
        {"lone LF dropped", u"a\nb"_s, u"ab"_s},
        {"double quote", u"diz \"oi\""_s, u"diz \\\"oi\\\""_s},
        {"single quote", u"d'água"_s, u"d\\'água"_s},
        {"backslash-n stays a break", u"linha\\nlinha"_s, u"linha\\nlinha"_s},
        {"other backslash escaped", u"C:\\pasta"_s, u"C:\\\\pasta"_s},
        {"trailing backslash", u"fim\\"_s, u"fim\\\\"_s},
        {"escaped quote in text", u"\\\""_s, u"\\\\\\\""_s},
        {"line separators", u"a\u2028b\u2029c"_s, u"a\\u2028b\\u2029c"_s},
    };
    for (const EscapeCase &c : cases)
        EXPECT_EQ(CaractersWeb(c.text), c.escaped) << c.name;
}

TEST(BridgeScripts, TemplateIsFilledInOnePass)
{
    // Names ignore case, values are trimmed, a value is never searched again, unknown
    // placeholders stay as written.
    EXPECT_EQ(FrmConsole_JS_AlterVar(
                  u"f(\"<#MSG_PHONE#>\",\"<#msg_corpo#>\",\"<#OTHER#>\")",
                  {{u"msg_phone", u"  55119@c.us "_s}, {u"MSG_CORPO", u"<#MSG_PHONE#> \"x\""_s}}),
              u"f(\"55119@c.us\",\"<#MSG_PHONE#> \\\"x\\\"\",\"<#OTHER#>\")"_s);
    // A name that appears twice is replaced at each place.
    EXPECT_EQ(FrmConsole_JS_AlterVar(u"<#A#><#A#>", {{u"A", u"1"_s}}), u"11"_s);
    // A placeholder with no closing #> is left as written.
    EXPECT_EQ(FrmConsole_JS_AlterVar(u"<#A#", {{u"A", u"1"_s}}), u"<#A#"_s);
    // A stray <# with no close does not stop the scan from finding the placeholder after it.
    EXPECT_EQ(FrmConsole_JS_AlterVar(u"x <# <#A#>", {{u"A", u"1"_s}}), u"x <# 1"_s);
}

// Texts that must reach the page exactly as meant, whatever characters they carry.
struct PageCase
{
    const char *name;
    QString text;
    QString received;
};

// The received text differs from the sent one only where a backslash-n or a CR LF becomes a real
// line break.
std::vector<PageCase> pageCases()
{
    return {
        {"quotes", u"Ele disse \"oi\" e 'tchau'"_s, u"Ele disse \"oi\" e 'tchau'"_s},
        {"breaking out", u"\");window.HACKED=1;(\""_s, u"\");window.HACKED=1;(\""_s},
        {"breaking out with single quotes", u"');window.HACKED=1;('"_s, u"');window.HACKED=1;('"_s},
        {"escaping the closing quote", u"fim\\"_s, u"fim\\"_s},
        {"backslashes", u"a\\\\b \\t \\u0041"_s, u"a\\\\b \\t \\u0041"_s},
        {"backslash-n", u"*Pedido*\\nValor: R$ 10,00"_s, u"*Pedido*\nValor: R$ 10,00"_s},
        {"CR LF", u"um\r\ndois"_s, u"um\ndois"_s},
        {"template and markup", u"${window.HACKED=1}</script><b>"_s, u"${window.HACKED=1}</script><b>"_s},
        {"placeholder text", u"<#MSG_PHONE#> <#MSG_BASE64#>"_s, u"<#MSG_PHONE#> <#MSG_BASE64#>"_s},
        {"line separator", u"a\u2028b"_s, u"a\u2028b"_s},
    };
}

TEST(BridgeScripts, SendTemplateDeliversTextIntactInARealPage)
{
    QWebEngineProfile profile; // off the record: nothing is written to disk
    QWebEnginePage page(&profile);
    page.setHtml(u"<html><body></body></html>"_s);
    ASSERT_TRUE(waitFor([&] { return evalJs(&page, u"document.readyState"_s).toString() == u"complete"_s; }));
    // Stubs for the page: sendMessageToID records each chat and text pair in got, and the
    // composing call does nothing.
    evalJs(&page, u"window.got = []; window.Store = {WapQuery: {sendChatstateComposing: function(){}}};"
                  u"window.WAPI = {sendMessageToID: function(c, t) { got.push([c, t]); }};"_s);
    for (const PageCase &c : pageCases()) {
        evalJs(&page, u"got = []"_s);
        evalJs(&page, FrmConsole_JS_AlterVar(FrmConsoleJS::Send, {{u"MSG_PHONE", u"5511987654321@c.us"_s},
                                                                  {u"MSG_CORPO", c.text}}));
        // Exactly one send per case, to the given chat, carrying the text as expected.
        EXPECT_EQ(pageJson(&page, u"got"_s).toArray(),
                  (QJsonArray{QJsonArray{u"5511987654321@c.us"_s, c.received}}))
            << c.name;
    }
    // Had any text escaped its literal and run as script, HACKED would be defined.
    EXPECT_EQ(evalJs(&page, u"typeof window.HACKED"_s).toString(), u"undefined"_s);
}

} // namespace
