/*
 * Manages a MariaDB server kept in a private temporary folder. The server is either owned by the
 * object, which stops it and removes the folder on destruction, or attached from a state file
 * written by startDetachedWithState, whose lines are port=, folder= and pid=. TPrivateMariaDb
 * performs the install and the start. The steps always run as install, then launch, then
 * waitUntilReady. The folder also holds owner.pid and server.pid, which let removeStaleFolders in
 * any later process tell an abandoned folder from a live one.
 */
#include "MariaDbServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace pakumo::test {

namespace {

// Test data need not survive a power cut.
QStringList tuning()
{
    return {QStringLiteral("--max-connections=500"), QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
            QStringLiteral("--innodb-doublewrite=0")};
}

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

bool processAlive(qint64 pid)
{
    // Signal 0 only checks that the process exists. A pid of 0 or below is rejected first, because
    // kill would then address whole process groups.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

QString readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty string, which toLongLong turns into 0 and
    // processAlive treats as no process.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Folders of servers whose test process was killed before it could clean up.
void removeStaleFolders()
{
    const QDir temp(QDir::tempPath());
    const auto entries = temp.entryInfoList({QStringLiteral("pakumo-mariadb-*")}, QDir::Dirs);
    for (const QFileInfo &entry : entries) {
        const qint64 pid = readFile(entry.filePath() + QStringLiteral("/server.pid")).trimmed().toLongLong();
        const qint64 owner = readFile(entry.filePath() + QStringLiteral("/owner.pid")).trimmed().toLongLong();
        // A folder without its owner yet may be another process's install in progress.
        const bool unclaimed = owner == 0 && entry.lastModified().secsTo(QDateTime::currentDateTime()) < 3600;
        // A folder is removed only when both the server and its owner are gone.
        if (!unclaimed && !processAlive(pid) && !processAlive(owner))
            QDir(entry.filePath()).removeRecursively();
    }
}

// The server gets SIGTERM, is polled every 50 ms for up to 30 s, and gets SIGKILL if it is still
// there. Reaping it with waitpid matters when it is a child of this process: an unreaped zombie
// still passes kill(pid, 0) and would look alive for the whole wait.
void terminate(qint64 pid)
{
    if (!processAlive(pid))
        return;
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    QElapsedTimer t;
    t.start();
    while (processAlive(pid) && t.elapsed() < 30000) {
        ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
        QThread::msleep(50);
    }
    if (processAlive(pid))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

} // namespace

MariaDbServer::~MariaDbServer()
{
    // Only an owned server is stopped and removed. An attached server, or the local object in
    // startDetachedWithState, leaves its process and folder alone.
    if (!FOwner)
        return;
    stop();
    if (!FFolder.isEmpty())
        QDir(FFolder).removeRecursively();
}

std::unique_ptr<MariaDbServer> MariaDbServer::startOwn()
{
    removeStaleFolders();
    // The constructor is private, so the object is made with new instead of make_unique.
    std::unique_ptr<MariaDbServer> server(new MariaDbServer);
    server->FOwner = true;
    server->install();
    server->launch(false);
    server->waitUntilReady();
    return server;
}

MariaDbServer &MariaDbServer::shared()
{
    // The lambda runs once per process. The result stays alive until static destruction, when an
    // owned server stops.
    static std::unique_ptr<MariaDbServer> instance = [] {
        const QString stateFile = qEnvironmentVariable("PAKUMO_MARIADB_STATE");
        if (!stateFile.isEmpty() && QFile::exists(stateFile)) {
            std::unique_ptr<MariaDbServer> attached(new MariaDbServer);
            const QStringList lines = readFile(stateFile).split(QLatin1Char('\n'));
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1String("port=")))
                    attached->FPort = line.mid(5).toInt();
                else if (line.startsWith(QLatin1String("folder=")))
                    attached->FFolder = line.mid(7);
                else if (line.startsWith(QLatin1String("pid=")))
                    attached->FPid = line.mid(4).toLongLong();
            }
            // Without a launcher, running() reduces to checking FPid. A stale state file therefore
            // falls through to a server of this process's own.
            if (attached->running())
                return attached;
        }
        return startOwn();
    }();
    return *instance;
}

void MariaDbServer::startDetachedWithState(const QString &stateFile)
{
    // Any server named by an earlier state file is stopped, and its folder removed, first.
    stopFromState(stateFile);
    removeStaleFolders();
    MariaDbServer server;
    server.install();
    // The server is detached so that it outlives this process. Because the object is local and not
    // the owner, its destructor does not stop it.
    server.launch(true);
    server.waitUntilReady();
    QFile state(stateFile);
    if (!state.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write ") + stateFile);
    state.write(QStringLiteral("port=%1\nfolder=%2\npid=%3\n")
                    .arg(server.FPort)
                    .arg(server.FFolder)
                    .arg(server.FPid)
                    .toUtf8());
}

void MariaDbServer::stopFromState(const QString &stateFile)
{
    const QStringList lines = readFile(stateFile).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("pid=")))
            terminate(line.mid(4).toLongLong());
        else if (line.startsWith(QLatin1String("folder=")) && line.size() > 7)
            QDir(line.mid(7)).removeRecursively();
    }
    QFile::remove(stateFile);
}

void MariaDbServer::install()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pakumo-mariadb-XXXXXX"));
    if (!dir.isValid())
        fail(QStringLiteral("cannot create a temporary folder"));
    // Without this, the folder would vanish when dir goes out of scope at the end of install.
    dir.setAutoRemove(false);
    FFolder = dir.path();
    FPort = TPrivateMariaDb::FreeLoopbackPort();
    // owner.pid is written as soon as the folder exists. Until then, the one-hour grace in
    // removeStaleFolders keeps other processes from deleting it.
    QFile owner(FFolder + QStringLiteral("/owner.pid"));
    if (owner.open(QIODevice::WriteOnly))
        owner.write(QByteArray::number(QCoreApplication::applicationPid()));
    owner.close();

    FLauncher = std::make_unique<TPrivateMariaDb>(FFolder, FPort, tuning());
    FLauncher->Install();
}

void MariaDbServer::launch(bool detached)
{
    // A server attached through the state file has no launcher. One is built here from its folder
    // and port so that it can be launched again.
    if (!FLauncher)
        FLauncher = std::make_unique<TPrivateMariaDb>(FFolder, FPort, tuning());
    if (detached) {
        FPid = FLauncher->StartDetached();
    } else {
        FLauncher->Start();
        FPid = FLauncher->ProcessId();
    }
    // The pid is written down so that removeStaleFolders can see the server is still alive.
    QFile pid(FFolder + QStringLiteral("/server.pid"));
    if (pid.open(QIODevice::WriteOnly))
        pid.write(QByteArray::number(FPid));
}

void MariaDbServer::waitUntilReady() const
{
    FLauncher->WaitUntilReady([this] { return running(); });
}

void MariaDbServer::stop()
{
    // If the launcher holds a running process it stops it; otherwise the pid is signalled.
    // Clearing FPid makes running() report false afterwards when there is no launcher.
    if (FLauncher && FLauncher->Running())
        FLauncher->Stop();
    else
        terminate(FPid);
    FPid = 0;
}

void MariaDbServer::start()
{
    if (running())
        return;
    // The server restarts in the same mode it had: owned servers as in-process children, others
    // detached.
    launch(!FOwner);
    waitUntilReady();
}

bool MariaDbServer::running() const
{
    if (FLauncher && FLauncher->Running())
        return true;
    return processAlive(FPid);
}

} // namespace pakumo::test
