#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// Ctrl-C, SIGTERM and SIGHUP as an event of the main loop, so that a run ends by taking down what it
// started instead of dying with it still running.
class TRunSignals final
{
public:
    static TRunSignals &Instance();

    // Catches the signals from now on; needs the application object.
    void Install();
    bool Caught() const { return FCaught; }
    std::function<void()> OnSignal;

private:
    TRunSignals() = default;

    std::unique_ptr<QSocketNotifier> FNotifier;
    bool FCaught = false;
};
