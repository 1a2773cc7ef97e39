#include "browser/ConsolePage.h"

#include <QDesktopServices>
#include <QPointer>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

namespace {

bool webAddress(const QUrl &url)
{
    return url.scheme() == u"http"_s || url.scheme() == u"https"_s;
}

int defaultPort(const QUrl &url)
{
    return url.scheme() == u"https"_s ? 443 : url.scheme() == u"http"_s ? 80 : -1;
}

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
{
    // Links to other programs' schemes (ssh:, mailto:, ...) would go to the desktop past
    // createWindow; only web addresses leave, through OnOpenExternal.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

bool TConsolePage::AtHome(const QUrl &PUrl) const
{
    if (FHome.isEmpty())
        return true;
    if (PUrl.scheme() != FHome.scheme())
        return false;
    if (PUrl.isLocalFile())
        return PUrl.toLocalFile() == FHome.toLocalFile();
    return PUrl.host().compare(FHome.host(), Qt::CaseInsensitive) == 0 &&
           PUrl.port(defaultPort(PUrl)) == FHome.port(defaultPort(FHome));
}

void TConsolePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                            const QString &)
{
    if (OnConsoleMessage)
        OnConsoleMessage(message);
}

QWebEnginePage *TConsolePage::createWindow(WebWindowType)
{
    // Every kind of new window or tab is cancelled in the browser; a web address opens outside,
    // anything else (files, other programs' schemes) goes nowhere.
    QPointer<TConsolePage> self(this);
    return new TPopupCatcher(profile(), this, [self](const QUrl &url) {
        if (!self)
            return;
        if (!webAddress(url))
            self->Refuse(url, u"janela nova fora de http/https"_s);
        else if (self->OnOpenExternal)
            self->OnOpenExternal(url);
    });
}

bool TConsolePage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // The script and the login live in the main frame: it stays on its page. Frames inside it
    // go where the page sends them (they cannot speak for the script).
    if (!isMainFrame || AtHome(url))
        return true;
    Refuse(url, u"navegação da página principal para fora de "_s + FHome.toDisplayString(QUrl::RemoveQuery));
    return false;
}

void TConsolePage::Refuse(const QUrl &PUrl, const QString &PWhy)
{
    if (OnRefused)
        OnRefused(PUrl, PWhy);
}
