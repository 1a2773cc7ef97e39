// pakumo-run: plays a scenario against the real program, headless. Starts a private ERP database,
// the address-search stand-in, the stand-in WhatsApp Web page with its control channel and the
// program (offscreen, "Iniciar serviço" pressed, the page logged in), plays the customer messages of
// the scenario, writes what the robot sent and the `rota` rows the run added, and takes everything
// down again, also on Ctrl-C and when the program crashes. It judges nothing: exit 0 when the
// scenario ran; a one-line error and a non-zero exit when it could not.
//
//   pakumo-run --scenario FILE [--transcript OUT] [--erp-seed SQL] [--places JSON]
//              [--program PAKUMO] [--verbose]

#include "RobotStack.h"
#include "RunSignals.h"
#include "Scenario.h"
#include "ScenarioPlayer.h"
#include "Transcript.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

void Say(const QString &text)
{
    std::fprintf(stderr, "pakumo-run: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

struct TOptions
{
    QString Scenario;
    QString Transcript;
    QString ErpSeed;
    QString Places;
    QString Program;
    bool Verbose = false;
};

bool ReadOptions(const QStringList &args, TOptions &options)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == u"--scenario"_s && hasValue)
            options.Scenario = args.at(++i);
        else if (arg == u"--transcript"_s && hasValue)
            options.Transcript = args.at(++i);
        else if (arg == u"--erp-seed"_s && hasValue)
            options.ErpSeed = args.at(++i);
        else if (arg == u"--places"_s && hasValue)
            options.Places = args.at(++i);
        else if (arg == u"--program"_s && hasValue)
            options.Program = args.at(++i);
        else if (arg == u"--verbose"_s)
            options.Verbose = true;
        else
            return false;
    }
    return !options.Scenario.isEmpty();
}

void Write(QFile &out, const QByteArray &line)
{
    if (out.write(line + '\n') < 0)
        throw std::runtime_error(("cannot write the transcript: " + out.errorString()).toStdString());
}

int Run(const TOptions &options)
{
    const TScenario scenario = LoadScenario(options.Scenario);

    QFile out;
    if (options.Transcript.isEmpty()) {
        if (!out.open(stdout, QIODevice::WriteOnly))
            throw std::runtime_error("cannot write to standard output");
    } else {
        out.setFileName(options.Transcript);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(
                ("cannot write " + options.Transcript + ": " + out.errorString()).toStdString());
    }

    QTemporaryDir folder(QDir::tempPath() + u"/pakumo-run-XXXXXX"_s);
    if (!folder.isValid())
        throw std::runtime_error(("no temporary folder: " + folder.errorString()).toStdString());

    TStackOptions stackOptions;
    stackOptions.Folder = folder.path();
    stackOptions.Program = options.Program;
    stackOptions.ErpSeed = options.ErpSeed;
    stackOptions.Places = options.Places;
    stackOptions.ProgramArgs = scenario.ProgramArgs();
    stackOptions.ProgramOutput = options.Verbose;

    Say(u"starting the ERP database, the address service and the program"_s);
    TRobotStack stack(stackOptions);
    TRunSignals::Instance().OnSignal = [&stack] { stack.Interrupt(); };
    const qint64 lastRota = LastRota(stack.Erp());
    stack.StartProgram();
    Say(u"the robot is serving; playing %1 steps"_s.arg(scenario.Steps.size()));

    TScenarioPlayer player(stack, scenario);
    std::exception_ptr failure;
    try {
        player.Play();
    } catch (...) {
        failure = std::current_exception();
    }
    for (const QString &note : player.Notes())
        Say(note);
    // What the robot sent up to here is written also when the run could not go on.
    for (const TReply &reply : player.Replies())
        Write(out, TranscriptLine(reply));
    if (!failure) {
        for (const QByteArray &line : RotaLines(stack.Erp(), lastRota))
            Write(out, line);
    }
    out.flush();
    TRunSignals::Instance().OnSignal = nullptr;
    stack.Stop();
    if (failure)
        std::rethrow_exception(failure);
    // Neither the company's messages nor the marks of restarts and breaks.
    const auto replies =
        std::count_if(player.Replies().begin(), player.Replies().end(), [](const TReply &reply) {
            return !reply.Kind.isEmpty() && reply.Kind != u"company"_s;
        });
    Say(u"done: %1 replies"_s.arg(replies));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TOptions options;
    options.Program = QCoreApplication::applicationDirPath() + u"/Pakumo"_s;
    if (!ReadOptions(app.arguments(), options)) {
        std::fprintf(stderr, "usage: pakumo-run --scenario FILE [--transcript OUT] [--erp-seed SQL] "
                             "[--places JSON] [--program PAKUMO] [--verbose]\n");
        return 2;
    }
    TRunSignals::Instance().Install();
    try {
        return Run(options);
    } catch (const std::exception &e) {
        const bool interrupted = TRunSignals::Instance().Caught();
        Say(QString::fromUtf8(e.what()));
        return interrupted ? 130 : 1;
    }
}
