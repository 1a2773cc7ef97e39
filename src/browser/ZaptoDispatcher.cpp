// The dispatcher: each state change the console reports becomes a status change and an event.

#include "browser/Zapto.h"

#include "browser/FrmConsole.h"
#include "browser/FrmQRCode.h"
#include "browser/ZaptoConfig.h"
#include "whatsapp/QrCodeRecords.h"
#include "whatsapp/ZaptoAdjusteNumber.h"
#include "whatsapp/ZaptoUtils.h"

#include <QTimer>

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

constexpr int kInitializingWaitMs = 40;
constexpr int kDisconnectRetryMs = 10;

// Searches the table in order and returns a pointer to the first row with the header, or null.
template <class Row> const Row *rowFor(const std::initializer_list<Row> &PTable, TTypeHeader PTypeHeader)
{
    const auto found = std::find_if(PTable.begin(), PTable.end(),
                                    [PTypeHeader](const Row &row) { return row.Type == PTypeHeader; });
    return found == PTable.end() ? nullptr : found;
}

// Answers that only change the status.
struct TStatusRow
{
    TTypeHeader Type;
    TStatusType Status;
};
// Looked up before the state table, so a header listed in both would only change the status.
constexpr std::initializer_list<TStatusRow> kStatusRows = {
    {Th_Abort, Server_Disconnected},
    {Th_GetQrCodeForm, Server_ConnectingReaderCode},
    {Th_ConnectingFt_Desktop, Server_ConnectingReaderCode},
    {Th_Disconnecting, Server_Disconnecting},
    {Th_Connecting, Server_Connecting},
    {Th_ConnectingNoPhone, Server_ConnectingNoPhone},
    {Th_Destroy, Zapto_Destroy},
    {Th_Destroying, Zapto_Destroying},
};

} // namespace

struct TZapto::TStateRow
{
    TTypeHeader Type;
    void (*Apply)(TZapto &, const QString &);
};

// The table is built once, on the first call. Each row is a captureless lambda that takes the
// component explicitly, so it converts to a plain function pointer.
const TZapto::TStateRow *TZapto::StateFor(TTypeHeader PTypeHeader)
{
    static const std::initializer_list<TStateRow> states = {
        {Th_AlterConfig,
         [](TZapto &z, const QString &) {
             if (z.FConsole)
                 z.FConsole->SetZoom(z.FConfig->Zoom());
         }},
        {Th_ConnectedDown,
         [](TZapto &z, const QString &) {
             z.ChangeStatus(Server_ConnectedDown);
             // Deferred, because the console is still routing this notification.
             z.DisconnectLater();
         }},
        {Th_ForceDisconnect,
         [](TZapto &z, const QString &) {
             // OnDisconnectedBrute is raised first; the disconnect itself is deferred.
             if (z.OnDisconnectedBrute)
                 z.OnDisconnectedBrute(&z);
             z.DisconnectLater();
         }},
        {Th_Initialized,
         [](TZapto &z, const QString &) {
             // The status is set directly rather than through ChangeStatus; OnGetStatus is then
             // raised after OnAfterInitialize.
             z.FStatus = Zapto_Initialized;
             if (z.OnAfterInitialize)
                 z.OnAfterInitialize(&z);
             if (z.OnGetStatus)
                 z.OnGetStatus(&z);
         }},
        {Th_Initializing,
         [](TZapto &z, const QString &) {
             if (!z.FConsole)
                 return;
             z.FConsole->GetMyNumber();
             // The contacts a moment after the number, as a continuation: the console may have
             // gone meanwhile.
             QTimer::singleShot(kInitializingWaitMs, &z, [&z] {
                 // The timer has z as its context, so Qt drops the call if the component is
                 // destroyed first.
                 try {
                     if (z.FConsole)
                         z.FConsole->GetAllContacts(true);
                     if (z.FConsole && z.OnGetStatus)
                         z.OnGetStatus(&z);
                 } catch (const std::exception &error) {
                     z.ReportError(u"Th_Initializing"_s, error);
                 }
             });
         }},
        {Th_GetMyNumber,
         [](TZapto &z, const QString &v) {
             // The number is stored in its output form before the event, so the handler can read
             // FMyNumber.
             z.FMyNumber = z.FAjustNumber->FormatOut(v);
             if (z.OnGetMyNumber)
                 z.OnGetMyNumber(&z);
         }},
        {Th_GetBatteryLevel,
         [](TZapto &z, const QString &v) {
             bool ok = false;
             const int level = v.toInt(&ok);
             // With LowBatteryIs 30: "25" and "30" raise OnLowBattery, "31" raises
             // OnGetBatteryLevel, and unreadable text becomes -1, which also counts as low. With
             // no OnLowBattery handler the level is stored and no event fires.
             z.FBatteryLevel = ok ? level : -1;
             if (!z.OnLowBattery)
                 return;
             if (z.FBatteryLevel <= z.FConfig->LowBatteryIs())
                 z.OnLowBattery(&z);
             else if (z.OnGetBatteryLevel)
                 z.OnGetBatteryLevel(&z);
         }},
        {Th_Connected,
         [](TZapto &z, const QString &) {
             z.SetAuth(true);
             // The login code is cleared on both connecting and disconnecting.
             z.LimparQrCodeInterno();
         }},
        {Th_Disconnected,
         [](TZapto &z, const QString &) {
             z.SetAuth(false);
             z.LimparQrCodeInterno();
         }},
    };
    return rowFor(states, PTypeHeader);
}

void TZapto::Int_OnNotificationCenter(TTypeHeader PTypeHeader, const QString &PValue, TZaptoObject *)
{
    // The guard lasts for the whole dispatch. DisconnectLater polls Delivering() until no dispatch
    // is under way.
    const TDelivery delivering(*this);

    // A header found in neither table is ignored.
    if (const TStatusRow *row = rowFor(kStatusRows, PTypeHeader))
        ChangeStatus(row->Status);
    else if (const TStateRow *row = StateFor(PTypeHeader))
        row->Apply(*this, PValue);
}

void TZapto::PageReloading(const QString &PCause)
{
    // OnPageReload is raised before the status changes to Zapto_Initializing.
    if (OnPageReload)
        OnPageReload(this, PCause);
    ChangeStatus(Zapto_Initializing);
}

bool TZapto::ReloadAllowed() const
{
    // A reload is allowed only when no commands are running and the base class also allows it.
    return RunningCommands() == 0 && TFrmConsoleOwner::ReloadAllowed();
}

void TZapto::SetAuth(bool Value)
{
    // A repeated connected report does nothing, not even OnGetStatus.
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
    // A result with an empty list tells the QR handler to clear what it shows.
    const TResultQRCodeClass empty(u"{\"result\":[]}"_s, TClassPadrao::ConstructionOptions);
    OnGetQrCode(this, empty);
}

void TZapto::ChangeStatus(TStatusType Value)
{
    // There is no equality check, so OnGetStatus fires even when the status is unchanged.
    FStatus = Value;
    if (OnGetStatus)
        OnGetStatus(this);
}

void TZapto::DisconnectLater()
{
    // The console window is routing the line that asked for this: closing it now would free it
    // under its own feet. Disconnect once no dispatch is under way.
    QTimer::singleShot(kDisconnectRetryMs, this, [this] {
        // Retries every 10 ms until no dispatch is under way. Errors from Disconnect, such as a
        // refusal while closing, are reported rather than thrown out of the timer.
        if (Delivering()) {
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
