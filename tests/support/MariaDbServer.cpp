#include "MariaDbServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pakumo::test {

namespace {

constexpr int StartTimeoutMs = 90000;

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        fail(QStringLiteral("no free loopback port: ") + probe.errorString());
    return probe.serverPort();
}

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString tail(const QString &path)
{
    return readFile(path).right(2000);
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
        if (!unclaimed && !processAlive(pid) && !processAlive(owner))
            QDir(entry.filePath()).removeRecursively();
    }
}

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
    if (!FOwner)
        return;
    stop();
    if (!FFolder.isEmpty())
        QDir(FFolder).removeRecursively();
}

std::unique_ptr<MariaDbServer> MariaDbServer::startOwn()
{
    removeStaleFolders();
    std::unique_ptr<MariaDbServer> server(new MariaDbServer);
    server->FOwner = true;
    server->install();
    server->launch(false);
    server->waitUntilReady();
    return server;
}

MariaDbServer &MariaDbServer::shared()
{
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
            if (attached->running())
                return attached;
        }
        return startOwn();
    }();
    return *instance;
}

void MariaDbServer::startDetachedWithState(const QString &stateFile)
{
    stopFromState(stateFile);
    removeStaleFolders();
    MariaDbServer server;
    server.install();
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
    dir.setAutoRemove(false);
    FFolder = dir.path();
    FPort = freeLoopbackPort();
    QFile owner(FFolder + QStringLiteral("/owner.pid"));
    if (owner.open(QIODevice::WriteOnly))
        owner.write(QByteArray::number(QCoreApplication::applicationPid()));
    owner.close();

    QFile init(FFolder + QStringLiteral("/init.sql"));
    if (!init.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write init.sql"));
    init.write("CREATE USER IF NOT EXISTS 'pakumo'@'%' IDENTIFIED BY 'pakumo';\n"
               "GRANT ALL PRIVILEGES ON *.* TO 'pakumo'@'%' WITH GRANT OPTION;\n");
    init.close();

    // Concurrent installs sharing /tmp collide on their temporary tables: each gets its own.
    QDir(FFolder).mkpath(QStringLiteral("tmp"));
    QStringList args{QStringLiteral("--no-defaults"),
                     QStringLiteral("--datadir=") + FFolder + QStringLiteral("/data"),
                     QStringLiteral("--tmpdir=") + FFolder + QStringLiteral("/tmp"),
                     QStringLiteral("--auth-root-authentication-method=normal"),
                     QStringLiteral("--skip-test-db"),
                     QStringLiteral("--skip-name-resolve")};
    if (::geteuid() == 0)
        args << QStringLiteral("--user=root");
    QProcess installer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), FFolder + QStringLiteral("/tmp"));
    installer.setProcessEnvironment(environment);
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(QStringLiteral("mariadb-install-db"), args);
    if (!installer.waitForFinished(StartTimeoutMs) || installer.exitStatus() != QProcess::NormalExit
        || installer.exitCode() != 0)
        fail(QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(installer.readAll()).right(2000));
}

QStringList MariaDbServer::serverArguments() const
{
    QStringList args{QStringLiteral("--no-defaults"),
                     QStringLiteral("--datadir=") + FFolder + QStringLiteral("/data"),
                     QStringLiteral("--tmpdir=") + FFolder + QStringLiteral("/tmp"),
                     QStringLiteral("--socket=") + FFolder + QStringLiteral("/mysqld.sock"),
                     QStringLiteral("--pid-file=") + FFolder + QStringLiteral("/mysqld.pid"),
                     QStringLiteral("--log-error=") + FFolder + QStringLiteral("/error.log"),
                     QStringLiteral("--init-file=") + FFolder + QStringLiteral("/init.sql"),
                     QStringLiteral("--port=%1").arg(FPort),
                     QStringLiteral("--bind-address=127.0.0.1"),
                     QStringLiteral("--skip-name-resolve"),
                     QStringLiteral("--skip-log-bin"),
                     QStringLiteral("--character-set-server=utf8mb4"),
                     QStringLiteral("--collation-server=utf8mb4_general_ci"),
                     QStringLiteral("--max-connections=500"),
                     QStringLiteral("--innodb-buffer-pool-size=64M"),
                     QStringLiteral("--innodb-log-file-size=16M"),
                     // Test data need not survive a power cut.
                     QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
                     QStringLiteral("--innodb-doublewrite=0")};
    if (::geteuid() == 0)
        args << QStringLiteral("--user=root");
    return args;
}

void MariaDbServer::launch(bool detached)
{
    if (detached) {
        QProcess process;
        process.setProgram(QStringLiteral("/usr/sbin/mariadbd"));
        process.setArguments(serverArguments());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(FFolder + QStringLiteral("/stderr.log"));
        if (!process.startDetached(&FPid))
            fail(QStringLiteral("cannot start mariadbd"));
    } else {
        FProcess = std::make_unique<QProcess>();
        FProcess->setProgram(QStringLiteral("/usr/sbin/mariadbd"));
        FProcess->setArguments(serverArguments());
        FProcess->setStandardOutputFile(QProcess::nullDevice());
        FProcess->setStandardErrorFile(FFolder + QStringLiteral("/stderr.log"));
        // The server goes down with the test process, even when a test aborts.
        FProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        FProcess->start();
        if (!FProcess->waitForStarted(StartTimeoutMs))
            fail(QStringLiteral("cannot start mariadbd: ") + FProcess->errorString());
        FPid = FProcess->processId();
    }
    QFile pid(FFolder + QStringLiteral("/server.pid"));
    if (pid.open(QIODevice::WriteOnly))
        pid.write(QByteArray::number(FPid));
}

void MariaDbServer::waitUntilReady() const
{
    const QString name = QStringLiteral("pakumo-ready-") + QUuid::createUuid().toString(QUuid::Id128);
    QString lastError;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(host());
        db.setPort(FPort);
        db.setUserName(user());
        db.setPassword(password());
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=2"));
        QElapsedTimer t;
        t.start();
        bool ok = false;
        while (t.elapsed() < StartTimeoutMs) {
            if (!running())
                break;
            if (db.open()) {
                ok = true;
                break;
            }
            lastError = db.lastError().text();
            QThread::msleep(100);
        }
        db.close();
        if (!ok) {
            QSqlDatabase::removeDatabase(name);
            fail(QStringLiteral("mariadbd did not accept connections: ") + lastError + QLatin1Char('\n')
                 + tail(FFolder + QStringLiteral("/error.log")));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void MariaDbServer::stop()
{
    if (FProcess) {
        if (FProcess->state() != QProcess::NotRunning) {
            FProcess->terminate();
            if (!FProcess->waitForFinished(30000)) {
                FProcess->kill();
                FProcess->waitForFinished(5000);
            }
        }
        FProcess.reset();
    } else {
        terminate(FPid);
    }
    FPid = 0;
}

void MariaDbServer::start()
{
    if (running())
        return;
    launch(!FOwner);
    waitUntilReady();
}

bool MariaDbServer::running() const
{
    if (FProcess)
        return FProcess->state() == QProcess::Running;
    return processAlive(FPid);
}

} // namespace pakumo::test
