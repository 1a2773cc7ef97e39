/*
 * Assembles what a headless robot run needs inside one run folder, in dependency order. The
 * constructor builds the address service, then a private database with the ERP schema and seed. It
 * then writes the program folder with its settings and script, opens a Qt SQL connection to the
 * ERP, and creates the control server. StartProgram launches the program in a process group of its
 * own and pumps events until the page reports the monitor event, while FFailure keeps the first
 * reason the program ended. KillRenderers, FreezeErp and RestartProgram disturb a running stack,
 * and Stop takes everything down with the program first.
 */
#include "RobotStack.h"

#include "DemoAddressService.h"
#include "DemoDatabase.h"
#include "DemoProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The sim folder of the source tree, fixed at build time through PAKUMO_SOURCE_DIR.
const QString kSim = QStringLiteral(PAKUMO_SOURCE_DIR "/sim");
// The database created in the private server, named in the program's settings and opened by the
// SQL connection.
const QString kErp = u"erp"_s;

[[noreturn]] void Fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

// Whether any process of the group is left.
bool GroupAlive(pid_t group)
{
    // Signal 0 only probes. Success means a member is left, and EPERM means one exists but may not
    // be signalled. Any other error means the group is empty.
    return ::kill(-group, 0) == 0 || errno == EPERM;
}

} // namespace

TRobotStack::TRobotStack(const TStackOptions &options, QObject *parent)
    : QObject(parent)
    , FOptions(options)
{
    // Both paths are checked before anything starts, so a bad option fails without leaving servers
    // behind.
    if (!QFileInfo(FOptions.Program).isExecutable())
        Fail(u"cannot run the program "_s + FOptions.Program);
    if (!FOptions.ErpSeed.isEmpty() && !QFileInfo(FOptions.ErpSeed).isReadable())
        Fail(u"cannot read the ERP seed "_s + FOptions.ErpSeed);

    // The address service first: a bad replies file fails before any server starts.
    if (FOptions.Places.isEmpty())
        FPlaces = std::make_unique<TDemoAddressService>(kSim + u"/demo_enderecos.txt"_s);
    else
        FPlaces = TDemoAddressService::WithReplies(FOptions.Places);

    FDatabase = std::make_unique<TDemoDatabase>(FOptions.Folder + u"/mariadb"_s);
    // No default database here, because the ERP database does not exist yet.
    FDatabase->Run({}, u"CREATE DATABASE "_s + kErp + u" CHARACTER SET utf8mb4"_s);
    FDatabase->RunFile(kErp, QStringLiteral(PAKUMO_SOURCE_DIR "/tests/support/erp_schema.sql"));
    FDatabase->RunFile(kErp, FOptions.ErpSeed.isEmpty() ? kSim + u"/demo_erp.sql"_s : FOptions.ErpSeed);
    // Runs after the seed so that company 1's site points at this run's address service, whatever
    // the seed wrote there.
    FDatabase->Run(kErp, u"UPDATE parametros SET site = '"_s + FPlaces->BaseUrl().toString() +
                             u"' WHERE empresa = 1"_s);

    const QString programFolder = FOptions.Folder + u"/programa"_s;
    // The settings carry the same host, port and credentials as the SQL connection below, so the
    // program and this process share one ERP.
    WriteDemoSettings(
        programFolder, u"DEMO"_s,
        {kErp, TDemoDatabase::Host(), FDatabase->Port(), TDemoDatabase::User(), TDemoDatabase::Password()});
    CopyInto(FOptions.Script.isEmpty() ? kSim + u"/js.abr"_s : FOptions.Script, programFolder);

    // The object's address makes the name unique per stack, since QSqlDatabase connection names
    // are global to the process.
    FConnection = u"robot-stack-%1"_s.arg(reinterpret_cast<quintptr>(this));
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QMYSQL"_s, FConnection);
    db.setHostName(TDemoDatabase::Host());
    db.setPort(FDatabase->Port());
    db.setUserName(TDemoDatabase::User());
    db.setPassword(TDemoDatabase::Password());
    db.setDatabaseName(kErp);
    if (!db.open())
        Fail(u"cannot open the ERP: "_s + db.lastError().text());

    // The page is served from the whatsapp subfolder. The control server is a child of this object
    // and is deleted with it.
    FControl = new TControlServer(kSim + u"/whatsapp"_s, this);
    FControl->OnEvent = [this,
                         trace = qEnvironmentVariableIsSet("PAKUMO_RUN_EVENTS")](const QJsonObject &event) {
        // PAKUMO_RUN_EVENTS=1: every page event on standard error, for finding out what a run did.
        if (trace)
            std::fprintf(stderr, "%s\n",
                         QJsonDocument(event).toJson(QJsonDocument::Compact).left(300).constData());
        // The monitor event is what StartProgram waits for; it is recorded before the caller's
        // handler sees the event.
        if (event.value(u"ev"_s).toString() == u"monitor"_s)
            FMonitor = true;
        if (OnEvent)
            OnEvent(event);
    };
}

TRobotStack::~TRobotStack()
{
    Stop();
}

QSqlDatabase TRobotStack::Erp() const
{
    // false returns the connection as it stands, without trying to open it again.
    return QSqlDatabase::database(FConnection, false);
}

qint64 TRobotStack::ProgramPid() const
{
    // FGroup outlives the process, so it is reported only while the program is running.
    return FProgram && FProgram->state() == QProcess::Running ? FGroup : 0;
}

void TRobotStack::StartProgram(int timeoutMs)
{
    const QString programFolder = FOptions.Folder + u"/programa"_s;
    FProgram = std::make_unique<QProcess>();
    // In this mode standard output is discarded. Each chunk of standard error is echoed and
    // appended to program.log, reopening the file per chunk.
    if (FOptions.ProgramOutput) {
        // Shown as it comes and kept in the log as well, where a run looks for the program's lines.
        FProgram->setStandardOutputFile(QProcess::nullDevice());
        QProcess *program = FProgram.get();
        connect(program, &QProcess::readyReadStandardError, program, [this, program] {
            const QByteArray out = program->readAllStandardError();
            std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stderr);
            QFile log(ProgramLogFile());
            if (log.open(QIODevice::WriteOnly | QIODevice::Append))
                log.write(out);
        });
    } else {
        // Otherwise both streams go straight into program.log, appended so that a restart keeps
        // the earlier output.
        FProgram->setProcessChannelMode(QProcess::MergedChannels);
        FProgram->setStandardOutputFile(FOptions.Folder + u"/program.log"_s, QIODevice::Append);
    }
    FProgram->setWorkingDirectory(programFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program's windows exist without a display.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Qt would make one in the shared temporary folder and leave it there.
    if (!env.contains(u"XDG_RUNTIME_DIR"_s)) {
        const QString runtime = FOptions.Folder + u"/runtime"_s;
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    }
    FProgram->setProcessEnvironment(env);
    FProgram->setProgram(FOptions.Program);
    // The page query starts with autologin=0, qr=0 and session=off, and any PageQuery items follow
    // after an ampersand. The fixed program switches come first, and ProgramArgs are appended
    // last.
    FProgram->setArguments(
        QStringList{u"--program-dir"_s, programFolder, u"--whatsapp-url"_s,
                    FControl
                        ->PageUrl(u"autologin=0&qr=0&session=off"_s +
                                  (FOptions.PageQuery.isEmpty() ? QString() : u'&' + FOptions.PageQuery))
                        .toString(),
                    u"--start-service"_s} +
        FOptions.ProgramArgs);
    // A group of its own, so that the engine's processes go with it; and gone when this process dies.
    FProgram->setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    // Only the first reason is kept, and WaitFor stops as soon as FFailure is set.
    connect(FProgram.get(), &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        if (FFailure.isEmpty())
            FFailure = status == QProcess::CrashExit ? u"the program crashed"_s
                                                     : u"the program ended with exit code %1"_s.arg(code);
    });
    // A program that fails to start emits no finished signal, so this fills FFailure instead.
    connect(FProgram.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && FFailure.isEmpty())
            FFailure = u"cannot start "_s + FOptions.Program + u": "_s + FProgram->errorString();
    });
    FProgram->start();
    // The group id equals the pid because the child called setpgid(0, 0). It stays 0 when the
    // start times out, and then the restart, kill and stop paths send no signal to the group.
    if (FProgram->waitForStarted(30000))
        FGroup = FProgram->processId();

    // Example: with the default 180000 ms and no recorded failure, the reason reads "the robot did
    // not come up in 180 s", followed by the program's last log line when there is one.
    if (!WaitFor([this] { return FMonitor; }, timeoutMs)) {
        if (FInterrupted)
            Fail(u"interrupted"_s);
        const QString why =
            !FFailure.isEmpty() ? FFailure : u"the robot did not come up in %1 s"_s.arg(timeoutMs / 1000);
        const QString tail = ProgramLogTail(1);
        Fail(why + (tail.isEmpty() ? QString() : u" (last output: "_s + tail.trimmed() + u')'));
    }
}

void TRobotStack::RestartProgram(bool kill, int timeoutMs)
{
    // Handlers are disconnected first so that this deliberate end does not land in FFailure. The
    // signals are sent here, not through StopProgram, so that the program's own exit after SIGTERM
    // can be checked.
    if (FProgram && FGroup > 0) {
        FProgram->disconnect(this);
        if (kill)
            ::kill(-static_cast<pid_t>(FGroup), SIGKILL);
        else
            ::kill(static_cast<pid_t>(FGroup), SIGTERM);
        if (!FProgram->waitForFinished(60000))
            Fail(u"the program did not end after SIGTERM"_s);
        if (!kill && FProgram->exitStatus() != QProcess::NormalExit)
            Fail(u"the program did not close itself on SIGTERM"_s);
    }
    // Whatever is left of its processes goes too.
    StopProgram();
    // Cleared so that the new start waits for a fresh monitor event, and a failure from the old
    // run does not stop WaitFor at once.
    FMonitor = false;
    FFailure.clear();
    StartProgram(timeoutMs);
}

// A nested event loop keeps sockets, process signals and timers working, and a 10 ms timer checks
// the stop conditions. It returns at once when done already holds.
bool TRobotStack::WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || FInterrupted || !FFailure.isEmpty() || clock.elapsed() >= timeoutMs)
            loop.quit();
    });
    if (done())
        return true;
    tick.start(10);
    loop.exec();
    // Evaluated again so that the result reflects the condition itself, not which of the stop
    // reasons ended the loop.
    return done();
}

void TRobotStack::FreezeErp(bool frozen)
{
    // Signals only a server whose pid the database object reports; with no database, or no pid, it
    // does nothing.
    const qint64 pid = FDatabase ? FDatabase->ProcessId() : 0;
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), frozen ? SIGSTOP : SIGCONT);
}

int TRobotStack::KillRenderers()
{
    if (!FProgram || FGroup <= 0)
        return 0;
    struct TEngineProcess
    {
        pid_t Pid;
        pid_t Parent;
        QList<QByteArray> Args;
    };
    QList<TEngineProcess> group;
    // Every numeric entry in /proc is a process; those that vanish or cannot be read are skipped.
    const QStringList pids = QDir(u"/proc"_s).entryList({u"[0-9]*"_s}, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(u"/proc/"_s + pid + u"/stat"_s);
        QFile command(u"/proc/"_s + pid + u"/cmdline"_s);
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        // After the name in parentheses: state, parent, process group.
        const QByteArray line = stat.readAll();
        // Split after the last ')' because the name itself may hold spaces or parentheses; field 1
        // is then the parent and field 2 the process group.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.value(2).toLongLong() == FGroup)
            group.append({static_cast<pid_t>(pid.toLongLong()),
                          static_cast<pid_t>(fields.value(1).toLongLong()), command.readAll().split('\0')});
    }
    // Zygote pids are collected first so that the second pass can recognise their children.
    QSet<pid_t> zygotes;
    for (const TEngineProcess &p : std::as_const(group)) {
        if (p.Args.contains("--type=zygote"))
            zygotes.insert(p.Pid);
    }
    int killed = 0;
    for (const TEngineProcess &p : std::as_const(group)) {
        // What the zygote forks is a renderer, though it keeps the zygote's command line.
        if ((p.Args.contains("--type=renderer") || zygotes.contains(p.Parent)) && ::kill(p.Pid, SIGKILL) == 0)
            ++killed;
    }
    return killed;
}

QString TRobotStack::ProgramOutputSince(qint64 &offset) const
{
    QFile log(ProgramLogFile());
    // A log that cannot be opened or sought returns nothing and leaves offset unchanged.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(offset))
        return {};
    const QByteArray out = log.readAll();
    // A line still being written comes whole with a later call.
    const qsizetype end = out.lastIndexOf('\n') + 1;
    offset += end;
    return QString::fromUtf8(out.left(end));
}

QString TRobotStack::ProgramLogTail(int lines) const
{
    QFile log(FOptions.Folder + u"/program.log"_s);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLocal8Bit(log.readAll().right(8000)).trimmed();
    // Keeps the last lines of the final 8000 bytes. For example, with 20 lines and lines=15, the
    // output starts at line index 5. Asking for more lines than exist returns them all.
    return text.split(u'\n').mid(qMax<qsizetype>(0, text.count(u'\n') + 1 - lines)).join(u'\n');
}

void TRobotStack::StopProgram()
{
    if (!FProgram)
        return;
    // FGroup is read before the handle goes, and disconnecting first keeps this stop out of
    // FFailure.
    const pid_t group = static_cast<pid_t>(FGroup);
    FProgram->disconnect(this);
    if (group > 0) {
        ::kill(-group, SIGTERM);
        if (!FProgram->waitForFinished(5000))
            ::kill(-group, SIGKILL);
        FProgram->waitForFinished(5000);
        // The engine's processes may outlive the program by a moment.
        QElapsedTimer clock;
        clock.start();
        // Polls every 20 ms for up to 5 s; past the first second, any process left in the group
        // gets SIGKILL each round.
        while (GroupAlive(group) && clock.elapsed() < 5000) {
            if (clock.elapsed() > 1000)
                ::kill(-group, SIGKILL);
            ::usleep(20000);
        }
    }
    FProgram.reset();
}

void TRobotStack::Stop()
{
    // A server left frozen would never take its stop signal.
    FreezeErp(false);
    StopProgram();
    // Closed and removed by name; afterwards Erp returns an invalid database.
    if (!FConnection.isEmpty()) {
        QSqlDatabase::database(FConnection, false).close();
        QSqlDatabase::removeDatabase(FConnection);
        FConnection.clear();
    }
    // The database and the address service go after the program, which uses both.
    FDatabase.reset();
    FPlaces.reset();
}
