// pakumo-demo: the surroundings of a demo run. Starts a private MariaDB loaded with the demo
// company's ERP, the address-search stand-in and a program folder pointing at both, then runs the
// program given after "--" with that folder and the WhatsApp Web stand-in page, and takes it all
// down when the program ends. Exits with the program's exit code.
//
//   pakumo-demo [--folder DIR] -- build/bin/Pakumo [program options]

#include "DemoAddressService.h"
#include "DemoDatabase.h"
#include "DemoProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int gSignalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

void Say(const QString &text)
{
    std::fprintf(stderr, "pakumo-demo: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

struct TOptions
{
    QString Folder = QStringLiteral(PAKUMO_DEMO_FOLDER);
    QString Program;
    QStringList Arguments;
};

bool ReadOptions(const QStringList &args, TOptions &options)
{
    qsizetype i = 1;
    for (; i < args.size() && args.at(i) != u"--"_s; ++i) {
        if (args.at(i) == u"--folder"_s && i + 1 < args.size())
            options.Folder = args.at(++i);
        else
            return false;
    }
    if (i + 1 >= args.size())
        return false;
    // The program runs in the program folder: a path relative to where the demo was started would
    // no longer find it. A bare name is left to the search path.
    const QString program = args.at(i + 1);
    options.Program = program.contains(u'/') ? QFileInfo(program).absoluteFilePath() : program;
    options.Arguments = args.mid(i + 2);
    return true;
}

int Run(QCoreApplication &app, const TOptions &options)
{
    const QString sim = QStringLiteral(PAKUMO_SOURCE_DIR "/sim");
    const QString folder = QDir(options.Folder).absolutePath();
    const QString programFolder = folder + u"/programa"_s;

    Say(u"starting the demo ERP database"_s);
    TDemoDatabase database(folder + u"/mariadb"_s);
    const QString erp = u"erp"_s;
    database.Run({}, u"CREATE DATABASE "_s + erp + u" CHARACTER SET utf8mb4"_s);
    database.RunFile(erp, QStringLiteral(PAKUMO_SOURCE_DIR "/tests/support/erp_schema.sql"));
    database.RunFile(erp, sim + u"/demo_erp.sql"_s);

    TDemoAddressService places(sim + u"/demo_enderecos.txt"_s);
    database.Run(erp, u"UPDATE parametros SET site = '"_s + places.BaseUrl().toString() +
                          u"' WHERE empresa = 1"_s);

    WriteDemoSettings(
        programFolder, u"DEMO"_s,
        {erp, TDemoDatabase::Host(), database.Port(), TDemoDatabase::User(), TDemoDatabase::Password()});
    CopyInto(sim + u"/js.abr"_s, programFolder);
    Say(u"ERP on %1:%2, address service on %3, program folder %4"_s.arg(TDemoDatabase::Host())
            .arg(database.Port())
            .arg(places.BaseUrl().toString(), programFolder));

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setInputChannelMode(QProcess::ForwardedInputChannel);
    // The program's current folder is its program folder, as when it is started from there.
    program.setWorkingDirectory(programFolder);
    program.setProgram(options.Program);
    program.setArguments(QStringList{u"--program-dir"_s, programFolder, u"--whatsapp-url"_s,
                                     QUrl::fromLocalFile(sim + u"/whatsapp/index.html"_s).toString(),
                                     u"--js-url"_s, QUrl::fromLocalFile(sim + u"/js.abr"_s).toString()} +
                         options.Arguments);
    program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });

    int exitCode = 1;
    QObject::connect(&program, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus status) {
        exitCode = status == QProcess::NormalExit ? code : 128 + SIGTERM;
        app.quit();
    });
    QObject::connect(&program, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            Say(u"cannot start "_s + options.Program + u": "_s + program.errorString());
            app.quit();
        }
    });

    QSocketNotifier interrupts(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupts, &QSocketNotifier::activated, &app, [&] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(gSignalPipe[0], &byte, 1);
        if (program.state() != QProcess::NotRunning)
            program.terminate();
        else
            app.quit();
    });

    program.start();
    app.exec();
    if (program.state() != QProcess::NotRunning) {
        program.terminate();
        if (!program.waitForFinished(30000))
            program.kill();
    }
    Say(u"stopping the demo ERP database"_s);
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TOptions options;
    if (!ReadOptions(app.arguments(), options)) {
        std::fprintf(stderr, "usage: pakumo-demo [--folder DIR] -- PROGRAM [ARGUMENTS]\n");
        return 2;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
        return 1;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, OnSignal);
    try {
        return Run(app, options);
    } catch (const std::exception &e) {
        Say(QString::fromUtf8(e.what()));
        return 1;
    }
}
