// The component with the real console window on the stand-in WhatsApp Web page: login, received
// messages, sending, rejected commands and shutting down.
#include "ZaptoTestFixture.h"

#include "services/PakumoError.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/ZaptoUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The full chat id of the test customer. Sends addressed to the short number "11987654321" are
// expected to reach the page with this id as their "to".
const QString kCustomer = u"5511987654321@c.us"_s;

// The statuses in the order given, each after the one before (others may lie between).
bool inOrder(const std::vector<TStatusType> &seen, const std::vector<TStatusType> &wanted)
{
    // A single iterator walks `seen`, and each wanted status is searched for only after the
    // previous match. For example, seen {Connecting, Connected, Connecting, Initialized} with
    // wanted {Connecting, Connected, Initialized} gives true, while seen {Connected, Connecting}
    // with wanted {Connecting, Connected} gives false. An empty `wanted` gives true.
    auto from = seen.begin();
    for (TStatusType status : wanted) {
        from = std::find(from, seen.end(), status);
        if (from == seen.end())
            return false;
        // Stepping past the match means a status wanted twice in a row needs two entries in
        // `seen`, not one.
        ++from;
    }
    return true;
}

// Writes the statuses as their numbers, each followed by a space, for the failure messages of the
// `inOrder` checks.
std::string statusList(const std::vector<TStatusType> &seen)
{
    std::string text;
    for (TStatusType status : seen)
        text += std::to_string(status) + " ";
    return text;
}

// Fills the bytes by a fixed rule, so each run writes the same content and an expected base64 text
// can be built from it. For example, i=0 gives 7, i=1 gives 38, and i=9 gives 286 % 256 = 30.
QByteArray bytesOf(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((i * 31 + 7) % 256));
    return bytes;
}

} // namespace

using ZaptoTestEndToEnd = ZaptoTestFixture;

// The two counters below check that the script-loaded and initialized events each fire exactly
// once for one login.
TEST_F(ZaptoTestEndToEnd, LoginConnectsAndShutDownClosesEverything)
{
    int initialized = 0;
    int scriptLoaded = 0;
    zapto->OnAfterInitialize = [&](QObject *) { ++initialized; };
    zapto->OnAfterZaptoJS = [&](QObject *) { ++scriptLoaded; };

    startService();
    ASSERT_NE(zapto->Console(), nullptr);
    EXPECT_TRUE(zapto->FormQrCodeShowing());
    EXPECT_EQ(zapto->Status(), Server_Connecting);
    // Before the page is logged in, `Auth(false)` reports false, which is also why `startService`
    // opened the login code form.
    EXPECT_FALSE(zapto->Auth(false));

    login();
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(scriptLoaded, 1);
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(inOrder(statuses, {Server_Connecting, Server_Connected, Zapto_Initialized}))
        << statusList(statuses);
    EXPECT_EQ(zapto->StatusToStr(), u"Conectado com sucesso ao Servidor de serviço"_s);
    // The own number is polled, not read once, because it can still be empty when authentication
    // is reported.
    EXPECT_TRUE(waitUntil([this] { return !zapto->MyNumber().isEmpty(); }));
    EXPECT_TRUE(zapto->MyNumber().startsWith(u"+55 (81)"_s)) << zapto->MyNumber().toStdString();

    // A second close while the first is under way is refused.
    QString refused;
    // This replaces the fixture's status handler. It still records each status, and it also tries
    // a second `Disconnect` while the first close is in `Server_Disconnecting`, keeping the
    // refusal's text.
    zapto->OnGetStatus = [&](QObject *) {
        statuses.push_back(zapto->Status());
        if (zapto->Status() == Server_Disconnecting) {
            try {
                zapto->Disconnect();
            } catch (const EPakumoError &error) {
                refused = error.text();
            }
        }
    };
    // Cleared so that `inOrder` looks only at the statuses of the shutdown.
    statuses.clear();
    zapto->ShutDown(false);
    EXPECT_EQ(zapto->Status(), Zapto_Destroy);
    EXPECT_TRUE(inOrder(statuses, {Server_Disconnecting, Zapto_Destroying, Zapto_Destroy}))
        << statusList(statuses);
    EXPECT_EQ(refused, u"Aguarde... Finalizando aplicação"_s);
    EXPECT_EQ(zapto->Console(), nullptr);
    EXPECT_EQ(FrmConsole(), nullptr);
    // The `TMessageBoxRecorder` saw no message box during the whole login and close.
    EXPECT_TRUE(boxes.Texts().isEmpty());
    // Closed: another disconnect has nothing to do.
    EXPECT_NO_THROW(zapto->Disconnect());

    // A new start builds a new console window, and the page still knows the login. (The handler
    // above refers to this body's locals: it must not outlive them.)
    zapto->OnGetStatus = [this](QObject *) { statuses.push_back(zapto->Status()); };
    statuses.clear();
    startService();
    ASSERT_NE(zapto->Console(), nullptr);
    // No `SIM.login()` is run here: authentication must come from the login the page kept.
    EXPECT_TRUE(waitUntil([this] { return zapto->Authenticated(); })) << statusList(statuses);
    // `OnConnected` fires again on the second start, so the fixture's counter reaches 2.
    EXPECT_EQ(connected, 2);
    // The clean-up after the first close does not drop the new window.
    const TFrmConsole *console = zapto->Console();
    // Waits while events keep running, giving any delayed clean-up from the first close time to
    // act. The window must still be the same object afterwards.
    SleepNoFreeze(1500);
    EXPECT_NE(zapto->Console(), nullptr);
    EXPECT_EQ(zapto->Console(), console);
}

TEST_F(ZaptoTestEndToEnd, AReceivedMessageArrivesAsAnUnreadChatList)
{
    struct Seen
    {
        QString chatId;
        QString body;
        QString from;
    };
    std::vector<Seen> seen;
    // Flattens every chat's messages into `seen`, so the test needs no assumption about how the
    // messages are grouped into chats.
    zapto->OnGetUnReadMessages = [&](const TChatListPtr &chats) {
        for (const auto &chat : chats->result()) {
            for (const auto &message : chat->messages())
                seen.push_back({chat->id(), message->body(), message->from()});
        }
    };
    login();

    const QString text = u"Olá! Quero uma entrega, é urgente 🛵 \"agora\""_s;
    // The text is encoded as a one-element JSON array and the brackets are cut off, which leaves a
    // quoted, escaped JS string literal. For example, `["a\"b"]` becomes `"a\"b"`.
    runInPage(u"SIM.receive({from: '5511987654321', pushname: 'Ana', body: %1})"_s.arg(
        QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));

    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(seen.begin(), seen.end(), [&](const Seen &s) { return s.chatId == kCustomer; });
    }));
    // Takes the first entry for the customer; the earlier wait proved that one exists.
    const auto message =
        std::find_if(seen.begin(), seen.end(), [&](const Seen &s) { return s.chatId == kCustomer; });
    EXPECT_EQ(message->body, text);
    EXPECT_EQ(message->from, kCustomer);
}

TEST_F(ZaptoTestEndToEnd, SentTextsAndFilesArriveIntact)
{
    login();
    runInPage(u"SIM.receive({from: '5511987654321', pushname: 'Ana', body: 'Oi'})"_s);

    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // The upper-case ".PNG" name is matched by the expected "data:image/png" prefix below.
    const QByteArray picture = bytesOf(300);
    const QString picturePath = files.filePath(u"promo.PNG"_s);
    {
        QFile file(picturePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(picture);
    }
    const QByteArray table = bytesOf(100);
    const QString tableAddress = u"data:application/pdf;base64,"_s + QString::fromLatin1(table.toBase64());

    // Line breaks as the two characters backslash-n, mark-up, accents, quotes and emoji.
    const QString text = u"Olá *Ana*!\\nSua corrida nº 42 custa R$ 12,50 — \"confirmada\" 🛵"_s;
    zapto->Send(u"11987654321"_s, text, QString());
    zapto->SendFile(kCustomer, picturePath, u"Nosso endereço 📍"_s);
    zapto->SendBase64(tableAddress, u"11987654321"_s, u"tabela.pdf"_s, u"Tabela de preços"_s);

    ASSERT_TRUE(waitUntil([this] { return simList(u"SIM.sent()"_s).size() >= 3; }));
    // Waiting until no command is running lets the exact count of three below also prove that
    // nothing was sent twice.
    EXPECT_TRUE(waitUntil([this] { return zapto->RunningCommands() == 0; }));
    const QJsonArray sent = simList(u"SIM.sent()"_s);
    ASSERT_EQ(sent.size(), 3);
    // Returns the first sent entry of the given type, or an empty object, so the check does not
    // depend on the order the three sends reached the page.
    const auto entryOfType = [&](const QString &type) {
        for (const auto &value : sent) {
            if (value.toObject().value(u"type"_s).toString() == type)
                return value.toObject();
        }
        return QJsonObject();
    };

    const QJsonObject chat = entryOfType(u"chat"_s);
    EXPECT_EQ(chat.value(u"to"_s).toString(), kCustomer);
    // The two characters backslash-n in the text must arrive as a real line break.
    EXPECT_EQ(chat.value(u"text"_s).toString(), QString(text).replace(u"\\n"_s, u"\n"_s));

    const QJsonObject image = entryOfType(u"image"_s);
    EXPECT_EQ(image.value(u"to"_s).toString(), kCustomer);
    EXPECT_EQ(image.value(u"fileName"_s).toString(), u"promo.PNG"_s);
    EXPECT_EQ(image.value(u"caption"_s).toString(), u"Nosso endereço 📍"_s);
    EXPECT_EQ(image.value(u"base64"_s).toString(),
              u"data:image/png;base64,"_s + QString::fromLatin1(picture.toBase64()));

    const QJsonObject document = entryOfType(u"document"_s);
    EXPECT_EQ(document.value(u"to"_s).toString(), kCustomer);
    EXPECT_EQ(document.value(u"fileName"_s).toString(), u"tabela.pdf"_s);
    EXPECT_EQ(document.value(u"caption"_s).toString(), u"Tabela de preços"_s);
    EXPECT_EQ(document.value(u"base64"_s).toString(), tableAddress);

    // Sends leave the chat unread (the robot's intake marks it read); nothing was deleted without
    // a step.
    EXPECT_TRUE(simList(u"SIM.read()"_s).isEmpty());
    EXPECT_TRUE(simList(u"SIM.deleted()"_s).isEmpty());
    EXPECT_TRUE(errors.empty());

    // With a step the chat is deleted after sending.
    zapto->Send(kCustomer, u"Até logo"_s, u"fim"_s);
    // The step "fim" passed to `Send` makes the chat get deleted once the text has gone out.
    ASSERT_TRUE(waitUntil([this] { return !simList(u"SIM.deleted()"_s).isEmpty(); }));
    EXPECT_EQ(simList(u"SIM.deleted()"_s).first().toString(), kCustomer);
    EXPECT_EQ(simList(u"SIM.sent()"_s).last().toObject().value(u"text"_s).toString(), u"Até logo"_s);
}

TEST_F(ZaptoTestEndToEnd, AMessageReceivedJustBeforeASendStillArrives)
{
    std::vector<QString> bodies;
    zapto->OnGetUnReadMessages = [&](const TChatListPtr &chats) {
        for (const auto &chat : chats->result()) {
            for (const auto &message : chat->messages())
                bodies.push_back(message->body());
        }
    };
    login();
    // The customer writes while the robot is about to answer the chat: the reply must not mark
    // the new message read before any unread-chat list carried it.
    runInPage(u"SIM.receive({from: '5511987654321', pushname: 'Ana', body: 'Mais uma coisa'})"_s);
    // The text and the file are sent right after the message arrives, before any unread list has
    // been checked.
    zapto->Send(kCustomer, u"Resposta anterior"_s, QString());
    zapto->SendBase64(u"data:application/pdf;base64,AAAA"_s, kCustomer, u"a.pdf"_s, u"Tabela"_s);

    ASSERT_TRUE(waitUntil([this] { return simList(u"SIM.sent()"_s).size() >= 2; }));
    EXPECT_TRUE(waitUntil([&] { return std::count(bodies.begin(), bodies.end(), u"Mais uma coisa"_s) > 0; }));
    // Neither send marked the chat read.
    EXPECT_TRUE(simList(u"SIM.read()"_s).isEmpty());
}

TEST_F(ZaptoTestEndToEnd, RejectedCommandsFireOnErroAndWarningAndSendNothing)
{
    login();
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString missing = files.filePath(u"nao_existe.pdf"_s);
    const QString empty = files.filePath(u"vazio.pdf"_s);
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString invalid = u"Número inválido"_s;
    const QString nothing = u"Não existe nenhum conteúdo a ser enviado na mensagem"_s;

    struct Case
    {
        const char *name;
        std::function<void()> command;
        ZaptoTestError expected;
    };
    // Each case expects exactly one `OnErroAndWarning` with the given error and info. In "file
    // number", the empty file is never reported, because the number is rejected first. In "blank
    // text", the info is already the normalised chat id.
    const std::vector<Case> cases = {
        {"13 digits without suffix",
         [&] { zapto->Send(u"5511987654321"_s, u"Olá"_s, QString()); },
         {invalid, u"5511987654321"_s}},
        {"blank text", [&] { zapto->Send(u"11987654321"_s, u" \t "_s, QString()); }, {nothing, kCustomer}},
        {"file number",
         [&] { zapto->SendFile(u"5511987654321"_s, empty, QString()); },
         {u"SendFile: "_s + invalid, u"5511987654321"_s}},
        {"missing file",
         [&] { zapto->SendFile(kCustomer, missing, QString()); },
         {u"SendFile: O caminho "_s + missing + u" é inválido"_s, kCustomer}},
        {"empty file",
         [&] { zapto->SendFile(kCustomer, empty, QString()); },
         {u"SendFile: Erro no arquivo repassado ("_s + empty + u")"_s, kCustomer}},
        {"empty data address",
         [&] { zapto->SendBase64(u"  "_s, kCustomer, u"a.pdf"_s, QString()); },
         {nothing, kCustomer}},
        {"location without latitude",
         [&] { zapto->SendLocation(kCustomer, u" "_s, u"-34.87"_s, u"Aqui"_s); },
         {nothing, u" -34.87"_s}},
        {"link without address",
         [&] { zapto->SendLinkPreview(kCustomer, QString(), u"Veja"_s); },
         {nothing, QString()}},
        {"group without name", [&] { zapto->createGroup(u" "_s, u"11987654321"_s); }, {nothing, kCustomer}},
        {"group without id", [&] { zapto->GroupDelete(QString()); }, {nothing, QString()}},
    };
    // The errors are cleared per case, so each command must raise exactly its own event. A zero
    // running count shows that nothing was queued.
    for (const Case &c : cases) {
        errors.clear();
        c.command();
        EXPECT_EQ(errors, std::vector<ZaptoTestError>{c.expected}) << c.name;
        EXPECT_EQ(zapto->RunningCommands(), 0) << c.name;
    }

    // Too few digits: the normaliser raises, before any event.
    errors.clear();
    // Nine digits do not raise an event; `Send` throws `EPakumoError` with the same "invalid
    // number" text.
    try {
        zapto->Send(u"987654321"_s, u"Olá"_s, QString());
        ADD_FAILURE() << "no exception";
    } catch (const EPakumoError &error) {
        EXPECT_EQ(error.text(), invalid);
    }
    EXPECT_TRUE(errors.empty());

    // One good message after them all: it is the only one the page got.
    zapto->Send(kCustomer, u"Só esta"_s, QString());
    ASSERT_TRUE(waitUntil([this] { return !simList(u"SIM.sent()"_s).isEmpty(); }));
    EXPECT_TRUE(waitUntil([this] { return zapto->RunningCommands() == 0; }));
    const QJsonArray sent = simList(u"SIM.sent()"_s);
    // Only one entry on the page proves that none of the rejected commands reached it.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().toObject().value(u"text"_s).toString(), u"Só esta"_s);
}

TEST_F(ZaptoTestEndToEnd, ShutDownEndsCommandsStillWaiting)
{
    login();
    // A long automatic delay keeps the queued commands waiting, so they are all still running at
    // the shutdown.
    zapto->Config()->SetAutoDelay(600000);
    for (int i = 0; i < 3; ++i)
        zapto->Send(kCustomer, u"Mensagem %1"_s.arg(i), QString());
    zapto->SendBase64(u"data:application/pdf;base64,AAAA"_s, kCustomer, u"a.pdf"_s, QString());
    // Three texts plus one base64 file make four.
    EXPECT_EQ(zapto->RunningCommands(), 4);

    zapto->ShutDown(false);
    // The shutdown ends the waiting commands instead of sending them.
    EXPECT_EQ(zapto->RunningCommands(), 0);
    EXPECT_EQ(zapto->Status(), Zapto_Destroy);
    EXPECT_EQ(zapto->Console(), nullptr);
}

TEST_F(ZaptoTestEndToEnd, DestroyingTheComponentEndsItsCommandsAndItsConsoleWindow)
{
    startService();
    ASSERT_NE(zapto->Console(), nullptr);
    ASSERT_TRUE(waitUntil([this] { return pageReady(); }));
    // The first command is queued under the long delay; the delay is reset before the second
    // command.
    zapto->Config()->SetAutoDelay(600000);
    zapto->Send(kCustomer, u"Nunca"_s, QString());
    zapto->Config()->SetAutoDelay(0);
    zapto->Send(kCustomer, u"Agora"_s, QString()); // not logged in: the page refuses it
    EXPECT_GE(zapto->RunningCommands(), 1);

    // Destroying the component while commands are still running is the case under test.
    zapto.reset();
    // Runs the pending `deleteLater` deletions, so that a console form scheduled for deletion is
    // really gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmConsole(), nullptr);
}

TEST_F(ZaptoTestEndToEnd, TheSessionEndedOnThePhoneDisconnects)
{
    int brute = 0;
    // The handler checks that the sender is the component itself and counts the calls; exactly one
    // is expected.
    zapto->OnDisconnectedBrute = [&](QObject *sender) {
        EXPECT_EQ(sender, zapto.get());
        ++brute;
    };
    login();
    ASSERT_TRUE(runInPage(u"SIM.logout()"_s).toBool());

    // A logout on the page alone must bring the component to `Zapto_Destroy`, with no call from
    // the test.
    ASSERT_TRUE(waitUntil([this] { return zapto->Status() == Zapto_Destroy; })) << statusList(statuses);
    EXPECT_EQ(brute, 1);
    EXPECT_TRUE(waitUntil([this] { return zapto->Console() == nullptr; }));
}

TEST_F(ZaptoTestEndToEnd, LowBatteryHandlerSwitchesTheBatteryPolling)
{
    startService();
    TFrmConsole *console = zapto->Console();
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->MonitorLowBattry());
    // Assigning any handler, even an empty one, switches the console's battery polling on;
    // assigning nullptr switches it off again.
    zapto->OnLowBattery = [](QObject *) {};
    EXPECT_TRUE(console->MonitorLowBattry());
    zapto->OnLowBattery = nullptr;
    EXPECT_FALSE(console->MonitorLowBattry());
}
