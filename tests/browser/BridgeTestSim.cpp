// The console against the WhatsApp Web stand-in of sim/ and its automation script.

#include "BridgeTestFixture.h"

#include "whatsapp/ChatList.h"
#include "browser/FrmQRCode.h"
#include "whatsapp/QrCodeRecords.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// BridgeSimTest runs the console against the simulated page from the source tree. The helpers
// build on each other: openSim creates the console and connects it, simLogin then logs in on the
// page and waits for initialization, and sent reads back what the page recorded as outgoing.
class BridgeSimTest : public BridgeTestFixture
{
protected:
    void prepareScript() override
    {
        // The simulator's automation script becomes js.abr in the fixture's folder. An ASSERT here
        // returns only from this override, but the failure still counts against the running test.
        ASSERT_TRUE(QFile::copy(u"" PAKUMO_SOURCE_DIR "/sim/js.abr"_s, folder + u"js.abr"_s));
    }

    static QUrl simUrl()
    {
        // The page is opened as a local file with a fixed query, so every test starts it with the
        // same parameters.
        QUrl url = QUrl::fromLocalFile(u"" PAKUMO_SOURCE_DIR "/sim/whatsapp/index.html"_s);
        url.setQuery(u"qr=0&session=off"_s);
        return url;
    }

    void openSim()
    {
        newConsole(simUrl());
        connectAndLoad(u"SIM"_s);
    }

    void simLogin()
    {
        openSim();
        // The page's login call must return true before the wait starts; the wait then needs the
        // owner to record at least one Th_Initialized.
        ASSERT_TRUE(evalJs(page(), u"SIM.login()"_s).toBool());
        ASSERT_TRUE(waitFor([this] { return owner->Count(Th_Initialized) > 0; }));
    }

    // The page's list of outgoing messages is read as a JSON array. Texts carry to and text
    // fields, and files carry fileName, caption and base64, as the tests below read them.
    QJsonArray sent() { return pageJson(page(), u"SIM.sent()"_s).toArray(); }
};

TEST_F(BridgeSimTest, LoginLoadsTheScriptAndTheMonitorDeliversUnreadMessages)
{
    // With a one-second monitor interval, the unread poll fires soon enough for waitFor to see its
    // result.
    owner->MutableConfig()->SetSecondsMonitor(1);
    int afterScript = 0;
    // Counts script injections; a single login must cause exactly one.
    owner->OnAfterZaptoJS = [&](QObject *) { ++afterScript; };
    struct SeenMessage
    {
        QString chat, sender, pushname, body;
    };
    std::vector<SeenMessage> messages;
    // Every message of every chat is flattened into one list. A message without a sender yields
    // empty sender and pushname strings instead of dereferencing null.
    owner->OnGetUnReadMessages = [&](const TChatListPtr &chats) {
        for (const auto &chat : chats->result())
            for (const auto &message : chat->messages()) {
                const TSenderClass *sender = message->sender();
                messages.push_back({chat->id(), sender ? sender->id() : QString(),
                                    sender ? sender->pushname() : QString(), message->body()});
            }
    };

    simLogin();
    EXPECT_EQ(afterScript, 1);
    // The four connection headers must be recorded in exactly this order, and Th_Connected only
    // once.
    EXPECT_EQ(owner->Sequence({Th_Connecting, Th_Connected, Th_Initializing, Th_Initialized}),
              (std::vector<TTypeHeader>{Th_Connecting, Th_Connected, Th_Initializing, Th_Initialized}));
    EXPECT_EQ(owner->Count(Th_Connected), 1);
    // The message is injected only after the number query has been answered once, so it does not
    // race the login traffic.
    ASSERT_TRUE(waitFor([&] { return owner->Count(Th_GetMyNumber) == 1; }));

    // The JavaScript literal holds an escaped quote and an escaped newline, so the page stores a
    // real quote and a real line break. The expected body at the end shows they reach the callback
    // unchanged.
    evalJs(
        page(),
        u"SIM.receive({from: '5511987654321', pushname: 'Ana', body: 'Oi, \"robô\"\\nquero uma entrega'})"_s);
    ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].chat, u"5511987654321@c.us"_s);
    EXPECT_EQ(messages[0].sender, u"5511987654321@c.us"_s);
    EXPECT_EQ(messages[0].pushname, u"Ana"_s);
    EXPECT_EQ(messages[0].body, u"Oi, \"robô\"\nquero uma entrega"_s);
}

TEST_F(BridgeSimTest, SentTextsArriveAsWritten)
{
    simLogin();
    struct Case
    {
        QString text;
        QString arrives;
    };
    // Each case pairs the text handed to Send with the text the page records. A literal
    // backslash-n becomes a line break, other backslashes stay as written, and a
    // quote-and-parenthesis sequence arrives verbatim. CR LF collapses to LF, and placeholder
    // tokens are not substituted.
    const std::vector<Case> cases = {
        {u"*Pedido 123*\\nValor: R$ 25,50\\nObrigado!"_s, u"*Pedido 123*\nValor: R$ 25,50\nObrigado!"_s},
        {u"Rua \"Sete\" de Setembro, d'Ajuda"_s, u"Rua \"Sete\" de Setembro, d'Ajuda"_s},
        {u"pasta C:\\dados\\ e fim\\"_s, u"pasta C:\\dados\\ e fim\\"_s},
        {u"\");window.HACKED=1;(\""_s, u"\");window.HACKED=1;(\""_s},
        {u"primeira\r\nsegunda"_s, u"primeira\nsegunda"_s},
        {u"<#MSG_PHONE#> e <#MSG_CORPO#>"_s, u"<#MSG_PHONE#> e <#MSG_CORPO#>"_s},
    };
    for (const Case &c : cases)
        console->Send(u"5511987654321@c.us"_s, c.text);
    // All messages must arrive before any is checked; the index check then also proves they arrive
    // in send order.
    ASSERT_TRUE(waitFor([&] { return sent().size() == static_cast<qsizetype>(cases.size()); }));
    const QJsonArray all = sent();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QJsonObject message = all.at(static_cast<qsizetype>(i)).toObject();
        EXPECT_EQ(message.value(u"to"_s).toString(), u"5511987654321@c.us"_s) << i;
        EXPECT_EQ(message.value(u"text"_s).toString(), cases[i].arrives) << i;
    }
    // The page global stays undefined, so none of the texts was run as script.
    EXPECT_EQ(evalJs(page(), u"typeof window.HACKED"_s).toString(), u"undefined"_s);
}

TEST_F(BridgeSimTest, FileCaptionWithPlaceholderTextKeepsItAndTheFile)
{
    simLogin();
    // A tiny 8x8 PNG is encoded to base64 in memory, so no file is needed.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    const QString base64 = QString::fromLatin1(png.data().toBase64());
    // The encoder's line breaks go.
    QString broken = base64;
    // A CR LF is inserted after the tenth character; the expected payload is the unbroken
    // encoding, so the send must strip it.
    broken.insert(10, u"\r\n"_s);

    // The full path must be reduced to its file name, and the caption's placeholder and quotes
    // must survive untouched.
    console->SendBase64(u"data:image/png;base64,"_s + broken, u"5511987654321@c.us"_s,
                        u"/tmp/fotos/mapa.png"_s, u"Veja <#MSG_BASE64#> \"aqui\""_s);
    ASSERT_TRUE(waitFor([&] { return sent().size() == 1; }));
    const QJsonObject message = sent().at(0).toObject();
    EXPECT_EQ(message.value(u"fileName"_s).toString(), u"mapa.png"_s);
    EXPECT_EQ(message.value(u"caption"_s).toString(), u"Veja <#MSG_BASE64#> \"aqui\""_s);
    EXPECT_EQ(message.value(u"base64"_s).toString(), u"data:image/png;base64,"_s + base64);
}

TEST_F(BridgeSimTest, LinesArrivingDuringAWaitAreRoutedAfterItInOrder)
{
    simLogin();
    std::vector<QString> levels;
    int depth = 0;
    int deepest = 0;
    bool othersWaited = false;
    // Only battery records count. depth rises on entry and falls on exit, so deepest above 1 would
    // mean the handler was re-entered while it waited.
    owner->OnRecord = [&](TTypeHeader type, const QString &value, TZaptoObject *) {
        if (type != Th_GetBatteryLevel)
            return;
        deepest = std::max(deepest, ++depth);
        levels.push_back(value);
        // The dialogue waits with events flowing in the middle of a message; the next answers
        // come in meanwhile.
        if (levels.size() == 1)
            othersWaited = waitFor([&] { return console->PendingConsoleLines() >= 2; }, 10000);
        --depth;
    };
    // Three queries interleaved with two level changes. The first answer is expected as 87, then
    // 50 and 20, which shows the queued lines are delivered after the wait and in arrival order.
    evalJs(page(), u"WAPI.getBatteryLevel(); SIM.setBattery(50, false); WAPI.getBatteryLevel();"
                   u"SIM.setBattery(20, false); WAPI.getBatteryLevel();"_s);
    ASSERT_TRUE(waitFor([&] { return levels.size() == 3; }));
    EXPECT_TRUE(othersWaited);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(levels, (std::vector<QString>{u"87"_s, u"50"_s, u"20"_s}));
}

TEST_F(BridgeSimTest, LoginCodeIsShownInItsWindowOncePerPicture)
{
    std::vector<QSize> codes;
    // Each reported code must come from this console and have AQrCodeQuestion set; only its image
    // size is kept.
    owner->OnGetQrCode = [&](QObject *sender, const TResultQRCodeClass &code) {
        EXPECT_EQ(sender, console.data());
        EXPECT_TRUE(code.AQrCodeQuestion());
        codes.push_back(code.AQrCodeImage().size());
    };
    openSim();
    console->StartQrCode(Ft_Desktop, false);
    EXPECT_EQ(owner->Count(Th_ConnectingFt_Desktop), 1);
    ASSERT_TRUE(console->FormQrCode()->isVisible());
    // Captured every 2 s: the same picture is reported each time and shown once.
    ASSERT_TRUE(waitFor([&] { return !codes.empty() && owner->Count(Th_GetQrCodeWEB) >= 3; }));
    EXPECT_EQ(codes, (std::vector<QSize>{QSize(371, 371)}));
    EXPECT_EQ(console->FormQrCode()->Timg_QrCode->pixmap().size(), QSize(371, 371));

    // After a disconnect the same picture counts as new again.
    console->StopQrCode(Ft_Desktop);
    // Stopping, disconnecting and reconnecting resets the remembered picture, so the same image is
    // reported a second time.
    console->DisConnect();
    connectAndLoad(u"SIM"_s);
    console->StartQrCode(Ft_Desktop, false);
    ASSERT_TRUE(waitFor([&] { return codes.size() == 2; }));
    EXPECT_EQ(codes.back(), QSize(371, 371));

    // Logged in, the window goes and the page's other answers keep it hidden.
    ASSERT_TRUE(evalJs(page(), u"SIM.login()"_s).toBool());
    ASSERT_TRUE(waitFor([&] { return owner->Count(Th_Initialized) > 0; }));
    ASSERT_TRUE(waitFor([&] { return !console->FormQrCode()->isVisible(); }));
}

TEST_F(BridgeSimTest, PhoneEndingTheSessionForcesTheDisconnect)
{
    // The one-second monitor lets the logout on the page be noticed and turned into exactly one
    // Th_ForceDisconnect.
    owner->MutableConfig()->SetSecondsMonitor(1);
    simLogin();
    ASSERT_TRUE(evalJs(page(), u"SIM.logout()"_s).toBool());
    ASSERT_TRUE(waitFor([&] { return owner->Count(Th_ForceDisconnect) == 1; }));
}

TEST_F(BridgeSimTest, CloseSequenceReportsEachStepAndFreesTheWindow)
{
    simLogin();
    ASSERT_EQ(FrmConsole(), console.data());
    // Clearing Seen leaves only the close events for Sequence to check.
    owner->Seen.clear();
    // Queued, so the close runs from the event loop rather than inside this stack frame, which the
    // window's own deletion needs.
    QMetaObject::invokeMethod(console.data(), &TFrmConsole::RequestCloseZapto, Qt::QueuedConnection);
    // console becomes null once the window object is deleted, which is what the wait relies on.
    ASSERT_TRUE(waitFor([&] { return console.isNull(); }));
    EXPECT_EQ(owner->Sequence({Th_Disconnecting, Th_Disconnected, Th_Destroying, Th_Destroy}),
              (std::vector<TTypeHeader>{Th_Disconnecting, Th_Disconnected, Th_Destroying, Th_Destroy}));
    EXPECT_EQ(FrmConsole(), nullptr);
}

} // namespace
