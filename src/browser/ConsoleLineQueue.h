#pragma once

#include <QString>

#include <deque>
#include <functional>

// Console lines wait here so that each is routed to completion before the next one starts. Routing
// waits with events flowing (record construction, notifications), so new lines can arrive in the
// middle of it: they are kept in order and routed after the running one returns.
class TConsoleLineQueue final
{
public:
    // PRoute must not throw; it is called for one line at a time, never nested.
    explicit TConsoleLineQueue(std::function<void(const QString &PLine)> PRoute);

    // Keeps the line; routes it, and every line that arrives meanwhile, unless a line is being
    // routed already (that call routes it when its own line is done).
    void Push(const QString &PLine);
    // Forgets the lines not routed yet.
    void Clear();

    bool Routing() const { return FRouting; }
    qsizetype Pending() const { return static_cast<qsizetype>(FLines.size()); }

private:
    std::function<void(const QString &PLine)> FRoute;
    std::deque<QString> FLines;
    bool FRouting = false;
};
