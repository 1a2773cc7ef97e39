#pragma once

#include "browser/ConsolePage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEngineView>

#include <functional>

class QWidget;
class TBrowserNetwork;

// The embedded browser of the console window: a view filling its parent and the WhatsApp Web page
// on the engine's persistent profile (which keeps the login across runs). It offers only what the
// console needs: create, run a script in the main frame, stop, reload, close, zoom and the engine's
// memory figure.
//
// Its events are delivered from the event loop, never from inside the engine's own call, so a
// handler may close the browser.
class TConsoleBrowser final : public QObject
{
    Q_OBJECT

public:
    explicit TConsoleBrowser(QObject *parent = nullptr);
    ~TConsoleBrowser() override;

    // The address a new browser opens.
    const QUrl &DefaultUrl() const { return FDefaultUrl; }
    // Also the page's home: its main frame goes nowhere else.
    void SetDefaultUrl(const QUrl &Value);
    // Installed on every page created from now on.
    void SetNetwork(TBrowserNetwork *Value);

    // Creates the view inside PParent and its page, and opens the default address. False when a
    // browser exists already.
    bool CreateBrowser(QWidget *PParent);
    // A browser exists and can run scripts.
    bool Initialized() const;
    // Runs the script in the page's main frame (the page's own script world).
    void ExecuteJavaScript(const QString &PScript);
    // Runs the script and hands its value to PResult from the event loop (not called when the
    // page goes first).
    void EvaluateJavaScript(const QString &PScript, const std::function<void(const QVariant &)> &PResult);
    // The same in a world of the program's own, apart from the page's scripts: what the page's
    // code changed (its prototypes, its console) is not seen there, and nothing there is seen by it.
    void EvaluateIsolated(const QString &PScript, const std::function<void(const QVariant &)> &PResult);
    void StopLoad();
    void ReloadIgnoreCache();
    // Opens the default address again in the same page; also brings back a renderer that ended.
    void ReloadPage();
    // The view and its page go away; OnClose follows from the event loop.
    void CloseBrowser();

    // Zoom in the engine's preset steps: 100 %, 90 %, 80 %, 75 %, 67 %, 50 %, 33 %, 25 %.
    void ResetZoom();
    void ZoomStepDown();
    double ZoomFactor() const;

    // Resident memory of the page's renderer process in bytes (0 when unknown).
    qint64 UsedMemory() const;

    QWebEngineView *View() const { return FView; }
    TConsolePage *Page() const { return FPage; }

    std::function<void()> OnAfterCreated;
    std::function<void(const QString &PTitle)> OnTitleChange;
    std::function<void(const QString &PMessage)> OnConsoleMessage;
    std::function<void()> OnClose;
    // The page's main frame was kept from leaving its page, or a pop-up was not opened.
    std::function<void(const QUrl &PUrl, const QString &PWhy)> OnRefused;
    // The page's renderer process ended (crashed, killed or exited); PStatus names how.
    std::function<void(const QString &PStatus)> OnRendererTerminated;

private:
    void ApplyZoom();

    QUrl FDefaultUrl;
    QPointer<TBrowserNetwork> FNetwork;
    QPointer<QWebEngineView> FView;
    QPointer<TConsolePage> FPage;
    int FZoomStep = 0;
};
