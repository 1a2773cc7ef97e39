/*
 * Formats and parses floating-point numbers with the separators of one process-wide
 * TFormatSettings. A value is first turned into a Decimal of at most 15 significant digits, then
 * rounded and split into integer and fraction digits. FormatSection lays those digits into a
 * picture whose shape ReadPicture has measured, while FloatToStr prints the Decimal directly in
 * fixed or E notation. TryStrToFloat goes the other way, rewriting the text as plain ASCII for
 * std::from_chars. SetFormatSettings overwrites the shared settings, and TFormatSettingsOverride
 * saves and restores them.
 */
#include "FormatSettings.h"

#include "PakumoError.h"
#include "funcoes.h"

#include <charconv>
#include <cmath>

namespace {

TFormatSettings &Current()
{
    // A function-local static is built on first use, and every reference FormatSettings() handed
    // out sees later SetFormatSettings changes.
    static TFormatSettings settings;
    return settings;
}

// A finite value as up to 15 significant decimal digits: value = 0.Digits x 10^Exponent.
struct Decimal
{
    QByteArray Digits; // no leading zeros; empty for zero
    int Exponent = 0;
    bool Negative = false;
};

Decimal ToDecimal(double value)
{
    Decimal result;
    result.Negative = std::signbit(value);
    if (value == 0.0)
        return result;
    char buffer[64];
    // Scientific notation with 14 decimals means 15 significant digits, which hides the binary
    // error: 2.345, stored just below it, comes out as 2.34500000000000e+00.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer)); // d.ddddddddddddddde±x
    const std::size_t e = text.find('e');
    int exponent = 0;
    // from_chars rejects a leading plus, so it is skipped.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    for (const char ch : text.substr(0, e)) {
        if (ch != '.')
            result.Digits.append(ch);
    }
    while (result.Digits.endsWith('0'))
        result.Digits.chop(1);
    // d.ddd×10^x equals 0.dddd×10^(x+1): 1234.5 gives digits 12345 and Exponent 4.
    result.Exponent = exponent + 1;
    return result;
}

// Rounds half away from zero, keeping `decimals` digits after the point.
Decimal Round(Decimal number, int decimals)
{
    // keep is how many digits survive: 2.345 to two decimals keeps 3 of the digits 2345, and the
    // dropped 5 rounds 234 up to 235.
    const int keep = number.Exponent + decimals;
    if (keep >= number.Digits.size())
        return number;
    // A negative keep means the first digit lies more than one place past the last kept decimal,
    // so the value rounds to zero.
    if (keep < 0) {
        number.Digits.clear();
        return number;
    }
    const bool up = number.Digits[keep] >= '5';
    number.Digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && number.Digits[i] == '9') {
            number.Digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            number.Digits[i] = static_cast<char>(number.Digits[i] + 1);
        } else {
            // Carrying out of every digit adds a leading 1. For 0.005 to two decimals, keep is 0,
            // so the 5 is dropped and rounds up. The result is digits 1 with Exponent -1, that is
            // 0.01.
            number.Digits.prepend('1');
            ++number.Exponent;
        }
    }
    while (number.Digits.endsWith('0'))
        number.Digits.chop(1);
    return number;
}

// Digits before the point ("" for a value below one) and after it (exactly `decimals`).
void Split(const Decimal &number, int decimals, QByteArray &integer, QByteArray &fraction)
{
    integer.clear();
    fraction.clear();
    if (number.Digits.isEmpty()) {
        fraction = QByteArray(decimals, '0');
        return;
    }
    for (int i = 0; i < number.Exponent; ++i)
        integer.append(i < number.Digits.size() ? number.Digits[i] : '0');
    for (int i = 0; i < decimals; ++i) {
        const int index = number.Exponent + i;
        // Positions before the first digit are zeros: 0.05 has Exponent -1, so two decimals read
        // indices -1 and 0 and give 05.
        fraction.append(index >= 0 && index < number.Digits.size() ? number.Digits[index] : '0');
    }
}

// A picture's sections: positive;negative;zero.
QStringList Sections(const QString &format)
{
    return SplitQuoted(format, u';');
}

// What a section's picture asks for: placeholders before and after the point, mandatory digits
// on either side, and whether the integer digits are grouped.
struct TPicture
{
    int IntegerPlaces = 0;
    int MinInteger = 0;
    int DecimalPlaces = 0;
    int MinDecimals = 0;
    bool Grouping = false;
};

TPicture ReadPicture(const QString &section)
{
    TPicture picture;
    bool seenPoint = false, seenZero = false;
    QChar quote;
    for (const QChar ch : section) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else if (ch == u'0' || ch == u'#') {
            if (seenPoint) {
                ++picture.DecimalPlaces;
                // MinDecimals is the position of the last 0 after the point, so 0.0# keeps one
                // decimal and drops the second when it is zero.
                if (ch == u'0')
                    picture.MinDecimals = picture.DecimalPlaces;
            } else {
                ++picture.IntegerPlaces;
                // Every integer placeholder from the first 0 onward is mandatory. #,##0.00 gives
                // four integer places, one of them mandatory, two mandatory decimals, and
                // grouping.
                seenZero = seenZero || ch == u'0';
                if (seenZero)
                    ++picture.MinInteger;
            }
        } else if (ch == u',' && !seenPoint) {
            picture.Grouping = true;
        } else if (ch == u'.') {
            seenPoint = true;
        }
    }
    return picture;
}

QString FormatSection(const QString &section, double value, bool withSign, const TFormatSettings &settings)
{
    const TPicture picture = ReadPicture(section);
    const int integerPlaces = picture.IntegerPlaces, decimalPlaces = picture.DecimalPlaces;
    const bool grouping = picture.Grouping;
    const Decimal number = Round(ToDecimal(value), decimalPlaces);
    QByteArray integer, fraction;
    Split(number, decimalPlaces, integer, fraction);
    while (integer.size() < picture.MinInteger)
        integer.prepend('0');
    while (fraction.size() > picture.MinDecimals && fraction.endsWith('0'))
        fraction.chop(1);

    QString out;
    // A value that rounds to zero loses its minus sign, so -0.001 under 0.00 shows 0.00.
    if (withSign && number.Negative && !number.Digits.isEmpty())
        out.append(u'-');
    const int digits = static_cast<int>(integer.size());
    int placeholder = 0, decimalIndex = 0;
    bool pointWritten = false, seenPoint = false;
    QChar quote;
    // A thousand separator follows a digit whenever the number of digits to its right is a nonzero
    // multiple of three.
    auto writeDigit = [&](int index) {
        out.append(QLatin1Char(integer[index]));
        const int fromRight = digits - 1 - index;
        if (grouping && fromRight > 0 && fromRight % 3 == 0)
            out.append(settings.ThousandSeparator);
    };
    for (const QChar ch : section) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                out.append(ch);
            continue;
        }
        if (ch == u'"' || ch == u'\'') {
            quote = ch;
        } else if ((ch == u'0' || ch == u'#') && !seenPoint) {
            // The first placeholder also takes every digit the picture has no room for.
            const int index = digits - (integerPlaces - placeholder);
            if (placeholder == 0) {
                for (int i = 0; i <= index; ++i)
                    writeDigit(i);
            } else if (index >= 0) {
                writeDigit(index);
            }
            ++placeholder;
        } else if (ch == u'0' || ch == u'#') {
            // The decimal separator is written only before the first fraction digit actually
            // shown, so a fraction trimmed to nothing leaves no separator.
            if (decimalIndex < fraction.size()) {
                if (!pointWritten) {
                    out.append(settings.DecimalSeparator);
                    pointWritten = true;
                }
                out.append(QLatin1Char(fraction[decimalIndex]));
            }
            ++decimalIndex;
        } else if (ch == u',' && !seenPoint) {
            // grouping, handled per digit
        } else if (ch == u'.') {
            // A picture without integer placeholders still shows the integer digits.
            if (integerPlaces == 0 && !seenPoint) {
                for (int i = 0; i < digits; ++i)
                    writeDigit(i);
            }
            seenPoint = true;
        } else {
            out.append(ch);
        }
    }
    return out;
}

bool Fail(double &value)
{
    // A failed parse leaves value at zero.
    value = 0;
    return false;
}

} // namespace

const TFormatSettings &FormatSettings()
{
    return Current();
}

void SetFormatSettings(const TFormatSettings &settings)
{
    Current() = settings;
}

TFormatSettingsOverride::TFormatSettingsOverride(const TFormatSettings &settings)
    : FSaved(FormatSettings())
{
    // The current settings are copied into FSaved before being replaced, and the destructor copies
    // them back, so nested overrides unwind in reverse order.
    SetFormatSettings(settings);
}

TFormatSettingsOverride::~TFormatSettingsOverride()
{
    SetFormatSettings(FSaved);
}

QString FormatFloat(const QString &format, double value)
{
    return FormatFloat(format, value, FormatSettings());
}

QString FormatFloat(const QString &format, double value, const TFormatSettings &settings)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN")
               : value > 0       ? QStringLiteral("INF")
                                 : QStringLiteral("-INF");
    // Sections: positive;negative;zero. The negative section shows the value without a sign.
    const QStringList sections = Sections(format);
    // Sections are chosen on the raw value: 0.001 under 0;;zero uses the first section and prints
    // 0, since only an exact zero picks the third.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return FormatSection(sections[1], -value, false, settings);
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return FormatSection(sections[2], value, false, settings);
    return FormatSection(sections[0], value, true, settings);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

QString FloatToStr(double value, const TFormatSettings &settings)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN")
               : value > 0       ? QStringLiteral("INF")
                                 : QStringLiteral("-INF");
    const Decimal number = ToDecimal(value);
    if (number.Digits.isEmpty())
        return QStringLiteral("0");
    QString out;
    if (number.Negative)
        out.append(u'-');
    const QString digits = QString::fromLatin1(number.Digits);
    // E notation takes values from 10^15 up (Exponent above 15) and those below 0.00001: 1e20
    // prints 1E20 and 0.000001 prints 1E-6.
    if (number.Exponent > 15 || std::fabs(value) < 0.00001) {
        // d[,ddd]E[-]x
        out.append(digits[0]);
        if (digits.size() > 1)
            out.append(settings.DecimalSeparator).append(digits.mid(1));
        out.append(u'E').append(QString::number(number.Exponent - 1));
        return out;
    }
    // Fixed notation, with S standing for the decimal separator: 0.05 (Exponent -1) gives 0S05,
    // 1500 (digits 15, Exponent 4) gives 1500, and 12.5 gives 12S5.
    if (number.Exponent <= 0) {
        out.append(u'0')
            .append(settings.DecimalSeparator)
            .append(QString(-number.Exponent, u'0'))
            .append(digits);
    } else if (number.Exponent >= digits.size()) {
        out.append(digits).append(QString(number.Exponent - digits.size(), u'0'));
    } else {
        out.append(digits.left(number.Exponent))
            .append(settings.DecimalSeparator)
            .append(digits.mid(number.Exponent));
    }
    return out;
}

bool TryStrToFloat(const QString &text, double &value)
{
    return TryStrToFloat(text, value, FormatSettings());
}

bool TryStrToFloat(const QString &text, double &value, const TFormatSettings &settings)
{
    // [blanks][sign]digits[separator digits][E[sign]digits][blanks], with at least one digit.
    QByteArray ascii;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped around the number, so a tab makes the parse fail.
    while (i < n && text[i] == u' ')
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ascii.append(static_cast<char>(text[i++].unicode()));
    int mantissaDigits = 0;
    // isDigit alone also accepts other scripts' digits; the code-point check keeps only the ASCII
    // ones that from_chars can read.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ascii.append(static_cast<char>(text[i++].unicode()));
        ++mantissaDigits;
    }
    // The settings' decimal separator is rewritten as the dot that from_chars expects.
    if (i < n && text[i] == settings.DecimalSeparator) {
        ascii.append('.');
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ascii.append(static_cast<char>(text[i++].unicode()));
            ++mantissaDigits;
        }
    }
    // The mantissa needs at least one digit, so a lone sign or separator fails.
    if (mantissaDigits == 0)
        return Fail(value);
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ascii.append('e');
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ascii.append(static_cast<char>(text[i++].unicode()));
        int exponentDigits = 0;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ascii.append(static_cast<char>(text[i++].unicode()));
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return Fail(value);
    }
    while (i < n && text[i] == u' ')
        ++i;
    if (i != n)
        return Fail(value);
    const char *begin = ascii.constData() + (ascii.startsWith('+') ? 1 : 0);
    double parsed = 0;
    const auto [end, ec] = std::from_chars(begin, ascii.constData() + ascii.size(), parsed);
    // A value outside the range of double makes from_chars report an error, and the parse fails.
    if (ec != std::errc() || end != ascii.constData() + ascii.size())
        return Fail(value);
    value = parsed;
    return true;
}

double StrToFloat(const QString &text)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EPakumoError(QStringLiteral("'%1' não é um valor numérico válido").arg(text));
    return value;
}

double StrToFloatDef(const QString &text, double defaultValue)
{
    double value = 0;
    // On failure the default is returned, not the zero that TryStrToFloat leaves.
    return TryStrToFloat(text, value) ? value : defaultValue;
}
