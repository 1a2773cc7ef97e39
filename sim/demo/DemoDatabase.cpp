/*
 * Empties and recreates the given folder, installs and starts a MariaDB server there on a free
 * loopback port, and blocks until it runs. Destruction stops the server and deletes the folder.
 */
#include "DemoDatabase.h"

#include <QDir>

#include <stdexcept>

using namespace Qt::StringLiterals;

QString TDemoDatabase::Prepared(const QString &folder)
{
    const QString path = QDir(folder).absolutePath();
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path))
        throw std::runtime_error((u"cannot create "_s + path).toStdString());
    return path;
}

TDemoDatabase::TDemoDatabase(const QString &folder)
    : FServer(Prepared(folder), TPrivateMariaDb::FreeLoopbackPort())
{
    FServer.Install();
    FServer.Start();
    FServer.WaitUntilReady([this] { return FServer.Running(); });
}

TDemoDatabase::~TDemoDatabase()
{
    FServer.Stop();
    QDir(FServer.Folder()).removeRecursively();
}
