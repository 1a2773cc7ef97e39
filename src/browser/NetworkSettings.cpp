/*
 * Turns the network settings into stored keys and into the browser's proxy. WriteNetworkSettings
 * stores each field under one INI section. NetworkProxyFor maps type and scheme to a
 * QNetworkProxy, or raises EPakumoError. CheckCustomHeader rejects a header that could not be sent
 * as given. The three functions share only the settings struct and need no call order.
 */
#include "browser/NetworkSettings.h"

#include "services/IniFile.h"
#include "services/PakumoError.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The section and key spellings, spaces and case included, are the stored format; changing one
// writes under another name.
const QString kSection = u"Config NetWork"_s;

} // namespace

void WriteNetworkSettings(TIniFile &PIniFile, const TNetworkSettings &PSettings)
{
    PIniFile.WriteInteger(kSection, u"ProxyType"_s, PSettings.ProxyType);
    PIniFile.WriteString(kSection, u"ProxyServer"_s, PSettings.ProxyServer);
    // The port is stored as text, unlike the other numeric fields, which go in as integers.
    PIniFile.WriteString(kSection, u"ProxyPort"_s, QString::number(PSettings.ProxyPort));
    PIniFile.WriteString(kSection, u"ProxyUsername"_s, PSettings.ProxyUsername);
    PIniFile.WriteString(kSection, u"ProxyPassword"_s, PSettings.ProxyPassword);
    PIniFile.WriteString(kSection, u"ProxyScriptURL"_s, PSettings.ProxyScriptURL);
    PIniFile.WriteString(kSection, u"ProxyByPassList"_s, PSettings.ProxyByPassList);
    PIniFile.WriteString(kSection, u"CustomHeaderName"_s, PSettings.CustomHeaderName);
    PIniFile.WriteString(kSection, u"CustomHeaderValue"_s, PSettings.CustomHeaderValue);
    PIniFile.WriteInteger(kSection, u"MaxConnectionsPerProxy"_s, PSettings.MaxConnectionsPerProxy);
    PIniFile.WriteInteger(kSection, u"ProxyScheme"_s, PSettings.ProxyScheme);
}

QNetworkProxy NetworkProxyFor(const TNetworkSettings &PSettings)
{
    // ptDirect and ptSystem both give NoProxy; a value outside the enum, such as 7, is raised as
    // invalid.
    switch (PSettings.ProxyType) {
    case ptDirect:
    case ptSystem:
        return QNetworkProxy(QNetworkProxy::NoProxy);
    case ptAutodetect:
        throw EPakumoError(u"Tipo de proxy não suportado pelo navegador: Autodetect"_s);
    case ptPACScript:
        throw EPakumoError(u"Tipo de proxy não suportado pelo navegador: PAC script"_s);
    case ptFixedServers:
        break;
    default:
        throw EPakumoError(u"Tipo de proxy inválido: "_s + QString::number(PSettings.ProxyType));
    }
    // A scheme that is neither SOCKS4 nor SOCKS5 gives an HTTP proxy, whether it is psHTTP or an
    // unknown value.
    QNetworkProxy::ProxyType type = QNetworkProxy::HttpProxy;
    if (PSettings.ProxyScheme == psSOCKS5)
        type = QNetworkProxy::Socks5Proxy;
    else if (PSettings.ProxyScheme == psSOCKS4)
        throw EPakumoError(u"Protocolo de proxy não suportado pelo navegador: SOCKS4"_s);
    // Surrounding spaces are dropped, so a server of only spaces counts as missing.
    const QString host = PSettings.ProxyServer.trimmed();
    if (host.isEmpty())
        throw EPakumoError(u"Servidor de proxy não informado"_s);
    // The window accepts five digits; a port number has 16 bits.
    if (PSettings.ProxyPort < 1 || PSettings.ProxyPort > 65535)
        throw EPakumoError(u"Porta de proxy inválida: "_s + QString::number(PSettings.ProxyPort));
    // The cast keeps the value because 1 to 65535 was checked above; empty credentials pass
    // through as they are.
    return QNetworkProxy(type, host, static_cast<quint16>(PSettings.ProxyPort), PSettings.ProxyUsername,
                         PSettings.ProxyPassword);
}

void CheckCustomHeader(const TNetworkSettings &PSettings)
{
    if (PSettings.CustomHeaderName.isEmpty())
        return;
    // Anything else could end the header line early or smuggle in another header.
    static const QRegularExpression token(uR"(^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$)"_s);
    // The class is the HTTP token set: "X-Api-Key" matches, "X-Api Key" fails on the space and
    // "X:Key" on the colon.
    if (!token.match(PSettings.CustomHeaderName).hasMatch())
        throw EPakumoError(u"Nome de cabeçalho inválido: "_s + PSettings.CustomHeaderName);
    // Only CR, LF and NUL are refused in the value; an empty value with a valid name passes.
    if (PSettings.CustomHeaderValue.contains(u'\r') || PSettings.CustomHeaderValue.contains(u'\n') ||
        PSettings.CustomHeaderValue.contains(QChar(0)))
        throw EPakumoError(u"Valor de cabeçalho inválido para "_s + PSettings.CustomHeaderName);
}
