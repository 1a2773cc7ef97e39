#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// The page scripts the console window runs in WhatsApp Web, kept together here. Values enter a
// template only through FrmConsole_JS_AlterVar, which escapes them with CaractersWeb.
namespace FrmConsoleJS {

inline constexpr QStringView GetAllContacts = u"window.WAPI.getAllContacts();";
inline constexpr QStringView GetAllGroups = u"window.WAPI.getAllGroups();";
inline constexpr QStringView GetAllChats = u"window.WAPI.getAllChats();";
inline constexpr QStringView GetUnreadMessages =
    u"window.WAPI.getUnreadMessages(includeMe=\"True\", includeNotifications=\"True\", "
    u"use_unread_count=\"True\");";
inline constexpr QStringView GetBatteryLevel = u"window.WAPI.getBatteryLevel();";
inline constexpr QStringView GetMyNumber = u"getMyNumber();";
inline constexpr QStringView GetProfilePicThumbURL = u"window.WAPI.teste(\"<#PROFILE_PICTHUMB_URL#>\");";
inline constexpr QStringView CheckIsValidNumber =
    u"window.WAPI.isValidNumber(\"<#MSG_PHONE#>\").then(result => "
    u"SetConsoleMessage(\"GetCheckIsValidNumber\", JSON.stringify(result))).catch(error => "
    u"SetConsoleMessage(\"GetCheckIsValidNumber\", JSON.stringify(error)));";
inline constexpr QStringView NewCheckIsValidNumber = u"window.WAPI.checkNumberStatus(\"<#PHONE#>\");";
inline constexpr QStringView CheckIsConnected = u"window.WAPI.isConnected();";
inline constexpr QStringView CheckDelivered = u"window.WAPI.getDelivered();";
inline constexpr QStringView ISLoggedin = u"WAPI.isLoggedIn();";
inline constexpr QStringView ReadMessages = u"window.WAPI.sendSeen(\"<#MSG_PHONE#>\")";
inline constexpr QStringView DeleteMessages = u"window.WAPI.deleteConversation(\"<#MSG_PHONE#>\")";
inline constexpr QStringView Send = u"Store.WapQuery.sendChatstateComposing(\"<#MSG_PHONE#>\");"
                                    u"window.WAPI.sendMessageToID(\"<#MSG_PHONE#>\",\"<#MSG_CORPO#>\")";
inline constexpr QStringView SendBase64 = u"Store.WapQuery.sendChatstateComposing(\"<#MSG_PHONE#>\");"
                                          u"window.WAPI.sendImage(\"<#MSG_BASE64#>\",\"<#MSG_PHONE#>\", "
                                          u"\"<#MSG_NOMEARQUIVO#>\", \"<#MSG_CORPO#>\")";
inline constexpr QStringView SendContact =
    u"Store.WapQuery.sendChatstateComposing(\"<#MSG_PHONE#>\");"
    u"window.WAPI.sendVCard(\"<#MSG_PHONE_DEST#>\",\"BEGIN:VCARD\\nVERSION:3.0\\nN:;0;;;\\n"
    u"FN:<#MSG_NAMECONTACT#>\\nTEL;type=CELL;waid=<#MSG_PHONE#>:<#MSG_PHONE#>\\nEND:VCARD\");";
inline constexpr QStringView SendLinkPreview =
    u"Store.WapQuery.sendChatstateComposing(\"<#MSG_PHONE#>\");"
    u"window.WAPI.sendLinkWithAutoPreview(\"<#MSG_PHONE#>\", \"<#MSG_LINK#>\", \"<#MSG_CORPO#>\")";
inline constexpr QStringView SendLocation =
    u"Store.WapQuery.sendChatstateComposing(\"<#MSG_PHONE#>\");"
    u"window.WAPI.sendLocation(\"<#MSG_PHONE#>\", \"<#MSG_LAT#>\", \"<#MSG_LNG#>\", \"<#MSG_CORPO#>\")";
inline constexpr QStringView CreateGroup =
    u"window.WAPI.createGroup(\"<#GROUP_NAME#>\", \"<#PARTICIPANT_NUMBER#>\");"
    u"setTimeout(function(){ window.WAPI.getAllGroups(); }, 3000);";
inline constexpr QStringView GroupAddParticipant =
    u"window.WAPI.addParticipant(\"<#GROUP_ID#>\", \"<#PARTICIPANT_NUMBER#>\");"
    u"setTimeout(function(){ window.WAPI.getGroupParticipantIDs(\"<#GROUP_ID#>\"); }, 3000);";
inline constexpr QStringView GroupRemoveParticipant =
    u"window.WAPI.removeParticipant(\"<#GROUP_ID#>\", \"<#PARTICIPANT_NUMBER#>\");"
    u"setTimeout(function(){ window.WAPI.getGroupParticipantIDs(\"<#GROUP_ID#>\"); }, 3000);";
inline constexpr QStringView GroupPromoteParticipant =
    u"window.WAPI.promoteParticipant(\"<#GROUP_ID#>\", \"<#PARTICIPANT_NUMBER#>\");"
    u"setTimeout(function(){ window.WAPI.getGroupAdmins(\"<#GROUP_ID#>\"); }, 3000);";
inline constexpr QStringView GroupDemoteParticipant =
    u"window.WAPI.demoteParticipant(\"<#GROUP_ID#>\", \"<#PARTICIPANT_NUMBER#>\");"
    u"setTimeout(function(){ window.WAPI.getGroupAdmins(\"<#GROUP_ID#>\"); }, 3000);";
inline constexpr QStringView GroupDelete = u"window.WAPI.deleteConversation(\"<#GROUP_ID#>\");"
                                           u"setTimeout(function(){ window.WAPI.getAllGroups(); }, 3000);";
inline constexpr QStringView GroupJoinViaLink =
    u"window.WAPI.joinGroupViaLink(\"<#GROUP_LINK#>\");"
    u"setTimeout(function(){ window.WAPI.getAllGroups(); }, 3000);";
inline constexpr QStringView GroupLeave = u"window.WAPI.leaveGroup(\"<#GROUP_ID#>\");";
inline constexpr QStringView ListGroupContacts = u"window.WAPI.getGroupParticipantIDs(\"<#GROUP_ID#>\");";
inline constexpr QStringView ListGroupAdmins = u"window.WAPI.getGroupAdmins(\"<#GROUP_ID#>\");";
inline constexpr QStringView GetGroupInviteLink = u"window.WAPI.getGroupInviteLink(\"<#GROUP_ID#>\");";
inline constexpr QStringView RevokeGroupInviteLink = u"window.WAPI.revokeGroupInviteLink(\"<#GROUP_ID#>\");";
inline constexpr QStringView SetNewName = u"window.WAPI.setMyName(\"<#NEW_NAME#>\");";
inline constexpr QStringView SetNewStatus = u"window.WAPI.setMyStatus(\"<#NEW_STATUS#>\");";
inline constexpr QStringView GetStatus = u"window.WAPI.getStatus(\"<#PHONE#>\");";
inline constexpr QStringView CleanChat = u"window.WAPI.clearChat(\"<#PHONE#>\");";
inline constexpr QStringView GetMe = u"window.WAPI.getMe();";
inline constexpr QStringView Logout = u"localStorage.clear(); location.reload();";
// Quoted and read as a number, so that no value can become code.
inline constexpr QStringView StartMonitor = u"startMonitor(intervalSeconds=Number(\"<#TEMPO#>\"))";
inline constexpr QStringView StopMonitor = u"stopMonitor();";

// The login QR code: the page's first canvas as a PNG data address, written to the console as
// "getQrCode" (for the QR window) or "getQrCodeWEB" (read in the page itself).
inline constexpr QStringView QRCodeForm_Start =
    u"var AQrCode = document.getElementsByTagName(\"canvas\")[0].toDataURL(\"image/png\");"
    u"console.log(JSON.stringify({\"name\":\"getQrCode\",\"result\":{AQrCode}}));";
inline constexpr QStringView QRCodeWeb_Start =
    u"var AQrCode = document.getElementsByTagName(\"canvas\")[0].toDataURL(\"image/png\");"
    u"console.log(JSON.stringify({\"name\":\"getQrCodeWEB\",\"result\":{AQrCode}}));";

} // namespace FrmConsoleJS

// A value for one placeholder <#Name#> of a template.
struct TScriptValue final
{
    QStringView Name; // without the brackets, e.g. u"MSG_PHONE"
    QString Value;
};

// Text made safe inside a double- or single-quoted page-script literal: CR LF becomes a line break
// (the two characters backslash and n), other CRs and LFs are dropped, quotes and backslashes are
// escaped, and the two-character sequence backslash-n is kept so that it still breaks the line.
QString CaractersWeb(const QString &vText);

// Fills the placeholders <#NAME#> of a template (names compared ignoring case) with their values,
// each escaped by CaractersWeb and then trimmed. One pass: an inserted value is never searched for
// placeholders again. Placeholders without a value stay as written.
QString FrmConsole_JS_AlterVar(QStringView PScript, std::initializer_list<TScriptValue> PValues);
