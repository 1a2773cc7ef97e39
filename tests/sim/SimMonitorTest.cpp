// The stand-in's monitor reporting unread messages by itself, the read marks, the connection lost
// when the phone ends the session, and the messages a person of the company writes.
#include "SimPageFixture.h"

#include "whatsapp/ChatList.h"
#include "whatsapp/FrmConsoleJS.h"
#include "whatsapp/ResponseRecords.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The chat id form with the "@c.us" suffix; receive calls that give a bare number still produce
// this id, as the push test checks.
const QString kMaria = u"5581998765432@c.us"_s;
// The exact console line of an unread answer with no chats; its result is JSON text escaped inside
// the outer JSON string.
const QString kEmptyUnread = u"{\"name\":\"getUnreadMessages\",\"result\":\"{\\\"result\\\":[]}\"}"_s;
const QString kGetUnread = FrmConsoleJS::GetUnreadMessages.toString();

// check runs on the single chat parsed from the answer that followed the receive calls.
struct IncomingCase
{
    const char *label;
    QString receive; // SIM.receive calls
    QString chatId;
    std::function<void(const TChatClass &chat)> check;
};

} // namespace

class SimMonitorTest : public SimPageTest
{
protected:
    void startMonitor()
    {
        loginAndLoadScript();
        // TEMPO is replaced in the StartMonitor script; 1 makes a round run every second, while
        // the push test uses 600 for ten minutes.
        run(FrmConsole_JS_AlterVar(FrmConsoleJS::StartMonitor, {{u"TEMPO", u"1"_s}}));
    }

    // The first unread-messages answer with chats at or after line from; -1 when none came.
    qsizetype waitUnread(qsizetype from)
    {
        // Skips empty answers, so the result is the first answer that actually lists chats. Each
        // waitAnswer can take up to kWaitMs, and -1 ends the loop.
        for (;;) {
            const qsizetype at = waitAnswer(Th_GetUnreadMessages, from);
            if (at < 0 || page->lines.at(at) != kEmptyUnread)
                return at;
            from = at + 1;
        }
    }

    qsizetype waitLine(const QString &line, qsizetype from)
    {
        qsizetype found = -1;
        // found is set inside the condition, so after the wait it holds the index of the exact
        // line, or stays -1 on timeout.
        waitUntil([&] {
            found = page->lines.indexOf(line, from);
            return found >= 0;
        });
        return found;
    }
};

TEST_F(SimMonitorTest, ReportsANewMessageOnceAndThenTheEmptyAnswer)
{
    startMonitor();
    // Taken before the message arrives, so lines from earlier rounds are never read as its answer.
    const qsizetype from = page->lines.size();
    run(u"SIM.receive({from: '5581998765432@c.us', pushname: 'Maria', body: 'Oi, quero uma entrega'})"_s);

    const qsizetype at = waitUnread(from);
    ASSERT_GE(at, 0) << page->lines.mid(from).join(u'\n').toStdString();
    // The answer's result field is itself JSON text, which TChatList parses into chats.
    TChatList list(TResponseConsoleMessage(page->lines.at(at)).result());
    ASSERT_EQ(list.result().size(), 1u);
    const TChatClass &chat = *list.result()[0];
    EXPECT_EQ(chat.id(), kMaria);
    EXPECT_FALSE(chat.isGroup());
    EXPECT_EQ(chat.unreadCount(), 1.0);
    ASSERT_EQ(chat.messages().size(), 1u);
    const TMessagesClass &message = *chat.messages()[0];
    EXPECT_EQ(message.body(), u"Oi, quero uma entrega"_s);
    // Any real message time is far above this, so a missing or zero time fails.
    EXPECT_GT(message.t(), 1.6e9);
    EXPECT_EQ(message.lat(), 0.0);
    ASSERT_NE(message.sender(), nullptr);
    EXPECT_EQ(message.sender()->id(), kMaria);
    EXPECT_EQ(message.sender()->pushname(), u"Maria"_s);
    // The digits 5581998765432 are shown as country 55, area 81 and number 99876-5432.
    EXPECT_EQ(message.sender()->formattedName(), u"+55 81 99876-5432"_s);
    EXPECT_FALSE(message.sender()->isMe());

    // Next round: nothing new, though the chat is still unread.
    const qsizetype next = waitAnswer(Th_GetUnreadMessages, at + 1);
    ASSERT_GT(next, at);
    EXPECT_EQ(page->lines.at(next), kEmptyUnread);
    EXPECT_EQ(run(u"SIM.chats()[0].unreadCount"_s).toInt(), 1);
}

TEST_F(SimMonitorTest, ANewMessageIsPushedBeforeTheNextRoundAndWrittenOnce)
{
    loginAndLoadScript();
    // A round every ten minutes: whatever is written sooner was pushed.
    run(FrmConsole_JS_AlterVar(FrmConsoleJS::StartMonitor, {{u"TEMPO", u"600"_s}}));
    qsizetype from = page->lines.size();
    run(u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'Oi'})"_s);
    const qsizetype pushed = waitUnread(from);
    ASSERT_GE(pushed, 0);
    TChatList list(TResponseConsoleMessage(page->lines.at(pushed)).result());
    ASSERT_EQ(list.result().size(), 1u);
    EXPECT_EQ(list.result()[0]->id(), kMaria);

    // A round coming right after a message, before the push, or right after the push: the message
    // is written once. The round 200 ms later (after the push's moment) writes the empty answer.
    struct Case
    {
        const char *label;
        QString body;
        QString action;
    };
    const std::vector<Case> cases = {
        {"round before the push", u"Antes"_s,
         u"SIM.receive({from: '5581987654321', pushname: 'João', body: 'Antes'}); pakumoMonitorTick();"_s},
        {"round after the push", u"Depois"_s,
         u"SIM.receive({from: '5581987654321', pushname: 'João', body: 'Depois'});"_s},
    };
    for (const Case &c : cases) {
        from = page->lines.size();
        // The tick 200 ms later comes after the push, and its answer is the empty line. The lines
        // between from and that empty line are the window where the message must appear exactly
        // once.
        run(c.action + u" setTimeout(pakumoMonitorTick, 200);"_s);
        const qsizetype empty = waitLine(kEmptyUnread, from);
        ASSERT_GE(empty, 0) << c.label;
        int written = 0;
        // A line counts only if it is an unread answer that contains this case's body; a line
        // holding the earlier message does not count.
        for (qsizetype i = from; i < empty; ++i) {
            if (TResponseConsoleMessage(page->lines.at(i)).TypeHeader() == Th_GetUnreadMessages &&
                page->lines.at(i).contains(c.body))
                ++written;
        }
        EXPECT_EQ(written, 1) << c.label << '\n' << page->lines.mid(from).join(u'\n').toStdString();
    }
}

TEST_F(SimMonitorTest, IncomingMessagesOfEveryKindReadIntoChatLists)
{
    startMonitor();
    const std::vector<IncomingCase> cases = {
        {"location",
         u"SIM.receive({from: '5581987654321', pushname: 'João', body: '', lat: -8.0476, lng: -34.877})"_s,
         u"5581987654321@c.us"_s,
         [](const TChatClass &chat) {
             ASSERT_EQ(chat.messages().size(), 1u);
             EXPECT_EQ(chat.messages()[0]->type(), u"location"_s);
             EXPECT_DOUBLE_EQ(chat.messages()[0]->lat(), -8.0476);
             EXPECT_DOUBLE_EQ(chat.messages()[0]->lng(), -34.877);
         }},
        {"three in a row, oldest first",
         u"SIM.receive({from: '5511987654321', pushname: 'Ana', body: '1'});"
         u"SIM.receive({from: '5511987654321', pushname: 'Ana', body: '2'});"
         u"SIM.receive({from: '5511987654321', pushname: 'Ana', body: '3'})"_s,
         u"5511987654321@c.us"_s,
         [](const TChatClass &chat) {
             ASSERT_EQ(chat.messages().size(), 3u);
             EXPECT_EQ(chat.messages()[0]->body(), u"1"_s);
             EXPECT_EQ(chat.messages()[2]->body(), u"3"_s);
             // Strictly increasing times show the messages are listed oldest first.
             EXPECT_LT(chat.messages()[0]->t(), chat.messages()[1]->t());
         }},
        {"group",
         u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'Bom dia', group: '120363000000000001@g.us'})"_s,
         u"120363000000000001@g.us"_s,
         [](const TChatClass &chat) {
             EXPECT_TRUE(chat.isGroup());
             EXPECT_EQ(chat.kind(), u"group"_s);
             ASSERT_EQ(chat.messages().size(), 1u);
             EXPECT_TRUE(chat.messages()[0]->isGroupMsg());
             EXPECT_EQ(chat.messages()[0]->sender()->id(), kMaria);
         }},
        {"first contact of a number not in the address book",
         u"SIM.receive({from: '5571988887777', pushname: 'Carla', body: 'Olá'})"_s, u"5571988887777@c.us"_s,
         [](const TChatClass &chat) {
             ASSERT_EQ(chat.messages().size(), 1u);
             EXPECT_EQ(chat.messages()[0]->sender()->pushname(), u"Carla"_s);
             EXPECT_EQ(chat.messages()[0]->sender()->formattedName(), u"+55 71 98888-7777"_s);
         }},
    };
    for (const IncomingCase &c : cases) {
        // Labels every failure with the case it came from.
        SCOPED_TRACE(c.label);
        // Taken per case, so each case reads only the answer to its own receive calls.
        const qsizetype from = page->lines.size();
        run(c.receive);
        const qsizetype at = waitUnread(from);
        ASSERT_GE(at, 0);
        TChatList list(TResponseConsoleMessage(page->lines.at(at)).result());
        ASSERT_EQ(list.result().size(), 1u);
        EXPECT_EQ(list.result()[0]->id(), c.chatId);
        c.check(*list.result()[0]);
    }
}

TEST_F(SimMonitorTest, AskedUnreadMessagesComeAgainUntilTheChatIsRead)
{
    startMonitor();
    qsizetype from = page->lines.size();
    run(u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'Oi'})"_s);
    ASSERT_GE(waitUnread(from), 0);

    from = page->lines.size();
    // Asked directly, the message is answered again, unlike the monitor's rounds, as long as the
    // chat is unread.
    run(kGetUnread);
    const qsizetype again = waitUnread(from);
    ASSERT_GE(again, 0);
    TChatList list(TResponseConsoleMessage(page->lines.at(again)).result());
    ASSERT_EQ(list.result().size(), 1u);
    EXPECT_EQ(list.result()[0]->messages()[0]->body(), u"Oi"_s);

    // MSG_PHONE is replaced with the chat id in the ReadMessages script; afterwards the chat
    // counts as read and asking gives the empty answer.
    run(FrmConsole_JS_AlterVar(FrmConsoleJS::ReadMessages, {{u"MSG_PHONE", kMaria}}));
    from = page->lines.size();
    run(kGetUnread);
    const qsizetype empty = waitLine(kEmptyUnread, from);
    // -1 from a timeout fails here, since from is never negative.
    EXPECT_GE(empty, from);
    EXPECT_EQ(run(u"SIM.read().join()"_s).toString(), kMaria);
    EXPECT_EQ(run(u"SIM.chats()[0].unreadCount"_s).toInt(), 0);
}

TEST_F(SimMonitorTest, SessionEndedOnThePhoneIsReportedAsLostConnection)
{
    startMonitor();
    const qsizetype from = page->lines.size();
    ASSERT_TRUE(run(u"SIM.logout()"_s).toBool());

    // Ending the session on the phone side must produce a connection-change answer whose result is
    // false.
    const QString payload = answerPayload(Th_OnChangeConnect, from);
    ASSERT_FALSE(payload.isEmpty()) << page->lines.mid(from).join(u'\n').toStdString();
    TOnChangeConnect change(payload);
    EXPECT_FALSE(change.result());
    EXPECT_EQ(change.JsonString(), u"{\"result\":false}"_s);
    // The login code is shown again for the next login.
    EXPECT_EQ(run(u"document.getElementsByTagName('canvas').length"_s).toInt(), 1);
}

TEST_F(SimMonitorTest, StoppedMonitorWritesNothingAlsoAfterTheScriptRanTwice)
{
    startMonitor();
    // An empty answer from the first rounds shows the monitor is running before the script is
    // loaded a second time.
    ASSERT_GE(waitLine(kEmptyUnread, 0), 0);
    // The driver loads the script and starts the monitor again after a failed attempt; one stop
    // still ends it.
    run(simScriptText());
    run(FrmConsole_JS_AlterVar(FrmConsoleJS::StartMonitor, {{u"TEMPO", u"1"_s}}));
    run(FrmConsoleJS::StopMonitor.toString());
    const qsizetype from = page->lines.size();
    run(u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'Oi'})"_s);
    // The explicit request shows the message arrived; the stopped monitor never reported it.
    run(kGetUnread);
    const qsizetype asked = waitUnread(from);
    ASSERT_GE(asked, 0);
    // The connection check 2.5 s later writes a marker line. Waiting for it gives the one-second
    // rounds time to write, if any monitor were still running.
    run(u"setTimeout(function(){ "_s + FrmConsoleJS::CheckIsConnected.toString() + u" }, 2500);"_s);
    ASSERT_GE(waitAnswer(Th_GetCheckIsConnected, asked), 0);
    for (qsizetype i = from; i < page->lines.size(); ++i) {
        // Only the explicitly asked answer may be an unread answer; any other one would come from
        // a monitor that should have stopped.
        if (i != asked) {
            EXPECT_NE(TResponseConsoleMessage(page->lines.at(i)).TypeHeader(), Th_GetUnreadMessages);
        }
    }
}

TEST_F(SimMonitorTest, OnlyOutgoingMessagesThisScriptDidNotSendAreWrittenAsAPersonsMessages)
{
    startMonitor();
    struct Case
    {
        const char *label;
        QString action;
        // An empty written means this case must produce no person's message.
        QString written; // body of the message written as a person's, or empty
    };
    const std::vector<Case> cases = {
        {"robot's text", u"WAPI.sendMessageToID('5581998765432@c.us', 'Do robô')"_s, {}},
        {"robot's location", u"WAPI.sendLocation('5581998765432', '-8.05', '-34.88', 'Aqui')"_s, {}},
        {"robot's picture",
         u"WAPI.sendImage('data:image/png;base64,iVBORw0KGgo=', '5581998765432', 'a.png', '')"_s,
         {}},
        {"customer's message", u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'Oi'})"_s, {}},
        {"person writes", u"SIM.companyWrites({to: '5581998765432', body: 'Aqui é a Carla'})"_s,
         u"Aqui é a Carla"_s},
        {"person writes right after a robot's text in the same chat",
         u"WAPI.sendMessageToID('5581987654321', 'Do robô'); SIM.companyWrites({to: '5581987654321', body: 'Sou a Ana'})"_s,
         u"Sou a Ana"_s},
        {"person writes while the monitor is stopped",
         u"stopMonitor(); SIM.companyWrites({to: '5581998765432', body: 'Parado'}); startMonitor(1)"_s,
         {}},
    };
    const qsizetype from = page->lines.size();
    QStringList expected;
    for (const Case &c : cases) {
        run(c.action + u"; true"_s);
        // Only cases with a body add to expected, so the list keeps the order of the actions.
        if (!c.written.isEmpty())
            expected << c.written;
    }
    // The last one shows that everything before it has been written.
    run(u"SIM.companyWrites({to: '5581998765432', body: 'Fim'}); true"_s);
    expected << u"Fim"_s;
    // Records are built outside the wait: building one lets events run.
    ASSERT_TRUE(waitUntil([&] { return page->lines.mid(from).join(u'\n').contains(u"\\\"Fim\\\""_s); }))
        << page->lines.mid(from).join(u'\n').toStdString();
    QStringList written;
    for (const QString &line : page->lines.mid(from)) {
        const TResponseConsoleMessage envelope(line);
        if (envelope.TypeHeader() == Th_OnHumanMessage)
            written << TMessagesClass(UnwrapResult(envelope.result())).body();
    }
    EXPECT_EQ(written, expected) << page->lines.mid(from).join(u'\n').toStdString();

    // The message itself: the chat it was written in, by the account.
    const qsizetype at = waitAnswer(Th_OnHumanMessage, from);
    const TMessagesClass message(UnwrapResult(TResponseConsoleMessage(page->lines.at(at)).result()));
    EXPECT_EQ(message.to(), kMaria);
    EXPECT_EQ(message.chatId(), kMaria);
    ASSERT_NE(message.sender(), nullptr);
    EXPECT_TRUE(message.sender()->isMe());
    EXPECT_GT(message.t(), 1.6e9);
    // Not among what the robot sent.
    EXPECT_FALSE(run(u"SIM.sent().some((m) => m.text === 'Aqui é a Carla')"_s).toBool());
}
