// Self-healing: the watchdog's reload of the logged-in page, and what waits for it.

#include "browser/FrmConsole.h"

#include "browser/ConsoleBrowser.h"
#include "browser/FrmConsoleOwner.h"
#include "browser/PageWatchdog.h"
#include "whatsapp/WhatsappLogging.h"
#include "browser/ZaptoConfig.h"
#include "whatsapp/ZaptoLog.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Commands held while the page reloads; beyond this the oldest go, as a page that does not come
// back must not grow the program without end.
constexpr qsizetype kMaxHeldScripts = 500;

const QString kTagRecovery = u"RECUPERACAO"_s;

} // namespace

void TFrmConsole::BuildWatchdog()
{
    FWatchdog = new TPageWatchdog(this);
    FWatchdog->Probe = [this](const QString &script, std::function<void(const QVariant &)> result) {
        Chromium1->EvaluateJavaScript(script, result);
    };
    FWatchdog->UsedMemory = [this] { return Chromium1->UsedMemory(); };
    FWatchdog->MayReloadNow = [this] { return !FOwner || FOwner->ReloadAllowed(); };
    FWatchdog->OnReload = [this](const QString &cause) {
        Guarded(u"RecoverPage"_s, [this, &cause] { RecoverPage(cause); });
    };
    FTimerReload = new QTimer(this);
    FTimerReload->setSingleShot(true);
    connect(FTimerReload, &QTimer::timeout, this,
            [this] { Guarded(u"OnReloadTimeout"_s, [this] { OnReloadTimeout(); }); });
    Chromium1->OnRendererTerminated = [this](const QString &status) {
        Guarded(u"OnRendererTerminated"_s, [this, &status] { OnRendererTerminated(status); });
    };
}

void TFrmConsole::ArmWatchdog()
{
    const TZaptoConfig *config = FOwner ? FOwner->Config() : nullptr;
    if (!config || !FConectado || FClosing)
        return;
    FWatchdog->Arm(config->SecondsMonitor(), qint64(config->MemoryLimitMB()) << 20, config->MemoryGraceSec());
}

void TFrmConsole::DisarmWatchdog()
{
    FWatchdog->Disarm();
    FTimerReload->stop();
    FRecovering = false;
    FHeldScripts.clear();
}

void TFrmConsole::OnRendererTerminated(const QString &PStatus)
{
    if (!FConectado || FClosing)
        return;
    if (FWatchdog->Armed() || FRecovering) {
        // During a reload the watchdog is not armed; a renderer lost then is lost for this reload.
        if (FRecovering)
            RecoverPage(u"o processo do navegador "_s + PStatus);
        else
            FWatchdog->RendererTerminated(PStatus);
        return;
    }
    // Before the login there is nothing to restore: the page just comes back.
    LogAdd(u"o processo do navegador "_s + PStatus, kTagRecovery);
    LPaginaId = 0;
    Chromium1->ReloadPage();
}

void TFrmConsole::RecoverPage(const QString &PCause)
{
    if (!FConectado || FClosing)
        return;
    FWatchdog->Disarm();
    LogAdd(u"Pagina recarregada: "_s + PCause, kTagRecovery);
    qCInfo(lcWhatsapp).noquote() << "Página recarregada:" << PCause;
    FRecovering = true;
    FTimerConnect->stop();
    FTimerMonitoring->stop();
    FgettingChats = false;
    FgettingContact = false;
    FgettingGroups = false;
    // The titles of the new visit count from the start: the fourth says the login is back.
    LPaginaId = 0;
    if (FOwner)
        FOwner->PageReloading(PCause);
    Chromium1->ReloadPage();
    FTimerConnect->start();
    FTimerReload->start((FOwner ? FOwner->Config()->ReloadTimeoutSec() : 120) * 1000);
}

void TFrmConsole::OnReloadTimeout()
{
    if (!FRecovering || !FConectado || FClosing)
        return;
    // What waited was meant for the session that is gone.
    FRecovering = false;
    FHeldScripts.clear();
    LogAdd(u"o login nao voltou depois da recarga: QR code"_s, kTagRecovery);
    qCWarning(lcWhatsapp) << "O login não voltou depois da recarga da página";
    // The connect timer keeps waiting for the login, which now comes as at the first one.
    SendNotificationCenterDirect(Th_Connecting);
    StartQrCode(FFormType, true);
}

bool TFrmConsole::HoldWhileRecovering(const QString &PScript)
{
    if (!FRecovering)
        return false;
    if (FHeldScripts.size() >= kMaxHeldScripts)
        FHeldScripts.removeFirst();
    FHeldScripts << PScript;
    return true;
}

void TFrmConsole::RunHeldScripts()
{
    FTimerReload->stop();
    const QStringList held = std::exchange(FHeldScripts, {});
    for (const QString &script : held)
        ExecuteJS(script, false);
}
