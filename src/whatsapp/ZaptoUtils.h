#pragma once

#include <QString>

// The JSON text re-written indented (for log entries); text that is not JSON comes back unchanged.
QString PrettyJSON(const QString &JsonString);

// Waits at least ms milliseconds while the calling thread keeps processing its pending events
// (always at least once, also for 0 ms), so windows, timers and queued calls keep running.
void SleepNoFreeze(int ms);
