#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class QWebEngineProfile;

// The WhatsApp Web page of the console window: hands every console line on, and sends the targets
// of pop-ups and new tabs to the system's handler instead of opening them in the browser.
class TConsolePage final : public QWebEnginePage
{
    Q_OBJECT

public:
    TConsolePage(QWebEngineProfile *PProfile, QObject *parent = nullptr);

    // Each line the page writes to its console (only the text; level, source and line are not
    // needed). Called from inside the engine's delivery: do not destroy the page from it.
    std::function<void(const QString &PMessage)> OnConsoleMessage;
    // Where pop-up targets go; the system's default handler unless replaced.
    std::function<void(const QUrl &PUrl)> OnOpenExternal;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
};
