/*
 * Formats and parses dates and times using Portuguese day and month names and the separators of a
 * TFormatSettings. FormatDateTime walks the picture in runs of one repeated letter, ignoring case,
 * and maps each run by its letter and length. It copies quoted text and unknown characters as they
 * are. TryStrToDateTime reads a date in the short date format's order, then an optional time, with
 * ReadDate and ReadTime advancing one shared position. It fails on anything left over, where
 * StrToDateTime raises EPakumoError; the overloads without settings use the shared
 * FormatSettings().
 */
#include "FormatSettings.h"

#include "PakumoError.h"

#include <QList>
#include <QPair>

#include <algorithm>
#include <optional>

namespace {

// Month tables are indexed by month minus one, and day tables by dayOfWeek() minus one, Monday
// first.
const char *const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char *const kLongMonths[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                   "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
const char *const kShortDays[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
const char *const kLongDays[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                 "sexta-feira",   "sábado",      "domingo"};

QString Padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Reads an unsigned number of at most maxDigits digits.
bool ReadNumber(QStringView text, qsizetype &pos, int maxDigits, int &value, int &digits)
{
    value = 0;
    digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos].unicode() >= u'0' &&
           text[pos].unicode() <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    // Failing means no digit was read, and pos has not moved.
    return digits > 0;
}

void SkipBlanks(QStringView text, qsizetype &pos)
{
    // Only the space character counts as a blank here.
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
}

} // namespace

QString FormatDateTime(const QString &format, const QDateTime &value)
{
    return FormatDateTime(format, value, FormatSettings());
}

QString FormatDateTime(const QString &format, const QDate &value)
{
    return FormatDateTime(format, QDateTime(value, QTime(0, 0)));
}

QString FormatDateTime(const QString &format, const QTime &value)
{
    // A time alone is a time on day zero, as in the original date-time type.
    return FormatDateTime(format, QDateTime(QDate(1899, 12, 30), value));
}

QString FormatDateTime(const QString &format, const QDateTime &value, const TFormatSettings &settings)
{
    // A missing date or time is the zero date-time, so day and month names always exist.
    const QDate date = value.date().isValid() ? value.date() : QDate(1899, 12, 30);
    const QTime time = value.time().isValid() ? value.time() : QTime(0, 0);
    QString out;
    QChar lastToken;
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar ch = format[i];
        // Text between matching quotes is copied without its quotes, and an unclosed quote copies
        // the rest of the picture.
        if (ch == u'"' || ch == u'\'') {
            const qsizetype close = format.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? n : close;
            out.append(QStringView(format).sliced(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const QChar token = ch.toUpper();
        qsizetype run = 1;
        // Counts the run of the same letter in either case, so dD is read like dd.
        while (i + run < n && format[i + run].toUpper() == token)
            ++run;
        switch (token.unicode()) {
        case u'D':
            // On the fifth, d gives 5 and dd gives 05; ddd gives the short day name and four or
            // more D the long one.
            if (run == 1 || run == 2)
                out.append(Padded(date.day(), static_cast<int>(run)));
            else if (run == 3)
                out.append(QString::fromUtf8(kShortDays[date.dayOfWeek() - 1]));
            else
                out.append(QString::fromUtf8(kLongDays[date.dayOfWeek() - 1]));
            break;
        case u'M':
            // Any letter run in between, such as the D in hh dd mm, turns M back into a month.
            if (run <= 2 && lastToken == u'H')
                out.append(Padded(time.minute(), static_cast<int>(run)));
            else if (run <= 2)
                out.append(Padded(date.month(), static_cast<int>(run)));
            else if (run == 3)
                out.append(QString::fromUtf8(kShortMonths[date.month() - 1]));
            else
                out.append(QString::fromUtf8(kLongMonths[date.month() - 1]));
            break;
        case u'Y':
            // A run of y or yy gives the last two digits (2005 gives 05); three or more Y give
            // four digits.
            out.append(run <= 2 ? Padded(date.year() % 100, 2) : Padded(date.year(), 4));
            break;
        case u'H':
            out.append(Padded(time.hour(), run >= 2 ? 2 : 1));
            break;
        case u'N':
            out.append(Padded(time.minute(), run >= 2 ? 2 : 1));
            break;
        case u'S':
            out.append(Padded(time.second(), run >= 2 ? 2 : 1));
            break;
        case u'Z':
            // Both z and zz give milliseconds unpadded; zzz and longer pad to three digits.
            out.append(Padded(time.msec(), run >= 3 ? 3 : 1));
            break;
        case u'/':
            // Each / or : in the picture becomes the settings' separator, repeated as often as it
            // appears.
            out.append(QString(run, settings.DateSeparator));
            break;
        case u':':
            out.append(QString(run, settings.TimeSeparator));
            break;
        default:
            // Any other run, including letters with no meaning here, is copied unchanged.
            out.append(QStringView(format).sliced(i, run));
            break;
        }
        // "m" right after an hour means minutes; only letters count as the previous token.
        if (token.isLetter())
            lastToken = token;
        i += run;
    }
    return out;
}

bool TryStrToDateTime(const QString &text, QDateTime &value)
{
    return TryStrToDateTime(text, value, FormatSettings());
}

namespace {

// The date at pos: two or three numbers in the short date format's order, the year left out or
// written with two digits read near the current year; pos ends after it.
std::optional<QDate> ReadDate(QStringView text, qsizetype &pos, const TFormatSettings &settings)
{
    // Order of day, month and year as in the short date format.
    const QString order = settings.ShortDateFormat.toUpper();
    // The first D, M and Y in the short date format give each part's position, and a missing
    // letter falls back to day, month, year order.
    const qsizetype d = order.indexOf(u'D'), m = order.indexOf(u'M'), y = order.indexOf(u'Y');
    QList<QPair<qsizetype, QChar>> parts{{d < 0 ? 0 : d, u'D'}, {m < 0 ? 1 : m, u'M'}, {y < 0 ? 2 : y, u'Y'}};
    std::sort(parts.begin(), parts.end());

    int numbers[3] = {0, 0, 0};
    int yearDigits = 0;
    int count = 0;
    // Reads up to three numbers of at most four digits each, each after the date separator. A
    // missing separator ends the date, while a missing number after a separator fails it.
    for (; count < 3; ++count) {
        if (count > 0) {
            if (pos >= text.size() || text[pos] != settings.DateSeparator)
                break;
            ++pos;
        }
        int digits = 0;
        if (!ReadNumber(text, pos, 4, numbers[count], digits))
            return std::nullopt;
        if (parts[count].second == u'Y')
            yearDigits = digits;
    }
    int day = 0, month = 0, year = QDate::currentDate().year();
    int filled = 0;
    // Hands the numbers out in picture order: with dd/mm/yyyy and / as separator, 5/3 gives day 5
    // and month 3 of the current year.
    for (int k = 0; k < 3; ++k) {
        // With two numbers the year is left out and the current one is used.
        if (count == 2 && parts[k].second == u'Y')
            continue;
        if (filled >= count)
            return std::nullopt;
        const int number = numbers[filled++];
        if (parts[k].second == u'D')
            day = number;
        else if (parts[k].second == u'M')
            month = number;
        else
            year = number;
    }
    if (count < 2)
        return std::nullopt;
    if (count == 3 && yearDigits <= 2) {
        // Two-digit years fall within 50 years of the current year.
        const int base = QDate::currentDate().year() - 50;
        // For a current year of 2040 the base is 1990, so 95 becomes 1995, while 10 becomes 1910,
        // falls below the base and ends as 2010.
        year += base / 100 * 100;
        if (year < base)
            year += 100;
    }
    // An impossible day such as 31 in month 4 fails the whole parse rather than rolling over.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The time at pos: hours and minutes, optionally seconds and milliseconds; pos ends after it.
std::optional<QTime> ReadTime(QStringView text, qsizetype &pos, const TFormatSettings &settings)
{
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    // Hours and minutes are required, each one or two digits, with the time separator between
    // them.
    if (!ReadNumber(text, pos, 2, hour, digits))
        return std::nullopt;
    if (pos >= text.size() || text[pos] != settings.TimeSeparator)
        return std::nullopt;
    ++pos;
    if (!ReadNumber(text, pos, 2, minute, digits))
        return std::nullopt;
    if (pos < text.size() && text[pos] == settings.TimeSeparator) {
        ++pos;
        if (!ReadNumber(text, pos, 2, second, digits))
            return std::nullopt;
        // Milliseconds follow a dot or the decimal separator and are read as a number of up to
        // three digits.
        if (pos < text.size() && (text[pos] == u'.' || text[pos] == settings.DecimalSeparator)) {
            ++pos;
            if (!ReadNumber(text, pos, 3, msec, digits))
                return std::nullopt;
        }
    }
    const QTime time(hour, minute, second, msec);
    // An hour of 24 or a minute of 60 makes the time invalid and fails the parse.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

bool TryStrToDateTime(const QString &text, QDateTime &value, const TFormatSettings &settings)
{
    qsizetype pos = 0;
    SkipBlanks(text, pos);
    const std::optional<QDate> date = ReadDate(text, pos, settings);
    if (!date)
        return false;
    QTime time(0, 0);
    SkipBlanks(text, pos);
    // With only blanks after the date the time is midnight; anything else must be a whole time
    // followed only by blanks.
    if (pos < text.size()) {
        const std::optional<QTime> read = ReadTime(text, pos, settings);
        if (!read)
            return false;
        time = *read;
        SkipBlanks(text, pos);
        if (pos != text.size())
            return false;
    }
    // value is written only on success; on failure it keeps what the caller passed in.
    value = QDateTime(*date, time);
    return true;
}

QDateTime StrToDateTime(const QString &text)
{
    QDateTime value;
    if (!TryStrToDateTime(text, value))
        throw EPakumoError(QStringLiteral("'%1' não é uma data e hora válida").arg(text));
    return value;
}
