/*
 * Text helpers for phone numbers, accents, scrambled settings values and quote-aware splitting.
 * Acentos and Desencripta follow the same path: convert to Windows-1252 bytes, rework each byte,
 * then convert back. SplitTokens and SplitQuoted both use PieceEnd to find where each piece ends,
 * and PieceEnd ignores separators inside quotes; nothing is kept between calls.
 */
#include "funcoes.h"

#include "CodePage1252.h"

QString retornaFoneTratado(const QString &fone)
{
    // "5511987" gives "11987".
    return fone.size() <= 2 ? QString() : fone.mid(2);
}

QString SoNumero(const QString &txt)
{
    QString digits;
    // The input length bounds the digit count, so appending never reallocates; "(11) 98-7" gives
    // "11987".
    digits.reserve(txt.size());
    for (const QChar ch : txt) {
        // Only ASCII digits: other Unicode digits are not part of a phone number.
        if (ch >= u'0' && ch <= u'9')
            digits.append(ch);
    }
    return digits;
}

namespace {

// Accent table on Windows-1252 bytes; characters not listed stay as they are.
char SemAcento(unsigned char byte)
{
    // Switching on the unsigned byte lets values above 0x7F meet their case labels; a signed char
    // would be negative and never match.
    switch (byte) {
    case 0xC0:
    case 0xC1:
    case 0xC2:
    case 0xC3:
        return 'A';
    case 0xE0:
    case 0xE1:
    case 0xE2:
    case 0xE3:
        return 'a';
    case 0xC7:
        return 'C';
    case 0xE7:
        return 'c';
    case 0xC8:
    case 0xC9:
    case 0xCA:
        return 'E';
    case 0xE8:
    case 0xE9:
    case 0xEA:
        return 'e';
    case 0xCC:
    case 0xCD:
    case 0xCE:
        return 'I';
    case 0xEC:
    case 0xED:
    case 0xEE:
        return 'i';
    case 0xD2:
    case 0xD3:
    case 0xD4:
    case 0xD5:
        return 'O';
    case 0xF2:
    case 0xF3:
    case 0xF4:
    case 0xF5:
        return 'o';
    case 0xD9:
    case 0xDA:
    case 0xDB:
    case 0xDC:
        return 'U';
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFC:
        return 'u';
    case '\'':
    case '"':
        return ' ';
    case 0xAA:
    case 0xBA:
        return '.';
    default:
        return static_cast<char>(byte);
    }
}

} // namespace

QString Acentos(const QString &Txt)
{
    // Converting first makes each accented letter a single byte that the table can map.
    QByteArray bytes = ToWindows1252(Txt);
    for (char &byte : bytes)
        byte = SemAcento(static_cast<unsigned char>(byte));
    return FromWindows1252(bytes);
}

QString Desencripta(const QString &Texto)
{
    constexpr char kChave = 0x4B;
    // Characters after the 255th are dropped.
    QByteArray bytes = ToWindows1252(QStringView(Texto).left(255));
    // The bytes are exclusive-ored with one fixed key, so passing the output through again
    // restores them.
    for (char &byte : bytes)
        byte = static_cast<char>(byte ^ kChave);
    return FromWindows1252(bytes);
}

namespace {

// Where the piece starting at pos ends: the first separator outside a quoted stretch ('...' or
// "..."), or the end of the text.
template <class IsSeparator>
qsizetype PieceEnd(QStringView text, qsizetype pos, const IsSeparator &isSeparator)
{
    // Null outside quotes, otherwise the opening quote, which alone can close the stretch. For
    // "a'b,c'd,e" with ',' as separator and pos 0, the result is 7.
    QChar quote;
    for (; pos < text.size(); ++pos) {
        const QChar ch = text[pos];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (isSeparator(ch)) {
            break;
        }
    }
    return pos;
}

} // namespace

QStringList SplitTokens(QStringView text, QStringView separators, QStringView blanks)
{
    // Only Latin-1 characters can act as separators or blanks; CR and LF always do.
    auto inSet = [](QChar ch, QStringView set) {
        return ch == u'\r' || ch == u'\n' || (ch.unicode() <= 0xFF && set.contains(ch));
    };

    QStringList pieces;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        while (pos < size && inSet(text[pos], blanks))
            ++pos;
        const qsizetype start = pos;
        pos = PieceEnd(text, pos, [&](QChar ch) { return inSet(ch, separators); });
        if (pos > start)
            pieces.append(text.sliced(start, pos - start).toString());
        // After a piece that reached the end, this step passes size and stops the loop. " a, ,b"
        // with separators "," and blanks " " gives "a" and "b"; the blank-only middle piece is
        // empty and dropped.
        ++pos; // past the separator
    }
    return pieces;
}

QStringList SplitQuoted(QStringView text, QChar separator)
{
    QStringList pieces;
    qsizetype pos = 0;
    // A do-while, so empty text gives one empty piece; pos <= size lets a trailing separator add a
    // last empty piece, so "a,,b," gives "a", "", "b", "".
    do {
        const qsizetype end = PieceEnd(text, pos, [separator](QChar ch) { return ch == separator; });
        pieces.append(text.sliced(pos, end - pos).toString());
        pos = end + 1;
    } while (pos <= text.size());
    return pieces;
}
