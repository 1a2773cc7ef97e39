// bench_soak: a long day in a few minutes. Customers write 10,000 messages over a few hundred
// contacts, each playing conversations (greeting, status query, a run number) that end by inactivity
// as they go. Every 1000 messages: the resident memory of the program's own process and of the
// engine's renderer (which holds the stand-in page and everything it keeps), and the live
// conversations the program reports (kill -USR1) beside the ones the customers have open. At the end,
// after every conversation ended, the live conversations again.
//
//   build/bench/bench_soak [--contacts N] [--messages N] [--active N] [--inactivity-ms N] [--draw]
//
// --draw lets the stand-in page draw its chat list as in the demo (render=off otherwise).

#include "Crowd.h"
#include "RobotStack.h"
#include "RunSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <exception>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Defaults for a run of 10,000 messages from 300 contacts, with at most 100 in service at once.
struct TOptions
{
    int Contacts = 300;
    int Messages = 10000;
    // Passed to the program as --simultaneos and to the crowd as its number of places.
    int Active = 100;
    int InactivityMs = 8000;
    bool Verbose = false;
    bool Draw = false; // the stand-in page draws its chat list
    QString Program = QStringLiteral(PAKUMO_BIN_DIR "/Pakumo");
};

// Returns false on an unknown flag, on a flag missing its value, or on a number that does not
// parse. main then prints the usage and exits with 2.
bool ReadOptions(const QStringList &args, TOptions &o)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        bool ok = true;
        if (a == u"--contacts"_s && i + 1 < args.size())
            o.Contacts = args.at(++i).toInt(&ok);
        else if (a == u"--messages"_s && i + 1 < args.size())
            o.Messages = args.at(++i).toInt(&ok);
        else if (a == u"--active"_s && i + 1 < args.size())
            o.Active = args.at(++i).toInt(&ok);
        else if (a == u"--inactivity-ms"_s && i + 1 < args.size())
            o.InactivityMs = args.at(++i).toInt(&ok);
        else if (a == u"--verbose"_s)
            o.Verbose = true;
        else if (a == u"--draw"_s)
            o.Draw = true;
        else if (a == u"--program"_s && i + 1 < args.size())
            o.Program = args.at(++i); // e.g. a script running Pakumo under heaptrack
        else
            return false;
        if (!ok)
            return false;
    }
    // Every count and the inactivity time must be positive. A zero or negative value is rejected
    // like a bad flag.
    return o.Contacts > 0 && o.Messages > 0 && o.Active > 0 && o.InactivityMs > 0;
}

// The program's answer to SIGUSR1: live conversations and how many of them wait; -1 when none came.
std::pair<int, int> LiveConversations(TRobotStack &stack)
{
    // Captures the two counts from the line the program writes to its log when it receives
    // SIGUSR1.
    static const QRegularExpression line(u"pakumo: conversas (\\d+), em espera (\\d+)"_s);
    QFile log(stack.ProgramLogFile());
    // The log's size before the signal marks where to start reading, so an answer from an earlier
    // query is never matched again.
    const qint64 before = log.size();
    ::kill(static_cast<pid_t>(stack.ProgramPid()), SIGUSR1);
    std::pair<int, int> found{-1, -1};
    stack.WaitFor(
        [&] {
            // The file is reopened on each poll because the program keeps appending to it. If it
            // cannot be opened, this poll counts as no answer and polling goes on.
            if (!log.open(QIODevice::ReadOnly))
                return false;
            log.seek(before);
            const QString added = QString::fromLocal8Bit(log.readAll());
            log.close();
            const QRegularExpressionMatch m = line.match(added);
            if (m.hasMatch())
                found = {m.captured(1).toInt(), m.captured(2).toInt()};
            // The wait ends as soon as one matching line appears. If none appears within 5000 ms,
            // found keeps {-1, -1}.
            return m.hasMatch();
        },
        5000);
    return found;
}

int Run(const TOptions &o)
{
    QTemporaryDir folder(QDir::tempPath() + u"/pakumo-soak-XXXXXX"_s);
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder");
    QFile seed(folder.filePath(u"erp.sql"_s));
    if (!seed.open(QIODevice::WriteOnly) || seed.write(CrowdErpSeed(o.Contacts)) < 0)
        throw std::runtime_error("cannot write the ERP seed");
    seed.close();

    TStackOptions so;
    so.Folder = folder.path() + u"/run"_s;
    so.Program = o.Program;
    so.ErpSeed = seed.fileName();
    so.PageQuery = o.Draw ? QString() : u"render=off"_s;
    so.ProgramArgs = {u"--simultaneos"_s, QString::number(o.Active), u"--inactivity-ms"_s,
                      QString::number(o.InactivityMs)};
    // With the program's output off, its answers are still found through its log.
    so.ProgramOutput = false; // the program's answers to SIGUSR1 are read from its log
    Q_UNUSED(o.Verbose);
    std::fprintf(stderr, "bench_soak: starting the stack\n");
    TRobotStack stack(so);
    // The handler holds a reference to stack and is cleared just before Run returns, while stack
    // is still alive.
    TRunSignals::Instance().OnSignal = [&stack] { stack.Interrupt(); };
    stack.StartProgram();
    const qint64 program = stack.ProgramPid();
    // A renderer id of 0 is treated as no renderer found, and its memory is then reported as 0.
    const qint64 renderer = TProcessFigures::Renderer(program);

    TCrowd::TOptions co;
    co.Customers = o.Contacts;
    co.Places = o.Active;
    co.MessageBudget = o.Messages;
    TCrowd crowd(stack, co);
    // Live and LiveWaiting come from the program's SIGUSR1 answer, or are -1 when it gave none.
    // Open and Waiting are the crowd's own counts at the same moment.
    struct TSample
    {
        qint64 Messages;
        double Seconds;
        qint64 ProgramKiB;
        qint64 RendererKiB;
        int Live;
        int LiveWaiting;
        int Open;
        int Waiting;
    };
    std::vector<TSample> samples;
    QElapsedTimer clock;
    clock.start();
    // The crowd reports its running count of messages written. The first time that count reaches
    // nextSample, a sample is marked due and the threshold moves up by 1000. For example, reaching
    // 1000 sets the flag and moves the threshold to 2000.
    qint64 nextSample = 1000;
    // Sampling is not done inside the callback. The flag is picked up by the loop below, after
    // WaitFor returns.
    bool sampleDue = false;
    crowd.OnWritten = [&](qint64 written) {
        if (written >= nextSample) {
            sampleDue = true;
            nextSample += 1000;
        }
    };
    std::fprintf(stderr, "bench_soak: %d contacts write %d messages\n", o.Contacts, o.Messages);
    crowd.Start();
    // The three-hour limit applies to each wait, so it starts again after every sample.
    const int limitMs = 3 * 3600 * 1000;
    for (;;) {
        stack.WaitFor([&] { return sampleDue || crowd.Done() || !crowd.Failure().isEmpty(); }, limitMs);
        if (stack.Interrupted())
            throw std::runtime_error("interrupted");
        if (!stack.ProgramFailure().isEmpty())
            throw std::runtime_error(stack.ProgramFailure().toStdString());
        if (!crowd.Failure().isEmpty())
            throw std::runtime_error(("the page refused a message: " + crowd.Failure()).toStdString());
        // The sample check comes before the Done check, so a sample that falls due as the last
        // conversation ends is still recorded.
        if (sampleDue) {
            sampleDue = false;
            const auto live = LiveConversations(stack);
            // Open counts every customer with a conversation, in service or waiting for a place.
            samples.push_back({crowd.MessagesWritten(), static_cast<double>(clock.elapsed()) / 1000.0,
                               TProcessFigures::RssKiB(program),
                               renderer ? TProcessFigures::RssKiB(renderer) : 0, live.first, live.second,
                               crowd.Active() + crowd.Waiting(), crowd.Waiting()});
            std::fprintf(stderr, "bench_soak: %lld messages\n",
                         static_cast<long long>(crowd.MessagesWritten()));
            // After a sample the loop waits again, whether or not the crowd has finished.
            continue;
        }
        if (crowd.Done())
            break;
        // Reached only when the wait returned with no sample due, no failure and the crowd not
        // done, which here means the time limit passed.
        throw std::runtime_error("the conversations did not end in time");
    }
    // Queried after every conversation has ended, for the final live count that is compared below.
    const auto end = LiveConversations(stack);
    const qint64 endProgram = TProcessFigures::RssKiB(program);
    const qint64 endRenderer = renderer ? TProcessFigures::RssKiB(renderer) : 0;

    std::printf("bench_soak: %lld messages from %d contacts (%d in service at most, the rest waiting), "
                "conversation \"oi\", \"3\", \"1\", inactivity %d ms, stand-in page drawing %s; %lld robot "
                "messages in "
                "%.0f s\n\n",
                static_cast<long long>(crowd.MessagesWritten()), o.Contacts, o.Active, o.InactivityMs,
                o.Draw ? "on" : "off", static_cast<long long>(crowd.Replies()),
                static_cast<double>(clock.elapsed()) / 1000.0);
    std::printf("%9s %7s %12s %13s %13s %13s\n", "messages", "s", "program MiB", "renderer MiB",
                "live (wait)", "open (wait)");
    for (const TSample &s : samples)
        std::printf("%9lld %7.0f %12.1f %13.1f %7d (%3d) %7d (%3d)\n", static_cast<long long>(s.Messages),
                    s.Seconds, static_cast<double>(s.ProgramKiB) / 1024.0,
                    static_cast<double>(s.RendererKiB) / 1024.0, s.Live, s.LiveWaiting, s.Open, s.Waiting);
    // The final row leaves the seconds column blank and shows the figures taken after the last
    // conversation ended.
    std::printf("%9s %7s %12.1f %13.1f %7d (%3d) %7d (%3d)\n", "end", "",
                static_cast<double>(endProgram) / 1024.0, static_cast<double>(endRenderer) / 1024.0,
                end.first, end.second, crowd.Active() + crowd.Waiting(), crowd.Waiting());
    // No sample exists when fewer than 1000 messages were written, and then the memory goal is
    // skipped.
    if (!samples.empty()) {
        const double first = static_cast<double>(samples.front().ProgramKiB);
        const double last = static_cast<double>(samples.back().ProgramKiB);
        // Compares the last sample with the one taken at 1000 messages. For example, 200000 KiB
        // growing to 208000 KiB gives +4.0 %, which meets the goal.
        std::printf(
            "\nprogram memory, last sample against the 1000-message one: %+.1f %% (goal within 5 %%: %s)\n",
            (last - first) / first * 100.0, std::abs(last - first) <= 0.05 * first ? "met" : "MISSED");
    }
    // "back" means the program reports exactly as many live conversations as the crowd has
    // customers still waiting.
    std::printf("live conversations at the end: %d, waiting contacts: %d (%s)\n", end.first, crowd.Waiting(),
                end.first == crowd.Waiting() ? "back" : "NOT back");
    std::printf(
        "\nreproduce: build/bench/bench_soak --contacts %d --messages %d --active %d --inactivity-ms %d%s\n",
        o.Contacts, o.Messages, o.Active, o.InactivityMs, o.Draw ? " --draw" : "");
    std::fflush(stdout);
    TRunSignals::Instance().OnSignal = nullptr;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TOptions o;
    if (!ReadOptions(app.arguments(), o)) {
        std::fprintf(
            stderr,
            "usage: bench_soak [--contacts N] [--messages N] [--active N] [--inactivity-ms N] [--draw]\n");
        return 2;
    }
    // Installed before Run, so an interrupt during the run reaches the handler that Run sets.
    TRunSignals::Instance().Install();
    try {
        return Run(o);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_soak: %s\n", e.what());
        // Exits with 130 when a signal interrupted the run, and with 1 for any other failure.
        return TRunSignals::Instance().Caught() ? 130 : 1;
    }
}
