#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class QWebEngineProfile;

// The WhatsApp Web page of the console window: hands every console line on, keeps its main frame
// on its home (the WhatsApp Web address or the configured page), and sends the http(s) targets of
// pop-ups and new tabs to the system's handler instead of opening them in the browser.
class TConsolePage final : public QWebEnginePage
{
    Q_OBJECT

public:
    TConsolePage(QWebEngineProfile *PProfile, QObject *parent = nullptr);

    // Where the main frame may be: the same scheme, host and port (for a file, the same file).
    const QUrl &Home() const { return FHome; }
    void SetHome(const QUrl &Value) { FHome = Value; }
    // Whether the main frame may go to PUrl.
    bool AtHome(const QUrl &PUrl) const;

    // Each line the page writes to its console (only the text; level, source and line are not
    // needed). Called from inside the engine's delivery: do not destroy the page from it.
    std::function<void(const QString &PMessage)> OnConsoleMessage;
    // Where pop-up targets go; the system's default handler unless replaced. Only http and https
    // addresses get there.
    std::function<void(const QUrl &PUrl)> OnOpenExternal;
    // A navigation or pop-up that was refused, with its address and why.
    std::function<void(const QUrl &PUrl, const QString &PWhy)> OnRefused;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    void Refuse(const QUrl &PUrl, const QString &PWhy);

    QUrl FHome;
};
