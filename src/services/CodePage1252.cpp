/*
 * Converts between QChar and Windows-1252 through two generated tables. A byte indexes the
 * 256-entry table directly. A character is found by binary search in the table ordered by Unit, so
 * that table must stay sorted.
 */
#include "CodePage1252.h"

#include "CodePage1252Table.h"

#include <QStringDecoder>

#include <algorithm>

char ToWindows1252(QChar ch)
{
    const char16_t unit = ch.unicode();
    const auto *begin = cp1252::kUnitToByte;
    const auto *end = cp1252::kUnitToByte + cp1252::kUnitToByteCount;
    const auto *it = std::lower_bound(begin, end, unit,
                                      [](const cp1252::UnitToByte &e, char16_t u) { return e.Unit < u; });
    // Surrogates are never in the table, so each half of a pair becomes "?" as on Windows.
    if (it == end || it->Unit != unit)
        return '?';
    return static_cast<char>(it->Byte);
}

QByteArray ToWindows1252(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text)
        bytes.append(ToWindows1252(ch));
    return bytes;
}

QChar FromWindows1252(char byte)
{
    // The unsigned cast puts bytes from 0x80 up at indices 128 to 255 rather than negative ones.
    return QChar(cp1252::kByteToUnit[static_cast<unsigned char>(byte)].Unit);
}

QString FromWindows1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text.append(FromWindows1252(byte));
    return text;
}

QString FromUtf8OrWindows1252(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence sends the whole input to Windows-1252.
    return utf8.hasError() ? FromWindows1252(bytes) : text;
}
