#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace pakumo::test {

// Runs the event loop until condition holds or ms have passed, checking every pollMs; returns
// whether it holds at the end.
inline bool waitUntil(const std::function<bool()> &condition, int ms, int pollMs = 20)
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
    poll.start(pollMs);
    loop.exec();
    return condition();
}

} // namespace pakumo::test
