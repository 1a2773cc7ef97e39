// bench_sends: one round of replies, many texts to as many chats, from the driver's Send calls to
// the stand-in page. Prints, over several rounds, the time the calls took in the program, the time
// until the program had handed the last send's script to the page (the robot's own part), and the
// time until the page held the round's last text (the page's clock against the program's: both
// count from the epoch on the same machine).
//
//   build/bench/bench_sends [--replies N] [--rounds N] [--delay-ms N]
//
// --delay-ms sets the driver's random send delay (0 by default, as the robot's window sets it).

#include "../common/Percentile.h"
#include "services/MessageBoxHook.h"
#include "browser/CEFConfig.h"
#include "browser/ConsoleBrowser.h"
#include "browser/FrmConsole.h"
#include "browser/Zapto.h"
#include "browser/ZaptoConfig.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct TOptions
{
    int Replies = 220;
    int Rounds = 10;
    int DelayMs = 0;
};

bool ReadOptions(const QStringList &args, TOptions &o)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        bool ok = true;
        if (a == u"--replies"_s && i + 1 < args.size())
            o.Replies = args.at(++i).toInt(&ok);
        else if (a == u"--rounds"_s && i + 1 < args.size())
            o.Rounds = args.at(++i).toInt(&ok);
        else if (a == u"--delay-ms"_s && i + 1 < args.size())
            o.DelayMs = args.at(++i).toInt(&ok);
        else
            return false;
        if (!ok)
            return false;
    }
    return o.Replies > 0 && o.Rounds > 0 && o.DelayMs >= 0;
}

bool WaitUntil(const std::function<bool()> &condition, int ms = 60000)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(2);
    loop.exec();
    return condition();
}

QVariant InPage(TZapto &zapto, const QString &script)
{
    TFrmConsole *console = zapto.Console();
    if (!console || !console->Browser() || !console->Browser()->Page())
        throw std::runtime_error("no console page");
    QVariant value;
    bool done = false;
    console->Browser()->Page()->runJavaScript(script, [&](const QVariant &result) {
        value = result;
        done = true;
    });
    if (!WaitUntil([&] { return done; }))
        throw std::runtime_error("the page did not answer");
    return value;
}

int Run(const TOptions &o)
{
    QTemporaryDir folder(QDir::tempPath() + u"/pakumo-sends-XXXXXX"_s);
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder");
    const QString sim = QStringLiteral(PAKUMO_SOURCE_DIR "/sim");
    if (!QFile::copy(sim + u"/js.abr"_s, folder.filePath(u"js.abr"_s)))
        throw std::runtime_error("cannot copy the script");
    TCEFConfig cef(folder.filePath(u"pakumo"_s));
    // Nothing to download: a refused address, and a script loaded just now.
    cef.SetJSUrl(u"http://127.0.0.1:9/js.abr"_s);
    if (!cef.StartMainProcess())
        throw std::runtime_error("the engine did not start");
    cef.SetPathJsUpdate(QDateTime::currentDateTime());

    TMessageBoxRecorder boxes; // nobody to answer a box here
    TZapto zapto;
    QUrl page = QUrl::fromLocalFile(sim + u"/whatsapp/index.html"_s);
    page.setQuery(u"qr=0&render=off"_s);
    zapto.SetWhatsAppUrl(page);
    zapto.Config()->SetAutoDelay(o.DelayMs);
    if (!zapto.Auth(false)) {
        zapto.SetFormQrCodeType(Ft_Http);
        zapto.FormQrCodeStart(true);
    }
    if (!WaitUntil([&] {
            return zapto.Console() &&
                   InPage(zapto, u"typeof window.SIM === 'object' && document.readyState === 'complete'"_s)
                       .toBool();
        }))
        throw std::runtime_error("the page did not load");
    InPage(zapto, u"SIM.login()"_s);
    if (!WaitUntil([&] { return zapto.Authenticated(); }))
        throw std::runtime_error("no login");
    // The page notes when each text arrived.
    InPage(zapto, u"window.__bench = {n: 0, last: 0}; window.__waModules.Chat.on('sent', function () {"
                  " __bench.n += 1; __bench.last = performance.timeOrigin + performance.now(); }); true"_s);

    std::vector<double> calls;
    std::vector<double> steps;
    std::vector<double> onPage;
    for (int round = 0; round < o.Rounds; ++round) {
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < o.Replies; ++i)
            zapto.Send(u"558197%1@c.us"_s.arg(i, 7, 10, QChar(u'0')),
                       u"Resposta %1 da rodada %2"_s.arg(i).arg(round), QString());
        calls.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // The program's own part: until every send's page script was handed to the page.
        while (zapto.RunningCommands() > 0)
            QCoreApplication::processEvents();
        steps.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        const int wanted = (round + 1) * o.Replies;
        if (!WaitUntil([&] { return InPage(zapto, u"__bench.n"_s).toInt() >= wanted; }))
            throw std::runtime_error("the page did not get the round's texts");
        onPage.push_back(InPage(zapto, u"__bench.last"_s).toDouble() - static_cast<double>(start));
    }

    std::printf("bench_sends: %d rounds of %d texts to as many chats, random send delay %d ms, stand-in page "
                "drawing off\n\n",
                o.Rounds, o.Replies, o.DelayMs);
    std::printf("%-34s %8s %8s %8s\n", "ms", "p50", "max", "rounds");
    std::printf("%-34s %8.1f %8.1f %8zu\n", "Send calls of a round", Percentile(calls, 50),
                Percentile(calls, 100), calls.size());
    std::printf("%-34s %8.1f %8.1f %8zu\n", "first call -> last script handed", Percentile(steps, 50),
                Percentile(steps, 100), steps.size());
    std::printf("%-34s %8.1f %8.1f %8zu\n", "first call -> last text on page", Percentile(onPage, 50),
                Percentile(onPage, 100), onPage.size());
    std::printf("\nreproduce: build/bench/bench_sends --replies %d --rounds %d --delay-ms %d\n", o.Replies,
                o.Rounds, o.DelayMs);
    std::fflush(stdout);
    zapto.ShutDown(false);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display; Qt WebEngine needs its sandbox off as root and no GPU here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        flags += " --disable-gpu --disable-background-networking --disable-component-update";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TOptions o;
    if (!ReadOptions(app.arguments(), o)) {
        std::fprintf(stderr, "usage: bench_sends [--replies N] [--rounds N] [--delay-ms N]\n");
        return 2;
    }
    try {
        return Run(o);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_sends: %s\n", e.what());
        return 1;
    }
}
