#pragma once

#include <QDateTime>
#include <QString>

// The driver's console log: one file per hour, "ConsoleMessage" + yymmdd_HH + ".log", in the folder
// the engine configuration publishes. Nothing is written until that configuration has called
// SetLogSettings with a non-empty folder and the switch on.

// Called by the engine configuration whenever its log folder or log switch changes. The folder is
// used as a plain prefix of the file name, so it should end with a separator.
void SetLogSettings(const QString &PLogConsole, bool PLogConsoleActive);

// Days of files kept: a file last written longer ago goes when a new hour's file starts (and on
// RemoveOldLogFiles); 0 or less keeps every file. The engine configuration sets it from its settings.
inline constexpr int kLogRetentionDaysDefault = 7;
void SetLogRetentionDays(int PDays);
void RemoveOldLogFiles();

// Called when the engine configuration goes away: logging stops.
void ClearLogSettings();

// Appends one entry stamped with the current local time. Never throws. A new file is made readable by
// its owner only; base64 data addresses (the login QR code, pictures) are written as their kind and
// length only.
void LogAdd(const QString &PLog, const QString &PNomeFuncao = QString());

// Same as LogAdd with the given local time; the hour of PWhen picks the file.
void LogAddAt(const QDateTime &PWhen, const QString &PLog, const QString &PNomeFuncao = QString());

// Full name of the log file for the given time under the current settings ("" when none).
QString LogFileName(const QDateTime &PWhen);
