#include "services/funcoes.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QHostAddress>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TextCase
{
    QString input;
    QString expected;
};

TEST(Funcoes, retornaFoneTratadoDropsTheCountryCode)
{
    const std::vector<TextCase> cases = {
        {u"5581998765432"_s, u"81998765432"_s},
        {u"55"_s, u""_s},
        {u"5"_s, u""_s},
        {u""_s, u""_s},
        {u"551"_s, u"1"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(retornaFoneTratado(c.input), c.expected) << c.input.toStdString();
}

TEST(Funcoes, SoNumeroKeepsOnlyAsciiDigits)
{
    const std::vector<TextCase> cases = {
        {u"(81) 9 9876-5432"_s, u"81998765432"_s},
        {u"sem dígitos"_s, u""_s},
        // Other scripts' digits are not digits here.
        {u"1٢3４5"_s, u"135"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SoNumero(c.input), c.expected) << c.input.toStdString();
}

TEST(Funcoes, AcentosFollowsTheTable)
{
    const std::vector<TextCase> cases = {
        {u"São João d'Água nº 5"_s, u"Sao Joao d Agua n. 5"_s},
        {u"AÇÚCAR"_s, u"ACUCAR"_s},
        {u"Ñandú"_s, u"Ñandu"_s},
        {u"😀"_s, u"??"_s},
        {u"ÁÂÃÀáâãàÇçÉÊÈéêèÍÎÌíîìÓÔÕÒóôõòÚÛÙÜúûùü"_s, u"AAAAaaaaCcEEEeeeIIIiiiOOOOooooUUUUuuuu"_s},
        {u"ÄËÏÖäëïöñ"_s, u"ÄËÏÖäëïöñ"_s},
        {u"\"citação\" 1ª 2º"_s, u" citacao  1. 2."_s},
        // Windows-1252 characters outside the table stay.
        {u"€ – “x” ß Œ"_s, u"€ – “x” ß Œ"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Acentos(c.input), c.expected) << c.input.toStdString();
}

// Characters outside Windows-1252 become what Windows writes for them (bestfit1252.txt, WCTABLE):
// its best fit where it has one, otherwise "?"; then the accent table applies.
TEST(Funcoes, AcentosUsesTheWindowsBestFit)
{
    const std::vector<TextCase> cases = {
        {u"Ā"_s, u"A"_s},                   // U+0100 -> 0x41
        {u"ć"_s, u"c"_s},                   // U+0107 -> 0x63
        {u"Ł"_s, u"L"_s},                   // U+0141 -> 0x4c
        {u"ő"_s, u"o"_s},                   // U+0151 -> 0x6f
        {u"ţ"_s, u"t"_s},                   // U+0163 -> 0x74
        {u"Ǎ"_s, u"A"_s},                   // U+01CD -> 0x41
        {u"Ω"_s, u"O"_s},                   // U+03A9 -> 0x4f
        {u"α"_s, u"a"_s},                   // U+03B1 -> 0x61
        {u"∞"_s, u"8"_s},                   // U+221E -> 0x38
        {u"∅"_s, u"Ø"_s},                   // U+2205 -> 0xd8
        {u"⁰"_s, u"°"_s},                   // U+2070 -> 0xb0
        {u"Ａａ０"_s, u"Aa0"_s},            // U+FF21, U+FF41, U+FF10
        {u"‐"_s, u"-"_s},                   // U+2010 -> 0x2d
        {u"　"_s, u" "_s},                  // U+3000 -> 0x20
        {u"e\u0301"_s, u"e´"_s},            // combining acute U+0301 -> 0xb4
        {u"ʼ′"_s, u"  "_s},                 // U+02BC, U+2032 -> apostrophe, which the table blanks
        {u"Ș″≠⅓Ж中\uFFFD"_s, u"???????"_s}, // absent from the table
        {u"Ｓãｏ Ｐａｕｌｏ"_s, u"Sao Paulo"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Acentos(c.input), c.expected) << c.input.toStdString();
}

TEST(Funcoes, DesencriptaIsItsOwnInverse)
{
    const QStringList values = {
        u"erp"_s,           u"localhost"_s, u"318265"_s, u"Senha com ç, € e ~"_s, u"K"_s /* becomes byte 0 */,
        QString(255, u'x'), u""_s};
    for (const QString &value : values)
        EXPECT_EQ(Desencripta(Desencripta(value)), value) << value.toStdString();
    // Exclusive-or 0x4B on the Windows-1252 bytes: "a" (0x61) gives 0x2A "*", "é" (0xE9) gives 0xA2 "¢".
    EXPECT_EQ(Desencripta(u"aé"_s), u"*¢"_s);
    // Only the first 255 characters count.
    EXPECT_EQ(Desencripta(QString(300, u'x')).size(), 255);
}

TEST(Funcoes, VersaoExeIsTheBuiltVersion)
{
    const QString version = VersaoExe();
    EXPECT_EQ(version, QString::asprintf("%d.%d.%d.%d", PAKUMO_VERSION_MAJOR, PAKUMO_VERSION_MINOR,
                                         PAKUMO_VERSION_PATCH, PAKUMO_VERSION_TWEAK));
    EXPECT_EQ(version.split(u'.').size(), 4);
}

TEST(Funcoes, getTempDirEndsWithASeparator)
{
    const QString dir = getTempDir();
    EXPECT_TRUE(dir.endsWith(QDir::separator()));
    EXPECT_TRUE(QDir(dir).exists());
}

TEST(Funcoes, getIPMaquinaIsDottedIPv4)
{
    const QString ip = getIPMaquina();
    ASSERT_FALSE(ip.isEmpty());
    QHostAddress address;
    ASSERT_TRUE(address.setAddress(ip));
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
}

} // namespace
