#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class TMemTable;

// Phone number without its first two characters (the country code); "" for two characters or fewer.
QString retornaFoneTratado(const QString &fone);
// Only the characters "0" to "9" of txt, in order.
QString SoNumero(const QString &txt);
// Removes Portuguese accents, turns quotes into blanks and ordinal indicators into ".",
// after passing each character through Windows-1252 (best fit, otherwise "?").
QString Acentos(const QString &Txt);
// Scrambles/descrambles a settings value: Windows-1252 bytes (first 255) exclusive-or 0x4B.
QString Desencripta(const QString &Texto);
// The program's version, "major.minor.release.build".
QString VersaoExe();
// The system's temporary folder, ending in a path separator.
QString getTempDir();
// The machine's first local IPv4 address in dotted form ("" when it has none).
QString getIPMaquina();
// Extracts every entry of ZipName below Destination; true also when ZipName does not exist.
// Raises EPakumoError for a damaged archive, a file that cannot be written, or an entry whose
// name would leave Destination (then nothing at all is extracted).
bool UnZip(const QString &ZipName, const QString &Destination);
// Replaces the records of aDataset by one record per element of the JSON array aJSON (a single
// object is taken as an array of one); columns are added as members need them. "" leaves aDataset
// untouched. Raises EPakumoError when the text is not a JSON array.
void loadDataset(TMemTable &aDataset, const QString &aJSON);
// The member campo of the JSON object json as text ("" when missing); raises EPakumoError when
// json is not a JSON object.
QString getValor(const QString &campo, const QString &json);

// Splits text into pieces at any of the separator characters, skipping leading blank characters
// of each piece. CR and LF always separate and are blanks; a quoted stretch ('...' or "...")
// is not split and keeps its quotes; empty pieces are dropped; trailing blanks stay.
// Only characters up to code 255 act as separators or blanks.
QStringList SplitTokens(QStringView text, QStringView separators, QStringView blanks = {});
// Splits text at every separator outside a quoted stretch, as it is: empty pieces and quotes stay,
// and there is always at least one piece.
QStringList SplitQuoted(QStringView text, QChar separator);
