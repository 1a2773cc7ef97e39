#pragma once

#include <QString>

#include <deque>
#include <functional>

// Console lines wait here so that each is routed to completion before the next one starts. A line's
// routing may go on after its call returned (its wait is a continuation: Hold, then Resume), and new
// lines can arrive meanwhile: they are kept in order and routed once the running one is done.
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
    // Called by the running line's route: the line is not done when the call returns, later lines
    // wait until Resume.
    void Hold();
    // The held line is done: the lines that came meanwhile are routed now.
    void Resume();

    bool Routing() const { return FRouting || FHeld; }
    qsizetype Pending() const { return static_cast<qsizetype>(FLines.size()); }

private:
    void Drain();

    std::function<void(const QString &PLine)> FRoute;
    std::deque<QString> FLines;
    bool FRouting = false;
    bool FHeld = false;
};
