// The component's life cycle, settings, queries and relays.

#include "browser/Zapto.h"

#include "services/PakumoError.h"
#include "browser/CEFConfig.h"
#include "whatsapp/ChatList.h"
#include "browser/FrmConsole.h"
#include "whatsapp/WhatsappLogging.h"
#include "whatsapp/ZaptoAdjusteNumber.h"
#include "browser/ZaptoConfig.h"
#include "browser/ZaptoJS.h"
#include "whatsapp/ZaptoLog.h"
#include "browser/ZaptoWorkers.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Interval of the timer that calls OnDestroyConsole; it repeats until OnDestroyConsole stops it.
constexpr int kDestroyConsoleMs = 1200;

TZaptoTextKey statusTextKey(TStatusType PStatus)
{
    switch (PStatus) {
    case Zapto_Initialized:
        return Tx_StatusConnectedOk;
    case Zapto_Initializing:
        return Tx_StatusInitializing;
    case Zapto_Destroying:
        return Tx_StatusDestroying;
    case Zapto_Destroy:
        return Tx_StatusFinished;
    case Server_Disconnected:
        return Tx_StatusNotConnected;
    case Server_Disconnecting:
        return Tx_StatusDisconnected;
    case Server_Connected:
        return Tx_StatusServerConnected;
    case Server_ConnectedDown:
        return Tx_StatusEndedByPhone;
    case Server_Connecting:
        return Tx_StatusConnecting;
    case Server_ConnectingNoPhone:
        return Tx_StatusPhoneOff;
    case Server_ConnectingReaderCode:
        return Tx_StatusWaitingQr;
    case Server_TimeOut:
        return Tx_StatusTimeOut;
    }
    // A status value outside the listed cases reads as not connected.
    return Tx_StatusNotConnected;
}

} // namespace

TZapto::TZapto(QObject *AOwner)
    : TFrmConsoleOwner(AOwner)
    , FDestroyTmr(std::make_unique<QTimer>())
    , FTranslator(std::make_unique<TTranslatorZapto>())
    , FWhatsAppUrl(ZaptoWhatsAppWebUrl.toString())
{
    FDestroyTmr->setSingleShot(false);
    FDestroyTmr->setInterval(kDestroyConsoleMs);
    connect(FDestroyTmr.get(), &QTimer::timeout, this, [this] { OnDestroyConsole(); });

    // Starting state: not destroyed, battery unknown (-1), HTTP QR code, Brazilian Portuguese
    // texts, disconnected.
    FDestruido = false;
    FBatteryLevel = -1;
    FFormQrCodeType = Ft_Http;
    SetLanguageZapto(TL_Portugues_BR);
    FStatus = Server_Disconnected;

    // Raised before the configuration, script and workers exist; a throwing constructor means
    // ~TZapto never runs, so nothing below needs undoing.
    const TCEFConfig *cef = GlobalCEFApp();
    if (!cef || !cef->IniFIle())
        throw EPakumoError(u"\r\n"_s + TZaptoText::Text(Tx_EngineNotInitialized));

    FConfig = std::make_unique<TZaptoConfig>();
    // Notifications from the configuration go through the same handler as those of the console
    // window.
    FConfig->OnNotificationCenter = [this](TTypeHeader PTypeHeader, const QString &PValue,
                                           TZaptoObject *PReturnClass) {
        Int_OnNotificationCenter(PTypeHeader, PValue, PReturnClass);
    };
    // Defaults: AutoDelay 1000, a 3 s monitor round, send control on with 8 s, low battery
    // threshold 30.
    FConfig->SetAutoDelay(1000);
    FConfig->SetSecondsMonitor(3);
    FConfig->SetControlSend(true);
    FConfig->SetLowBatteryIs(30);
    FConfig->SetControlSendTimeSec(8);

    FAjustNumber = std::make_unique<TZaptoAdjusteNumber>();

    // The first load happens in the constructor, before the relays: it reaches no event.
    FZaptoJS = std::make_unique<TZaptoJS>();
    // Relays the script update with this component as sender, and only when OnUpdateJS is
    // assigned.
    FZaptoJS->OnUpdateJS = [this](QObject *) {
        if (OnUpdateJS)
            OnUpdateJS(this);
    };
    FZaptoJS->OnErrorInternal = [this](QObject *Sender, const QString &PError, const QString &PInfoAdc) {
        Int_OnErroInterno(Sender, PError, PInfoAdc);
    };

    FWorkers = new TZaptoWorkers(this);
    // Each assignment of OnLowBattery passes whether it is now set on to the console window's
    // battery polling.
    OnLowBattery.SetOnAssigned([this](bool Assigned) { ApplyMonitorLowBattery(Assigned); });
}

TZapto::~TZapto()
{
    // No command may reach the main thread from here on.
    FWorkers->Stop();
    // Nothing the console window reports while it closes may reach a component being destroyed.
    QPointer<TFrmConsole> console = FConsole;
    // The callbacks are cleared through a guarded copy, which is null if the window has already
    // gone.
    if (console) {
        console->OnNotificationCenter = nullptr;
        console->OnErrorInternal = nullptr;
        console->SetOwnerForm(nullptr);
    }
    // A failing stop is only logged, so the rest of the teardown still runs and no exception
    // leaves the destructor.
    try {
        FormQrCodeStop();
    } catch (const std::exception &error) {
        ReportError(u"~TZapto"_s, error);
    }
    // Without its owner the console window has nothing left to do.
    if (console)
        console->deleteLater();
    // The timer goes first, so no later timeout can reach OnDestroyConsole.
    FDestroyTmr.reset();
    FTranslator.reset();
    FConfig.reset();
    FAjustNumber.reset();
    FZaptoJS.reset();
}

void TZapto::Loaded()
{
    if (FConfig->AutoStart())
        FormQrCodeStart(false);
}

QString TZapto::Version() const
{
    return ZaptoComponentVersion.toString();
}

void TZapto::SetLanguageZapto(TLanguageZapto Value)
{
    FLanguageZapto = Value;
    FTranslator->SetTranslator(Value);
}

void TZapto::ApplyMonitorLowBattery(bool Assigned)
{
    if (FConsole)
        FConsole->SetMonitorLowBattry(Assigned);
}

int TZapto::RunningCommands() const
{
    return FWorkers->Count();
}

const TChatClass *TZapto::GetChat(int Pindex) const
{
    // Null when there is no console window or it has no chat list yet; otherwise the index goes
    // straight to the list.
    if (!FConsole || !FConsole->ChatList())
        return nullptr;
    return FConsole->ChatList()->result().at(static_cast<std::size_t>(Pindex)).get();
}

const TContactClass *TZapto::GetContact(int Pindex) const
{
    Q_UNUSED(Pindex);
    return nullptr;
}

QString TZapto::StatusToStr() const
{
    return TZaptoText::Text(statusTextKey(FStatus));
}

bool TZapto::Auth(bool PRaise) const
{
    const bool result = Authenticated();
    if (!result && PRaise)
        throw EPakumoError(TZaptoText::Text(Tx_StatusNotConnected));
    return result;
}

void TZapto::Int_OnErroInterno(QObject *Sender, const QString &PError, const QString &PInfoAdc)
{
    if (OnErroAndWarning)
        OnErroAndWarning(Sender, PError, PInfoAdc);
}

void TZapto::OnDestroyConsole()
{
    try {
        // Stopping here makes one start of the timer produce one call; the pointer is only
        // cleared, and nothing is deleted.
        FDestroyTmr->stop();
        FConsole = nullptr;
    } catch (...) {
        // Nothing to report: the console window frees itself when it closes.
    }
}

void TZapto::ReportError(const QString &PWhere, const std::exception &PError)
{
    // what() is read as UTF-8, and the text goes both to the driver log, tagged with the place,
    // and to lcWhatsapp as a warning.
    const QString text = QString::fromUtf8(PError.what());
    LogAdd(text, u"ERROR TZapto."_s + PWhere);
    qCWarning(lcWhatsapp).noquote() << "TZapto." << PWhere << text;
}
