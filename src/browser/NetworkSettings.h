#pragma once

#include <QNetworkProxy>
#include <QString>

class TIniFile;

// How the browser reaches the network; the value is the index of the network window's type list.
enum TProxyType : int
{
    ptDirect,
    ptAutodetect,
    ptSystem,
    ptFixedServers,
    ptPACScript
};

// Proxy protocol; the value is the index of the network window's protocol list.
enum TProxyScheme : int
{
    psHTTP,
    psSOCKS4,
    psSOCKS5
};

// The embedded browser's network settings: proxy, its credentials, and one header added to every
// request. Defaults are the browser's own.
struct TNetworkSettings final
{
    int ProxyType = ptDirect;
    QString ProxyServer;
    int ProxyPort = 80;
    QString ProxyUsername;
    QString ProxyPassword;
    QString ProxyScriptURL;
    QString ProxyByPassList;
    QString CustomHeaderName;
    QString CustomHeaderValue;
    int MaxConnectionsPerProxy = 32;
    int ProxyScheme = psHTTP;

    bool operator==(const TNetworkSettings &) const = default;
};

// Writes the settings to the "Config NetWork" section, one key each (the password as it is).
void WriteNetworkSettings(TIniFile &PIniFile, const TNetworkSettings &PSettings);

// The process proxy for the settings. Raises EPakumoError for what the browser cannot do at run
// time (automatic detection, PAC scripts, SOCKS4) and for a fixed server without a host or with a
// port outside 1 to 65535. Meaningless for ptSystem (the system's configuration is used).
QNetworkProxy NetworkProxyFor(const TNetworkSettings &PSettings);

// Raises EPakumoError when the custom header could not be sent as it is: a name that is not an
// HTTP token, or a value with a line break. An empty name means no header.
void CheckCustomHeader(const TNetworkSettings &PSettings);
