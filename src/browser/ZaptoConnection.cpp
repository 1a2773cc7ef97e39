// Connection control: creating the console window, the login code, disconnecting, shutting down.

#include "browser/Zapto.h"

#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "browser/CEFConfig.h"
#include "browser/FrmConsole.h"
#include "browser/FrmQRCode.h"
#include "browser/FrmShutdownWait.h"
#include "browser/ZaptoJS.h"
#include "whatsapp/ZaptoUtils.h"
#include "browser/ZaptoWorkers.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStartQrCodeWaitMs = 30;
constexpr int kDisconnectStepMs = 10;
// Milliseconds Disconnect waits for a normal close before it sends the browser-destroy request,
// which it does once.
constexpr int kForcedCloseAfterMs = 6000;
constexpr int kForcedCloseWaitMs = 100;

QString applicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// The window of the component's owner: the application's main window.
QWidget *mainWindowOf(const QObject *PComponent)
{
    // Walks up the parents and returns the top-level window of the first widget found. A component
    // whose parents are all non-widgets gets null.
    for (QObject *owner = PComponent->parent(); owner; owner = owner->parent()) {
        if (auto *widget = qobject_cast<QWidget *>(owner))
            return widget->window();
    }
    return nullptr;
}

} // namespace

// Creates the console on demand and reports whether one exists. After a CEF error no console is
// created, and only an existing one counts. Creation also waits for the script to be ready after a
// refresh; until then the result is false with no error.
bool TZapto::ConsolePronto()
{
    if (const TCEFConfig *cef = GlobalCEFApp(); cef && cef->ErrorInt())
        return FConsole;
    try {
        if (!FConsole) {
            FZaptoJS->UpdateNow();
            if (FZaptoJS->Ready()) {
                // Clearing FDestruido lets a later Disconnect act on this console; Disconnect
                // returns early while it is set.
                FDestruido = false;
                // The closed console is gone already; its pending clean-up must not drop this one.
                FDestroyTmr->stop();
                FConsole = new TFrmConsole();
                FConsole->SetWhatsAppUrl(FWhatsAppUrl);
                // The callbacks are wired before Connect, so notifications raised while connecting
                // already reach the dispatcher.
                FConsole->SetOwnerForm(this);
                FConsole->OnNotificationCenter = [this](TTypeHeader PTypeHeader, const QString &PValue,
                                                        TZaptoObject *PReturnClass) {
                    Int_OnNotificationCenter(PTypeHeader, PValue, PReturnClass);
                };
                // Low-battery monitoring depends on whether OnLowBattery is assigned when the
                // console is created; assigning it later does not change this console.
                FConsole->SetMonitorLowBattry(static_cast<bool>(OnLowBattery));
                FConsole->OnErrorInternal = [this](QObject *Sender, const QString &PError,
                                                   const QString &PInfoAdc) {
                    Int_OnErroInterno(Sender, PError, PInfoAdc);
                };
                FConsole->Connect();
            }
        }
    } catch (const std::exception &error) {
        // A failure is reported through ReportError and turns into false rather than propagating.
        ReportError(u"ConsolePronto"_s, error);
        return false;
    }
    return FConsole;
}

void TZapto::FormQrCodeStart(bool PViewForm)
{
    if (ApplicationTerminating())
        return;
    // Taken before ConsolePronto may create a console, so that only a reused console gets
    // reloaded.
    const bool existed = FConsole;
    if (FStatus == Zapto_Destroying || FStatus == Server_Disconnecting) {
        ShowError(TZaptoText::Text(Tx_PreviousLoginClosing), applicationTitle());
        return;
    }
    bool view = PViewForm;
    // The console is prepared only from a destroyed or disconnected state. In any other state the
    // form is shown whatever PViewForm says.
    if (FStatus == Zapto_Destroy || FStatus == Server_Disconnected) {
        if (!ConsolePronto()) {
            ShowError(TZaptoText::Text(Tx_ConsoleWithoutScript), applicationTitle());
            return;
        }
        // A console that already existed is reloaded so its login page starts fresh; a new one has
        // just connected.
        if (existed)
            FormQrCodeReloader();
    } else {
        view = true;
    }
    SleepNoFreeze(kStartQrCodeWaitMs);
    if (FConsole)
        FConsole->StartQrCode(FFormQrCodeType, view);
}

void TZapto::FormQrCodeStop()
{
    if (FConsole)
        FConsole->StopQrCode(FFormQrCodeType);
}

void TZapto::FormQrCodeReloader()
{
    if (FConsole)
        FConsole->ReloaderWeb();
}

void TZapto::SetFormQrCodeType(TFormQrCodeType Value)
{
    if (Value == FFormQrCodeType)
        return;
    // Once initialised, the style cannot change. An unchanged value returns earlier without any
    // check.
    if (FStatus == Zapto_Initialized)
        throw EPakumoError(TZaptoText::Text(Tx_QrStyleAfterInit));
    // Stored whatever clearing and stopping do; their errors still reach the caller.
    const auto store = qScopeGuard([this, Value] {
        FFormQrCodeType = Value;
        FStatus = Server_Disconnected;
    });
    LimparQrCodeInterno();
    if (FConsole)
        FConsole->StopWebBrowser();
}

bool TZapto::FormQrCodeShowing() const
{
    if (!FConsole)
        return false;
    // Ft_Desktop means the QR form is visible, Ft_Http means the console window itself is visible,
    // and Ft_None always gives false.
    switch (FFormQrCodeType) {
    case Ft_Desktop:
        return FConsole->FormQrCode() && FConsole->FormQrCode()->isVisible();
    case Ft_Http:
        return FConsole->isVisible();
    case Ft_None:
        break;
    }
    return false;
}

void TZapto::SetFormQrCodeShowing(bool Value)
{
    // Only showing is asked for; the value itself is not consulted.
    Q_UNUSED(Value);
    if (!FConsole)
        throw EPakumoError(TZaptoText::Text(Tx_UnidentifiedError));
    switch (FFormQrCodeType) {
    case Ft_Desktop:
        if (!FConsole->FormQrCode())
            throw EPakumoError(TZaptoText::Text(Tx_UnidentifiedError));
        FConsole->FormQrCode()->ShowForm(FFormQrCodeType);
        break;
    case Ft_Http:
        FConsole->show();
        break;
    case Ft_None:
        // For Ft_None the console is shown only after initialisation; before that, nothing
        // happens.
        if (FStatus == Zapto_Initialized)
            FConsole->show();
        break;
    }
}

// Blocks while pumping events until the status reaches Zapto_Destroy or the console object is
// gone. FDestruido makes repeat calls do nothing until ConsolePronto creates a new console.
void TZapto::Disconnect()
{
    if (FStatus == Zapto_Destroying || FStatus == Server_Disconnecting)
        throw EPakumoError(TZaptoText::Text(Tx_ClosingApplication));
    if (FDestruido)
        return;
    FDestruido = true;
    QElapsedTimer clock;
    clock.start();

    if (FConsole) {
        // Queued, so the console handles the request from the event loop pumped below, not inside
        // this call.
        QMetaObject::invokeMethod(FConsole.data(), &TFrmConsole::RequestCloseZapto, Qt::QueuedConnection);
        bool forced = false;
        // The console reports its closing steps through the dispatcher while this pumps events. A
        // console that is gone can report nothing more, so its going ends the wait too.
        while (FStatus != Zapto_Destroy && FConsole) {
            SleepNoFreeze(kDisconnectStepMs);
            // Checked about every 10 ms. The first time 6000 ms have passed without a close, it
            // waits 100 ms more and then queues the destroy request; forced keeps it from being
            // sent twice.
            if (!forced && clock.elapsed() >= kForcedCloseAfterMs && FStatus != Zapto_Destroy) {
                forced = true;
                SleepNoFreeze(kForcedCloseWaitMs);
                if (FConsole)
                    QMetaObject::invokeMethod(FConsole.data(), &TFrmConsole::BrowserDestroyMsg,
                                              Qt::QueuedConnection);
            }
        }
    }
    // Runs with or without a console. ConsolePronto stops the timer if a new console is created
    // before it fires.
    FDestroyTmr->start();
}

void TZapto::ShutDown(bool PWarning)
{
    // Declining throws EPakumoAbort, so the caller can abandon its own close.
    if (PWarning && !Confirm(TZaptoText::Text(Tx_ConfirmQuit), applicationTitle()))
        throw EPakumoAbort();

    // The wait form watches FStatus for Zapto_Destroy. The unique_ptr frees it on every exit, the
    // rethrow included.
    const auto wait = std::make_unique<TFrmShutdownWait>([this] { return FStatus == Zapto_Destroy; });
    // QPointer, so a main window destroyed while events are pumped is not touched.
    QPointer<QWidget> mainWindow = mainWindowOf(this);
    const bool mainWindowShown = mainWindow && mainWindow->isVisible();
    if (mainWindow)
        mainWindow->hide();
    wait->show();
    try {
        Disconnect();
    } catch (...) {
        // Refused (a close is under way already): the program must not be left without a window.
        if (mainWindow && mainWindowShown)
            mainWindow->show();
        throw;
    }
    wait->close();
    // Commands still waiting could reach no console any more.
    FWorkers->Stop();
}

bool TZapto::ApplicationTerminating()
{
    // True when no application object exists, or while it is closing down.
    return !QCoreApplication::instance() || QCoreApplication::closingDown();
}
