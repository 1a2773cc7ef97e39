/*
 * Checks how the console routes the lines the page writes. A recognised answer reaches the owner
 * as its typed record or as a notification value, an unknown name is reported through
 * OnErrorInternal, other lines are only logged, and lines without the injected script's key are
 * dropped and counted. Answers are injected through FIXTURE.say as JSON {name, result}, where
 * result is itself a JSON string. watchAnswers turns each owner event into a (type, summary) pair,
 * so each case compares one string.
 */
#include "BridgeTestFixture.h"

#include "whatsapp/ChatList.h"
#include "whatsapp/ContactListRecords.h"
#include "whatsapp/MessageRecords.h"
#include "whatsapp/ResponseRecords.h"
#include "whatsapp/ZaptoLog.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using FrmConsoleRoutingTest = BridgeTestFixture;

// One answer of the page and what reaches the owner: the notification type and a summary of the
// value or record it carried.
struct RouteCase
{
    const char *name;
    QString value; // JavaScript value of the answer's "result"
    TTypeHeader type;
    QString summary;
};

using TSeenAnswer = std::pair<TTypeHeader, QString>;

// Installs a handler on each typed event of the owner and on its notifications: what reaches the
// owner lands in PSeen as the answer's type and a summary of the record or value.
void watchAnswers(TTestOwner &POwner, std::vector<TSeenAnswer> &PSeen)
{
    const auto chatIds = [](const TChatList &chats) {
        QStringList ids;
        for (const auto &chat : chats.result())
            ids << chat->id();
        return ids.join(u',');
    };
    // The handlers keep a reference to PSeen, so the vector must outlive every event the owner may
    // still raise.
    POwner.OnGetChatList = [&PSeen, chatIds](const TChatList &chats) {
        PSeen.emplace_back(Th_GetAllChats, chatIds(chats));
    };
    POwner.OnGetUnReadMessages = [&PSeen, chatIds](const TChatListPtr &chats) {
        PSeen.emplace_back(Th_GetUnreadMessages, chatIds(*chats));
    };
    POwner.OnGetAllGroupList = [&PSeen](const TRetornoAllGroups &groups) {
        PSeen.emplace_back(Th_getAllGroups, groups.Numbers().join(u','));
    };
    POwner.OnGetAllGroupAdmins = [&PSeen](const TRetornoAllGroupAdmins &admins) {
        PSeen.emplace_back(Th_getAllGroupAdmins, admins.Numbers().join(u','));
    };
    POwner.OnGetAllGroupContacts = [&PSeen](const TClassAllGroupContacts &contacts) {
        PSeen.emplace_back(Th_GetAllGroupContacts, contacts.result());
    };
    POwner.OnGetStatusMessage = [&PSeen](const TResponseStatusMessage &status) {
        PSeen.emplace_back(Th_GetStatusMessage, status.id() + u'=' + status.status());
    };
    POwner.OnGetMe = [&PSeen](const TGetMeClass &me) { PSeen.emplace_back(Th_GetMe, me.pushname()); };
    POwner.OnNewGetNumber = [&PSeen](const TReturnCheckNumber &check) {
        PSeen.emplace_back(Th_NewCheckIsValidNumber,
                           check.id() + (check.valid() ? u"=valid"_s : u"=invalid"_s));
    };
    // The untyped events also check that the owner itself is passed as the sender.
    POwner.OnGetCheckIsValidNumber = [&PSeen, &POwner](QObject *sender, const QString &number, bool valid) {
        EXPECT_EQ(sender, &POwner);
        PSeen.emplace_back(Th_GetCheckIsValidNumber, number + (valid ? u"=valid"_s : u"=invalid"_s));
    };
    POwner.OnIsConnected = [&PSeen, &POwner](QObject *sender, bool connected) {
        EXPECT_EQ(sender, &POwner);
        PSeen.emplace_back(Th_GetCheckIsConnected, connected ? u"connected"_s : u"offline"_s);
    };
    POwner.OnGetProfilePicThumb = [&PSeen, &POwner](QObject *sender, const QString &base64) {
        EXPECT_EQ(sender, &POwner);
        PSeen.emplace_back(Th_GetProfilePicThumb, base64);
    };
    POwner.OnHumanMessage = [&PSeen](const TMessagePtr &message) {
        PSeen.emplace_back(Th_OnHumanMessage, message->to() + u'=' + message->body());
    };
    // Catch-all for answers that carry a plain value. A record arriving here is marked, so the
    // summary comparison fails.
    POwner.OnRecord = [&PSeen](TTypeHeader type, const QString &value, TZaptoObject *record) {
        PSeen.emplace_back(type, record ? u"unexpected record"_s : value);
    };
}

TEST_F(FrmConsoleRoutingTest, EachAnswerReachesTheOwnerAsItsRecord)
{
    // Two cases show conversions: the own number loses its "@c.us", and the picture keeps only
    // what follows "base64,".
    const std::vector<RouteCase> cases = {
        {"chats", u"[{id: 'a@c.us'}, {id: 'b@g.us'}]"_s, Th_GetAllChats, u"a@c.us,b@g.us"_s},
        {"unread", u"[{id: 'c@c.us', messages: [{body: 'oi'}]}]"_s, Th_GetUnreadMessages, u"c@c.us"_s},
        {"battery", u"42"_s, Th_GetBatteryLevel, u"42"_s},
        {"own number", u"'5511999990000@c.us'"_s, Th_GetMyNumber, u"5511999990000"_s},
        {"groups", u"['g1@g.us', 'g2@g.us']"_s, Th_getAllGroups, u"g1@g.us,g2@g.us"_s},
        {"admins", u"['a1@c.us']"_s, Th_getAllGroupAdmins, u"a1@c.us"_s},
        {"participants", u"'p1@c.us'"_s, Th_GetAllGroupContacts, u"p1@c.us"_s},
        {"status", u"{id: 's@c.us', status: 'De férias'}"_s, Th_GetStatusMessage, u"s@c.us=De férias"_s},
        {"me", u"{pushname: 'Zelmi', me: '55@c.us'}"_s, Th_GetMe, u"Zelmi"_s},
        {"number status", u"{id: 'n@c.us', valid: true}"_s, Th_NewCheckIsValidNumber, u"n@c.us=valid"_s},
        {"connection check", u"true"_s, Th_GetCheckIsConnected, u"connected"_s},
        {"picture", u"'data:image/png;base64,iVBORw0KGgo='"_s, Th_GetProfilePicThumb, u"iVBORw0KGgo="_s},
        {"person's message",
         u"{id: 'true_c@c.us_1', body: 'Oi', to: 'c@c.us', sender: {id: 'me@c.us', isMe: true}}"_s,
         Th_OnHumanMessage, u"c@c.us=Oi"_s},
    };
    // The answer names the page uses for each type. at() throws for a type missing here, so every
    // case needs an entry.
    const std::map<TTypeHeader, QString> names = {
        {Th_GetAllChats, u"getAllChats"_s},
        {Th_GetUnreadMessages, u"getUnreadMessages"_s},
        {Th_GetBatteryLevel, u"getBatteryLevel"_s},
        {Th_GetMyNumber, u"getMyNumber"_s},
        {Th_getAllGroups, u"getAllGroups"_s},
        {Th_getAllGroupAdmins, u"getAllGroupAdmins"_s},
        {Th_GetAllGroupContacts, u"getAllGroupContacts"_s},
        {Th_GetStatusMessage, u"GetStatusMessage"_s},
        {Th_GetMe, u"GetMe"_s},
        {Th_NewCheckIsValidNumber, u"NewCheckIsValidNumber"_s},
        {Th_GetCheckIsConnected, u"GetCheckIsConnected"_s},
        {Th_GetProfilePicThumb, u"GetProfilePicThumb"_s},
        {Th_OnHumanMessage, u"OnHumanMessage"_s},
    };
    login();
    // Set after login, so login itself runs with the fixture's default setting.
    owner->ActLikeFacade = false;
    std::vector<TSeenAnswer> seen;
    watchAnswers(*owner, seen);
    for (const RouteCase &c : cases) {
        // Cleared for each case, so own() sees only what this answer raised or what arrived late
        // from the one before.
        seen.clear();
        // The result is JSON nested in a JSON string. For the battery case the page says
        // {"name":"getBatteryLevel","result":"{\"result\":42}"}.
        evalJs(page(),
               u"FIXTURE.say(JSON.stringify({name: '%1', result: JSON.stringify({result: %2})}))"_s.arg(
                   names.at(c.type), c.value));
        // Records are built 10 ms apart, so what an earlier answer also raised may still come first.
        const auto own = [&] {
            return std::find_if(seen.begin(), seen.end(), [&](const auto &s) { return s.first == c.type; });
        };
        ASSERT_TRUE(waitFor([&] { return own() != seen.end(); })) << c.name;
        EXPECT_EQ(own()->second, c.summary) << c.name;
    }
    // The full chat list stays with the console; the unread list did not replace it.
    ASSERT_NE(console->ChatList(), nullptr);
    ASSERT_EQ(console->ChatList()->result().size(), 2u);
    EXPECT_EQ(console->ChatList()->result()[1]->id(), u"b@g.us"_s);
}

TEST_F(FrmConsoleRoutingTest, OwnerEventsGetContactsAndInviteLinks)
{
    std::vector<QString> invites;
    owner->OnGetInviteGroup = [&](const QString &invite) { invites.push_back(invite); };
    QStringList contacts;
    owner->OnGetAllContactList = [&](const TRetornoAllContacts &all) {
        for (const auto &contact : all.result())
            contacts << contact->name();
    };
    login();
    evalJs(
        page(),
        uR"(FIXTURE.say(JSON.stringify({name: 'getAllContacts', result: JSON.stringify({result: [{id: 'a@c.us', name: 'Ana'}]})}));
FIXTURE.say(JSON.stringify({name: 'GetGroupInviteLink', result: JSON.stringify({result: 'https://chat.whatsapp.com/X1'})}));)"_s);
    ASSERT_TRUE(waitFor([&] { return !invites.empty(); }));
    EXPECT_EQ(contacts, QStringList{u"Ana"_s});
    // The invite link arrives as the answer's whole result string, without being unwrapped.
    EXPECT_EQ(invites, (std::vector<QString>{uR"({"result":"https://chat.whatsapp.com/X1"})"_s}));
}

TEST_F(FrmConsoleRoutingTest, OtherLinesAreLoggedOrReportedAndGoNoFurther)
{
    cef->SetLogConsole(folder + u"log/"_s);
    cef->SetLogConsoleActive(true);
    std::vector<QStringList> errors;
    // A fresh console, so the error handler is in place before login.
    console = newConsole();
    console->OnErrorInternal = [&](QObject *sender, const QString &error, const QString &info) {
        EXPECT_EQ(sender, console.data());
        errors.push_back({error, info});
    };
    login();
    owner->ActLikeFacade = false;
    const auto seen = owner->Seen.size();
    // Six lines: plain text, an empty unread answer, an answer with no name, an empty groups
    // answer, broken JSON and an unknown name.
    evalJs(page(), uR"(FIXTURE.say('Uncaught TypeError: nada aqui');
FIXTURE.say(JSON.stringify({name: 'getUnreadMessages', result: JSON.stringify({result: []})}));
FIXTURE.say(JSON.stringify({result: []}));
FIXTURE.say(JSON.stringify({name: 'getAllGroups', result: JSON.stringify({result: []})}));
FIXTURE.say('{"name": quebrado');
FIXTURE.say(JSON.stringify({name: 'semNomeConhecido', result: JSON.stringify({result: 1})}));)"_s);
    ASSERT_TRUE(waitFor([&] { return !errors.empty(); }));
    // Only the unknown name is reported, together with its result string. The other lines reach no
    // handler and leave owner->Seen unchanged.
    EXPECT_EQ(errors,
              (std::vector<QStringList>{{TZaptoText::Text(Tx_UnrecognisedReturn), uR"({"result":1})"_s}}));
    EXPECT_EQ(owner->Seen.size(), seen);

    QFile log(LogFileName(QDateTime::currentDateTime()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    // Ignored lines are logged under a " - CONSOLE IGNORADO]" heading, followed by CRLF and the
    // line itself.
    EXPECT_TRUE(text.contains(u" - CONSOLE IGNORADO]  \r\nUncaught TypeError: nada aqui"_s))
        << text.toStdString();
    // The polling's empty answers leave no trace; other empty answers are logged, not routed.
    EXPECT_FALSE(text.contains(u"getUnreadMessages"_s));
    EXPECT_TRUE(text.contains(u"getAllGroups"_s));
    // Broken JSON is logged as written.
    EXPECT_TRUE(text.contains(u"{\"name\": quebrado"_s));
    // The unknown name is logged under the unrecognised-class text, together with its result.
    EXPECT_TRUE(
        text.contains(u" - "_s + TZaptoText::Text(Tx_UnrecognisedClass) + u"]  \r\n{\"result\":1}"_s));
}

// Only the script speaks for the page: the same lines written by the page's own code, by a frame of
// another origin or under an earlier injection's key are counted and go nowhere.
TEST_F(FrmConsoleRoutingTest, LinesWithoutTheScriptsKeyAreDroppedAndCounted)
{
    cef->SetLogConsole(folder + u"log/"_s);
    cef->SetLogConsoleActive(true);
    login();
    owner->ActLikeFacade = false;
    std::vector<TTypeHeader> routed;
    owner->OnRecord = [&](TTypeHeader type, const QString &, TZaptoObject *) { routed.push_back(type); };
    const QString groups =
        u"JSON.stringify({name: 'getAllGroups', result: JSON.stringify({result: ['x@g.us']})})"_s;

    // Each writer logs through the page's own console rather than FIXTURE.say, so none of them
    // carries the injected script's key.
    const std::vector<std::pair<const char *, QString>> writers = {
        {"the page's own code", u"console.log(%1)"_s.arg(groups)},
        {"the page's own code, shaped like the wrapper", u"console.info(%1)"_s.arg(groups)},
        {"a data: frame",
         u"var f = document.createElement('iframe'); f.src = 'data:text/html,<script>console.log(' + "
         "JSON.stringify(%1) + ')</script>'; document.body.appendChild(f)"_s.arg(groups)},
        {"a frame of the page's own origin",
         u"var g = document.createElement('iframe'); g.srcdoc = '<script>console.log(' + "
         "JSON.stringify(%1) + ')</script>'; document.body.appendChild(g)"_s.arg(groups)},
    };
    for (const auto &[what, script] : writers) {
        // Dropped is read fresh before each writer and must rise for each one in turn.
        const qint64 dropped = console->Voice().Dropped();
        // The appended true makes a plain boolean the script's last value, instead of whatever the
        // writer's last statement yields.
        evalJs(page(), script + u"; true"_s);
        ASSERT_TRUE(waitFor([&] { return console->Voice().Dropped() > dropped; })) << what;
    }
    // The script itself is still heard, after all of them.
    evalJs(page(),
           u"FIXTURE.say(JSON.stringify({name: 'getBatteryLevel', result: JSON.stringify({result: 5})}))"_s);
    ASSERT_TRUE(waitFor([&] { return !routed.empty(); }));
    // Only the battery answer sent through FIXTURE.say is routed; none of the four groups answers
    // is.
    EXPECT_EQ(routed, std::vector<TTypeHeader>{Th_GetBatteryLevel});

    // Counted, not copied: what they wrote is in no log.
    QFile log(LogFileName(QDateTime::currentDateTime()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    // The drop notice is logged, but the contents of the dropped lines are not.
    EXPECT_TRUE(text.contains(u"sem a chave do script descartada"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"x@g.us"_s)) << text.toStdString();
}

} // namespace
