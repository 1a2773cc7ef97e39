#include "funcoes.h"

#include <QDir>
#include <QHostAddress>
#include <QNetworkInterface>

QString VersaoExe()
{
    // "+ 0" keeps the expression valid should a version part be left out of the build.
    return QString::asprintf("%d.%d.%d.%d", PAKUMO_VERSION_MAJOR + 0, PAKUMO_VERSION_MINOR + 0,
                             PAKUMO_VERSION_PATCH + 0, PAKUMO_VERSION_TWEAK + 0);
}

QString getTempDir()
{
    QString dir = QDir::toNativeSeparators(QDir::tempPath());
    if (!dir.endsWith(QDir::separator()))
        dir.append(QDir::separator());
    return dir;
}

QString getIPMaquina()
{
    // The first IPv4 address the interfaces report, preferring one that is not loopback.
    QString loopback;
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (!address.isLoopback())
            return address.toString();
        if (loopback.isEmpty())
            loopback = address.toString();
    }
    return loopback;
}
