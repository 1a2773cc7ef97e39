// What the driver's send commands deliver in the stand-in page, as the SIM control API reports
// it and as the customer panel shows it.
#include "SimPageFixture.h"

#include "whatsapp/FrmConsoleJS.h"

#include <QBuffer>
#include <QImage>
#include <QVariantMap>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace FrmConsoleJS;

// The chat every case sends to. The loop checks that each delivery's "to" is this id, including
// the contact card, whose receiving chat is MSG_PHONE_DEST.
const QString kMaria = u"5581998765432@c.us"_s;

QString fill(QStringView script, std::initializer_list<TScriptValue> values)
{
    // Puts each value into the driver's template in the placeholder of the same name.
    return FrmConsole_JS_AlterVar(script, values);
}

QString pngDataAddress()
{
    // Builds an 8×8 dark green PNG as a data address. The file case compares the page's base64
    // field with this whole string, so the page must pass it on unchanged.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
}

// One send command and what it must deliver. The loop runs each case on an empty record and hands
// check the single message the page recorded.
struct SendCase
{
    const char *label;
    QString script; // the driver's template, filled
    std::function<void(const QVariantMap &sent)> check;
    // Only the contact card overrides this default.
    QString composingIn = kMaria; // where "typing..." shows first
};

} // namespace

using SimSendTest = SimPageTest;

// In the values, the C++ text "\\n" is a backslash followed by n. Each check expects a real line
// break in its place, so the templates must turn backslash-n into a newline.
TEST_F(SimSendTest, EverySendTemplateDeliversToTheChat)
{
    loginAndLoadScript();
    const QString picture = pngDataAddress();
    const std::vector<SendCase> cases = {
        {"text with line breaks and quotes",
         fill(
             Send,
             {{u"MSG_PHONE", kMaria},
              {u"MSG_CORPO",
               u"Olá, *Maria*! 🏍️\\nEscolha uma opção:\\n1 - Solicitar entrega\\nDigite \"sair\" para encerrar"_s}}),
         [](const QVariantMap &sent) {
             EXPECT_EQ(sent.value(u"type"_s).toString(), u"chat"_s);
             EXPECT_EQ(
                 sent.value(u"text"_s).toString(),
                 u"Olá, *Maria*! 🏍️\nEscolha uma opção:\n1 - Solicitar entrega\nDigite \"sair\" para encerrar"_s);
         }},
        {"file as data address",
         fill(SendBase64, {{u"MSG_PHONE", kMaria},
                           {u"MSG_NOMEARQUIVO", u"enviado.png"_s},
                           {u"MSG_CORPO", u"Sua entrega *123*\\nValor: R$ 12,50"_s},
                           {u"MSG_BASE64", picture}}),
         [picture](const QVariantMap &sent) {
             EXPECT_EQ(sent.value(u"type"_s).toString(), u"image"_s);
             EXPECT_EQ(sent.value(u"fileName"_s).toString(), u"enviado.png"_s);
             EXPECT_EQ(sent.value(u"caption"_s).toString(), u"Sua entrega *123*\nValor: R$ 12,50"_s);
             EXPECT_EQ(sent.value(u"text"_s).toString(), sent.value(u"caption"_s).toString());
             EXPECT_EQ(sent.value(u"mimetype"_s).toString(), u"image/png"_s);
             EXPECT_EQ(sent.value(u"base64"_s).toString(), picture);
         }},
        {"contact card",
         fill(SendContact, {{u"MSG_PHONE_DEST", kMaria},
                            {u"MSG_PHONE", u"5581999990000"_s},
                            {u"MSG_NAMECONTACT", u"Pakumo Entregas"_s}}),
         [](const QVariantMap &sent) {
             EXPECT_EQ(sent.value(u"type"_s).toString(), u"vcard"_s);
             EXPECT_EQ(sent.value(u"contactName"_s).toString(), u"Pakumo Entregas"_s);
             EXPECT_TRUE(
                 sent.value(u"vcard"_s).toString().contains(u"\nTEL;type=CELL;waid=5581999990000:"_s));
         },
         // The template shows "typing..." to the card's number rather than to the receiving chat.
         u"5581999990000@c.us"_s},
        {"location",
         fill(SendLocation, {{u"MSG_PHONE", kMaria},
                             {u"MSG_LAT", u"-8.0476"_s},
                             {u"MSG_LNG", u"-34.877"_s},
                             {u"MSG_CORPO", u"Nossa base"_s}}),
         [](const QVariantMap &sent) {
             EXPECT_EQ(sent.value(u"type"_s).toString(), u"location"_s);
             EXPECT_DOUBLE_EQ(sent.value(u"lat"_s).toDouble(), -8.0476);
             EXPECT_DOUBLE_EQ(sent.value(u"lng"_s).toDouble(), -34.877);
             EXPECT_EQ(sent.value(u"text"_s).toString(), u"Nossa base"_s);
         }},
        {"link",
         fill(SendLinkPreview, {{u"MSG_PHONE", kMaria},
                                {u"MSG_LINK", u"https://pakumo.example/rastreio/123"_s},
                                {u"MSG_CORPO", u"Acompanhe sua entrega"_s}}),
         [](const QVariantMap &sent) {
             EXPECT_EQ(sent.value(u"link"_s).toString(), u"https://pakumo.example/rastreio/123"_s);
             EXPECT_EQ(sent.value(u"text"_s).toString(),
                       u"Acompanhe sua entrega\nhttps://pakumo.example/rastreio/123"_s);
         }},
    };
    for (const SendCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the SIM records first, so that the previous case's message and "typing..." entry
        // do not count toward this case's size and composing checks.
        run(u"SIM.clear()"_s);
        run(c.script);
        const QVariantList sent = run(u"SIM.sent()"_s).toList();
        // If the count is wrong, the page's console lines are printed to show what the script
        // logged.
        ASSERT_EQ(sent.size(), 1) << page->lines.join(u'\n').toStdString();
        EXPECT_EQ(sent[0].toMap().value(u"to"_s).toString(), kMaria);
        c.check(sent[0].toMap());
        // "typing..." was shown once.
        EXPECT_EQ(run(u"SIM.composing().join()"_s).toString(), c.composingIn);
    }
}

// The body carries *Maria* and backslash-n. The panel must drop the asterisks and put the name in
// a strong element. It must also keep the break, which shows only because white-space is pre-wrap.
TEST_F(SimSendTest, CustomerPanelShowsTheRobotsLineBreaksAndMarkup)
{
    loginAndLoadScript();
    run(fill(Send, {{u"MSG_PHONE", kMaria}, {u"MSG_CORPO", u"Olá, *Maria*!\\nEscolha uma opção:"_s}}));

    const QString bubble = u"document.querySelector('#panel-messages .bubble .text')"_s;
    // The bubble may appear after the send returns, so the test polls for it and stops before
    // reading properties of null.
    ASSERT_TRUE(waitUntil([&] { return run(bubble + u" !== null"_s).toBool(); }));
    EXPECT_EQ(run(bubble + u".textContent"_s).toString(), u"Olá, Maria!\nEscolha uma opção:"_s);
    EXPECT_EQ(run(bubble + u".querySelector('strong').textContent"_s).toString(), u"Maria"_s);
    EXPECT_EQ(run(u"getComputedStyle("_s + bubble + u").whiteSpace"_s).toString(), u"pre-wrap"_s);
}

// After SIM.logout reports true, a send must leave the sent record empty.
TEST_F(SimSendTest, NothingIsSentWhileLoggedOut)
{
    loginAndLoadScript();
    ASSERT_TRUE(run(u"SIM.logout()"_s).toBool());
    run(fill(Send, {{u"MSG_PHONE", kMaria}, {u"MSG_CORPO", u"Oi"_s}}));
    EXPECT_EQ(run(u"SIM.sent().length"_s).toInt(), 0);
}
