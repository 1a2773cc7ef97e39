#include "whatsapp/ZaptoLog.h"

#include "services/ArquivosPrivados.h"
#include "services/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

struct LogSettings
{
    bool configured = false;
    QString folder;
    bool active = false;
};

int &retentionDays()
{
    static int days = kLogRetentionDaysDefault;
    return days;
}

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

// Base64 data addresses (the login QR code, customers' pictures) leave only their kind and size: a
// login code in a log file is a login for whoever reads it.
QString withoutBase64(const QString &text)
{
    if (!text.contains(u";base64,"_s))
        return text;
    static const QRegularExpression dataAddress(u"(data:[A-Za-z0-9.+/-]*;base64,)[A-Za-z0-9+/=\\\\\r\n]+"_s);
    QString result;
    qsizetype from = 0;
    for (auto it = dataAddress.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += match.captured(1) + u"<"_s +
                  QString::number(match.capturedLength() - match.capturedLength(1)) +
                  u" caracteres omitidos>"_s;
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}

// Files of this log older than the days kept go, checked when a new hour's file starts.
void removeOldFiles(const LogSettings &settings, const QDateTime &now)
{
    const int days = retentionDays();
    if (days <= 0 || settings.folder.isEmpty())
        return;
    const QDateTime limit = now.addDays(-days);
    const QFileInfo folder(settings.folder);
    for (const QFileInfo &file : QDir(folder.isDir() ? settings.folder : folder.path())
                                     .entryInfoList({u"ConsoleMessage*.log"_s}, QDir::Files)) {
        if (file.lastModified() < limit)
            QFile::remove(file.filePath());
    }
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

void SetLogRetentionDays(int PDays)
{
    QMutexLocker lock(&logMutex());
    retentionDays() = PDays;
}

void RemoveOldLogFiles()
{
    QMutexLocker lock(&logMutex());
    removeOldFiles(logSettings(), QDateTime::currentDateTime());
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
        if (file.pos() == 0) {
            // A new hour's file: customers' messages are in it.
            ArquivosPrivados::Arquivo(file.fileName());
            removeOldFiles(settings, QDateTime::currentDateTime());
        }
        file.write(toAscii(entryFor(PWhen, withoutBase64(PLog), PNomeFuncao)));
        file.close();
    } catch (...) {
        // The log must never disturb the caller.
    }
}
