// The stand-in's answers to the driver's commands, read with the driver's own records.
#include "SimPageFixture.h"

#include "whatsapp/ChatList.h"
#include "whatsapp/ContactListRecords.h"
#include "whatsapp/FrmConsoleJS.h"
#include "whatsapp/ResponseRecords.h"

#include <QImage>

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kMaria = u"5581998765432@c.us"_s;

using namespace FrmConsoleJS;

QString fill(QStringView script, std::initializer_list<TScriptValue> values)
{
    // Puts each value into the driver's template in the placeholder of the same name.
    return FrmConsole_JS_AlterVar(script, values);
}

// type is the header the answer line must carry. check parses that line's payload with the
// driver's own record class.
struct AnswerCase
{
    const char *label;
    QString script; // the driver's template, filled
    TTypeHeader type;
    std::function<void(const QString &payload)> check;
};

} // namespace

using SimWapiTest = SimPageTest;

TEST_F(SimWapiTest, EveryAnswerReadsIntoTheDriversRecord)
{
    loginAndLoadScript();
    const std::vector<AnswerCase> cases = {
        {"contacts", GetAllContacts.toString(), Th_GetAllContacts,
         [](const QString &payload) {
             TRetornoAllContacts contacts(payload);
             ASSERT_EQ(contacts.result().size(), 3u);
             EXPECT_EQ(contacts.result()[0]->id(), kMaria);
             EXPECT_EQ(contacts.result()[0]->pushname(), u"Maria"_s);
             EXPECT_EQ(contacts.result()[0]->formattedName(), u"+55 81 99876-5432"_s);
             EXPECT_TRUE(contacts.result()[0]->isMyContact());
         }},
        {"battery", GetBatteryLevel.toString(), Th_GetBatteryLevel,
         [](const QString &payload) { EXPECT_EQ(TResponseBattery(payload).result(), u"87"_s); }},
        {"own number", GetMyNumber.toString(), Th_GetMyNumber,
         [](const QString &payload) { EXPECT_EQ(TResponseMyNumber(payload).result(), u"5581999990000"_s); }},
        {"valid number", fill(CheckIsValidNumber, {{u"MSG_PHONE", kMaria}}), Th_GetCheckIsValidNumber,
         [](const QString &payload) {
             TResponseCheckIsValidNumber answer(payload);
             EXPECT_TRUE(answer.result());
             EXPECT_EQ(answer.number(), kMaria);
         }},
        {"number with an unknown area code",
         fill(CheckIsValidNumber, {{u"MSG_PHONE", u"5520998765432@c.us"_s}}), Th_GetCheckIsValidNumber,
         [](const QString &payload) {
             TResponseCheckIsValidNumber answer(payload);
             EXPECT_FALSE(answer.result());
             EXPECT_EQ(answer.number(), u"5520998765432@c.us"_s);
         }},
        {"number status", fill(NewCheckIsValidNumber, {{u"PHONE", u"5511987654321@c.us"_s}}),
         Th_NewCheckIsValidNumber,
         [](const QString &payload) {
             TReturnCheckNumber answer(UnwrapResult(payload));
             EXPECT_EQ(answer.id(), u"5511987654321@c.us"_s);
             EXPECT_TRUE(answer.valid());
         }},
        {"number status of a number without account",
         u"SIM.setWithoutWhatsApp('5521912345678');"_s +
             fill(NewCheckIsValidNumber, {{u"PHONE", u"5521912345678@c.us"_s}}),
         Th_NewCheckIsValidNumber,
         [](const QString &payload) {
             TReturnCheckNumber answer(UnwrapResult(payload));
             EXPECT_EQ(answer.id(), u"5521912345678@c.us"_s);
             EXPECT_FALSE(answer.valid());
         }},
        {"connected", CheckIsConnected.toString(), Th_GetCheckIsConnected,
         [](const QString &payload) { EXPECT_TRUE(TResponseCheckIsConnected(payload).result()); }},
        {"profile picture", fill(GetProfilePicThumbURL, {{u"PROFILE_PICTHUMB_URL", u"avatar:"_s + kMaria}}),
         Th_GetProfilePicThumb,
         [](const QString &payload) {
             TResponseGetProfilePicThumb picture(payload);
             // The picture is decoded from base64 as PNG. A null image means the data is not a
             // readable PNG, and then the first 80 characters of the payload are printed.
             const QImage image =
                 QImage::fromData(QByteArray::fromBase64(picture.Base64().toLatin1()), "PNG");
             EXPECT_FALSE(image.isNull()) << payload.left(80).toStdString();
         }},
        {"status", fill(GetStatus, {{u"PHONE", kMaria}}), Th_GetStatusMessage,
         [](const QString &payload) {
             TResponseStatusMessage status(UnwrapResult(payload));
             EXPECT_EQ(status.id(), kMaria);
             EXPECT_FALSE(status.status().isEmpty());
         }},
        {"own account", GetMe.toString(), Th_GetMe,
         [](const QString &payload) {
             TGetMeClass me(UnwrapResult(payload), TClassPadrao::ConstructionOptions);
             EXPECT_EQ(me.me(), u"5581999990000@c.us"_s);
             EXPECT_EQ(me.pushname(), u"Zelmi"_s);
             EXPECT_EQ(me.battery(), 87);
             ASSERT_NE(me.phone(), nullptr);
             EXPECT_FALSE(me.phone()->wa_version().isEmpty());
             ASSERT_NE(me.status(), nullptr);
             EXPECT_EQ(me.status()->id(), u"5581999990000@c.us"_s);
         }},
        {"all chats",
         u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'Oi'});"_s + GetAllChats.toString(),
         Th_GetAllChats,
         [](const QString &payload) {
             TChatList chats(payload);
             ASSERT_EQ(chats.result().size(), 1u);
             EXPECT_EQ(chats.result()[0]->id(), kMaria);
             ASSERT_EQ(chats.result()[0]->messages().size(), 1u);
             EXPECT_EQ(chats.result()[0]->messages()[0]->body(), u"Oi"_s);
         }},
        {"chats of private ids, with the number only where the client shows it",
         u"SIM.receive({from: '207339561934966', lid: true, pushname: 'Bia', body: 'Oi', phone: '5581987654321'});"
         u"SIM.receive({from: '118812233445566@lid', pushname: 'Rui', body: 'Oi'});"_s +
             GetAllChats.toString(),
         Th_GetAllChats,
         [](const QString &payload) {
             TChatList chats(payload);
             // Each chat maps to "chat phone|message phone". This way one comparison checks both
             // places for each chat.
             std::map<QString, QString> fones; // chat -> its phone and its message's
             for (const auto &chat : chats.result()) {
                 ASSERT_EQ(chat->messages().size(), 1u);
                 fones[chat->id()] = chat->phone() + u'|' + chat->messages()[0]->phone();
                 EXPECT_EQ(chat->messages()[0]->sender()->id(), chat->id());
                 EXPECT_TRUE(chat->messages()[0]->sender()->isUser());
             }
             // The first chat is sent as a bare number with lid: true and ends up with an @lid id.
             // Its phone field shows in both places.
             EXPECT_EQ(fones[u"207339561934966@lid"_s], u"5581987654321|5581987654321"_s);
             EXPECT_EQ(fones[u"118812233445566@lid"_s], u"|"_s);
             EXPECT_EQ(fones[kMaria], u"|"_s); // a phone id is its own number
         }},
    };
    for (const AnswerCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Only the lines written after this index are searched. This keeps an earlier case's
        // answer of the same type from being read as this one's.
        const qsizetype from = page->lines.size();
        run(c.script);
        const QString payload = answerPayload(c.type, from);
        ASSERT_FALSE(payload.isEmpty()) << page->lines.mid(from).join(u'\n').toStdString();
        c.check(payload);
    }
}

TEST_F(SimWapiTest, CommandsWithoutAnswerWriteNoAnswerLine)
{
    loginAndLoadScript();
    // The chat must exist so that reading and deleting messages have something to record.
    run(u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'Oi'})"_s);
    const qsizetype from = page->lines.size();
    for (const QString &script :
         {CheckDelivered.toString(), ISLoggedin.toString(),
          fill(SetNewName, {{u"NEW_NAME", u"Zelmi Entregas"_s}}),
          fill(SetNewStatus, {{u"NEW_STATUS", u"Atendendo"_s}}), fill(CleanChat, {{u"PHONE", kMaria}}),
          fill(ReadMessages, {{u"MSG_PHONE", kMaria}}), fill(DeleteMessages, {{u"MSG_PHONE", kMaria}})}) {
        run(script);
    }
    // A command with an answer afterwards, so that anything written before it has arrived.
    run(CheckIsConnected.toString());
    // The answer's index is at least from only if it was found among the new lines.
    ASSERT_GE(waitAnswer(Th_GetCheckIsConnected, from), from);
    for (qsizetype i = from; i < page->lines.size(); ++i) {
        // Each new console line must be either headerless or the connected answer. Any other
        // header means a command wrote an answer it should not have.
        const TTypeHeader type = TResponseConsoleMessage(page->lines.at(i)).TypeHeader();
        EXPECT_TRUE(type == Th_None || type == Th_GetCheckIsConnected) << page->lines.at(i).toStdString();
    }
    EXPECT_EQ(run(u"SIM.read().join()"_s).toString(), kMaria);
    EXPECT_EQ(run(u"SIM.deleted().join()"_s).toString(), kMaria);
    // No chat remains after the commands above, yet the session is still logged in.
    EXPECT_EQ(run(u"SIM.chats().length"_s).toInt(), 0);
    EXPECT_TRUE(run(u"WAPI.isLoggedIn()"_s).toBool());
}

TEST_F(SimWapiTest, GroupCommandsAnswerWithTheGroupsParticipantsAndAdministrators)
{
    loginAndLoadScript();
    // Creating a group: the driver asks for the group list 3 s later.
    qsizetype from = page->lines.size();
    run(fill(CreateGroup, {{u"GROUP_NAME", u"Entregas"_s}, {u"PARTICIPANT_NUMBER", kMaria}}));
    // The group is created with only Maria given, and its id is read from the group list the
    // driver requests.
    const QString groups = answerPayload(Th_getAllGroups, from);
    TRetornoAllGroups list(groups);
    ASSERT_EQ(list.Numbers().size(), 1) << groups.toStdString();
    const QString group = list.Numbers().first();
    EXPECT_TRUE(group.endsWith(u"@g.us"_s));

    // Adding answers with the participants 3 s later.
    from = page->lines.size();
    run(fill(GroupAddParticipant, {{u"GROUP_ID", group}, {u"PARTICIPANT_NUMBER", u"5511987654321@c.us"_s}}));
    TClassAllGroupContacts participants(answerPayload(Th_GetAllGroupContacts, from),
                                        TClassPadrao::ConstructionOptions);
    // The order expected is the own number, then Maria from the creation, then the newly added
    // participant.
    EXPECT_EQ(participants.result(),
              u"[\"5581999990000@c.us\",\"5581998765432@c.us\",\"5511987654321@c.us\"]"_s);

    // Promoting answers with the administrators 3 s later.
    from = page->lines.size();
    run(fill(GroupPromoteParticipant, {{u"GROUP_ID", group}, {u"PARTICIPANT_NUMBER", kMaria}}));
    TRetornoAllGroupAdmins admins(answerPayload(Th_getAllGroupAdmins, from));
    // The own number is an administrator from the start, and Maria is added by the promotion.
    EXPECT_EQ(admins.Numbers(), (QStringList{u"5581999990000@c.us"_s, u"5581998765432@c.us"_s}));

    from = page->lines.size();
    run(fill(GetGroupInviteLink, {{u"GROUP_ID", group}}));
    const QString invite = answerPayload(Th_GetGroupInviteLink, from);
    // Only the start of the payload is checked, since the rest of the invite link is generated by
    // the page.
    EXPECT_TRUE(invite.startsWith(u"{\"result\":\"https://chat.whatsapp.com/"_s)) << invite.toStdString();

    run(fill(GroupLeave, {{u"GROUP_ID", group}}));
    from = page->lines.size();
    // The group list is requested 300 ms after leaving, through the page's own setTimeout, and
    // must then be empty.
    run(u"setTimeout(function(){ "_s + GetAllGroups.toString() + u" }, 300);"_s);
    EXPECT_EQ(answerPayload(Th_getAllGroups, from), u"{\"result\":[]}"_s);
}
