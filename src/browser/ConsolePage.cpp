#include "browser/ConsolePage.h"

#include <QDesktopServices>
#include <QPointer>

namespace {

// Stands in for the new window a pop-up asks for: its first navigation names the target, which
// goes to the system's handler; the page then goes away without loading anything.
class TPopupCatcher final : public QWebEnginePage
{
public:
    TPopupCatcher(QWebEngineProfile *profile, QObject *parent, std::function<void(const QUrl &)> open)
        : QWebEnginePage(profile, parent)
        , FOpen(std::move(open))
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (!FDone && url.isValid() && !url.isEmpty() && url.scheme() != u"about") {
            FDone = true;
            if (FOpen)
                FOpen(url);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void(const QUrl &)> FOpen;
    bool FDone = false;
};

} // namespace

TConsolePage::TConsolePage(QWebEngineProfile *PProfile, QObject *parent)
    : QWebEnginePage(PProfile, parent)
    , OnOpenExternal([](const QUrl &url) { QDesktopServices::openUrl(url); })
{}

void TConsolePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                            const QString &)
{
    if (OnConsoleMessage)
        OnConsoleMessage(message);
}

QWebEnginePage *TConsolePage::createWindow(WebWindowType)
{
    // Every kind of new window or tab is cancelled in the browser; its address opens outside.
    QPointer<TConsolePage> self(this);
    return new TPopupCatcher(profile(), this, [self](const QUrl &url) {
        if (self && self->OnOpenExternal)
            self->OnOpenExternal(url);
    });
}
