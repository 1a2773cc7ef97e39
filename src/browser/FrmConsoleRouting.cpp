// Console intake: the page's console lines become envelopes, result records and notifications.

#include "browser/FrmConsole.h"

#include "services/PakumoError.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/ConsoleMessage.h"
#include "whatsapp/ContactListRecords.h"
#include "browser/FrmConsoleOwner.h"
#include "browser/FrmQRCode.h"
#include "browser/PageWatchdog.h"
#include "whatsapp/QrCodeRecords.h"
#include "whatsapp/ResponseRecords.h"
#include "whatsapp/ZaptoLog.h"
#include "whatsapp/ZaptoText.h"

#include <QScopeGuard>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The polling's empty answers: dropped before any parsing or logging.
const QString kEmptyResult = uR"({"result":[]})"_s;
const QString kEmptyUnread = uR"({"name":"getUnreadMessages","result":"{\"result\":[]}"})"_s;

// What the page monitor writes each round: its signs of life.
const QString kMonitorUnread = uR"({"name":"getUnreadMessages",)"_s;
const QString kMonitorConnect = uR"({"name":"OnChangeConnect",)"_s;

const QString kTagConsole = u"CONSOLE"_s;
const QString kTagIgnored = u"CONSOLE IGNORADO"_s;

} // namespace

void TFrmConsole::OnConsoleMessage(const QString &PMessage)
{
    if (!FHandlersAttached)
        return;
    if (PMessage.startsWith(kMonitorUnread) || PMessage.startsWith(kMonitorConnect))
        FWatchdog->Alive();
    FConsoleLines.Push(PMessage);
}

void TFrmConsole::RouteConsoleLine(const QString &PMessage)
{
    // The end of the road for a line: whatever it raised is logged here and goes no further.
    try {
        if (!PMessage.startsWith(u"{\"")) {
            LogAdd(PMessage, kTagIgnored);
            return;
        }
        if (PMessage == kEmptyUnread || PMessage == kEmptyResult)
            return;
        LogAdd(PMessage, kTagConsole);
        const auto envelope = std::make_unique<TResponseConsoleMessage>(PMessage);
        ExecuteCommandConsole(*envelope);
    } catch (...) {
        ReportError(u"TFrmConsole"_s);
    }
}

void TFrmConsole::ExecuteCommandConsole(const TResponseConsoleMessage &PResponse)
{
    if (PResponse.JsonString().isEmpty() || PResponse.JsonString() == kEmptyResult)
        return;
    const TTypeHeader type = PResponse.TypeHeader();
    if (type == Th_None) {
        if (!PResponse.result().isEmpty()) {
            LogAdd(PResponse.result(), TZaptoText::Text(Tx_UnrecognisedClass));
            if (OnErrorInternal)
                OnErrorInternal(this, TZaptoText::Text(Tx_UnrecognisedReturn), PResponse.result());
        }
        return;
    }
    const QString result = PResponse.result();
    if (result == kEmptyResult) {
        LogAdd(PResponse.JsonString(), kTagConsole);
        return;
    }
    if (type != Th_GetQrCodeForm && type != Th_GetQrCodeWEB)
        HideQrWindow();

    switch (type) {
    case Th_GetAllContacts: {
        const TRetornoAllContacts contacts(result);
        if (FOwner && FOwner->OnGetAllContactList)
            FOwner->OnGetAllContactList(contacts);
        break;
    }
    case Th_GetAllChats: {
        const auto clear = qScopeGuard([this] { FgettingChats = false; });
        FChatList.reset();
        FChatList = std::make_unique<TChatList>(result);
        SendNotificationCenterDirect(type, FChatList.get());
        break;
    }
    case Th_GetUnreadMessages: {
        const auto clear = qScopeGuard([this] { FgettingChats = false; });
        TChatList chats(result);
        SendNotificationCenterDirect(type, &chats);
        break;
    }
    case Th_GetAllGroupContacts: {
        TClassAllGroupContacts contacts(result, TClassPadrao::ConstructionOptions);
        SendNotificationCenterDirect(type, &contacts);
        break;
    }
    case Th_GetBatteryLevel:
        if (OnNotificationCenter) {
            const TResponseBattery battery(result);
            OnNotificationCenter(type, battery.result(), nullptr);
        }
        break;
    case Th_GetQrCodeForm:
    case Th_GetQrCodeWEB: {
        // The QR answers carry an object, so the record reads the whole line.
        const TQrCodeClass qrCode(PResponse.JsonString(), TClassPadrao::ConstructionOptions);
        ProcessQrCode(qrCode);
        SendNotificationCenterDirect(Th_GetQrCodeWEB);
        break;
    }
    case Th_GetMyNumber:
        if (OnNotificationCenter) {
            const TResponseMyNumber number(result);
            OnNotificationCenter(type, number.result(), nullptr);
        }
        break;
    case Th_OnChangeConnect: {
        bool connected = false;
        {
            const TOnChangeConnect change(result);
            connected = change.result();
        }
        if (!connected) {
            DisarmWatchdog();
            FTimerConnect->stop();
            FTimerMonitoring->stop();
            ResetEvents();
            if (OnNotificationCenter)
                OnNotificationCenter(Th_ForceDisconnect, QString(), nullptr);
        }
        break;
    }
    case Th_GetCheckIsValidNumber:
        if (OnNotificationCenter) {
            TResponseCheckIsValidNumber check(result);
            OnNotificationCenter(type, QString(), &check);
        }
        break;
    case Th_GetCheckIsConnected:
        if (OnNotificationCenter) {
            TResponseCheckIsConnected check(result);
            OnNotificationCenter(type, QString(), &check);
        }
        break;
    case Th_GetProfilePicThumb:
        if (OnNotificationCenter) {
            TResponseGetProfilePicThumb picture(result);
            OnNotificationCenter(type, QString(), &picture);
        }
        break;
    case Th_getAllGroups: {
        TRetornoAllGroups groups(result);
        SendNotificationCenterDirect(type, &groups);
        break;
    }
    case Th_getAllGroupAdmins: {
        TRetornoAllGroupAdmins admins(result);
        SendNotificationCenterDirect(type, &admins);
        break;
    }
    case Th_GetStatusMessage: {
        TResponseStatusMessage status(UnwrapResult(result));
        SendNotificationCenterDirect(type, &status);
        break;
    }
    case Th_GetGroupInviteLink:
        if (FOwner && FOwner->OnGetInviteGroup)
            FOwner->OnGetInviteGroup(result);
        break;
    case Th_GetMe: {
        TGetMeClass me(UnwrapResult(result), TClassPadrao::ConstructionOptions);
        SendNotificationCenterDirect(type, &me);
        break;
    }
    case Th_NewCheckIsValidNumber: {
        TReturnCheckNumber check(UnwrapResult(result));
        SendNotificationCenterDirect(type, &check);
        break;
    }
    default:
        break;
    }
}

void TFrmConsole::ProcessQrCode(const TQrCodeClass &PQrCode)
{
    // A code given as an address or an image element is not picture data to show.
    if (PQrCode.Tags().count(TQR_Http) || PQrCode.Tags().count(TQR_Img)) {
        HideQrWindow();
        return;
    }
    const TResultQRCodeClass *code = PQrCode.result();
    if (!code || !code->AImageDif())
        return;
    try {
        FrmQRCode->SetQrCode(code->AQrCodeImage());
        if (FOwner && FOwner->OnGetQrCode)
            FOwner->OnGetQrCode(this, *code);
    } catch (...) {
        ReportError(u"ProcessQrCode"_s);
        FrmQRCode->SetView(FrmQRCode->Timg_Animacao);
    }
}

void TFrmConsole::HideQrWindow()
{
    FrmQRCode->hide();
}
