#pragma once

#include "browser/NetworkSettings.h"

#include <QWebEngineUrlRequestInterceptor>

class QWebEnginePage;

// The network settings of the embedded browser and what puts them in force.
//
// Settings() is what the browser is set to (filled and changed by the network window);
// UpdatePreferences() puts it in force. The proxy becomes the process's application proxy, which
// the program's own network requests use as well (ptSystem: the system's proxy configuration).
// Qt WebEngine looks for a change when it next looks up a proxy, so the first request after a
// change (the reload that follows it) may still go the old way. It answers the proxy's credential
// question with the user name and password of the application proxy. The custom header is added to
// every request of the pages this object is installed on (Install).
//
// Not applied by Qt WebEngine: the bypass list (it always bypasses local names) and the maximum
// connections per proxy; both are kept and saved.
//
// The console owns one and installs it on its page:
//   FNetwork = new TBrowserNetwork(this);
//   FNetwork->Install(page);
class TBrowserNetwork final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit TBrowserNetwork(QObject *parent = nullptr);

    TNetworkSettings &Settings() { return FSettings; }
    const TNetworkSettings &Settings() const { return FSettings; }
    // What UpdatePreferences last put in force.
    const TNetworkSettings &Applied() const { return FApplied; }

    // Puts Settings() in force. Raises EPakumoError, with nothing changed, for settings the browser
    // cannot apply (see NetworkProxyFor and CheckCustomHeader).
    void UpdatePreferences();

    // Adds the custom header to the page's requests.
    void Install(QWebEnginePage *PPage);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    TNetworkSettings FSettings;
    TNetworkSettings FApplied;
};
