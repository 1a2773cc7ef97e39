#include "DemoDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStartTimeoutMs = 90000;

[[noreturn]] void Fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

int FreeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        Fail(u"no free loopback port: "_s + probe.errorString());
    return probe.serverPort();
}

QString Tail(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(2000)) : QString();
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

TDemoDatabase::TDemoDatabase(const QString &folder)
    : FFolder(QDir(folder).absolutePath())
{
    QDir(FFolder).removeRecursively();
    if (!QDir().mkpath(FFolder))
        Fail(u"cannot create "_s + FFolder);
    FPort = FreeLoopbackPort();
    Install();
    Launch();
    WaitUntilReady();
}

TDemoDatabase::~TDemoDatabase()
{
    Stop();
    QDir(FFolder).removeRecursively();
}

void TDemoDatabase::Install()
{
    QFile init(FFolder + u"/init.sql"_s);
    if (!init.open(QIODevice::WriteOnly))
        Fail(u"cannot write "_s + init.fileName());
    init.write("CREATE USER IF NOT EXISTS 'pakumo'@'%' IDENTIFIED BY 'pakumo';\n"
               "GRANT ALL PRIVILEGES ON *.* TO 'pakumo'@'%';\n");
    init.close();

    // Its own temporary folder: installs sharing /tmp collide on their temporary tables.
    QDir(FFolder).mkpath(u"tmp"_s);
    QStringList args{u"--no-defaults"_s, u"--datadir="_s + FFolder + u"/data"_s,
                     u"--tmpdir="_s + FFolder + u"/tmp"_s,
                     u"--auth-root-authentication-method=normal"_s, u"--skip-test-db"_s,
                     u"--skip-name-resolve"_s};
    if (RunningAsRoot())
        args << u"--user=root"_s;
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(u"mariadb-install-db"_s, args);
    if (!installer.waitForFinished(kStartTimeoutMs) || installer.exitStatus() != QProcess::NormalExit ||
        installer.exitCode() != 0)
        Fail(u"mariadb-install-db failed: "_s + installer.errorString() + u'\n' +
             QString::fromLocal8Bit(installer.readAll().right(2000)));
}

void TDemoDatabase::Launch()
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
    if (RunningAsRoot())
        args << u"--user=root"_s;
    FServer = std::make_unique<QProcess>();
    FServer->setProgram(u"/usr/sbin/mariadbd"_s);
    FServer->setArguments(args);
    FServer->setStandardOutputFile(QProcess::nullDevice());
    FServer->setStandardErrorFile(FFolder + u"/stderr.log"_s);
    // The server goes with the demo, also when the demo is killed.
    FServer->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FServer->start();
    if (!FServer->waitForStarted(kStartTimeoutMs))
        Fail(u"cannot start mariadbd: "_s + FServer->errorString());
}

void TDemoDatabase::WaitUntilReady() const
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kStartTimeoutMs) {
        if (FServer->state() != QProcess::Running)
            break;
        QProcess ping;
        ping.setProcessChannelMode(QProcess::MergedChannels);
        ping.start(u"mariadb-admin"_s, {u"--no-defaults"_s, u"--protocol=TCP"_s, u"--host="_s + Host(),
                                        u"--port=%1"_s.arg(FPort), u"--user="_s + User(),
                                        u"--password="_s + Password(), u"--connect-timeout=2"_s, u"ping"_s});
        if (ping.waitForFinished(10000) && ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0)
            return;
        QThread::msleep(200);
    }
    Fail(u"mariadbd did not accept connections:\n"_s + Tail(FFolder + u"/error.log"_s));
}

void TDemoDatabase::Client(const QString &database, const QStringList &extra, const QString &input,
                           const QString &what) const
{
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{u"--no-defaults"_s,
                     u"--protocol=TCP"_s,
                     u"--host="_s + Host(),
                     u"--port=%1"_s.arg(FPort),
                     u"--user="_s + User(),
                     u"--password="_s + Password(),
                     u"--default-character-set=utf8mb4"_s};
    args << extra;
    if (!database.isEmpty())
        args << database;
    if (!input.isEmpty())
        client.setStandardInputFile(input);
    client.start(u"mariadb"_s, args);
    if (!client.waitForFinished(kStartTimeoutMs) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0)
        Fail(what + u" failed: "_s + client.errorString() + u'\n' + QString::fromLocal8Bit(client.readAll()));
}

void TDemoDatabase::RunFile(const QString &database, const QString &fileName) const
{
    if (!QFile::exists(fileName))
        Fail(u"missing "_s + fileName);
    Client(database, {}, fileName, fileName);
}

void TDemoDatabase::Run(const QString &database, const QString &sql) const
{
    Client(database, {u"--execute="_s + sql}, {}, sql);
}

void TDemoDatabase::Stop()
{
    if (!FServer)
        return;
    if (FServer->state() != QProcess::NotRunning) {
        FServer->terminate();
        if (!FServer->waitForFinished(30000)) {
            FServer->kill();
            FServer->waitForFinished(5000);
        }
    }
    FServer.reset();
}
