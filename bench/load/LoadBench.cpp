// bench_load: many customers writing at once through the stand-in page into the real program, by
// default 20 in service plus 200 waiting for a place, each playing a short conversation (greeting,
// status query, a run number) and then falling silent until the inactivity notice frees its place.
// Prints percentiles of (a) customer message -> reply on the page and (b) the robot's own part, from
// the console line that gave it the message to the reply reaching the page, plus CPU per 1000 replies.
//
//   build/bench/bench_load [--active N] [--waiting N] [--inactivity-ms N] [--rate R] [--messages N]
//                          [--program FILE] [--script FILE] [--draw] [--verbose]
//
// --draw lets the stand-in page draw its chat list as in the demo (render=off otherwise).
// --rate R: the customers write R messages a second together instead of each answering at once;
// --messages N: conversations start while fewer than N messages were started (0: one each).
// --program and --script run another build of the program and its js.abr (a before-and-after).

#include "Crowd.h"
#include "RobotStack.h"
#include "RunSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The driver's monitor round (the safety net behind the page's pushed messages) and the window's
// send delay (Zapto1->Config()->SetAutoDelay(0)).
constexpr int kPollMs = 3000;
constexpr int kSendDelayMs = 0;

struct TOptions
{
    int Active = 20;
    int Waiting = 200;
    int InactivityMs = 8000;
    bool Verbose = false;
    bool Draw = false; // the stand-in page draws its chat list
    double Rate = 0;
    qint64 Messages = 0;
    QString Program = QStringLiteral(PAKUMO_BIN_DIR "/Pakumo");
    QString Script; // empty: sim/js.abr
};

bool ReadOptions(const QStringList &args, TOptions &o)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        bool ok = true;
        if (a == u"--active"_s && i + 1 < args.size())
            o.Active = args.at(++i).toInt(&ok);
        else if (a == u"--waiting"_s && i + 1 < args.size())
            o.Waiting = args.at(++i).toInt(&ok);
        else if (a == u"--inactivity-ms"_s && i + 1 < args.size())
            o.InactivityMs = args.at(++i).toInt(&ok);
        else if (a == u"--rate"_s && i + 1 < args.size())
            o.Rate = args.at(++i).toDouble(&ok);
        else if (a == u"--messages"_s && i + 1 < args.size())
            o.Messages = args.at(++i).toLongLong(&ok);
        else if (a == u"--program"_s && i + 1 < args.size())
            o.Program = args.at(++i);
        else if (a == u"--script"_s && i + 1 < args.size())
            o.Script = args.at(++i);
        else if (a == u"--verbose"_s)
            o.Verbose = true;
        else if (a == u"--draw"_s)
            o.Draw = true;
        else
            return false;
        if (!ok)
            return false;
    }
    return o.Active > 0 && o.Waiting >= 0 && o.InactivityMs > 0 && o.Rate >= 0 && o.Messages >= 0;
}

void Row(const char *what, const std::vector<double> &v)
{
    std::printf("%-28s %8.0f %8.0f %8.0f %8.0f %8zu\n", what, Percentile(v, 50), Percentile(v, 95),
                Percentile(v, 99), Percentile(v, 100), v.size());
}

int Run(const TOptions &o)
{
    QTemporaryDir folder(QDir::tempPath() + u"/pakumo-load-XXXXXX"_s);
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder");
    const int customers = o.Active + o.Waiting;
    QFile seed(folder.filePath(u"erp.sql"_s));
    if (!seed.open(QIODevice::WriteOnly) || seed.write(CrowdErpSeed(customers)) < 0)
        throw std::runtime_error("cannot write the ERP seed");
    seed.close();

    TStackOptions so;
    so.Folder = folder.path() + u"/run"_s;
    so.Program = o.Program;
    so.Script = o.Script;
    so.ErpSeed = seed.fileName();
    so.PageQuery = o.Draw ? QString() : u"render=off"_s;
    so.ProgramArgs = {u"--simultaneos"_s, QString::number(o.Active), u"--inactivity-ms"_s,
                      QString::number(o.InactivityMs)};
    so.ProgramOutput = o.Verbose;
    std::fprintf(stderr, "bench_load: starting the stack\n");
    TRobotStack stack(so);
    TRunSignals::Instance().OnSignal = [&stack] { stack.Interrupt(); };
    stack.StartProgram();
    const qint64 program = stack.ProgramPid();
    const qint64 renderer = TProcessFigures::Renderer(program);

    TCrowd::TOptions co;
    co.Customers = customers;
    co.Places = o.Active;
    co.Rate = o.Rate;
    co.MessageBudget = o.Messages;
    TCrowd crowd(stack, co);
    const double cpu0 = TProcessFigures::CpuSeconds(program);
    const QHash<QString, double> threads0 = TProcessFigures::ThreadCpuSeconds(program);
    const double rcpu0 = renderer ? TProcessFigures::CpuSeconds(renderer) : 0;
    QElapsedTimer clock;
    clock.start();
    std::fprintf(stderr, "bench_load: %d customers write\n", customers);
    crowd.Start();
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &progress, [&] {
        std::fprintf(stderr, "bench_load: %lld messages, %lld robot messages, %d in service, %d waiting\n",
                     static_cast<long long>(crowd.MessagesWritten()), static_cast<long long>(crowd.Replies()),
                     crowd.Active(), crowd.Waiting());
    });
    progress.start(10000);
    const int limitMs = 30 * 60 * 1000;
    stack.WaitFor([&] { return crowd.Done() || !crowd.Failure().isEmpty(); }, limitMs);
    if (stack.Interrupted())
        throw std::runtime_error("interrupted");
    if (!stack.ProgramFailure().isEmpty())
        throw std::runtime_error(stack.ProgramFailure().toStdString());
    if (!crowd.Failure().isEmpty())
        throw std::runtime_error(("the page refused a message: " + crowd.Failure()).toStdString());
    if (!crowd.Done())
        throw std::runtime_error("the conversations did not end in 30 minutes");
    const double cpu = TProcessFigures::CpuSeconds(program) - cpu0;
    const QHash<QString, double> threads1 = TProcessFigures::ThreadCpuSeconds(program);
    const double rcpu = renderer ? TProcessFigures::CpuSeconds(renderer) - rcpu0 : 0;
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;

    std::vector<double> e2e;
    std::vector<double> own;
    // The robot takes the messages of one unread-message line (a round or a push) one after the
    // other: the first answer of each shows one message's own cost, the others add the queue before.
    std::map<double, double> firstOfRound;
    for (const TCrowd::TSample &s : crowd.Answers()) {
        e2e.push_back(s.EndToEnd);
        own.push_back(s.Own);
        const auto it = firstOfRound.find(s.Round);
        if (it == firstOfRound.end() || s.Own < it->second)
            firstOfRound[s.Round] = s.Own;
    }
    std::vector<double> first;
    for (const auto &[round, ms] : firstOfRound)
        first.push_back(ms);
    std::printf("bench_load: %d customers (%d in service + %d waiting), conversation \"oi\", \"3\", \"1\", "
                "inactivity %d ms, stand-in page drawing %s\n",
                customers, o.Active, o.Waiting, o.InactivityMs, o.Draw ? "on" : "off");
    if (o.Rate > 0)
        std::printf("customers write %.1f messages a second together (%.1f reached)\n", o.Rate,
                    static_cast<double>(crowd.MessagesWritten()) / qMax(1.0, crowd.WritingSeconds()));
    std::printf(
        "%d messages, %lld robot messages (%lld inactivity notices, %lld before the conversation's end) "
        "in %.0f s\n",
        static_cast<int>(crowd.MessagesWritten()), static_cast<long long>(crowd.Replies()),
        static_cast<long long>(crowd.Notices()), static_cast<long long>(crowd.EndedEarly()), seconds);
    std::printf("%zu unread-message lines (rounds and pushes) gave the robot %.1f answered messages each\n\n",
                firstOfRound.size(),
                static_cast<double>(own.size()) / static_cast<double>(qMax<size_t>(1, firstOfRound.size())));
    std::printf("%-28s %8s %8s %8s %8s %8s\n", "ms", "p50", "p95", "p99", "max", "count");
    Row("(a) end to end", e2e);
    Row("(b) robot's own part", own);
    Row("    first answer of a round", first);
    Row("wait for a place (apart)", crowd.PlaceWaits());
    std::printf("\nsafety-net polling every %d ms, random send delay %d ms (outside (b));\n"
                "goals: (a) p50 < 300 ms: %s, p99 < 600 ms: %s; (b) p99 < 100 ms: %s\n",
                kPollMs, kSendDelayMs, Percentile(e2e, 50) < 300 ? "met" : "MISSED",
                Percentile(e2e, 99) < 600 ? "met" : "MISSED", Percentile(own, 99) < 100 ? "met" : "MISSED");
    const double per = 1000.0 / static_cast<double>(qMax<qint64>(1, crowd.Replies()));
    std::printf("CPU s per 1000 robot messages: program %.2f, page renderer %.2f\n", cpu * per, rcpu * per);
    // The engine's network service carries the page's traffic, here the bench's control channel (its
    // events of each message received, delivered and sent): counted apart from the robot's own work.
    std::vector<std::pair<double, QString>> byThread;
    double channel = 0;
    for (auto it = threads1.cbegin(); it != threads1.cend(); ++it) {
        const double used = it.value() - threads0.value(it.key());
        byThread.emplace_back(used, it.key());
        if (it.key().contains(u"Network"_s, Qt::CaseInsensitive))
            channel += used;
    }
    std::sort(byThread.rbegin(), byThread.rend());
    std::printf("  program threads:");
    for (size_t i = 0; i < byThread.size() && i < 6; ++i)
        std::printf(" %s %.2f;", qPrintable(byThread[i].second), byThread[i].first * per);
    std::printf("\n  the robot's own (program without the network service's threads): %.2f\n",
                (cpu - channel) * per);
    std::printf("\nreproduce: build/bench/bench_load --active %d --waiting %d --inactivity-ms %d", o.Active,
                o.Waiting, o.InactivityMs);
    if (o.Rate > 0)
        std::printf(" --rate %g", o.Rate);
    if (o.Messages > 0)
        std::printf(" --messages %lld", static_cast<long long>(o.Messages));
    if (!o.Script.isEmpty())
        std::printf(" --program %s --script %s", qPrintable(o.Program), qPrintable(o.Script));
    std::printf("%s\n", o.Draw ? " --draw" : "");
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
            "usage: bench_load [--active N] [--waiting N] [--inactivity-ms N] [--rate R] [--messages N]"
            " [--program FILE] [--script FILE] [--draw] [--verbose]\n");
        return 2;
    }
    TRunSignals::Instance().Install();
    try {
        return Run(o);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_load: %s\n", e.what());
        return TRunSignals::Instance().Caught() ? 130 : 1;
    }
}
