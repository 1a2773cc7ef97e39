// The dispatcher: each console result or state change becomes a status change and an event.

#include "browser/Zapto.h"

#include "services/PakumoError.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/ContactListRecords.h"
#include "browser/FrmConsole.h"
#include "browser/FrmQRCode.h"
#include "whatsapp/QrCodeRecords.h"
#include "whatsapp/ResponseRecords.h"
#include "whatsapp/ZaptoAdjusteNumber.h"
#include "browser/ZaptoConfig.h"
#include "whatsapp/ZaptoUtils.h"

#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kInitializingWaitMs = 40;
constexpr int kDisconnectRetryMs = 10;

template <class Record> const Record *recordOf(TZaptoObject *PReturnClass)
{
    return dynamic_cast<const Record *>(PReturnClass);
}

// The chat lists are the robot's input: a missing record is an error, not an empty list.
const TChatList &chatListOf(TZaptoObject *PReturnClass)
{
    const TChatList *chats = recordOf<TChatList>(PReturnClass);
    if (!chats)
        throw EPakumoError(TZaptoText::Text(Tx_UnidentifiedError) + u" in Int_OnNotificationCenter"_s);
    return *chats;
}

} // namespace

void TZapto::Int_OnNotificationCenter(TTypeHeader PTypeHeader, const QString &PValue,
                                      TZaptoObject *PReturnClass)
{
    ++FDispatchDepth;
    const auto leave = qScopeGuard([this] { --FDispatchDepth; });

    switch (PTypeHeader) {
    case Th_AlterConfig:
        if (FConsole)
            FConsole->SetZoom(FConfig->Zoom());
        break;

    case Th_GetCheckIsValidNumber:
        if (FConsole && OnGetCheckIsValidNumber) {
            if (const auto *check = recordOf<TResponseCheckIsValidNumber>(PReturnClass))
                OnGetCheckIsValidNumber(this, check->number(), check->result());
        }
        break;

    case Th_GetProfilePicThumb:
        if (FConsole && OnGetProfilePicThumb) {
            if (const auto *picture = recordOf<TResponseGetProfilePicThumb>(PReturnClass))
                OnGetProfilePicThumb(this, picture->Base64());
        }
        break;

    case Th_GetAllChats: {
        const TChatList &chats = chatListOf(PReturnClass);
        if (OnGetChatList)
            OnGetChatList(chats);
        break;
    }

    case Th_GetUnreadMessages: {
        const TChatList &chats = chatListOf(PReturnClass);
        if (OnGetUnReadMessages)
            OnGetUnReadMessages(chats);
        break;
    }

    case Th_ConnectedDown:
        ChangeStatus(Server_ConnectedDown);
        DisconnectLater();
        break;

    case Th_ForceDisconnect:
        if (OnDisconnectedBrute)
            OnDisconnectedBrute(this);
        DisconnectLater();
        break;

    case Th_Initialized:
        FStatus = Zapto_Initialized;
        if (OnAfterInitialize)
            OnAfterInitialize(this);
        if (OnGetStatus)
            OnGetStatus(this);
        break;

    case Th_Initializing:
        if (FConsole) {
            FConsole->GetMyNumber();
            SleepNoFreeze(kInitializingWaitMs);
            // The wait let events run: the console may have gone meanwhile.
            if (FConsole)
                FConsole->GetAllContacts(true);
            if (FConsole && OnGetStatus)
                OnGetStatus(this);
        }
        break;

    case Th_getAllGroups:
        if (OnGetAllGroupList) {
            if (const auto *groups = recordOf<TRetornoAllGroups>(PReturnClass))
                OnGetAllGroupList(*groups);
        }
        break;

    case Th_getAllGroupAdmins:
        if (OnGetAllGroupAdmins) {
            if (const auto *admins = recordOf<TRetornoAllGroupAdmins>(PReturnClass))
                OnGetAllGroupAdmins(*admins);
        }
        break;

    case Th_GetAllGroupContacts:
        if (OnGetAllGroupContacts) {
            if (const auto *contacts = recordOf<TClassAllGroupContacts>(PReturnClass))
                OnGetAllGroupContacts(*contacts);
        }
        break;

    case Th_GetMyNumber:
        FMyNumber = FAjustNumber->FormatOut(PValue);
        if (OnGetMyNumber)
            OnGetMyNumber(this);
        break;

    case Th_GetStatusMessage:
        if (OnGetStatusMessage) {
            if (const auto *status = recordOf<TResponseStatusMessage>(PReturnClass))
                OnGetStatusMessage(*status);
        }
        break;

    case Th_GetMe:
        if (OnGetMe) {
            if (const auto *me = recordOf<TGetMeClass>(PReturnClass))
                OnGetMe(*me);
        }
        break;

    case Th_NewCheckIsValidNumber:
        if (OnNewGetNumber) {
            if (const auto *check = recordOf<TReturnCheckNumber>(PReturnClass))
                OnNewGetNumber(*check);
        }
        break;

    case Th_GetBatteryLevel: {
        bool ok = false;
        const int level = PValue.toInt(&ok);
        FBatteryLevel = ok ? level : -1;
        if (OnLowBattery) {
            if (FBatteryLevel <= FConfig->LowBatteryIs())
                OnLowBattery(this);
            else if (OnGetBatteryLevel)
                OnGetBatteryLevel(this);
        }
        break;
    }

    case Th_GetCheckIsConnected:
        if (FConsole && OnIsConnected) {
            if (const auto *check = recordOf<TResponseCheckIsConnected>(PReturnClass))
                OnIsConnected(this, check->result());
        }
        break;

    case Th_Connected:
        SetAuth(true);
        LimparQrCodeInterno();
        break;

    case Th_Disconnected:
        SetAuth(false);
        LimparQrCodeInterno();
        break;

    case Th_Abort:
        ChangeStatus(Server_Disconnected);
        break;
    case Th_GetQrCodeForm:
    case Th_ConnectingFt_Desktop:
        ChangeStatus(Server_ConnectingReaderCode);
        break;
    case Th_Disconnecting:
        ChangeStatus(Server_Disconnecting);
        break;
    case Th_Connecting:
        ChangeStatus(Server_Connecting);
        break;
    case Th_ConnectingNoPhone:
        ChangeStatus(Server_ConnectingNoPhone);
        break;
    case Th_Destroy:
        ChangeStatus(Zapto_Destroy);
        break;
    case Th_Destroying:
        ChangeStatus(Zapto_Destroying);
        break;

    default:
        break;
    }
}

void TZapto::PageReloading(const QString &PCause)
{
    if (OnPageReload)
        OnPageReload(this, PCause);
    ChangeStatus(Zapto_Initializing);
}

bool TZapto::ReloadAllowed() const
{
    return RunningCommands() == 0 && TFrmConsoleOwner::ReloadAllowed();
}

void TZapto::SetAuth(bool Value)
{
    if (Value && FStatus == Server_Connected)
        return;
    if (Value) {
        FStatus = Server_Connected;
        if (FConsole)
            FConsole->FormQrCode()->TimerGetQrCode()->stop();
        if (OnConnected)
            OnConnected(this);
    } else if (FStatus == Server_Connected) {
        FStatus = Server_Disconnected;
        if (FConsole)
            FConsole->DisConnect();
        if (OnDisconnected)
            OnDisconnected(this);
    }
    if (OnGetStatus)
        OnGetStatus(this);
}

void TZapto::LimparQrCodeInterno()
{
    if (!OnGetQrCode)
        return;
    const TResultQRCodeClass empty(u"{\"result\":[]}"_s, TClassPadrao::ConstructionOptions);
    OnGetQrCode(this, empty);
}

void TZapto::ChangeStatus(TStatusType Value)
{
    FStatus = Value;
    if (OnGetStatus)
        OnGetStatus(this);
}

void TZapto::DisconnectLater()
{
    // The console window is routing the line that asked for this: closing it now would free it
    // under its own feet. Disconnect once no dispatch is under way.
    QTimer::singleShot(kDisconnectRetryMs, this, [this] {
        if (FDispatchDepth > 0) {
            DisconnectLater();
            return;
        }
        try {
            Disconnect();
        } catch (const std::exception &error) {
            ReportError(u"Disconnect"_s, error);
        }
    });
}
