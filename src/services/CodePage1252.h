#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the ANSI code page the stored texts and settings were written in.
// Text to bytes follows Windows: a similar character where Windows has a best fit, otherwise "?";
// each half of a surrogate pair becomes "?".
char ToWindows1252(QChar ch);
QByteArray ToWindows1252(QStringView text);
QChar FromWindows1252(char byte);
QString FromWindows1252(QByteArrayView bytes);
// Bytes that read as UTF-8 are UTF-8; anything else was written in Windows-1252 by an older program.
// A leading UTF-8 byte-order mark is dropped.
QString FromUtf8OrWindows1252(QByteArrayView bytes);
