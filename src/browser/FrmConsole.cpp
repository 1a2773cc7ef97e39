/*
 * The console window: it hosts the web page in the embedded browser, connects and disconnects it,
 * runs page scripts, and turns browser events into notifications for the owner. The constructor
 * wires every browser and QR-window callback through Guarded, so an exception thrown in an event
 * handler is logged instead of escaping. Connect creates the browser and sets FConectado; title
 * changes, counted in LPaginaId, decide when the page counts as connected. RequestCloseZapto hides
 * the window, disconnects, and pumps events until BrowserDestroyMsg sets FDestroyingSent; only
 * then does it set FCanClose and close the window, which frees itself.
 */
#include "browser/FrmConsole.h"

#include "services/PakumoError.h"
#include "browser/BrowserNetwork.h"
#include "browser/CEFConfig.h"
#include "whatsapp/ChatList.h"
#include "browser/ConsoleBrowser.h"
#include "browser/FrmConfigNetWork.h"
#include "browser/FrmConsoleOwner.h"
#include "browser/FrmQRCode.h"
#include "browser/PageWatchdog.h"
#include "whatsapp/QrCodeRecords.h"
#include "whatsapp/WhatsappLogging.h"
#include "browser/ZaptoJS.h"
#include "whatsapp/ZaptoLog.h"
#include "whatsapp/ZaptoText.h"
#include "whatsapp/ZaptoUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The most recently built console. QPointer turns null when the window is destroyed, and the
// destructor clears it earlier only when it still points here.
QPointer<TFrmConsole> gFrmConsole;

// Milliseconds: a monitoring tick every 10 s and a connect tick every 1 s.
constexpr int kMonitoringInterval = 10000;
constexpr int kConnectInterval = 1000;

} // namespace

TFrmConsole *FrmConsole()
{
    return gFrmConsole;
}

TFrmConsole::TFrmConsole(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , FConsoleLines([this](const QString &line) { RouteConsoleLine(line); })
{
    // close() frees the window, and RequestCloseZapto relies on this at its end.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"TZapto component"_s);
    BuildLayout();
    resize(885, 519);

    FDirTemp = QDir::tempPath() + u'/';
    // 1 is a value SetZoom never receives (it takes 0 or negative steps), so its equality test
    // does not skip the first call.
    Fzoom = 1;
    FCanClose = false;
    FCountBattery = 0;

    FrmQRCode = new TFrmQRCode(this);
    FrmQRCode->CLoseForm = [this](QObject *) {
        Guarded(u"Int_FrmQRCodeClose"_s, [this] { Int_FrmQRCodeClose(); });
    };
    FrmQRCode->OnTimerGetQrCode = [this](QObject *) { OnTimerGetQrCode(); };
    FrmQRCode->hide();

    FNetwork = new TBrowserNetwork(this);
    Chromium1 = new TConsoleBrowser(this);
    Chromium1->SetNetwork(FNetwork);
    Chromium1->SetDefaultUrl(QUrl(ZaptoWhatsAppWebUrl.toString()));
    // An exception thrown out of a browser callback has no caller to reach, so each handler runs
    // in Guarded and is logged under its name.
    Chromium1->OnAfterCreated = [this] { Guarded(u"OnAfterCreated"_s, [this] { OnAfterCreated(); }); };
    Chromium1->OnTitleChange = [this](const QString &title) {
        // The title is captured by reference, which holds because Guarded runs the handler before
        // returning.
        Guarded(u"OnTitleChange"_s, [this, &title] { OnTitleChange(title); });
    };
    Chromium1->OnConsoleMessage = [this](const QString &message) {
        Guarded(u"OnConsoleMessage"_s, [this, &message] { OnConsoleMessage(message); });
    };
    Chromium1->OnClose = [this] { Guarded(u"OnClose"_s, [this] { OnClose(); }); };
    Chromium1->OnRefused = [](const QUrl &url, const QString &why) {
        // The log entry leaves out the address's user info, query and fragment.
        const QString address =
            url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
        LogAdd(address + u" ("_s + why + u")"_s, u"RECUSADO"_s);
        qCWarning(lcWhatsapp).noquote() << "Página: recusado" << address << "-" << why;
    };
    // The engine configuration is told about this browser. The destructor removes it only while it
    // is still the registered one.
    if (TCEFConfig *cef = GlobalCEFApp())
        cef->SetChromium(Chromium1);
    BuildWatchdog();

    FTimerMonitoring = new QTimer(this);
    FTimerMonitoring->setInterval(kMonitoringInterval);
    connect(FTimerMonitoring, &QTimer::timeout, this,
            [this] { Guarded(u"OnTimerMonitoring"_s, [this] { OnTimerMonitoring(); }); });
    FTimerConnect = new QTimer(this);
    FTimerConnect->setInterval(kConnectInterval);
    connect(FTimerConnect, &QTimer::timeout, this,
            [this] { Guarded(u"OnTimerConnect"_s, [this] { OnTimerConnect(); }); });
    // Battery every third minute at the monitoring pace.
    FCountBatteryMax = (60 / (kMonitoringInterval / 1000)) * 3;

    // Published only at the end, once every member is built.
    gFrmConsole = this;
}

TFrmConsole::~TFrmConsole()
{
    // Nothing of the page may reach a half-destroyed window.
    Chromium1->OnConsoleMessage = nullptr;
    // All callbacks are cleared before the timers stop and before unregistering, so an event
    // delivered during teardown finds no handler.
    Chromium1->OnTitleChange = nullptr;
    Chromium1->OnClose = nullptr;
    Chromium1->OnAfterCreated = nullptr;
    Chromium1->OnRendererTerminated = nullptr;
    Chromium1->OnRefused = nullptr;
    FWatchdog->OnReload = nullptr;
    FWatchdog->Disarm();
    FConsoleLines.Clear();
    FrmQRCode->SetPodeFechar(true);
    FrmQRCode->OnTimerGetQrCode = nullptr;
    FrmQRCode->CLoseForm = nullptr;
    FTimerConnect->stop();
    FTimerMonitoring->stop();
    if (TCEFConfig *cef = GlobalCEFApp(); cef && cef->Chromium() == Chromium1)
        cef->SetChromium(nullptr);
    if (gFrmConsole == this)
        gFrmConsole = nullptr;
    FHeaderAtual = Th_Destroy;
    if (OnNotificationCenter) {
        try {
            // A destructor is noexcept by default, so an exception leaving it would call
            // std::terminate; this one is swallowed.
            OnNotificationCenter(Th_Destroy, QString(), nullptr);
        } catch (...) {
            // A destructor has nobody to tell.
        }
    }
}

TFrmConsoleOwner *TFrmConsole::OwnerForm() const
{
    return FOwner;
}

void TFrmConsole::SetOwnerForm(TFrmConsoleOwner *Value)
{
    // Setting the same owner again skips the check below.
    if (Value == FOwner)
        return;
    FOwner = Value;
    // The owner is stored before the check, so after the raise FOwner already holds the new value.
    // A null owner is never checked.
    if (Value && (!GlobalCEFApp() || !Value->ZaptoJS() || !Value->ZaptoJS()->Ready()))
        throw EPakumoError(TZaptoText::Text(Tx_GlobalEngineMissing));
}

const TChatList *TFrmConsole::ChatList() const
{
    return FChatList.get();
}

QUrl TFrmConsole::WhatsAppUrl() const
{
    return Chromium1->DefaultUrl();
}

void TFrmConsole::SetWhatsAppUrl(const QUrl &Value)
{
    Chromium1->SetDefaultUrl(Value);
}

void TFrmConsole::ResetEvents()
{
    FHandlersAttached = false;
}

void TFrmConsole::AttachEvents()
{
    FHandlersAttached = true;
}

void TFrmConsole::CheckConnected() const
{
    if (!FConectado)
        throw EPakumoError(TZaptoText::Text(Tx_NotConnected));
}

void TFrmConsole::Connect()
{
    // While the engine configuration carries its error flag, Connect does nothing and raises
    // nothing.
    if (TCEFConfig *cef = GlobalCEFApp(); cef && cef->ErrorInt())
        return;
    // Already connected: no new browser; only monitoring and event handling are enabled again.
    if (FConectado) {
        FTimerMonitoring->start();
        AttachEvents();
        return;
    }
    Form_Start();
    SendNotificationCenterDirect(Th_Connecting);

    // The page exists as soon as the browser is created (or was already): nothing to wait for.
    Chromium1->CreateBrowser(CEFWindowParent1);
    // Read at once after CreateBrowser, since this path does not wait for the page.
    FConectado = Chromium1->Initialized();
    if (FConectado)
        FTimerMonitoring->start();
    else
        FTimerMonitoring->stop();
    // The owner hears Th_Disconnected before the raise, so it never stays at Th_Connecting.
    if (!FConectado) {
        SendNotificationCenterDirect(Th_Disconnected);
        throw EPakumoError(TZaptoText::Text(Tx_ErrorCreatingBrowser));
    }
    AttachEvents();
}

void TFrmConsole::DisConnect()
{
    if (!FConectado)
        return;
    // Disarmed first so that the watchdog does not reload the page that is being closed.
    DisarmWatchdog();
    try {
        FrmQRCode->TimerGetQrCode()->stop();
        FTimerConnect->stop();
        FTimerMonitoring->stop();
        try {
            StopMonitor();
        } catch (const std::exception &) {
            // The page may be gone already.
        }
        ClearLastQrcodeCtr();
        FVoice.Forget();
        Chromium1->StopLoad();
        Chromium1->CloseBrowser();
        // Lets events flow for 200 ms while the browser shuts down.
        SleepNoFreeze(200);
        LPaginaId = 0;
    } catch (...) {
        FConectado = false;
        throw;
    }
    FConectado = false;
}

void TFrmConsole::StopWebBrowser()
{
    DisarmWatchdog();
    LPaginaId = 0;
    try {
        StopMonitor();
    } catch (const std::exception &) {
        // Not connected: nothing to stop in the page.
    }
    FTimerConnect->stop();
    FTimerMonitoring->stop();
    Chromium1->StopLoad();
    SendNotificationCenterDirect(Th_Abort);
    LPaginaId = 0;
}

void TFrmConsole::ReloaderWeb()
{
    if (!FConectado)
        return;
    // A load in progress is stopped before the uncached reload.
    Chromium1->StopLoad();
    Chromium1->ReloadIgnoreCache();
}

void TFrmConsole::SetZoom(int Pvalue)
{
    if (Pvalue == Fzoom)
        return;
    Fzoom = Pvalue;
    // Zoom is reset to 100 % and then lowered one step per unit: -2 gives two steps down. 0 or a
    // positive value only resets it.
    Chromium1->ResetZoom();
    for (int step = 0; step < -Pvalue; ++step)
        Chromium1->ZoomStepDown();
}

void TFrmConsole::ReleaseConnection()
{
    FgettingContact = false;
    // The script runs: from now on the page is watched.
    ArmWatchdog();
    if (FConectado && !FTimerMonitoring->isActive())
        FTimerMonitoring->start();
    SendNotificationCenterDirect(Th_Initialized);
}

bool TFrmConsole::ConfigureNetWork()
{
    // ReloaderWeb does nothing while not connected, so saving the settings then reloads nothing.
    return TFrmConfigNetWork::ConfigureNetWork(*FNetwork, [this] { ReloaderWeb(); });
}

void TFrmConsole::SendNotificationCenterDirect(TTypeHeader PValor)
{
    // Recorded even without a handler, so HeaderAtual always shows the last notification.
    FHeaderAtual = PValor;
    if (OnNotificationCenter)
        OnNotificationCenter(PValor, QString(), nullptr);
}

void TFrmConsole::RequestCloseZapto()
{
    // Events flow during the waits below, so a second request arriving meanwhile returns here.
    if (FClosing)
        return;
    FClosing = true;
    FDestroyingSent = false;
    FCanClose = false;
    // Every step is taken whatever the one before raised: the window must go.
    Guarded(u"RequestCloseZapto"_s, [this] { SendNotificationCenterDirect(Th_Disconnecting); });
    ResetEvents();
    hide();
    // Worked out before DisConnect, which clears FConectado.
    const bool browserCloses = FConectado && Chromium1->Initialized();
    Guarded(u"RequestCloseZapto"_s, [this] { DisConnect(); });
    // Without a browser nothing will report it gone.
    if (!browserCloses)
        QMetaObject::invokeMethod(this, &TFrmConsole::BrowserDestroyMsg, Qt::QueuedConnection);
    // Only BrowserDestroyMsg with FClosing set ends this loop; SleepNoFreeze lets the queued call
    // run.
    while (!FDestroyingSent)
        SleepNoFreeze(20);
    SleepNoFreeze(200);
    // FCanClose is set immediately before close(), once the owner has heard Th_Destroying.
    FCanClose = true;
    close();
}

void TFrmConsole::BrowserDestroyMsg()
{
    SleepNoFreeze(10);
    // Th_Disconnected is sent whenever the browser goes, whether or not the window is closing.
    Guarded(u"BrowserDestroyMsg"_s, [this] { SendNotificationCenterDirect(Th_Disconnected); });
    // Th_Destroying means the window is going: only the close sequence sends it.
    if (!FClosing)
        return;
    SleepNoFreeze(150);
    Guarded(u"BrowserDestroyMsg"_s, [this] { SendNotificationCenterDirect(Th_Destroying); });
    FDestroyingSent = true;
    SleepNoFreeze(10);
}

// The catch-all also takes exceptions that are not std::exception, so nothing leaves a handler.
void TFrmConsole::Guarded(const QString &PWhere, const std::function<void()> &PHandler) noexcept
{
    try {
        PHandler();
    } catch (...) {
        ReportError(PWhere);
    }
}

void TFrmConsole::ReportError(const QString &PWhere) noexcept
{
    QString text;
    try {
        // Rethrowing the current exception lets the handlers below sort it by type. Without an
        // active exception, throw; calls std::terminate, so this works only from inside a catch
        // block.
        throw;
    } catch (const EPakumoAbort &) {
        // The first matching handler wins, so the abort is checked before the more general types.
        return;
    } catch (const EPakumoError &error) {
        text = error.text();
    } catch (const std::exception &error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
        text = u"unknown error"_s;
    }
    LogAdd(text, u"ERROR "_s + PWhere);
    qCWarning(lcWhatsapp).noquote() << PWhere << text;
}

void TFrmConsole::OnAfterCreated()
{
    // Once the browser exists, the 1 s connect timer starts.
    FTimerConnect->start();
}

void TFrmConsole::OnClose()
{
    // Queued so that the notifications follow after the browser's close callback has returned.
    QMetaObject::invokeMethod(this, &TFrmConsole::BrowserDestroyMsg, Qt::QueuedConnection);
}

void TFrmConsole::OnTitleChange(const QString &)
{
    // ResetEvents in the close sequence stops the counting here.
    if (!FHandlersAttached)
        return;
    ++LPaginaId;
    // Each of the 4th to 9th title changes calls Form_Normal and, unless a reload is in progress,
    // sends Th_Connected: with the owner listening, the 4th change sends the first one.
    if (LPaginaId >= 4 && LPaginaId <= 9) {
        Form_Normal();
        // A reload keeps the login: the owner was told of the reload, not of a new login.
        if (OnNotificationCenter && !FRecovering)
            SendNotificationCenterDirect(Th_Connected);
    }
    // The login code in the page itself is shown two steps smaller.
    if (LPaginaId <= 3 && FFormType == Ft_Http)
        SetZoom(-2);
}

void TFrmConsole::ExecuteJS(const QString &PScript, bool PDirect, const QString &Purl, int pStartline)
{
    Q_UNUSED(Purl);
    Q_UNUSED(pStartline);
    // Tested before CheckConnected, so with the error flag set nothing raises.
    if (TCEFConfig *cef = GlobalCEFApp(); cef && cef->ErrorInt())
        return;
    CheckConnected();
    // Without a browser the script is silently dropped; during a reload HoldWhileRecovering keeps
    // it for later.
    if (!Chromium1->Initialized() || HoldWhileRecovering(PScript))
        return;
    if (PDirect) {
        Chromium1->ExecuteJavaScript(PScript);
        return;
    }
    // Queued: runs from the event loop in the order queued; nothing if the window is gone.
    QMetaObject::invokeMethod(
        this, [this, PScript] { Chromium1->ExecuteJavaScript(PScript); }, Qt::QueuedConnection);
}

void TFrmConsole::ExecuteJSDir(const QString &PScript, const QString &Purl, int pStartline)
{
    Q_UNUSED(Purl);
    Q_UNUSED(pStartline);
    // No connection, engine or reload checks: the script runs even while the page is reloading.
    Chromium1->ExecuteJavaScript(PScript);
}
