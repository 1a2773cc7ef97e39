// What the driver's send commands deliver in the stand-in page, as the SIM control API reports
// it and as the customer panel shows it.
#include "SimPageFixture.h"

#include <QBuffer>
#include <QImage>
#include <QVariantMap>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kMaria = u"5581998765432@c.us"_s;

QString pngDataAddress()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
}

struct SendCase
{
    const char *label;
    QString script; // the driver's template, filled
    std::function<void(const QVariantMap &sent)> check;
};

} // namespace

using SimSendTest = SimPageTest;

TEST_F(SimSendTest, EverySendTemplateDeliversToTheChat)
{
    loginAndLoadScript();
    const QString picture = pngDataAddress();
    const std::vector<SendCase> cases = {
        {"text with line breaks and quotes",
         u"Store.WapQuery.sendChatstateComposing(\"5581998765432@c.us\");window.WAPI.sendMessageToID(\"5581998765432@c.us\","
         u"\"Olá, *Maria*! 🏍️\\nEscolha uma opção:\\n1 - Solicitar entrega\\nDigite \\\"sair\\\" para encerrar\")"_s,
         [](const QVariantMap &sent) {
             EXPECT_EQ(sent.value(u"type"_s).toString(), u"chat"_s);
             EXPECT_EQ(sent.value(u"text"_s).toString(),
                       u"Olá, *Maria*! 🏍️\nEscolha uma opção:\n1 - Solicitar entrega\nDigite \"sair\" para encerrar"_s);
         }},
        {"file as data address",
         u"Store.WapQuery.sendChatstateComposing(\"5581998765432@c.us\");window.WAPI.sendImage(\"%1\",\"5581998765432@c.us\", "
         u"\"enviado.png\", \"Sua entrega *123*\\nValor: R$ 12,50\")"_s.arg(picture),
         [picture](const QVariantMap &sent) {
             EXPECT_EQ(sent.value(u"type"_s).toString(), u"image"_s);
             EXPECT_EQ(sent.value(u"fileName"_s).toString(), u"enviado.png"_s);
             EXPECT_EQ(sent.value(u"caption"_s).toString(), u"Sua entrega *123*\nValor: R$ 12,50"_s);
             EXPECT_EQ(sent.value(u"text"_s).toString(), sent.value(u"caption"_s).toString());
             EXPECT_EQ(sent.value(u"mimetype"_s).toString(), u"image/png"_s);
             EXPECT_EQ(sent.value(u"base64"_s).toString(), picture);
         }},
        {"contact card",
         u"Store.WapQuery.sendChatstateComposing(\"5581998765432@c.us\");window.WAPI.sendVCard(\"5581998765432@c.us\","
         u"\"BEGIN:VCARD\\nVERSION:3.0\\nN:;0;;;\\nFN:Pakumo Entregas\\nTEL;type=CELL;waid=5581999990000:5581999990000\\nEND:VCARD\");"_s,
         [](const QVariantMap &sent) {
             EXPECT_EQ(sent.value(u"type"_s).toString(), u"vcard"_s);
             EXPECT_EQ(sent.value(u"contactName"_s).toString(), u"Pakumo Entregas"_s);
             EXPECT_TRUE(sent.value(u"vcard"_s).toString().contains(u"\nTEL;type=CELL;waid=5581999990000:"_s));
         }},
        {"location",
         u"Store.WapQuery.sendChatstateComposing(\"5581998765432@c.us\");window.WAPI.sendLocation(\"5581998765432@c.us\", "
         u"\"-8.0476\", \"-34.877\", \"Nossa base\")"_s,
         [](const QVariantMap &sent) {
             EXPECT_EQ(sent.value(u"type"_s).toString(), u"location"_s);
             EXPECT_DOUBLE_EQ(sent.value(u"lat"_s).toDouble(), -8.0476);
             EXPECT_DOUBLE_EQ(sent.value(u"lng"_s).toDouble(), -34.877);
             EXPECT_EQ(sent.value(u"text"_s).toString(), u"Nossa base"_s);
         }},
        {"link",
         u"Store.WapQuery.sendChatstateComposing(\"5581998765432@c.us\");window.WAPI.sendLinkWithAutoPreview(\"5581998765432@c.us\", "
         u"\"https://pakumo.example/rastreio/123\", \"Acompanhe sua entrega\")"_s,
         [](const QVariantMap &sent) {
             EXPECT_EQ(sent.value(u"link"_s).toString(), u"https://pakumo.example/rastreio/123"_s);
             EXPECT_EQ(sent.value(u"text"_s).toString(), u"Acompanhe sua entrega\nhttps://pakumo.example/rastreio/123"_s);
         }},
    };
    for (const SendCase &c : cases) {
        SCOPED_TRACE(c.label);
        run(u"SIM.clear()"_s);
        run(c.script);
        const QVariantList sent = run(u"SIM.sent()"_s).toList();
        ASSERT_EQ(sent.size(), 1) << page->lines.join(u'\n').toStdString();
        EXPECT_EQ(sent[0].toMap().value(u"to"_s).toString(), kMaria);
        c.check(sent[0].toMap());
        // "typing..." went first, in the same chat.
        EXPECT_EQ(run(u"SIM.composing().join()"_s).toString(), kMaria);
    }
}

TEST_F(SimSendTest, CustomerPanelShowsTheRobotsLineBreaksAndMarkup)
{
    loginAndLoadScript();
    run(u"Store.WapQuery.sendChatstateComposing(\"5581998765432@c.us\");window.WAPI.sendMessageToID(\"5581998765432@c.us\","
        u"\"Olá, *Maria*!\\nEscolha uma opção:\")"_s);

    const QString bubble = u"document.querySelector('#panel-messages .bubble .text')"_s;
    ASSERT_TRUE(waitUntil([&] { return run(bubble + u" !== null"_s).toBool(); }));
    EXPECT_EQ(run(bubble + u".textContent"_s).toString(), u"Olá, Maria!\nEscolha uma opção:"_s);
    EXPECT_EQ(run(bubble + u".querySelector('strong').textContent"_s).toString(), u"Maria"_s);
    EXPECT_EQ(run(u"getComputedStyle("_s + bubble + u").whiteSpace"_s).toString(), u"pre-wrap"_s);
}

TEST_F(SimSendTest, NothingIsSentWhileLoggedOut)
{
    loginAndLoadScript();
    ASSERT_TRUE(run(u"SIM.logout()"_s).toBool());
    EXPECT_FALSE(run(u"window.WAPI.sendMessageToID(\"5581998765432@c.us\",\"Oi\")"_s).toBool());
    EXPECT_EQ(run(u"SIM.sent().length"_s).toInt(), 0);
}
