#pragma once

#include <QString>

#include <functional>
#include <optional>

// The automation script's voice in the page: only lines the script wrote in the main frame are
// taken. Other frames of the page (any origin, with their own console) and the page's own logging
// write to the same console, and the engine does not say which frame a line came from, so every
// line of the script carries a key the program made for this injection and nobody else saw.
//
// The page gets, before any of its own code runs, a maker that captured the console as the engine
// made it (MakerScript, main frame only). Each injection of the script (Wrap) draws a new key and
// runs the script unchanged inside a function whose `console` is the maker's writer for that key;
// the key lives only in the wrapper's call and the writer's closure (strict code, so no caller or
// argument walk reaches it), never in a global, the DOM, the address or a log. Take() accepts a
// line only with the current key and hands it on without it.
class TPageVoice final
{
public:
    TPageVoice();

    // The script the page runs at document creation in its main frame.
    static QString MakerScript();

    // The script text wrapped for injection under a fresh key; earlier keys stop counting.
    QString Wrap(const QString &PScript);
    // No key counts until the next Wrap (the page went away).
    void Forget();
    bool Speaking() const { return !FKey.isEmpty(); }

    // The line without the key when the script wrote it; otherwise nothing, and the line is
    // counted as dropped.
    std::optional<QString> Take(const QString &PLine);

    // Lines dropped in all.
    qint64 Dropped() const { return FDropped; }
    // Lines dropped since the last report, when a report is due (at most one a minute, and only
    // when something was dropped); 0 otherwise. A due report starts the next minute.
    qint64 DroppedToReport();
    // The clock of the reports, in milliseconds (monotonic by default).
    std::function<qint64()> Now;

private:
    QString FKey;
    qint64 FDropped = 0;
    qint64 FReported = 0;
    std::optional<qint64> FLastReport;
};
