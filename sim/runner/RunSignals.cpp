/*
 * Turns SIGINT, SIGTERM and SIGHUP into a main-loop event: the handler writes one byte into one
 * end of a socket pair, and a notifier on the other end reads it, sets the caught flag and calls
 * OnSignal outside the handler.
 */
#include "RunSignals.h"

#include <QSocketNotifier>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
}

} // namespace

TRunSignals &TRunSignals::Instance()
{
    static TRunSignals instance;
    return instance;
}

void TRunSignals::Install()
{
    // A second call, or a failed socket pair, returns without touching the signals, which keep
    // their previous handling.
    if (FNotifier || ::socketpair(AF_UNIX, SOCK_STREAM, 0, gPipe) != 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(gPipe[0], &byte, 1);
        FCaught = true;
        if (OnSignal)
            OnSignal();
    });
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, ::OnSignal);
}
