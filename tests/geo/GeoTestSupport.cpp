/*
 * Helpers for the geo tests: geoTestData reads a file under the build's test data folder and
 * throws if it cannot be opened; closedLoopbackAddress returns an http address for a loopback port
 * that has no server.
 */
#include "GeoTestSupport.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <stdexcept>

namespace pakumo::test {

QByteArray geoTestData(const QString &name)
{
    QFile file(QStringLiteral(PAKUMO_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing test data: " + name.toStdString());
    return file.readAll();
}

QString closedLoopbackAddress()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("cannot listen on loopback");
    // Port 0 let the system choose a free port, and closing the server leaves that port with no
    // listener.
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace pakumo::test
