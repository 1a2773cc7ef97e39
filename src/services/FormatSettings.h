#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Regional settings every number and date text of the program goes through.
struct TFormatSettings final
{
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    // Gives the order of day, month and year when reading dates ("dd/mm/yyyy": day first).
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");

    static TFormatSettings Brazilian() { return {}; }
};

// The process-wide settings (Brazilian unless changed). Change them only while no other thread
// formats or reads numbers: at start-up or in a test.
const TFormatSettings &FormatSettings();
void SetFormatSettings(const TFormatSettings &settings);

// Replaces the process-wide settings for its lifetime (tests).
class TFormatSettingsOverride final
{
public:
    explicit TFormatSettingsOverride(const TFormatSettings &settings);
    ~TFormatSettingsOverride();
    TFormatSettingsOverride(const TFormatSettingsOverride &) = delete;
    TFormatSettingsOverride &operator=(const TFormatSettingsOverride &) = delete;

private:
    TFormatSettings FSaved;
};

// Number picture formats: "0" digit, "#" optional digit, "," groups thousands (anywhere in the
// integer part), "." decimal point; any other text (or text in quotes) is copied as it is:
// "#,##0.00", "R$ #,##0.00", "0000", "0%", "0.000 KBs". Rounds half away from zero on the shown
// decimals ("0.00" of 0.125 gives 0,13). The "," and "." of the picture become the settings'
// separators in the result.
QString FormatFloat(const QString &format, double value);
QString FormatFloat(const QString &format, double value, const TFormatSettings &settings);

// Date and time patterns, case-insensitive: d dd, m mm (minutes right after an hour), mmm mmmm,
// yy yyyy, h hh, n nn, s ss, z zzz; "/" and ":" become the settings' separators; text in quotes
// is copied. "dd/mm/yyyy", "hh:mm", "DD/MM/YYYY HH:NN:SS", "dd/mm/yy hh:nn:ss", "yymmdd_HH",
// "yyyymmdd_hhmm".
QString FormatDateTime(const QString &format, const QDateTime &value);
QString FormatDateTime(const QString &format, const QDateTime &value, const TFormatSettings &settings);
QString FormatDateTime(const QString &format, const QDate &value);
QString FormatDateTime(const QString &format, const QTime &value);

// Default number text: up to 15 significant digits, settings' decimal separator, no grouping,
// exponent form for very large or small values ("1234,5", "0,1", "1E20").
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings &settings);

// Text to number with the settings' decimal separator only: "15,5" reads as 15.5 while "15.50"
// and "1.234,5" do not read. Surrounding blanks, a sign and an exponent ("1,5E3") are accepted.
bool TryStrToFloat(const QString &text, double &value);
bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings);
// Raises EPakumoError when the text is not a number.
double StrToFloat(const QString &text);
double StrToFloatDef(const QString &text, double defaultValue);

// Date, optionally followed by a time ("01/01/1500 05:00:00", "31/12/24 23:59:59", "05/03/2024"),
// read in the order of ShortDateFormat with the settings' separators; two-digit years fall within
// 50 years of today.
bool TryStrToDateTime(const QString &text, QDateTime &value);
bool TryStrToDateTime(const QString &text, QDateTime &value, const TFormatSettings &settings);
// Raises EPakumoError when the text is not a date.
QDateTime StrToDateTime(const QString &text);
