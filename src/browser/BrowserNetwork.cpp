/*
 * Holds the edited and the applied network settings. UpdatePreferences sets the process proxy from
 * the edited ones and then copies them into FApplied. interceptRequest reads FApplied for every
 * request of the pages it was installed on.
 */
#include "browser/BrowserNetwork.h"

#include <QNetworkProxyFactory>
#include <QWebEnginePage>

TBrowserNetwork::TBrowserNetwork(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
{}

void TBrowserNetwork::UpdatePreferences()
{
    // Everything is checked before anything changes.
    const QNetworkProxy proxy = NetworkProxyFor(FSettings);
    CheckCustomHeader(FSettings);
    if (FSettings.ProxyType == ptSystem) {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    } else {
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(proxy);
    }
    // Copied last, so a check that throws leaves FApplied, and with it the header, as it was.
    FApplied = FSettings;
}

void TBrowserNetwork::Install(QWebEnginePage *PPage)
{
    PPage->setUrlRequestInterceptor(this);
}

void TBrowserNetwork::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // An empty header name adds no header.
    if (!FApplied.CustomHeaderName.isEmpty())
        info.setHttpHeader(FApplied.CustomHeaderName.toUtf8(), FApplied.CustomHeaderValue.toUtf8());
}
