/*
 * Routes lines in arrival order, one at a time: FRouting stops nested drains from inside FRoute,
 * and FHeld pauses draining until Resume.
 */
#include "browser/ConsoleLineQueue.h"

#include <QScopeGuard>

#include <utility>

TConsoleLineQueue::TConsoleLineQueue(std::function<void(const QString &PLine)> PRoute)
    : FRoute(std::move(PRoute))
{}

void TConsoleLineQueue::Push(const QString &PLine)
{
    FLines.push_back(PLine);
    if (FRouting || FHeld)
        return;
    Drain();
}

void TConsoleLineQueue::Drain()
{
    FRouting = true;
    const auto done = qScopeGuard([this] { FRouting = false; });
    while (!FLines.empty() && !FHeld) {
        // The line is taken off the queue before routing, so a Push during FRoute lines up behind
        // it, and a Clear during FRoute cannot drop it.
        const QString line = std::move(FLines.front());
        FLines.pop_front();
        FRoute(line);
    }
}

void TConsoleLineQueue::Clear()
{
    FLines.clear();
}

void TConsoleLineQueue::Hold()
{
    FHeld = true;
}

void TConsoleLineQueue::Resume()
{
    FHeld = false;
    if (!FRouting)
        Drain();
}
