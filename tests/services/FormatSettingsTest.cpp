/*
 * Checks the text conversions that follow a shared set of number and date settings: the global
 * settings returned by FormatSettings() default to Brazilian separators, and FormatFloat,
 * FloatToStr, StrToFloat, FormatDateTime and StrToDateTime all read them. A
 * TFormatSettingsOverride object swaps in other settings while it lives. When it is destroyed the
 * defaults come back, so checks on the defaults must run after the scope ends. The tables of cases
 * pin down picture formats, rounding, parsing rules and how a null date or time prints.
 */
#include "services/FormatSettings.h"

#include "services/PakumoError.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One picture-format case: the format text, the input value and the exact text expected under the
// default Brazilian settings.
struct FloatCase
{
    QString format;
    double value;
    QString expected;
};

TEST(FormatSettings, BrazilianByDefault)
{
    const TFormatSettings &settings = FormatSettings();
    EXPECT_EQ(settings.DecimalSeparator, u',');
    EXPECT_EQ(settings.ThousandSeparator, u'.');
    EXPECT_EQ(settings.DateSeparator, u'/');
    EXPECT_EQ(settings.TimeSeparator, u':');
}

TEST(FormatSettings, FormatFloatPictures)
{
    // Worked example: "#,##0.00" with 1234.5 groups thousands with '.' and gives two decimals
    // after ',', so the result is "1.234,50". -0.001 rounds to zero and prints with no minus sign.
    // "0000" pads to four digits but never cuts (12345 stays whole). "0%" does not multiply by 100
    // (50 gives "50%"). Quoted text is copied as is, and the part after ';' is the picture for
    // negatives, with no sign added (-3 gives "(3,00)").
    const std::vector<FloatCase> cases = {
        {u"#,##0.00"_s, 1234.5, u"1.234,50"_s},
        {u"R$#,##0.00"_s, 1234.5, u"R$1.234,50"_s},
        {u"R$ #,##0.00"_s, 1234.5, u"R$ 1.234,50"_s},
        {u"#,##0.00"_s, 1234567.891, u"1.234.567,89"_s},
        {u"#,##0.00"_s, 0, u"0,00"_s},
        {u"#,##0.00"_s, 0.5, u"0,50"_s},
        {u"#,##0.00"_s, 999.999, u"1.000,00"_s},
        {u"#,##0.00"_s, -1234.5, u"-1.234,50"_s},
        {u"#,##0.00"_s, -0.001, u"0,00"_s},
        {u"#,##0.0"_s, 5.234, u"5,2"_s},
        {u"#,##0.0"_s, 12345.67, u"12.345,7"_s},
        {u"0000"_s, 7, u"0007"_s},
        {u"0000"_s, 45, u"0045"_s},
        {u"0000"_s, 0, u"0000"_s},
        {u"0000"_s, 12345, u"12345"_s},
        {u"0%"_s, 50, u"50%"_s},
        {u"0%"_s, 99.5, u"100%"_s},
        {u"0.000 KBs"_s, 1000, u"1000,000 KBs"_s},
        {u"0.000 KBs"_s, 1.0 / 1024, u"0,001 KBs"_s},
        {u"#.##"_s, 5, u"5"_s},
        {u"#.##"_s, 5.1, u"5,1"_s},
        {u"\"R$\" 0.00"_s, 2, u"R$ 2,00"_s},
        {u"0.00;(0.00)"_s, -3, u"(3,00)"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format.toStdString() << " " << c.value;
}

// Half cases round away from zero, including -2.5 to -3. 1.005 and 2.675 have no exact binary
// value and sit just below the half, yet they must still give "1,01" and "2,68".
TEST(FormatSettings, FormatFloatRoundsHalfAwayFromZero)
{
    const std::vector<FloatCase> cases = {
        {u"0.00"_s, 0.125, u"0,13"_s}, {u"0.00"_s, -0.125, u"-0,13"_s}, {u"0.00"_s, 1.005, u"1,01"_s},
        {u"0.00"_s, 2.675, u"2,68"_s}, {u"0"_s, 2.5, u"3"_s},           {u"0"_s, 3.5, u"4"_s},
        {u"0"_s, -2.5, u"-3"_s},       {u"0.0"_s, 0.05, u"0,1"_s},      {u"0.00"_s, 0.004999, u"0,00"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format.toStdString() << " " << c.value;
}

TEST(FormatSettings, FormatsFollowTheSwitchedSettings)
{
    // The switch turns the roles of '.' and ',' around, and the date and time separators change as
    // well.
    TFormatSettings us;
    us.DecimalSeparator = u'.';
    us.ThousandSeparator = u',';
    us.DateSeparator = u'-';
    us.TimeSeparator = u'.';
    {
        // While this object lives, every function below reads the swapped settings instead of the
        // Brazilian ones.
        TFormatSettingsOverride scope(us);
        EXPECT_EQ(FormatFloat(u"R$#,##0.00"_s, 1234.5), u"R$1,234.50"_s);
        EXPECT_EQ(FloatToStr(-8.05), u"-8.05"_s);
        // '/' and ':' in a pattern stand for the current date and time separators: "dd/mm/yy
        // hh:nn:ss" gives "05-03-24 07.08.09".
        EXPECT_EQ(FormatDateTime(u"dd/mm/yy hh:nn:ss"_s, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))),
                  u"05-03-24 07.08.09"_s);
        double value = 0;
        EXPECT_TRUE(TryStrToFloat(u"15.50"_s, value));
        EXPECT_DOUBLE_EQ(value, 15.5);
        // Only the active decimal separator is accepted, so the Brazilian "15,5" fails here.
        EXPECT_FALSE(TryStrToFloat(u"15,5"_s, value));
    }
    // The scope has ended, so the Brazilian defaults apply again.
    EXPECT_EQ(FormatFloat(u"#,##0.00"_s, 1234.5), u"1.234,50"_s);
}

// FloatToStr uses no grouping and keeps up to 15 significant digits (1/3 gives fifteen 3s). Large
// and tiny values switch to "E" notation, with the decimal separator kept in the mantissa
// ("1,5E-7").
TEST(FormatSettings, FloatToStrUsesTheDecimalSeparator)
{
    const std::vector<std::pair<double, QString>> cases = {
        {0, u"0"_s},       {1234.5, u"1234,5"_s}, {-8.05, u"-8,05"_s},
        {0.1, u"0,1"_s},   {100, u"100"_s},       {1.0 / 3, u"0,333333333333333"_s},
        {1e20, u"1E20"_s}, {1.5e-7, u"1,5E-7"_s}, {123456789012345.0, u"123456789012345"_s},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(FloatToStr(value), expected) << value;
}

TEST(FormatSettings, StrToFloatReadsOnlyTheDecimalSeparator)
{
    // Blanks around the number, a leading '+', a bare leading separator (",5" is 0.5) and an
    // exponent are all accepted.
    const std::vector<std::pair<QString, double>> good = {
        {u"15,5"_s, 15.5}, {u"-8,05"_s, -8.05}, {u" 42 "_s, 42},   {u"+1"_s, 1},
        {u",5"_s, 0.5},    {u"1,5E3"_s, 1500},  {u"5234"_s, 5234}, {u"-0"_s, 0},
    };
    for (const auto &[text, expected] : good) {
        // Each value starts at -1, so a passing parse must have overwritten it.
        double value = -1;
        EXPECT_TRUE(TryStrToFloat(text, value)) << text.toStdString();
        EXPECT_DOUBLE_EQ(value, expected) << text.toStdString();
        EXPECT_DOUBLE_EQ(StrToFloat(text), expected);
    }
    // Grouping dots, empty or blank text, a second separator, trailing junk, an incomplete
    // exponent, a doubled sign and non-ASCII digits are all rejected.
    const QStringList bad = {u"15.50"_s, u"1.234,5"_s, u""_s,  u" "_s,   u"abc"_s, u"1,2,3"_s,
                             u"12a"_s,   u"1E"_s,      u","_s, u"--1"_s, u"١٢"_s};
    for (const QString &text : bad) {
        double value = -1;
        EXPECT_FALSE(TryStrToFloat(text, value)) << text.toStdString();
        EXPECT_THROW(StrToFloat(text), EPakumoError) << text.toStdString();
        // StrToFloatDef returns the given default where StrToFloat would throw.
        EXPECT_DOUBLE_EQ(StrToFloatDef(text, 7), 7);
    }
}

// Pattern letters are matched without regard to case. "mm" after an hour means minutes ("hh:mm"
// gives "07:08"), and "nn" is always minutes. Single letters drop the leading zero, "zzz" prints
// three-digit milliseconds (45 gives "045"), and quoted text is copied as is.
TEST(FormatSettings, FormatDateTimePatterns)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
    const std::vector<std::pair<QString, QString>> cases = {
        {u"dd/mm/yyyy"_s, u"05/03/2024"_s},
        {u"hh:mm"_s, u"07:08"_s},
        {u"DD/MM/YYYY HH:NN:SS"_s, u"05/03/2024 07:08:09"_s},
        {u"dd/mm/yy hh:nn:ss"_s, u"05/03/24 07:08:09"_s},
        {u"yymmdd_HH"_s, u"240305_07"_s},
        {u"yyyymmdd_hhmm"_s, u"20240305_0708"_s},
        {u"d/m/yy h:n:s.zzz"_s, u"5/3/24 7:8:9.045"_s},
        {u"'dia' dd"_s, u"dia 05"_s},
    };
    for (const auto &[format, expected] : cases)
        EXPECT_EQ(FormatDateTime(format, when), expected) << format.toStdString();
    // The QTime-only and QDate-only overloads print the same way as a full date-time.
    EXPECT_EQ(FormatDateTime(u"hh:mm"_s, QTime(18, 0)), u"18:00"_s);
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy"_s, QDate(1500, 1, 1)), u"01/01/1500"_s);
}

TEST(FormatSettings, FormatDateTimeOfAMissingValueIsDayZero)
{
    // A value that was never set (a NULL column, an unset field) reads as the zero date-time.
    const QString format = u"ddd dddd dd/mmm/mmmm/yyyy hh:nn:ss.zzz"_s;
    // The zero date-time is 30 Dec 1899 at midnight, with Portuguese day and month names for
    // "ddd", "dddd", "mmm" and "mmmm".
    const QString zero = u"sáb sábado 30/dez/dezembro/1899 00:00:00.000"_s;
    EXPECT_EQ(FormatDateTime(format, QDateTime()), zero);
    EXPECT_EQ(FormatDateTime(format, QDate()), zero);
    EXPECT_EQ(FormatDateTime(format, QTime()), zero);
    // Only the null part reads as zero: a valid date with a null time prints that date at
    // midnight.
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy hh:nn"_s, QDateTime(QDate(2024, 3, 5), QTime())),
              u"05/03/2024 00:00"_s);
}

TEST(FormatSettings, StrToDateTimeReadsTheSettingsOrder)
{
    // The current century, for example 2024 / 100 * 100 = 2000. A date in century + 1 written with
    // a two-digit year must read back as that same year.
    const int century = QDate::currentDate().year() / 100 * 100;
    QDateTime value;
    ASSERT_TRUE(TryStrToDateTime(u"01/01/1500 05:00:00"_s, value));
    EXPECT_EQ(value, QDateTime(QDate(1500, 1, 1), QTime(5, 0)));
    // A two-digit year is taken to lie within 50 years of the current year, which is why only the
    // last two digits and that distance are checked.
    ASSERT_TRUE(TryStrToDateTime(u"31/12/24 23:59:59"_s, value));
    EXPECT_EQ(value.date().day(), 31);
    EXPECT_EQ(value.date().month(), 12);
    EXPECT_EQ(value.date().year() % 100, 24);
    EXPECT_LE(std::abs(value.date().year() - QDate::currentDate().year()), 50);
    // The time part is optional, and so are the seconds: a bare date gives midnight.
    ASSERT_TRUE(TryStrToDateTime(u"05/03/2024"_s, value));
    EXPECT_EQ(value, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    ASSERT_TRUE(TryStrToDateTime(u"05/03/2024 07:08"_s, value));
    EXPECT_EQ(value.time(), QTime(7, 8));
    ASSERT_TRUE(TryStrToDateTime(
        FormatDateTime(u"dd/mm/yy hh:nn:ss"_s, QDateTime(QDate(century + 1, 2, 3), QTime(4, 5, 6))), value));
    EXPECT_EQ(value, QDateTime(QDate(century + 1, 2, 3), QTime(4, 5, 6)));

    // The bad inputs are an impossible day (31 Feb), the year-first order under day-first
    // settings, hour 25, trailing junk and a lone number.
    for (const QString &bad :
         {u""_s, u"31/02/2024"_s, u"2024-03-05"_s, u"05/03/2024 25:00"_s, u"05/03/2024 x"_s, u"5"_s})
        EXPECT_FALSE(TryStrToDateTime(bad, value)) << bad.toStdString();
    EXPECT_THROW(StrToDateTime(u"amanhã"_s), EPakumoError);

    // Parsing follows the order set in ShortDateFormat, so with "yyyy-mm-dd" and '-' the
    // year-first text is accepted. The override lasts to the end of the test.
    TFormatSettings iso;
    iso.ShortDateFormat = u"yyyy-mm-dd"_s;
    iso.DateSeparator = u'-';
    TFormatSettingsOverride scope(iso);
    ASSERT_TRUE(TryStrToDateTime(u"2024-03-05 07:08:09"_s, value));
    EXPECT_EQ(value, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
}

} // namespace
