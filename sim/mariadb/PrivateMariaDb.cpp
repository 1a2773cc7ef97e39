/*
 * Runs a throwaway MariaDB server whose data, temporary files, socket, pid file and logs all live
 * under one folder, and which listens only on a loopback TCP port. Install runs once on a fresh
 * folder to create the data directory and the init file. The server replays that init file on
 * every start to create the fixed user. Start keeps the server as a child in FServer, which
 * Running, ProcessId and Stop read; StartDetached launches an unowned copy and only returns its
 * pid. WaitUntilReady polls with mariadb-admin before Run and RunFile feed SQL through the mariadb
 * client, and failures are raised as std::runtime_error.
 */
#include "PrivateMariaDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Shared upper bound, in milliseconds, for the installer run, the server's start, the readiness
// polling and each client run.
constexpr int kStartTimeoutMs = 90000;
const QString kServer = u"/usr/sbin/mariadbd"_s;

[[noreturn]] void Fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// Returns at most the last 2000 bytes of the file, or an empty string when it cannot be opened, so
// a failure message stays short.
QString Tail(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(2000)) : QString();
}

// Checked by both the installer and the server arguments, which then add --user=root because
// mariadbd will not run as root without being told to.
bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

// The folder is made absolute at once because every path handed to the installer, the server and
// the client is built from it.
TPrivateMariaDb::TPrivateMariaDb(const QString &PFolder, int PPort, QStringList PExtraArguments)
    : FFolder(QDir(PFolder).absolutePath())
    , FPort(PPort)
    , FExtraArguments(std::move(PExtraArguments))
{}

TPrivateMariaDb::~TPrivateMariaDb()
{
    Stop();
}

// Listening on port 0 lets the system pick an unused loopback port, which is then returned. The
// probe closes when it goes out of scope, releasing the port for the server to bind.
int TPrivateMariaDb::FreeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        Fail(u"no free loopback port: "_s + probe.errorString());
    return probe.serverPort();
}

void TPrivateMariaDb::Install() const
{
    // Written before the installer runs; the server replays it through --init-file on every start,
    // and IF NOT EXISTS keeps the repeat harmless.
    QFile init(FFolder + u"/init.sql"_s);
    if (!init.open(QIODevice::WriteOnly))
        Fail(u"cannot write "_s + init.fileName());
    init.write("CREATE USER IF NOT EXISTS 'pakumo'@'%' IDENTIFIED BY 'pakumo';\n"
               "GRANT ALL PRIVILEGES ON *.* TO 'pakumo'@'%' WITH GRANT OPTION;\n");
    init.close();

    // Concurrent installs sharing /tmp collide on their temporary tables: each gets its own.
    QDir(FFolder).mkpath(u"tmp"_s);
    // --no-defaults keeps the system's option files out, so nothing of the system server's
    // configuration reaches this instance.
    QStringList args{u"--no-defaults"_s,
                     u"--datadir="_s + FFolder + u"/data"_s,
                     u"--tmpdir="_s + FFolder + u"/tmp"_s,
                     u"--auth-root-authentication-method=normal"_s,
                     u"--skip-test-db"_s,
                     u"--skip-name-resolve"_s};
    if (RunningAsRoot())
        args << u"--user=root"_s;
    QProcess installer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TMPDIR"_s, FFolder + u"/tmp"_s);
    installer.setProcessEnvironment(environment);
    // Output and errors are merged so that the failure message below can quote the last 2000 bytes
    // of both.
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(u"mariadb-install-db"_s, args);
    // A timeout, a crash or a nonzero exit code all count as failure; errorString adds Qt's reason
    // when the program could not be started at all.
    if (!installer.waitForFinished(kStartTimeoutMs) || installer.exitStatus() != QProcess::NormalExit ||
        installer.exitCode() != 0)
        Fail(u"mariadb-install-db failed: "_s + installer.errorString() + u'\n' +
             QString::fromLocal8Bit(installer.readAll().right(2000)));
}

// Everything the server writes goes under the folder (socket, pid file, error log), so instances
// in different folders on different ports do not collide.
QStringList TPrivateMariaDb::ServerArguments() const
{
    QStringList args{u"--no-defaults"_s,
                     u"--datadir="_s + FFolder + u"/data"_s,
                     u"--tmpdir="_s + FFolder + u"/tmp"_s,
                     u"--socket="_s + FFolder + u"/mysqld.sock"_s,
                     u"--pid-file="_s + FFolder + u"/mysqld.pid"_s,
                     u"--log-error="_s + FFolder + u"/error.log"_s,
                     u"--init-file="_s + FFolder + u"/init.sql"_s,
                     u"--port=%1"_s.arg(FPort),
                     u"--bind-address=127.0.0.1"_s,
                     u"--skip-name-resolve"_s,
                     u"--skip-log-bin"_s,
                     u"--character-set-server=utf8mb4"_s,
                     u"--collation-server=utf8mb4_general_ci"_s,
                     u"--innodb-buffer-pool-size=64M"_s,
                     u"--innodb-log-file-size=16M"_s};
    args << FExtraArguments;
    if (RunningAsRoot())
        args << u"--user=root"_s;
    return args;
}

void TPrivateMariaDb::Start()
{
    FServer = std::make_unique<QProcess>();
    FServer->setProgram(kServer);
    FServer->setArguments(ServerArguments());
    FServer->setStandardOutputFile(QProcess::nullDevice());
    // The server's own log goes to error.log through --log-error, and WaitUntilReady quotes that
    // file's tail when it fails.
    FServer->setStandardErrorFile(FFolder + u"/stderr.log"_s);
    // The server goes with this process, also when it is killed.
    FServer->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FServer->start();
    // This only confirms that the process exists; readiness for connections is checked by
    // WaitUntilReady.
    if (!FServer->waitForStarted(kStartTimeoutMs))
        Fail(u"cannot start mariadbd: "_s + FServer->errorString());
}

// Same arguments and output files as Start, but without the parent-death signal and without
// keeping a handle. Running, ProcessId and Stop therefore know nothing of this server, which can
// only be reached through the returned pid.
qint64 TPrivateMariaDb::StartDetached() const
{
    QProcess process;
    process.setProgram(kServer);
    process.setArguments(ServerArguments());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(FFolder + u"/stderr.log"_s);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        Fail(u"cannot start mariadbd"_s);
    return pid;
}

// --protocol=TCP with the loopback host and port makes the client reach this server and not one on
// the default local socket.
QStringList TPrivateMariaDb::ClientArguments() const
{
    return {u"--no-defaults"_s,        u"--protocol=TCP"_s,   u"--host="_s + Host(),
            u"--port=%1"_s.arg(FPort), u"--user="_s + User(), u"--password="_s + Password()};
}

// Each round runs mariadb-admin ping with a 2 s connect timeout, waits up to 10 s for it, and
// sleeps 200 ms after a failed attempt. The loop also stops as soon as PAlive returns false.
// Either way it ends by raising an error that quotes the error log's tail.
void TPrivateMariaDb::WaitUntilReady(const std::function<bool()> &PAlive) const
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kStartTimeoutMs && PAlive()) {
        QProcess ping;
        ping.setProcessChannelMode(QProcess::MergedChannels);
        ping.start(u"mariadb-admin"_s, ClientArguments() << u"--connect-timeout=2"_s << u"ping"_s);
        if (ping.waitForFinished(10000) && ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0)
            return;
        QThread::msleep(200);
    }
    Fail(u"mariadbd did not accept connections:\n"_s + Tail(FFolder + u"/error.log"_s));
}

bool TPrivateMariaDb::Running() const
{
    // False before Start, after Stop, and once the server has exited on its own.
    return FServer && FServer->state() == QProcess::Running;
}

qint64 TPrivateMariaDb::ProcessId() const
{
    // Zero when no server is held; QProcess also reports zero once its process is no longer
    // running.
    return FServer ? FServer->processId() : 0;
}

void TPrivateMariaDb::Stop()
{
    if (!FServer)
        return;
    // terminate sends SIGTERM so the server can shut down cleanly; after 30 s it is killed
    // outright and given 5 s more.
    if (FServer->state() != QProcess::NotRunning) {
        FServer->terminate();
        if (!FServer->waitForFinished(30000)) {
            FServer->kill();
            FServer->waitForFinished(5000);
        }
    }
    // Resetting last makes Running and ProcessId report nothing afterwards, and a second Stop
    // returns at once.
    FServer.reset();
}

// Shared by Run and RunFile. PInput, when set, becomes the client's standard input, and PDatabase
// becomes the default database. PWhat labels the failure message, which also carries the client's
// merged output.
void TPrivateMariaDb::Client(const QString &PDatabase, const QStringList &PExtra, const QString &PInput,
                             const QString &PWhat) const
{
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = ClientArguments();
    args << u"--default-character-set=utf8mb4"_s << PExtra;
    if (!PDatabase.isEmpty())
        args << PDatabase;
    if (!PInput.isEmpty())
        client.setStandardInputFile(PInput);
    client.start(u"mariadb"_s, args);
    if (!client.waitForFinished(kStartTimeoutMs) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0)
        Fail(PWhat + u" failed: "_s + client.errorString() + u'\n' +
             QString::fromLocal8Bit(client.readAll()));
}

void TPrivateMariaDb::RunFile(const QString &PDatabase, const QString &PFileName) const
{
    // Checked first so that the failure message names the missing file.
    if (!QFile::exists(PFileName))
        Fail(u"missing "_s + PFileName);
    Client(PDatabase, {}, PFileName, PFileName);
}

void TPrivateMariaDb::Run(const QString &PDatabase, const QString &PSql) const
{
    // The statement goes through --execute and also serves as the failure label, so the error
    // shows the SQL that failed.
    Client(PDatabase, {u"--execute="_s + PSql}, {}, PSql);
}
