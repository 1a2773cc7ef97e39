/*
 * Embeds a QWebEngineView in a parent widget, with a TConsolePage on the configured persistent
 * profile, or on Qt's default profile when no TCEFConfig exists. Before the page's own code runs,
 * it injects the voice script into each main-frame document. Page events reach the On* handlers
 * through queued calls, so a handler can close the browser. Every action checks FPage and does
 * nothing until CreateBrowser has run or after CloseBrowser. Zoom is an index into a preset table
 * that survives closing and re-creating the browser.
 */
#include "browser/ConsoleBrowser.h"

#include "browser/BrowserNetwork.h"
#include "browser/CEFConfig.h"
#include "browser/ConsolePage.h"
#include "browser/PageVoice.h"

#include <QFile>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Chromium's own zoom presets below 100 %, the steps its zoom-out command takes.
constexpr std::array<double, 8> kZoomSteps = {1.0, 0.9, 0.8, 0.75, 0.67, 0.5, 0.33, 0.25};

QWebEngineProfile *engineProfile()
{
    if (TCEFConfig *cef = GlobalCEFApp())
        return cef->Profile();
    return QWebEngineProfile::defaultProfile();
}

// Reads the renderer's VmRSS line, given in kB: "VmRSS:   204800 kB" gives 204800 * 1024 =
// 209715200 bytes; a missing pid, unreadable file or absent line gives 0.
qint64 residentBytes(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // Files of /proc report no size: read them whole.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // mid(6) drops "VmRSS:" and simplified() collapses the padding, so the first part is
            // the number; toLongLong yields 0 if it is not numeric.
            const QList<QByteArray> parts = line.mid(6).simplified().split(' ');
            return parts.isEmpty() ? 0 : parts.first().toLongLong() * 1024;
        }
    }
    return 0;
}

QString terminationText(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return u"encerrado (código %1)"_s.arg(exitCode);
    case QWebEnginePage::AbnormalTerminationStatus:
        return u"encerrado com erro (código %1)"_s.arg(exitCode);
    case QWebEnginePage::CrashedTerminationStatus:
        return u"travou (código %1)"_s.arg(exitCode);
    case QWebEnginePage::KilledTerminationStatus:
        return u"foi morto (código %1)"_s.arg(exitCode);
    }
    // Reached only for a status outside the four enumerators.
    return u"encerrado (código %1)"_s.arg(exitCode);
}

} // namespace

TConsoleBrowser::TConsoleBrowser(QObject *parent)
    : QObject(parent)
{}

TConsoleBrowser::~TConsoleBrowser()
{
    // The page goes before the view, and both before the profile they were made with.
    delete FPage.data();
    // QPointer data() is null when the object is already gone, so deleting it then does nothing.
    delete FView.data();
}

void TConsoleBrowser::SetDefaultUrl(const QUrl &Value)
{
    FDefaultUrl = Value;
    // A live page takes the new home at once; otherwise CreateBrowser applies it to the next page.
    if (FPage)
        FPage->SetHome(Value);
}

void TConsoleBrowser::SetNetwork(TBrowserNetwork *Value)
{
    FNetwork = Value;
}

bool TConsoleBrowser::CreateBrowser(QWidget *PParent)
{
    // Only one browser at a time; a second call or a null parent changes nothing and returns
    // false.
    if (FView || !PParent)
        return false;
    FView = new QWebEngineView(PParent);
    FView->setContextMenuPolicy(Qt::NoContextMenu);
    // A parent without a layout gets a margin-less vertical one so the view fills it; an existing
    // layout just receives the view.
    if (!PParent->layout()) {
        auto *layout = new QVBoxLayout(PParent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    PParent->layout()->addWidget(FView);

    FPage = new TConsolePage(engineProfile(), FView);
    FPage->SetHome(FDefaultUrl);
    // FNetwork is a QPointer, so a network deleted in the meantime is skipped.
    if (FNetwork)
        FNetwork->Install(FPage);
    // The script's voice is made in every document of the main frame before the page's own code.
    QWebEngineScript voice;
    voice.setName(u"pakumo-voice"_s);
    voice.setSourceCode(TPageVoice::MakerScript());
    voice.setInjectionPoint(QWebEngineScript::DocumentCreation);
    voice.setWorldId(QWebEngineScript::MainWorld);
    voice.setRunsOnSubFrames(false);
    FPage->scripts().insert(voice);
    // Refusals are passed on directly, unlike the console, title and termination events below,
    // which are queued.
    FPage->OnRefused = [this](const QUrl &url, const QString &why) {
        if (OnRefused)
            OnRefused(url, why);
    };
    // Hand the engine's events over through the event loop: handlers may close the browser.
    FPage->OnConsoleMessage = [this](const QString &message) {
        QMetaObject::invokeMethod(
            this,
            [this, message] {
                if (OnConsoleMessage)
                    OnConsoleMessage(message);
            },
            Qt::QueuedConnection);
    };
    connect(
        FPage, &QWebEnginePage::titleChanged, this,
        [this](const QString &title) {
            if (OnTitleChange)
                OnTitleChange(title);
        },
        Qt::QueuedConnection);
    connect(
        FPage, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
            if (OnRendererTerminated)
                OnRendererTerminated(terminationText(status, exitCode));
        },
        Qt::QueuedConnection);
    FView->setPage(FPage);
    // Reapplies the kept zoom step, so a re-created browser opens at the previous zoom.
    ApplyZoom();
    FView->setUrl(FDefaultUrl);
    FView->show();
    // Queued, and checked again when it runs, so a CloseBrowser in between suppresses
    // OnAfterCreated.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (OnAfterCreated && Initialized())
                OnAfterCreated();
        },
        Qt::QueuedConnection);
    return true;
}

bool TConsoleBrowser::Initialized() const
{
    return FPage != nullptr;
}

void TConsoleBrowser::ExecuteJavaScript(const QString &PScript)
{
    if (FPage)
        FPage->runJavaScript(PScript);
}

void TConsoleBrowser::EvaluateJavaScript(const QString &PScript,
                                         const std::function<void(const QVariant &)> &PResult)
{
    if (FPage)
        FPage->runJavaScript(PScript, PResult);
}

void TConsoleBrowser::EvaluateIsolated(const QString &PScript,
                                       const std::function<void(const QVariant &)> &PResult)
{
    if (FPage)
        FPage->runJavaScript(PScript, QWebEngineScript::ApplicationWorld, PResult);
}

void TConsoleBrowser::StopLoad()
{
    if (FPage)
        FPage->triggerAction(QWebEnginePage::Stop);
}

void TConsoleBrowser::ReloadIgnoreCache()
{
    if (FPage)
        FPage->triggerAction(QWebEnginePage::ReloadAndBypassCache);
}

void TConsoleBrowser::ReloadPage()
{
    // Loads the default address rather than reloading the current one, which also restarts a
    // renderer that ended.
    if (FPage)
        FPage->load(FDefaultUrl);
}

void TConsoleBrowser::CloseBrowser()
{
    // A second close does nothing, so OnClose is queued once per browser.
    if (!FView && !FPage)
        return;
    if (FPage) {
        // The handlers are cleared and the signals disconnected before Stop, so the page being
        // torn down sends nothing more here.
        FPage->OnConsoleMessage = nullptr;
        FPage->OnRefused = nullptr;
        disconnect(FPage, nullptr, this, nullptr);
        FPage->triggerAction(QWebEnginePage::Stop);
        // Deletion waits until control returns to the event loop.
        FPage->deleteLater();
    }
    if (FView)
        FView->deleteLater();
    FPage = nullptr;
    FView = nullptr;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (OnClose)
                OnClose();
        },
        Qt::QueuedConnection);
}

void TConsoleBrowser::ResetZoom()
{
    FZoomStep = 0;
    ApplyZoom();
}

void TConsoleBrowser::ZoomStepDown()
{
    // Stops at the last index, 7 (25 %): from step 6 (33 %) it moves to 7, and later calls stay
    // there.
    if (FZoomStep + 1 < static_cast<int>(kZoomSteps.size()))
        ++FZoomStep;
    ApplyZoom();
}

double TConsoleBrowser::ZoomFactor() const
{
    // FZoomStep stays within 0..7 because only ResetZoom and ZoomStepDown change it.
    return kZoomSteps[static_cast<std::size_t>(FZoomStep)];
}

qint64 TConsoleBrowser::UsedMemory() const
{
    return FPage ? residentBytes(FPage->renderProcessPid()) : 0;
}

void TConsoleBrowser::ApplyZoom()
{
    if (FPage)
        FPage->setZoomFactor(ZoomFactor());
}
