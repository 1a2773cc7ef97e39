#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Settings file with Windows INI semantics: section and key names are case-insensitive and kept
// as written (blanks and accents included); a missing file, section or key reads as the default;
// every read sees the file as it is now and every write updates it at once, keeping the rest of
// the file (other sections and keys, comments, order). UTF-8 (an older file that is not UTF-8 is
// read as Windows-1252 and rewritten as UTF-8).
class TIniFile final
{
public:
    explicit TIniFile(const QString &fileName);

    const QString &FileName() const { return FFileName; }

    // Values are read without surrounding blanks; a value wrapped in matching quotes loses them.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal, or hexadecimal as "0x1F" or "$1F"; the default when empty or not a number.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // Any integer but 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    // Read with the process-wide format settings; the default when empty or not a date.
    QDateTime ReadDateTime(const QString &section, const QString &key, const QDateTime &defaultValue) const;

    // Writes raise EPakumoError when the file cannot be written. Line breaks in a value become
    // blanks, so a value can never add keys or sections.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    // Writes "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);
    // Written as "dd/mm/yyyy hh:nn:ss" with the process-wide separators.
    void WriteDateTime(const QString &section, const QString &key, const QDateTime &value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;
    // Key names of a section, in file order.
    QStringList ReadSection(const QString &section) const;
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

private:
    QString FFileName;
};
