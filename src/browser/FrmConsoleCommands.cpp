// Commands: each fills one page-script template and runs it in the page.

#include "browser/FrmConsole.h"

#include "whatsapp/FrmConsoleJS.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace JS = FrmConsoleJS;

namespace {

// The name part of a file path, whichever separator it uses.
QString fileNameOnly(const QString &path)
{
    // lastIndexOf gives -1 for a missing separator, so with neither present slash is -1 and mid(0)
    // returns the whole path. For "dir\sub/a.pdf" the later '/' at 7 wins and the result is
    // "a.pdf". A path ending in a separator gives an empty name.
    const qsizetype slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

} // namespace

// Every command below ends here. FrmConsole_JS_AlterVar fills the template's named placeholders
// from PValues, and the finished script goes to ExecuteJS with the same direct flag. The queries
// from GetAllContacts to DeleteMessages pass false; Send and everything after it pass true, except
// StartMonitor.
void TFrmConsole::RunCommand(QStringView PTemplate, bool PDirect, std::initializer_list<TScriptValue> PValues)
{
    // Direct commands refuse before building anything; queued ones are refused by ExecuteJS.
    if (PDirect)
        CheckConnected();
    ExecuteJS(FrmConsole_JS_AlterVar(PTemplate, PValues), PDirect);
}

void TFrmConsole::GetAllContacts(bool PIgnorarLeitura1)
{
    // With PIgnorarLeitura1 set, no list is requested: the connection is released instead, and the
    // busy flag is left as it is.
    if (PIgnorarLeitura1) {
        ReleaseConnection();
        return;
    }
    // One request until ReleaseConnection clears the flag.
    if (FgettingContact)
        return;
    FgettingContact = true;
    RunCommand(JS::GetAllContacts, false);
}

void TFrmConsole::GetAllGroups(bool PIgnorarLeitura1)
{
    if (PIgnorarLeitura1) {
        ReleaseConnection();
        return;
    }
    // The flag is only raised here; unlike contacts and chats, a set FgettingGroups does not stop
    // a new request.
    FgettingGroups = true;
    RunCommand(JS::GetAllGroups, false);
}

void TFrmConsole::GetAllChats()
{
    // FgettingChats stays set until something clears it. RecoverPage resets it along with the
    // contact and group flags, so a page reload cannot leave chat requests blocked.
    if (FgettingChats)
        return;
    FgettingChats = true;
    RunCommand(JS::GetAllChats, false);
}

void TFrmConsole::GetUnreadMessages()
{
    RunCommand(JS::GetUnreadMessages, false);
}

void TFrmConsole::GetBatteryLevel()
{
    RunCommand(JS::GetBatteryLevel, false);
}

void TFrmConsole::GetMyNumber()
{
    RunCommand(JS::GetMyNumber, false);
}

void TFrmConsole::GetProfilePicThumbURL(const QString &AProfilePicThumbURL)
{
    // The URL is kept in FGetProfilePicThumbURL as well as being written into the
    // PROFILE_PICTHUMB_URL placeholder.
    FGetProfilePicThumbURL = AProfilePicThumbURL;
    RunCommand(JS::GetProfilePicThumbURL, false, {{u"PROFILE_PICTHUMB_URL", AProfilePicThumbURL}});
}

void TFrmConsole::CheckIsValidNumber(const QString &vNumber)
{
    // The connection is checked up front and the request is then queued. The two validity checks
    // differ only in template and placeholder name (MSG_PHONE versus PHONE).
    CheckConnected();
    RunCommand(JS::CheckIsValidNumber, false, {{u"MSG_PHONE", vNumber}});
}

void TFrmConsole::NewCheckIsValidNumber(const QString &vNumber)
{
    CheckConnected();
    RunCommand(JS::NewCheckIsValidNumber, false, {{u"PHONE", vNumber}});
}

void TFrmConsole::CheckIsConnected()
{
    RunCommand(JS::CheckIsConnected, false);
}

void TFrmConsole::CheckDelivered()
{
    RunCommand(JS::CheckDelivered, false);
}

void TFrmConsole::ISLoggedin()
{
    RunCommand(JS::ISLoggedin, false);
}

void TFrmConsole::ReadMessages(const QString &vID)
{
    RunCommand(JS::ReadMessages, false, {{u"MSG_PHONE", vID}});
}

void TFrmConsole::DeleteMessages(const QString &vID)
{
    RunCommand(JS::DeleteMessages, false, {{u"MSG_PHONE", vID}});
}

void TFrmConsole::ReadMessagesAndDelete(const QString &vID)
{
    // Both requests go through the queued path, read before delete, each with the ID trimmed; "
    // 123 " becomes "123".
    ReadMessages(vID.trimmed());
    DeleteMessages(vID.trimmed());
}

void TFrmConsole::Send(const QString &vNum, const QString &vText)
{
    // Direct: RunCommand checks the connection before the template is filled.
    RunCommand(JS::Send, true, {{u"MSG_PHONE", vNum}, {u"MSG_CORPO", vText}});
}

void TFrmConsole::SendBase64(const QString &vBase64, const QString &vNum, const QString &vFileName,
                             const QString &vText)
{
    CheckConnected();
    // The encoder breaks its output into lines; the page wants one.
    const QString base64 = vBase64.split(QRegularExpression(u"\r\n|\r|\n"_s)).join(QString());
    RunCommand(JS::SendBase64, true,
               {{u"MSG_PHONE", vNum},
                {u"MSG_NOMEARQUIVO", fileNameOnly(vFileName)},
                {u"MSG_CORPO", vText},
                {u"MSG_BASE64", base64}});
}

void TFrmConsole::SendContact(const QString &vNumDest, const QString &vNum, const QString &vNameContact)
{
    // vNumDest fills MSG_PHONE_DEST and vNum fills MSG_PHONE, so swapping the arguments swaps the
    // two placeholders.
    RunCommand(JS::SendContact, true,
               {{u"MSG_PHONE_DEST", vNumDest}, {u"MSG_PHONE", vNum}, {u"MSG_NAMECONTACT", vNameContact}});
}

void TFrmConsole::SendLinkPreview(const QString &vNum, const QString &vLinkPreview, const QString &vText)
{
    RunCommand(JS::SendLinkPreview, true,
               {{u"MSG_PHONE", vNum}, {u"MSG_LINK", vLinkPreview}, {u"MSG_CORPO", vText}});
}

void TFrmConsole::SendLocation(const QString &vNum, const QString &vLat, const QString &vLng,
                               const QString &vText)
{
    // Latitude and longitude arrive as text and are inserted unchanged; no numeric check is made
    // here.
    RunCommand(JS::SendLocation, true,
               {{u"MSG_PHONE", vNum}, {u"MSG_LAT", vLat}, {u"MSG_LNG", vLng}, {u"MSG_CORPO", vText}});
}

void TFrmConsole::CreateGroup(const QString &vGroupName, const QString &PParticipantNumber)
{
    RunCommand(JS::CreateGroup, true,
               {{u"GROUP_NAME", vGroupName}, {u"PARTICIPANT_NUMBER", PParticipantNumber}});
}

void TFrmConsole::GroupAddParticipant(const QString &vIDGroup, const QString &vNumber)
{
    RunCommand(JS::GroupAddParticipant, true, {{u"GROUP_ID", vIDGroup}, {u"PARTICIPANT_NUMBER", vNumber}});
}

void TFrmConsole::GroupRemoveParticipant(const QString &vIDGroup, const QString &vNumber)
{
    RunCommand(JS::GroupRemoveParticipant, true, {{u"GROUP_ID", vIDGroup}, {u"PARTICIPANT_NUMBER", vNumber}});
}

void TFrmConsole::GroupPromoteParticipant(const QString &vIDGroup, const QString &vNumber)
{
    RunCommand(JS::GroupPromoteParticipant, true,
               {{u"GROUP_ID", vIDGroup}, {u"PARTICIPANT_NUMBER", vNumber}});
}

void TFrmConsole::GroupDemoteParticipant(const QString &vIDGroup, const QString &vNumber)
{
    RunCommand(JS::GroupDemoteParticipant, true, {{u"GROUP_ID", vIDGroup}, {u"PARTICIPANT_NUMBER", vNumber}});
}

void TFrmConsole::GroupDelete(const QString &vIDGroup)
{
    RunCommand(JS::GroupDelete, true, {{u"GROUP_ID", vIDGroup}});
}

void TFrmConsole::GroupJoinViaLink(const QString &vLinkGroup)
{
    RunCommand(JS::GroupJoinViaLink, true, {{u"GROUP_LINK", vLinkGroup}});
}

void TFrmConsole::GroupLeave(const QString &vIDGroup)
{
    RunCommand(JS::GroupLeave, true, {{u"GROUP_ID", vIDGroup}});
}

void TFrmConsole::listGroupContacts(const QString &vIDGroup)
{
    RunCommand(JS::ListGroupContacts, true, {{u"GROUP_ID", vIDGroup}});
}

void TFrmConsole::listGroupAdmins(const QString &vIDGroup)
{
    RunCommand(JS::ListGroupAdmins, true, {{u"GROUP_ID", vIDGroup}});
}

void TFrmConsole::getGroupInviteLink(const QString &vIDGroup)
{
    RunCommand(JS::GetGroupInviteLink, true, {{u"GROUP_ID", vIDGroup}});
}

void TFrmConsole::revokeGroupInviteLink(const QString &vIDGroup)
{
    RunCommand(JS::RevokeGroupInviteLink, true, {{u"GROUP_ID", vIDGroup}});
}

void TFrmConsole::setNewName(const QString &newName)
{
    RunCommand(JS::SetNewName, true, {{u"NEW_NAME", newName}});
}

void TFrmConsole::setNewStatus(const QString &newStatus)
{
    RunCommand(JS::SetNewStatus, true, {{u"NEW_STATUS", newStatus}});
}

void TFrmConsole::getStatus(const QString &vTelefone)
{
    RunCommand(JS::GetStatus, true, {{u"PHONE", vTelefone}});
}

void TFrmConsole::CleanChat(const QString &vTelefone)
{
    RunCommand(JS::CleanChat, true, {{u"PHONE", vTelefone}});
}

void TFrmConsole::fGetMe()
{
    // Commands without placeholders pass an empty value list, but the template still goes through
    // FrmConsole_JS_AlterVar.
    RunCommand(JS::GetMe, true);
}

void TFrmConsole::Logout()
{
    RunCommand(JS::Logout, true);
}

void TFrmConsole::StartMonitor(int Seconds)
{
    // This bypasses RunCommand: there is no CheckConnected call, and the script goes to
    // ExecuteJSDir. Seconds becomes decimal text, so 30 gives TEMPO "30".
    ExecuteJSDir(FrmConsole_JS_AlterVar(JS::StartMonitor, {{u"TEMPO", QString::number(Seconds)}}));
}

void TFrmConsole::StopMonitor()
{
    // Stopping, unlike starting, takes RunCommand's direct path and so checks the connection
    // first.
    RunCommand(JS::StopMonitor, true);
}
