/*
 * Implements TIniFile by reading the whole file into lines on every call and, for writes, editing
 * those lines and saving them all again. Load records the byte-order mark and line ending, and
 * Save writes the lines back as UTF-8 with the same ending and mark through QSaveFile. FindSection
 * and FindKey, shared by readers and writers, locate the first section and the first key of a name
 * by case-insensitive comparison. Nothing is kept between calls but the file name, so each call
 * sees changes made by others.
 */
#include "IniFile.h"

#include "ArquivosPrivados.h"
#include "CodePage1252.h"
#include "FormatSettings.h"
#include "PakumoError.h"

#include <QFile>
#include <QSaveFile>

namespace {

// The file as lines, with what is needed to write it back the same way.
struct IniText
{
    // Lines without line-end characters.
    QStringList Lines;
    // Taken from the first line only; a file that mixes endings is written back with that one
    // throughout.
    QString LineEnd = QStringLiteral("\n");
    bool Bom = false;
};

// A file that cannot be opened reads as empty, so reads give defaults and the first write creates
// the file.
IniText Load(const QString &fileName)
{
    IniText ini;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    QByteArray bytes = file.readAll();
    // The mark is removed before decoding and restored on save.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.Bom = true;
        bytes.remove(0, 3);
    }
    const QString text = FromUtf8OrWindows1252(bytes);
    const qsizetype firstBreak = text.indexOf(u'\n');
    // firstBreak > 0 keeps text[-1] out of reach; a file that starts with a break keeps "\n".
    if (firstBreak > 0 && text[firstBreak - 1] == u'\r')
        ini.LineEnd = QStringLiteral("\r\n");
    ini.Lines = text.split(u'\n');
    // "a\nb\n" splits into a, b and an empty last piece, which goes; an empty file leaves no lines
    // at all.
    if (!ini.Lines.isEmpty() && ini.Lines.last().isEmpty())
        ini.Lines.removeLast();
    for (QString &line : ini.Lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return ini;
}

void Save(const QString &fileName, const IniText &ini)
{
    QString text;
    for (const QString &line : ini.Lines)
        text += line + ini.LineEnd;
    // Always UTF-8, so a Windows-1252 file is converted on its first write.
    QByteArray bytes = text.toUtf8();
    if (ini.Bom)
        bytes.prepend("\xEF\xBB\xBF");
    // QSaveFile writes aside and replaces the file only on commit, so a failed write leaves the
    // old file as it was before the exception.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EPakumoError(
            QStringLiteral("Não foi possível gravar em %1: %2").arg(fileName, file.errorString()));
    // Settings files hold passwords; a file saved again would keep a wider old mode.
    ArquivosPrivados::Arquivo(fileName);
}

// "[name]" gives name; anything else gives a null string.
QString SectionOf(const QString &line)
{
    // "[Geral] ;x" gives "Geral"; without "]" the rest of the line is the name.
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return {};
    const qsizetype close = trimmed.indexOf(u']');
    const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
    // A header with no name, such as "[]", must still count as a section and not as an ordinary
    // line, so a null name becomes an empty one.
    return name.isNull() ? QStringLiteral("") : name;
}

// Split at the first "=", so values may contain "=": "a = b=c" gives key "a" and value "b=c".
// Comment lines and headers are never keys.
bool IsKeyLine(const QString &line, QString *key = nullptr, QString *value = nullptr)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return false;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return false;
    if (key)
        *key = line.left(equals).trimmed();
    if (value)
        *value = line.mid(equals + 1).trimmed();
    return true;
}

bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Lines [begin, end) of the first section of that name; begin is the header line; -1 when absent.
struct Range
{
    qsizetype Begin = -1;
    qsizetype End = -1;
};

// Only the first section of the name counts; a later header of the same name ends the range, so
// its keys are never seen. Keys above the first header are outside every range. Example: [A], x=1,
// [B] searching "a" gives Begin 0, End 2.
Range FindSection(const QStringList &lines, const QString &section)
{
    Range range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = SectionOf(lines[i]);
        if (name.isNull())
            continue;
        if (range.Begin >= 0) {
            range.End = i;
            return range;
        }
        if (Same(name, section))
            range.Begin = i;
    }
    if (range.Begin >= 0)
        range.End = lines.size();
    return range;
}

// value is written for every key line scanned, so it means something only when the result is not
// -1.
qsizetype FindKey(const QStringList &lines, const Range &range, const QString &key, QString *value = nullptr)
{
    for (qsizetype i = range.Begin + 1; i < range.End; ++i) {
        QString name;
        if (IsKeyLine(lines[i], &name, value) && Same(name, key))
            return i;
    }
    return -1;
}

} // namespace

TIniFile::TIniFile(const QString &fileName)
    : FFileName(fileName)
{}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const IniText ini = Load(FFileName);
    const Range range = FindSection(ini.Lines, section);
    QString value;
    if (range.Begin < 0 || FindKey(ini.Lines, range, key, &value) < 0)
        return defaultValue;
    // Windows drops one pair of matching quotes around a value.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    // A missing key reads as empty, which fails to convert and gives the default. "$1F" gives 31
    // and "0x10" gives 16.
    const QString text = ReadString(section, key).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else if (text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default goes through as 1 or 0, so text that is not a number gives it back.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QDateTime TIniFile::ReadDateTime(const QString &section, const QString &key,
                                 const QDateTime &defaultValue) const
{
    QDateTime value;
    return TryStrToDateTime(ReadString(section, key), value) ? value : defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    // CRLF first, so a Windows break becomes one blank and not two.
    clean.replace(QLatin1String("\r\n"), QLatin1String(" "));
    clean.replace(u'\r', u' ');
    clean.replace(u'\n', u' ');

    IniText ini = Load(FFileName);
    const Range range = FindSection(ini.Lines, section);
    if (range.Begin < 0) {
        // A missing section is appended at the end of the file with its key.
        ini.Lines.append(u'[' + section + u']');
        ini.Lines.append(key + u'=' + clean);
    } else {
        const qsizetype line = FindKey(ini.Lines, range, key);
        if (line >= 0) {
            // Keep the key as it is written in the file.
            QString stored;
            // The key's own spelling is reused, but blanks around "=" are not kept.
            IsKeyLine(ini.Lines[line], &stored);
            ini.Lines[line] = stored + u'=' + clean;
        } else {
            // After the section's last non-blank line, so blank lines between sections stay.
            qsizetype at = range.End;
            // Example: [S], a=1, blank, blank, then [T]: End is 4, at walks back to 2, and the key
            // goes right after a=1.
            while (at > range.Begin + 1 && ini.Lines[at - 1].trimmed().isEmpty())
                --at;
            ini.Lines.insert(at, key + u'=' + clean);
        }
    }
    Save(FFileName, ini);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteDateTime(const QString &section, const QString &key, const QDateTime &value)
{
    WriteString(section, key, FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value));
}

bool TIniFile::SectionExists(const QString &section) const
{
    return FindSection(Load(FFileName).Lines, section).Begin >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const IniText ini = Load(FFileName);
    const Range range = FindSection(ini.Lines, section);
    return range.Begin >= 0 && FindKey(ini.Lines, range, key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    QStringList sections;
    for (const QString &line : Load(FFileName).Lines) {
        const QString name = SectionOf(line);
        // Duplicate names in other cases are listed once, with the first spelling.
        if (!name.isNull() && !sections.contains(name, Qt::CaseInsensitive))
            sections.append(name);
    }
    return sections;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    const IniText ini = Load(FFileName);
    const Range range = FindSection(ini.Lines, section);
    QStringList keys;
    for (qsizetype i = range.Begin + 1; range.Begin >= 0 && i < range.End; ++i) {
        QString key;
        if (IsKeyLine(ini.Lines[i], &key))
            keys.append(key);
    }
    return keys;
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    IniText ini = Load(FFileName);
    const Range range = FindSection(ini.Lines, section);
    const qsizetype line = range.Begin < 0 ? -1 : FindKey(ini.Lines, range, key);
    if (line < 0)
        return;
    // Only the first matching key goes; a duplicate further down the section then becomes the one
    // read.
    ini.Lines.removeAt(line);
    Save(FFileName, ini);
}

void TIniFile::EraseSection(const QString &section)
{
    IniText ini = Load(FFileName);
    const Range range = FindSection(ini.Lines, section);
    if (range.Begin < 0)
        return;
    // Removes the header and everything up to the next header, comments and blank lines included;
    // later sections of the same name remain.
    ini.Lines.remove(range.Begin, range.End - range.Begin);
    Save(FFileName, ini);
}
