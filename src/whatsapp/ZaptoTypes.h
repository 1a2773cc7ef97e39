#pragma once

#include <QString>

#include <functional>

class QObject;

// Answer and state types of the driver. The order is the stored value (0..42): never reorder.
enum TTypeHeader : int
{
    Th_None,
    Th_GetAllContacts,
    Th_GetAllChats,
    Th_GetUnreadMessages,
    Th_GetAllGroupContacts,
    Th_GetBatteryLevel,
    Th_GetQrCodeForm,
    Th_GetQrCodeWEB,
    Th_GetMyNumber,
    Th_OnChangeConnect,
    Th_GetReserv1,
    Th_GetReserv2,
    Th_GetReserv3,
    Th_GetReserv4,
    Th_GetReserv5,
    Th_GetReserv6,
    Th_GetReserv7,
    Th_GetCheckIsValidNumber,
    Th_GetCheckIsConnected,
    Th_GetProfilePicThumb,
    Th_getAllGroups,
    Th_getAllGroupAdmins,
    Th_Disconnected,
    Th_Disconnecting,
    Th_Connected,
    Th_ConnectedDown,
    Th_Connecting,
    Th_ConnectingFt_Desktop,
    Th_ConnectingFt_HTTP,
    Th_ConnectingNoPhone,
    Th_Destroy,
    Th_Destroying,
    Th_NewSyncContact,
    Th_Initializing,
    Th_Initialized,
    Th_Abort,
    Th_ForceDisconnect,
    Th_AlterConfig,
    Th_GetStatusMessage,
    Th_GetGroupInviteLink,
    Th_GetMe,
    Th_NewCheckIsValidNumber,
    Th_OnHumanMessage,
};

inline constexpr int TTypeHeaderCount = Th_OnHumanMessage + 1;

// The member's name as written in code, e.g. "Th_GetMe"; empty for a value out of range.
QString TypeHeaderName(TTypeHeader PTypeHeader);

// Maps an answer name from the page ("getUnreadMessages", " GetMe ", "qrcode") to its type:
// exact name without the "Th_" prefix first, then the first member whose full name contains the text.
TTypeHeader StrToTypeHeader(const QString &PText);

// Connection status of the driver; the order is the stored value.
enum TStatusType : int
{
    Zapto_Initialized,
    Zapto_Initializing,
    Zapto_Destroying,
    Zapto_Destroy,
    Server_Disconnected,
    Server_Disconnecting,
    Server_Connected,
    Server_ConnectedDown,
    Server_Connecting,
    Server_ConnectingNoPhone,
    Server_ConnectingReaderCode,
    Server_TimeOut,
};

// The fixed Portuguese text of a status, whatever the language of the texts (TZapto::StatusToStr
// gives the translated one).
QString StatusFixedText(TStatusType PStatus);

// Where the login QR code is shown: its own window, inside the WhatsApp Web page, or nowhere.
enum TFormQrCodeType : int
{
    Ft_Desktop,
    Ft_Http,
    Ft_None
};

enum TLanguageZapto : int
{
    TL_Portugues_BR,
    TL_English,
    TL_Espanol,
    TL_Farsi
};

// Root of every result record of the driver; each record reaches its own typed event.
class TZaptoObject
{
public:
    virtual ~TZaptoObject() = default;

protected:
    TZaptoObject() = default;
    TZaptoObject(const TZaptoObject &) = default;
    TZaptoObject &operator=(const TZaptoObject &) = default;
};

// A state change or a value; records have typed events of their own, so PReturnClass is null.
using TNotificationCenter =
    std::function<void(TTypeHeader PTypeHeader, const QString &PValue, TZaptoObject *PReturnClass)>;

// An error text and additional information (usually the offending value).
using TOnErroInternal = std::function<void(QObject *Sender, const QString &PError, const QString &PInfoAdc)>;
