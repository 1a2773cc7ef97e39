/*
 * Checks how the console's JSON lines and their payloads become records. An envelope record keeps
 * the line, its name and its result as text and maps the name to a type header; the short answer
 * records then read that result text. UnwrapResult, the text-cutting group list and profile
 * picture records, the contact list records, and two text utilities are checked as well. One of
 * those utilities raises a developer warning, which is read back through the message box recorder.
 */
#include "services/MessageBoxHook.h"
#include "whatsapp/ConsoleMessage.h"
#include "whatsapp/ContactListRecords.h"
#include "whatsapp/ResponseRecords.h"
#include "whatsapp/ZaptoText.h"
#include "whatsapp/ZaptoTextUtils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

TEST(ConsoleProtocol, EnvelopeOfAConsoleLine)
{
    struct Case
    {
        QString line;
        QString name;
        QString result;
        TTypeHeader type;
    };
    // The name is trimmed before lookup (" GetMe " gives Th_GetMe), while Name keeps the spaces. A
    // result given as an object comes back as its compact JSON text, and an empty name gives
    // Th_None.
    const std::vector<Case> cases = {
        {uR"({"name":"getUnreadMessages","result":"{\"result\":[]}"})"_s, u"getUnreadMessages"_s,
         uR"({"result":[]})"_s, Th_GetUnreadMessages},
        {uR"({"name":" GetMe ","result":"{\"result\":{}}"})"_s, u" GetMe "_s, uR"({"result":{}})"_s,
         Th_GetMe},
        {uR"({"name":"NewCheckIsValidNumber","result":"x"})"_s, u"NewCheckIsValidNumber"_s, u"x"_s,
         Th_NewCheckIsValidNumber},
        {uR"({"name":"","result":"x"})"_s, QString(), u"x"_s, Th_None},
        {uR"({"name":"qrcode","result":{"AQrCode":"d"}})"_s, u"qrcode"_s, uR"({"AQrCode":"d"})"_s,
         Th_GetQrCodeForm},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const TResponseConsoleMessage envelope(c.line);
        EXPECT_EQ(envelope.JsonString(), c.line);
        EXPECT_EQ(envelope.Name(), c.name);
        EXPECT_EQ(envelope.result(), c.result);
        EXPECT_EQ(envelope.TypeHeader(), c.type);
    }
    // Console lines that are not JSON, such as plain log text or a cut line, leave every field
    // empty.
    for (const QString &notJson : {u"Download the React DevTools"_s, u"{\"name\":"_s, QString()}) {
        const TResponseConsoleMessage envelope(notJson);
        EXPECT_TRUE(envelope.JsonString().isEmpty());
        EXPECT_TRUE(envelope.Name().isEmpty());
        EXPECT_TRUE(envelope.result().isEmpty());
        EXPECT_EQ(envelope.TypeHeader(), Th_None);
    }
}

TEST(ConsoleProtocol, ShortAnswersBecomeTheirRecords)
{
    // A numeric result reads as its text.
    EXPECT_EQ(TResponseBattery(uR"({"result":85})"_s).result(), u"85"_s);
    EXPECT_EQ(TResponseBattery(uR"({"result":"42"})"_s).result(), u"42"_s);
    // The number is the id without "@c.us"; an id lacking that suffix gives empty text.
    EXPECT_EQ(TResponseMyNumber(uR"({"result":"5511987654321@c.us"})"_s).result(), u"5511987654321"_s);
    EXPECT_EQ(TResponseMyNumber(uR"({"result":"5511987654321"})"_s).result(), QString());
    EXPECT_FALSE(TOnChangeConnect(uR"({"result":false})"_s).result());
    EXPECT_TRUE(TOnChangeConnect(uR"({"result":true})"_s).result());
    EXPECT_TRUE(TResponseCheckIsConnected(uR"({"result":true})"_s).result());

    const TResponseCheckIsValidNumber valid(uR"({"result":true,"number":"5511987654321@c.us"})"_s);
    EXPECT_TRUE(valid.result());
    EXPECT_EQ(valid.number(), u"5511987654321@c.us"_s);

    const QString statusPayload = uR"({"result":{"id":"5511987654321@c.us","status":"Disponível"}})"_s;
    // UnwrapResult returns the result member as compact JSON text, keeping accented characters.
    // Broken text gives empty text.
    EXPECT_EQ(UnwrapResult(statusPayload), uR"({"id":"5511987654321@c.us","status":"Disponível"})"_s);
    const TResponseStatusMessage status(UnwrapResult(statusPayload));
    EXPECT_EQ(status.id(), u"5511987654321@c.us"_s);
    EXPECT_EQ(status.status(), u"Disponível"_s);
    EXPECT_EQ(UnwrapResult(u"{\"result\":"_s), QString());

    const TReturnCheckNumber check(UnwrapResult(uR"({"result":{"id":"5511987654321@c.us","valid":true}})"_s));
    EXPECT_EQ(check.id(), u"5511987654321@c.us"_s);
    EXPECT_TRUE(check.valid());
}

TEST(ConsoleProtocol, OwnAccountHasItsPhoneAndStatus)
{
    const TGetMeClass me(
        uR"({"battery":77,"plugged":true,"pushname":"Zelmi","me":"5511987654321@c.us",)"
        uR"("phone":{"device_model":"Moto G","wa_version":"2.21"},"status":{"status":"Atendendo"}})"_s,
        TClassPadrao::ConstructionOptions);
    EXPECT_EQ(me.battery(), 77);
    EXPECT_TRUE(me.plugged());
    EXPECT_EQ(me.pushname(), u"Zelmi"_s);
    ASSERT_NE(me.phone(), nullptr);
    EXPECT_EQ(me.phone()->device_model(), u"Moto G"_s);
    EXPECT_EQ(me.phone()->wa_version(), u"2.21"_s);
    ASSERT_NE(me.status(), nullptr);
    EXPECT_EQ(me.status()->status(), u"Atendendo"_s);

    // Nested records exist even when the text lacks them.
    const TGetMeClass bare(u"{}"_s, TClassPadrao::ConstructionOptions);
    EXPECT_NE(bare.phone(), nullptr);
    EXPECT_NE(bare.status(), nullptr);
}

TEST(ConsoleProtocol, ProfilePictureIsCutFromThePayload)
{
    // The text is not read as an envelope, so Name, JsonString and the header stay empty.
    const TResponseGetProfilePicThumb picture(uR"({"result":"data:image/png;base64,iVBORw0KGgo="})"_s);
    EXPECT_EQ(picture.Base64(), u"iVBORw0KGgo="_s);
    EXPECT_TRUE(picture.Name().isEmpty());
    EXPECT_TRUE(picture.JsonString().isEmpty());
    EXPECT_EQ(picture.TypeHeader(), Th_None);
    // Base64 keeps what lies between the first 33 characters (the result member's opening and the
    // data prefix) and the last 2. A text must therefore be longer than 35 characters to keep
    // anything, and 36 characters keep one.
    for (const int size : {0, 34, 35})
        EXPECT_EQ(TResponseGetProfilePicThumb(QString(size, u'x')).Base64(), QString()) << size;
    EXPECT_EQ(TResponseGetProfilePicThumb(QString(36, u'x')).Base64(), u"x"_s);
}

TEST(ConsoleProtocol, GroupListsAreCutOutOfTheText)
{
    struct Case
    {
        QString payload;
        QStringList groups;
        QStringList admins;
    };
    // Groups strip only the outer brackets, split at commas and drop quotes, so a nested array
    // leaves "[a" and "b]", while admins strip every bracket. An empty array gives one empty
    // entry, and text that is not JSON gives none.
    const std::vector<Case> cases = {
        {uR"({"result":["id1","id2"]})"_s, {u"id1"_s, u"id2"_s}, {u"id1"_s, u"id2"_s}},
        {uR"({"result":[]})"_s, {QString()}, {QString()}},
        {uR"({"result":[["a","b"]]})"_s, {u"[a"_s, u"b]"_s}, {u"a"_s, u"b"_s}},
        {u"não é JSON"_s, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payload.toStdString());
        EXPECT_EQ(TRetornoAllGroups(c.payload).Numbers(), c.groups);
        EXPECT_EQ(TRetornoAllGroupAdmins(c.payload).Numbers(), c.admins);
    }
}

TEST(ConsoleProtocol, ContactsAndGroupParticipants)
{
    const TRetornoAllContacts contacts(
        uR"({"result":[{"id":"5511987654321@c.us","pushname":"Ana"},{"id":"x"}]})"_s);
    ASSERT_EQ(contacts.result().size(), 2u);
    EXPECT_EQ(contacts.result()[0]->pushname(), u"Ana"_s);

    const QString payload = uR"({"result":[{"id":"5511987654321@c.us","isAdmin":true}]})"_s;
    // The result array is kept as compact text and written back as a string member with its quotes
    // escaped.
    const auto participants = TClassAllGroupContacts::FromJsonString(payload);
    EXPECT_EQ(participants->result(), uR"([{"id":"5511987654321@c.us","isAdmin":true}])"_s);
    EXPECT_EQ(participants->ToJsonString(),
              uR"({"result":"[{\"id\":\"5511987654321@c.us\",\"isAdmin\":true}]"})"_s);
    // Text that is not valid JSON leaves result empty.
    EXPECT_EQ(TClassAllGroupContacts(u"[1"_s, TClassPadrao::ConstructionOptions).result(), QString());
}

TEST(ConsoleProtocol, TextUtilities)
{
    // Spaces, signs, brackets and letters are dropped along with non-ASCII digits.
    const std::vector<std::pair<QString, QString>> digits = {
        {u"+55 (11) 98765-4321"_s, u"5511987654321"_s},
        {u"abc"_s, QString()},
        {u"٣4５6"_s, u"46"_s}, // digits of other scripts are not phone digits
    };
    for (const auto &[text, expected] : digits)
        EXPECT_EQ(TrazApenasNumeros(text), expected) << text.toStdString();

    // With the Portuguese translator, the warning text is the prefix "Aviso ao Desenvolvedor VIA
    // IDE" joined to the message by a carriage return.
    TTranslatorZapto().SetTranslator(TL_Portugues_BR);
    TMessageBoxRecorder boxes;
    WarningDesenv(u"js.abr ausente"_s);
    // The recorder's Requests list holds exactly the one box WarningDesenv asked for.
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].Text, u"Aviso ao Desenvolvedor VIA IDE\rjs.abr ausente"_s);
    EXPECT_EQ(boxes.Requests()[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(boxes.Requests()[0].Buttons, TMsgDlgButtons::mbOK);
}

} // namespace
