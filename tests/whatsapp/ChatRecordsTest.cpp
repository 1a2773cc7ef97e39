/*
 * Checks that the WhatsApp chat records build themselves from console JSON text, write that text
 * back and log what they read. Every test runs in ChatRecordsTest, which points the log at a fresh
 * temporary folder and compares the live TJsonRecord count before and after, so a leaked or
 * twice-freed nested record fails the test. The helpers compare the given text with the record's
 * ToJsonObject output. at walks a dotted path into either side, expectReadBack checks that each
 * given member comes back unchanged, and expectEveryMemberFilled checks that the test data sets
 * every member a record writes. log() reads the log back so tests can check its entries and the
 * absence of errors.
 */
#include "whatsapp/ChatRecords.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/ZaptoLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty string when the file cannot be opened, which callers treat as a failed read.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QJsonObject parseObject(const QString &text)
{
    // Text that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Follows a path such as "result[1].messages[0].sender".
QJsonValue at(QJsonValue value, const QString &path)
{
    // A part is a member name followed by any number of bracketed indexes. Group 1 is the name and
    // group 2 the whole run of indexes, so "messages[0]" gives "messages" and "[0]".
    static const QRegularExpression step(u"^([^\\[]+)((?:\\[\\d+\\])*)$"_s);
    static const QRegularExpression index(u"\\[(\\d+)\\]"_s);
    // For "result[1].messages[0].sender" this takes member result, its element 1, that element's
    // messages, element 0 of those, and then sender.
    for (const QString &part : path.split(u'.', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = step.match(part);
        // A missing member gives an undefined value, and toObject or toArray of anything else
        // gives an empty container, so a wrong path ends in undefined instead of failing.
        value = value.toObject().value(match.captured(1));
        auto indexes = index.globalMatch(match.captured(2));
        while (indexes.hasNext())
            value = value.toArray().at(indexes.next().captured(1).toInt());
    }
    return value;
}

bool isDefault(const QJsonValue &value)
{
    // Null, undefined, false, zero, empty text and empty arrays count as default. An empty object
    // does not, so nested records are checked through their own paths.
    return value.isNull() || value.isUndefined() || (value.isBool() && !value.toBool()) ||
           (value.isDouble() && value.toDouble() == 0) || (value.isString() && value.toString().isEmpty()) ||
           (value.isArray() && value.toArray().isEmpty());
}

QString describe(const QJsonValue &value)
{
    // QJsonDocument holds only an object or an array, so the value is wrapped in a one-element
    // array; a string x prints as ["x"].
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// Every member of the text came back from the record with the same value.
void expectReadBack(const QJsonValue &given, const QJsonValue &written, const QString &path)
{
    // Only members present in the given text are compared, so the record may write extra members,
    // such as derived ones.
    if (given.isObject()) {
        // An ASSERT inside a void helper returns only from this call, so sibling members are still
        // checked.
        ASSERT_TRUE(written.isObject()) << qPrintable(path);
        const QJsonObject in = given.toObject();
        const QJsonObject out = written.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) {
            const QString member = path + u'.' + it.key();
            if (!out.contains(it.key())) {
                ADD_FAILURE() << qPrintable(member) << " has no field";
                continue;
            }
            expectReadBack(it.value(), out.value(it.key()), member);
        }
    } else if (given.isArray()) {
        ASSERT_TRUE(written.isArray()) << qPrintable(path);
        ASSERT_EQ(given.toArray().size(), written.toArray().size()) << qPrintable(path);
        for (qsizetype i = 0; i < given.toArray().size(); ++i)
            expectReadBack(given.toArray().at(i), written.toArray().at(i),
                           path + u'[' + QString::number(i) + u']');
    } else if (given.isDouble()) {
        // QJsonValue holds every number as a double, so numbers are compared with
        // EXPECT_DOUBLE_EQ.
        EXPECT_DOUBLE_EQ(given.toDouble(), written.toDouble()) << qPrintable(path);
    } else {
        EXPECT_TRUE(given == written) << qPrintable(path) << ": " << qPrintable(describe(given)) << " became "
                                      << qPrintable(describe(written));
    }
}

// The text gave every member of the record at path a non-default value; only members derived or
// inherited from the base records may be missing, and those kept their defaults.
void expectEveryMemberFilled(const QJsonObject &given, const QJsonObject &written, const QString &path)
{
    // These are members the record writes that the text cannot set. They must stay default, except
    // that kindTypeNumber may hold the text TypUndefined.
    static const QStringList notFromText{u"name"_s, u"result"_s, u"kindTypeNumber"_s};
    // Walks the written members rather than the given ones, so any member the record writes but
    // the test data lacks is reported.
    for (auto it = written.begin(); it != written.end(); ++it) {
        const QString member = path + u'.' + it.key();
        if (given.contains(it.key())) {
            // A default given value would not show that the member is read, because a record that
            // ignored it would write the same default.
            EXPECT_FALSE(isDefault(given.value(it.key())))
                << qPrintable(member) << " is given a default value";
        } else if (notFromText.contains(it.key())) {
            const QJsonValue value = it.value();
            EXPECT_TRUE(isDefault(value) || value == u"TypUndefined"_s) << qPrintable(member);
        } else {
            ADD_FAILURE() << qPrintable(member) << " is not given by the text";
        }
    }
}

class ChatRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logDir.isValid());
        // Every log file written during the test lands in this folder, which log() reads back.
        SetLogSettings(logDir.path() + u"/"_s, true);
        // Records already alive before the test body are left out of the leak check by this
        // baseline.
        baseline = TJsonRecord::LiveCount();
    }
    void TearDown() override
    {
        // Log settings are cleared before the temporary folder goes away with the fixture.
        ClearLogSettings();
        EXPECT_EQ(TJsonRecord::LiveCount(), baseline) << "records leaked or freed twice";
    }

    QString log() const
    {
        QString text;
        // Files are read in name order and joined, so entries spread over several files come back
        // as one text. Tests take the new part of the log by its offset from an earlier read.
        for (const QString &name : QDir(logDir.path()).entryList(QDir::Files, QDir::Name))
            text += readText(logDir.filePath(name));
        return text;
    }

    QTemporaryDir logDir;
    qint64 baseline = 0;
};

TEST_F(ChatRecordsTest, UnreadChatListFillsEveryMember)
{
    // An empty read means the data file is missing, and the test stops there.
    const QString text = readText(QStringLiteral(PAKUMO_TEST_DATA_DIR) + u"/unread_chats.json"_s);
    ASSERT_FALSE(text.isEmpty());
    const QJsonObject given = parseObject(text);

    // The list is freed when the test body ends, before TearDown counts live records.
    auto list = std::make_unique<TChatList>(text);
    const QJsonObject written = list->ToJsonObject();

    expectReadBack(given, written, u"list"_s);
    // The group chat at result[1] is held to the full rule, down to its nested messages, buttons,
    // media and presence states. The contact chat at result[0] is not, and it lacks the group
    // metadata, media and picture records checked below.
    for (const QString &path :
         {u"result[1]"_s, u"result[1].lastReceivedKey"_s, u"result[1].contact"_s,
          u"result[1].contact.profilePicThumbObj"_s, u"result[1].groupMetadata"_s,
          u"result[1].groupMetadata.participants[0]"_s, u"result[1].groupMetadata.pendingParticipants[0]"_s,
          u"result[1].presence"_s, u"result[1].presence.chatstates[0]"_s, u"result[1].messages[0]"_s,
          u"result[1].messages[0].buttons[0]"_s, u"result[1].messages[0].sender"_s,
          u"result[1].messages[0].sender.profilePicThumbObj"_s, u"result[1].messages[0].mediaData"_s,
          u"result[1].messages[0].mediaData.preview"_s}) {
        SCOPED_TRACE(qPrintable(path));
        // toObject of a missing path gives an empty object, so a mistyped path reports every
        // written member as not given by the text.
        expectEveryMemberFilled(at(given, path).toObject(), at(written, path).toObject(), path);
    }

    // The accessors reach the same fields.
    EXPECT_EQ(list->JsonString(), text);
    EXPECT_EQ(list->Name(), u"getUnreadMessages"_s);
    EXPECT_EQ(list->TypeHeader(), Th_GetUnreadMessages);
    EXPECT_FALSE(list->ZaptoWorking());
    // result holds two chats: a contact first, then a group.
    ASSERT_EQ(list->result().size(), 2u);
    const TChatClass &contactChat = *list->result()[0];
    const TChatClass &groupChat = *list->result()[1];
    EXPECT_EQ(contactChat.contact()->pushname(), u"Joana 🌻"_s);
    ASSERT_EQ(contactChat.messages().size(), 2u);
    EXPECT_EQ(contactChat.messages()[0]->sender()->id(), u"5511987654321@c.us"_s);
    EXPECT_DOUBLE_EQ(contactChat.messages()[1]->lat(), -23.561414);
    EXPECT_DOUBLE_EQ(contactChat.messages()[1]->t(), 1717171717);
    EXPECT_TRUE(groupChat.isGroup());
    EXPECT_TRUE(groupChat.groupMetadata()->participants()[0]->isSuperAdmin());
    EXPECT_EQ(groupChat.messages()[0]->buttons()[1]->selectionId(), u"cancelar"_s);
    EXPECT_EQ(groupChat.messages()[0]->mediaData()->fullHeight(), 1280);
    EXPECT_EQ(groupChat.messages()[0]->mediaData()->preview()->_retainCount(), 2);
    EXPECT_EQ(groupChat.messages()[0]->mentionedJidList().size(), 2);
    EXPECT_EQ(groupChat.presence()->chatstates().size(), 2u);

    // Chats of a list are filled member by member: no prepared records, no kind derived.
    EXPECT_EQ(contactChat.kindTypeNumber(), TypUndefined);
    // The contact chat's text has no groupMetadata, and a list prepares no records, so the pointer
    // stays null rather than pointing at an empty record.
    EXPECT_EQ(contactChat.groupMetadata(), nullptr);
    EXPECT_EQ(contactChat.messages()[0]->mediaData(), nullptr);
    EXPECT_EQ(contactChat.messages()[0]->sender()->profilePicThumbObj(), nullptr);
    // The presence exists here, but its result is empty, unlike a presence built on its own, whose
    // result mirrors its chatstates.
    EXPECT_TRUE(contactChat.presence()->result().empty());

    // A TChatList entry is a header ending in " - TChatList]", two spaces and CRLF, followed by
    // the JSON starting at "{".
    EXPECT_TRUE(log().contains(u" - TChatList]  \r\n{"_s));
    // Mapping errors are logged with ERROR, so this shows that every member of the data mapped.
    EXPECT_FALSE(log().contains(u"ERROR"_s));
}

TEST_F(ChatRecordsTest, WrittenTextBuildsTheSameRecordAgain)
{
    const QString text = readText(QStringLiteral(PAKUMO_TEST_DATA_DIR) + u"/unread_chats.json"_s);
    // Writes the record, builds a new one from that text and writes again. Equal outputs show that
    // the written form reads back into the same record.
    const QString once = TChatList(text).ToJsonString();
    const QString twice = TChatList(once).ToJsonString();
    EXPECT_EQ(once, twice);
    // kindTypeNumber is written as its enumerator name, and chats of a list keep TypUndefined.
    EXPECT_TRUE(once.contains(u"\"kindTypeNumber\":\"TypUndefined\""_s));
}

TEST_F(ChatRecordsTest, ChatBuiltByItsOwnConstructorDerivesItsKind)
{
    struct Case
    {
        QString json;
        TTypeNumber expected;
    };
    // Kind is matched without regard to case ("Group", "GROUP"). "chat" gives a contact,
    // "broadcast" or no kind gives a list, and text that is not JSON leaves the kind undefined.
    const std::vector<Case> cases{
        {uR"({"id":"1@c.us","kind":"chat"})"_s, TypContact},
        {uR"({"id":"1@g.us","kind":"Group"})"_s, TypGroup},
        {uR"({"id":"1@g.us","kind":"GROUP"})"_s, TypGroup},
        {uR"({"id":"1@broadcast","kind":"broadcast"})"_s, TypList},
        {uR"({"id":"1@c.us"})"_s, TypList},
        {u"not json"_s, TypUndefined},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.json));
        // Unlike chats inside a list, a chat built by its own constructor derives its kind and
        // prepares its nested records.
        const TChatClass chat(c.json);
        EXPECT_EQ(chat.kindTypeNumber(), c.expected);
        // Prepared nested records exist whatever the text holds; presence is not prepared.
        ASSERT_NE(chat.contact(), nullptr);
        EXPECT_NE(chat.contact()->profilePicThumbObj(), nullptr);
        EXPECT_NE(chat.lastReceivedKey(), nullptr);
        EXPECT_NE(chat.groupMetadata(), nullptr);
        EXPECT_EQ(chat.presence(), nullptr);
    }
}

TEST_F(ChatRecordsTest, MessageBuiltByItsOwnConstructorHasItsNestedRecords)
{
    // The text gives only the sender's id, yet the sender's picture record, the chat with its
    // contact, and the media record with its preview are all prepared.
    const TMessagesClass message(uR"({"id":"m1","body":"Oi","t":1717171700,"sender":{"id":"5511@c.us"}})"_s);
    ASSERT_NE(message.sender(), nullptr);
    EXPECT_EQ(message.sender()->id(), u"5511@c.us"_s);
    EXPECT_NE(message.sender()->profilePicThumbObj(), nullptr);
    ASSERT_NE(message.chat(), nullptr);
    EXPECT_NE(message.chat()->contact(), nullptr);
    ASSERT_NE(message.mediaData(), nullptr);
    EXPECT_NE(message.mediaData()->preview(), nullptr);
    // Coordinates missing from the text stay zero.
    EXPECT_EQ(message.lat(), 0);
    EXPECT_EQ(message.lng(), 0);
    EXPECT_EQ(message.body(), u"Oi"_s);
}

TEST_F(ChatRecordsTest, PresenceResultIsItsChatStatesAndIsFreedOnce)
{
    // Counted here as well as in the fixture, so the exact number of records this presence makes
    // can be checked.
    const qint64 before = TJsonRecord::LiveCount();
    {
        const TPresenceClass presence(uR"({"id":"1@c.us","chatstates":[{"teste":"a"},{"teste":"b"}]})"_s);
        ASSERT_EQ(presence.chatstates().size(), 2u);
        ASSERT_EQ(presence.result().size(), 2u);
        EXPECT_EQ(presence.result()[0].get(), presence.chatstates()[0].get());
        EXPECT_EQ(presence.result()[1]->teste(), u"b"_s);
        // Three records are alive: the presence and its two chat states. result adds none, so its
        // entries are the same records as chatstates, not copies.
        EXPECT_EQ(TJsonRecord::LiveCount(), before + 3);
        // Written back, result still lists both states.
        EXPECT_EQ(parseObject(presence.ToJsonString()).value(u"result"_s).toArray().size(), 2);
    }
    // Leaving the scope brings the count back to its earlier value, so the states that result and
    // chatstates both hold are freed exactly once.
    EXPECT_EQ(TJsonRecord::LiveCount(), before);
}

TEST_F(ChatRecordsTest, TextThatIsNotJsonGivesAnEmptyRecordAndNoLog)
{
    for (const QString &text :
         {QString(), u"{"_s, u"not json"_s, uR"({"result":[})"_s, u"{\"id\":\"x\",}"_s}) {
        SCOPED_TRACE(qPrintable(text));
        bool eventsRan = false;
        // A queued call runs only when the event loop processes events. It stays unrun unless
        // building the record spins the loop.
        QMetaObject::invokeMethod(
            qApp, [&eventsRan] { eventsRan = true; }, Qt::QueuedConnection);
        const TChatList list(text);
        EXPECT_TRUE(list.JsonString().isEmpty());
        EXPECT_TRUE(list.result().empty());
        EXPECT_TRUE(list.Name().isEmpty());
        EXPECT_EQ(list.TypeHeader(), Th_None);
        EXPECT_FALSE(eventsRan) << "no wait for text that is not JSON";
        // Runs the queued call so that the next case starts with nothing pending.
        QCoreApplication::processEvents();
    }
    // Text that is not JSON writes no log entry, not even an error.
    EXPECT_TRUE(log().isEmpty());
}

// Building a record runs no event loop: the console's line queue keeps the seed's 10 ms instead.
TEST_F(ChatRecordsTest, EmptyListIsKeptAndLoggedWithoutRunningEvents)
{
    bool eventsRan = false;
    // Same queued-call check as above: the flag stays false unless construction processes events.
    QMetaObject::invokeMethod(
        qApp, [&eventsRan] { eventsRan = true; }, Qt::QueuedConnection);
    const QString text = uR"({"name":"getUnreadMessages","result":[]})"_s;
    const TChatList list(text);
    EXPECT_FALSE(eventsRan);
    QCoreApplication::processEvents();
    // An empty result array is kept as an empty list, and the text and header are still read.
    EXPECT_TRUE(list.result().empty());
    EXPECT_EQ(list.JsonString(), text);
    EXPECT_EQ(list.TypeHeader(), Th_GetUnreadMessages);
    // The logged JSON is pretty-printed with four spaces of indent after the entry header.
    EXPECT_TRUE(log().contains(u" - TChatList]  \r\n{\n    \"name\": \"getUnreadMessages\""_s))
        << qPrintable(log());
}

TEST_F(ChatRecordsTest, MemberNamesMatchIgnoringCase)
{
    // Member names come upper-case or mixed-case, including the nested _SERIALIZED and unreadcount
    // for unreadCount.
    const TChatClass chat(
        uR"({"ID":"5511@c.us","ISGROUP":true,"Kind":"Group","LastReceivedKey":{"_SERIALIZED":"k1"},"unreadcount":4})"_s);
    EXPECT_EQ(chat.id(), u"5511@c.us"_s);
    EXPECT_TRUE(chat.isGroup());
    EXPECT_EQ(chat.kindTypeNumber(), TypGroup);
    EXPECT_EQ(chat.lastReceivedKey()->_serialized(), u"k1"_s);
    EXPECT_EQ(chat.unreadCount(), 4);
    // Written back by the rule, whatever the spelling read.
    const QJsonObject written = parseObject(chat.ToJsonString());
    // Members are written back under the record's own spelling.
    EXPECT_TRUE(written.contains(u"isGroup"_s));
    EXPECT_TRUE(written.value(u"lastReceivedKey"_s).toObject().contains(u"_serialized"_s));
}

TEST_F(ChatRecordsTest, MappingErrorIsLoggedAndTheRestIsFilled)
{
    struct Case
    {
        QString member;
        QJsonValue value;
        QString reported; // path and expectation in the log entry
    };
    // Each case puts one member of the wrong type into an otherwise valid chat. The reported path
    // runs down through nested records and array indexes, as in
    // groupMetadata.participants[0].isAdmin.
    const std::vector<Case> cases{
        {u"contact"_s, u"Joana"_s, u"contact: expected an object, found a string"_s},
        {u"t"_s, u"ontem"_s, u"t: expected a number, found a string"_s},
        {u"isGroup"_s, 1, u"isGroup: expected a flag, found a number"_s},
        {u"messages"_s, QJsonObject{{u"body"_s, u"x"_s}}, u"messages: expected an array, found an object"_s},
        {u"presence"_s, QJsonObject{{u"chatstates"_s, QJsonArray{u"typing"_s}}},
         u"presence.chatstates[0]: expected an object, found a string"_s},
        {u"groupMetadata"_s,
         QJsonObject{{u"participants"_s, QJsonArray{QJsonObject{{u"isAdmin"_s, u"sim"_s}}}}},
         u"groupMetadata.participants[0].isAdmin: expected a flag, found a string"_s},
        {u"kindTypeNumber"_s, u"TypNothing"_s, u"kindTypeNumber: expected one of TypUndefined"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.member));
        // The valid base chat has an id, kind chat, an unread count of 2 and one message.
        QJsonObject object{{u"id"_s, u"5511987654321@c.us"_s},
                           {u"kind"_s, u"chat"_s},
                           {u"unreadCount"_s, 2},
                           {u"messages"_s, QJsonArray{QJsonObject{{u"body"_s, u"Oi"_s}, {u"t"_s, 17}}}}};
        // insert replaces an existing member, so the messages case overwrites the valid array with
        // an object.
        object.insert(c.member, c.value);
        const QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));

        const QString logBefore = log();
        const TChatClass chat(text);
        // Cuts off the earlier log's length, leaving only what this construction wrote.
        const QString entry = log().mid(logBefore.size());

        EXPECT_TRUE(entry.contains(u" - ERROR TChatClass]  \r\n"_s)) << qPrintable(entry);
        EXPECT_TRUE(entry.contains(c.reported)) << qPrintable(entry);
        EXPECT_EQ(chat.JsonString(), text);
        EXPECT_EQ(chat.id(), u"5511987654321@c.us"_s);
        EXPECT_EQ(chat.unreadCount(), 2);
        // Kind chat still derives TypContact, even when the text gives a kindTypeNumber that the
        // mapping rejects.
        EXPECT_EQ(chat.kindTypeNumber(), TypContact);
        ASSERT_NE(chat.contact(), nullptr);
        // In the messages case the bad value is the only messages member, so no message is
        // expected.
        if (c.member != u"messages"_s) {
            ASSERT_EQ(chat.messages().size(), 1u);
            EXPECT_EQ(chat.messages()[0]->body(), u"Oi"_s);
        }
    }
}

TEST_F(ChatRecordsTest, TextMembersTakeScalarsAndObjectsAsText)
{
    // Text members take numbers, flags, objects and mixed arrays, and a number member takes
    // numeric text.
    const TMessagesClass message(
        uR"({"body":42.5,"caption":true,"quotedMsgObj":{"id":"q1","body":"Oi"},"labels":["a",7],"mediaData":{"fullWidth":"960"}})"_s);
    // 42.5 becomes "42.5", true becomes "true", the quoted object becomes its JSON text, 7 in
    // labels becomes "7", and "960" becomes 960.
    EXPECT_EQ(message.body(), u"42.5"_s);
    EXPECT_EQ(message.caption(), u"true"_s);
    EXPECT_EQ(parseObject(message.quotedMsgObj()).value(u"id"_s).toString(), u"q1"_s);
    EXPECT_EQ(message.labels(), (QStringList{u"a"_s, u"7"_s}));
    EXPECT_EQ(message.mediaData()->fullWidth(), 960);
    // None of these conversions counts as a mapping error, so nothing is logged as ERROR.
    EXPECT_FALSE(log().contains(u"ERROR"_s));
}

// A record of the console's envelope class is not logged by construction; any other class is.
class NamedRecord final : public TClassPadrao
{
public:
    // Construir runs in the derived constructor body after FClassName is set, so any ClassName
    // call made while constructing reaches this override and returns the chosen name.
    NamedRecord(const QString &className, const QString &text)
        : FClassName(className)
    {
        Construir(text, ConstructionOptions);
    }
    QString ClassName() const override { return FClassName; }

private:
    QString FClassName;
};

TEST_F(ChatRecordsTest, ConsoleEnvelopeClassIsNotLogged)
{
    struct Case
    {
        QString className;
        bool logged;
    };
    // The envelope class name is matched without regard to case; any other name is logged.
    for (const Case &c : {Case{u"TResponseConsoleMessage"_s, false},
                          Case{u"tresponseconsolemessage"_s, false}, Case{u"TResponseBattery"_s, true}}) {
        SCOPED_TRACE(qPrintable(c.className));
        const QString logBefore = log();
        // The name getBatteryLevel sets the header whether or not the record is logged.
        const NamedRecord record(c.className, uR"({"name":"getBatteryLevel","result":"{\"result\":88}"})"_s);
        EXPECT_EQ(record.TypeHeader(), Th_GetBatteryLevel);
        EXPECT_EQ(log().mid(logBefore.size()).contains(u" - "_s + c.className + u"]"_s), c.logged);
    }
}

} // namespace
