// Every page-script template with a value in a placeholder, run in the stand-in page with its
// script loaded: whatever characters the value carries, it reaches the script's function exactly
// (backslash-n as a line break) and never runs as code.
#include "SimPageFixture.h"

#include "whatsapp/FrmConsoleJS.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

using namespace FrmConsoleJS;

// The placeholders listed are the ones given markers. expectedCalls replaces only these, so they
// must match the names the template actually uses.
struct Template
{
    const char *name;
    QStringView script;
    std::vector<QStringView> placeholders;
};

const std::vector<Template> &textTemplates()
{
    // Built once on first use and shared by every test in this file.
    static const std::vector<Template> list = {
        {"GetProfilePicThumbURL", GetProfilePicThumbURL, {u"PROFILE_PICTHUMB_URL"}},
        {"CheckIsValidNumber", CheckIsValidNumber, {u"MSG_PHONE"}},
        {"NewCheckIsValidNumber", NewCheckIsValidNumber, {u"PHONE"}},
        {"ReadMessages", ReadMessages, {u"MSG_PHONE"}},
        {"DeleteMessages", DeleteMessages, {u"MSG_PHONE"}},
        {"Send", Send, {u"MSG_PHONE", u"MSG_CORPO"}},
        {"SendBase64", SendBase64, {u"MSG_PHONE", u"MSG_BASE64", u"MSG_NOMEARQUIVO", u"MSG_CORPO"}},
        {"SendContact", SendContact, {u"MSG_PHONE", u"MSG_PHONE_DEST", u"MSG_NAMECONTACT"}},
        {"SendLinkPreview", SendLinkPreview, {u"MSG_PHONE", u"MSG_LINK", u"MSG_CORPO"}},
        {"SendLocation", SendLocation, {u"MSG_PHONE", u"MSG_LAT", u"MSG_LNG", u"MSG_CORPO"}},
        {"CreateGroup", CreateGroup, {u"GROUP_NAME", u"PARTICIPANT_NUMBER"}},
        {"GroupAddParticipant", GroupAddParticipant, {u"GROUP_ID", u"PARTICIPANT_NUMBER"}},
        {"GroupRemoveParticipant", GroupRemoveParticipant, {u"GROUP_ID", u"PARTICIPANT_NUMBER"}},
        {"GroupPromoteParticipant", GroupPromoteParticipant, {u"GROUP_ID", u"PARTICIPANT_NUMBER"}},
        {"GroupDemoteParticipant", GroupDemoteParticipant, {u"GROUP_ID", u"PARTICIPANT_NUMBER"}},
        {"GroupDelete", GroupDelete, {u"GROUP_ID"}},
        {"GroupJoinViaLink", GroupJoinViaLink, {u"GROUP_LINK"}},
        {"GroupLeave", GroupLeave, {u"GROUP_ID"}},
        {"ListGroupContacts", ListGroupContacts, {u"GROUP_ID"}},
        {"ListGroupAdmins", ListGroupAdmins, {u"GROUP_ID"}},
        {"GetGroupInviteLink", GetGroupInviteLink, {u"GROUP_ID"}},
        {"RevokeGroupInviteLink", RevokeGroupInviteLink, {u"GROUP_ID"}},
        {"SetNewName", SetNewName, {u"NEW_NAME"}},
        {"SetNewStatus", SetNewStatus, {u"NEW_STATUS"}},
        {"GetStatus", GetStatus, {u"PHONE"}},
        {"CleanChat", CleanChat, {u"PHONE"}},
    };
    return list;
}

// A value and what the page's function must receive for it.
struct Hostile
{
    const char *name;
    QString value;
    // The same as value, except for CR LF and backslash-n, which must both arrive as a single line
    // break.
    QString arrives;
};

const std::vector<Hostile> &hostileValues()
{
    static const std::vector<Hostile> list = {
        {"double quote", u"a\");window.HACKED=1;//"_s, u"a\");window.HACKED=1;//"_s},
        {"single quote", u"a');window.HACKED=1;//"_s, u"a');window.HACKED=1;//"_s},
        {"backslash", u"a\\b\\\\c"_s, u"a\\b\\\\c"_s},
        {"backslash and quote", u"a\\\");window.HACKED=1;//"_s, u"a\\\");window.HACKED=1;//"_s},
        {"end of script", u"</script><script>window.HACKED=1</script>"_s,
         u"</script><script>window.HACKED=1</script>"_s},
        {"line separators", u"a\u2028b\u2029c"_s, u"a\u2028b\u2029c"_s},
        {"NUL", u"a"_s + QChar(0) + u"b"_s, u"a"_s + QChar(0) + u"b"_s},
        {"trailing backslash", u"fim\\"_s, u"fim\\"_s},
        {"backtick and ${}", u"`${window.HACKED=1}`"_s, u"`${window.HACKED=1}`"_s},
        {"CR LF", u"um\r\ndois"_s, u"um\ndois"_s},
        {"backslash-n", u"um\\ndois"_s, u"um\ndois"_s},
    };
    return list;
}

// Replaces every function of window.WAPI, the composing call and startMonitor by one that records
// its arguments before calling the page's own (startMonitor is only recorded: its timer would
// outlive the case).
const QString kSpies = uR"(
window.__calls = [];
(function () {
    function spy(owner, name, callOriginal) {
        const original = owner[name];
        owner[name] = function (...args) {
            window.__calls.push([name, ...args]);
            let result;
            if (callOriginal) {
                try { result = original.apply(this, args); } catch (e) { }
            }
            return result === undefined ? Promise.resolve(null) : result;
        };
    }
    for (const name of Object.keys(window.WAPI))
        if (typeof window.WAPI[name] === 'function') spy(window.WAPI, name, true);
    spy(window.Store.WapQuery, 'sendChatstateComposing', true);
    spy(window, 'startMonitor', false);
})();
true)"_s;

// Every placeholder name of the templates above, all with the same value, in one filling.
QString fill(const Template &t, const QString &value)
{
    // Passing every placeholder name in one filling lets a single call serve all templates. Each
    // of a template's own placeholders gets the same value.
    return FrmConsole_JS_AlterVar(t.script, {{u"PROFILE_PICTHUMB_URL", value},
                                             {u"MSG_PHONE", value},
                                             {u"PHONE", value},
                                             {u"MSG_CORPO", value},
                                             {u"MSG_BASE64", value},
                                             {u"MSG_NOMEARQUIVO", value},
                                             {u"MSG_PHONE_DEST", value},
                                             {u"MSG_NAMECONTACT", value},
                                             {u"MSG_LINK", value},
                                             {u"MSG_LAT", value},
                                             {u"MSG_LNG", value},
                                             {u"GROUP_NAME", value},
                                             {u"PARTICIPANT_NUMBER", value},
                                             {u"GROUP_ID", value},
                                             {u"GROUP_LINK", value},
                                             {u"NEW_NAME", value},
                                             {u"NEW_STATUS", value}});
}

QString marker(QStringView name)
{
    // For example, MSG_PHONE becomes "@@MSG_PHONE@@". Each placeholder gets a different marker, so
    // its position in the recorded calls can be found again.
    return u"@@"_s + name.toString() + u"@@"_s;
}

// The calls the template makes when each placeholder holds its own marker, with every marker
// replaced by what the hostile value must arrive as.
QJsonArray expectedCalls(const QJsonArray &markerCalls, const Template &t, const QString &arrives)
{
    QJsonArray out;
    for (const QJsonValue &call : markerCalls) {
        QJsonArray args;
        for (const QJsonValue &arg : call.toArray()) {
            // Non-string arguments, such as numbers or null, are copied as they are, because a
            // placeholder value could only have shaped a string.
            if (!arg.isString()) {
                args.append(arg);
                continue;
            }
            QString text = arg.toString();
            // The replacement also works inside a longer string. For example, with the CR LF
            // value, "x@@MSG_CORPO@@" becomes "xum\ndois".
            for (QStringView name : t.placeholders)
                text.replace(marker(name), arrives);
            args.append(text);
        }
        out.append(args);
    }
    return out;
}

} // namespace

// callsOf depends on kSpies having been run in the page first. Without it, window.__calls stays
// empty.
class SimTemplateSafetyTest : public SimPageTest
{
protected:
    QJsonArray callsOf(const QString &script)
    {
        // The list is reset so that the result holds only the calls made by this script.
        run(u"window.__calls = []; true"_s);
        run(script);
        const QString json = run(u"JSON.stringify(window.__calls)"_s).toString();
        // If the text is not a JSON array, the result is an empty array.
        return QJsonDocument::fromJson(json.toUtf8()).array();
    }
};

// For each template, the test first records the calls it makes with markers. Then, for each
// hostile value, the recorded calls must equal those with every marker swapped for the value's
// expected arrival. A single check at the end covers every injected window.HACKED assignment.
TEST_F(SimTemplateSafetyTest, EveryValueArrivesExactlyAndNothingRuns)
{
    loginAndLoadScript();
    // Spies are installed after the script has loaded, because they wrap only the functions
    // window.WAPI holds at that moment.
    ASSERT_TRUE(run(kSpies).toBool()) << page->lines.join(u'\n').toStdString();

    for (const Template &t : textTemplates()) {
        SCOPED_TRACE(t.name);
        QString withMarkers = t.script.toString();
        for (QStringView name : t.placeholders)
            withMarkers = FrmConsole_JS_AlterVar(withMarkers, {{name, marker(name)}});
        const QJsonArray markerCalls = callsOf(withMarkers);
        // A template that makes no spied call would compare two empty lists and prove nothing.
        ASSERT_FALSE(markerCalls.isEmpty());
        for (const Hostile &h : hostileValues()) {
            SCOPED_TRACE(h.name);
            EXPECT_EQ(callsOf(fill(t, h.value)), expectedCalls(markerCalls, t, h.arrives));
        }
    }
    EXPECT_EQ(run(u"typeof window.HACKED"_s).toString(), u"undefined"_s);
}

// With "3", the page receives the number 3, not the string "3". No hostile value should reach
// startMonitor as text.
TEST_F(SimTemplateSafetyTest, TheMonitorIntervalIsANumberOrNothing)
{
    loginAndLoadScript();
    ASSERT_TRUE(run(kSpies).toBool());

    // startMonitor is only recorded, not called, so no timer is started here.
    const QString monitor = u"startMonitor"_s;
    EXPECT_EQ(callsOf(FrmConsole_JS_AlterVar(StartMonitor, {{u"TEMPO", u"3"_s}})),
              (QJsonArray{QJsonArray{monitor, 3}}));
    for (const Hostile &h : hostileValues()) {
        SCOPED_TRACE(h.name);
        const QJsonArray calls = callsOf(FrmConsole_JS_AlterVar(StartMonitor, {{u"TEMPO", h.value}}));
        // Not a number: the page gets NaN (null once serialised), and no code of the value runs.
        EXPECT_EQ(calls, (QJsonArray{QJsonArray{monitor, QJsonValue::Null}}));
    }
    EXPECT_EQ(run(u"typeof window.HACKED"_s).toString(), u"undefined"_s);
}
