#include "whatsapp/ZaptoLog.h"

#include "services/FormatSettings.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace {

struct LogSettings
{
    bool configured = false;
    QString folder;
    bool active = false;
};

// Workers and the browser side log from different threads.
QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

LogSettings &logSettings()
{
    static LogSettings settings;
    return settings;
}

QString fileNameFor(const LogSettings &settings, const QDateTime &when)
{
    return settings.folder + u"ConsoleMessage"_s + FormatDateTime(u"yymmdd_HH"_s, when) + u".log"_s;
}

// One byte per UTF-16 unit: anything outside ASCII (each half of a surrogate pair too) is "?".
QByteArray toAscii(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text)
        bytes.append(ch.unicode() < 0x80 ? static_cast<char>(ch.unicode()) : '?');
    return bytes;
}

QString entryFor(const QDateTime &when, const QString &log, const QString &tag)
{
    const QString crlf = u"\r\n"_s;
    // Date and time separators follow the regional settings.
    const QString time = FormatDateTime(u"dd/mm/yy hh:nn:ss"_s, when);
    if (tag.isEmpty())
        return crlf + u"["_s + time + u"]  "_s + log;
    QString entry;
    // CONSOLE entries are set apart by an empty line.
    if (tag == u"CONSOLE"_s)
        entry = crlf;
    return entry + crlf + u"["_s + time + u" - "_s + tag + u"]  "_s + crlf + log;
}

} // namespace

void SetLogSettings(const QString &PLogConsole, bool PLogConsoleActive)
{
    QMutexLocker lock(&logMutex());
    logSettings() = LogSettings{true, PLogConsole, PLogConsoleActive};
}

void ClearLogSettings()
{
    QMutexLocker lock(&logMutex());
    logSettings() = LogSettings{};
}

QString LogFileName(const QDateTime &PWhen)
{
    QMutexLocker lock(&logMutex());
    const LogSettings &settings = logSettings();
    if (!settings.configured || settings.folder.isEmpty())
        return QString();
    return fileNameFor(settings, PWhen);
}

void LogAdd(const QString &PLog, const QString &PNomeFuncao)
{
    LogAddAt(QDateTime::currentDateTime(), PLog, PNomeFuncao);
}

void LogAddAt(const QDateTime &PWhen, const QString &PLog, const QString &PNomeFuncao)
{
    try {
        QMutexLocker lock(&logMutex());
        const LogSettings &settings = logSettings();
        if (!settings.configured || !settings.active || settings.folder.isEmpty())
            return;
        QFile file(fileNameFor(settings, PWhen));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write(toAscii(entryFor(PWhen, PLog, PNomeFuncao)));
        file.close();
    } catch (...) {
        // The log must never disturb the caller.
    }
}
