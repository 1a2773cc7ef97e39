/*
 * Checks TIniFile against real files in a temporary directory that each test gets from the
 * fixture. The fixture's write() and read() place and fetch the raw bytes of ERP.INI, so a test
 * fixes the exact line endings and encoding it starts from and expects back. The tests cover
 * reading defaults without creating the file, section and key lookup that ignores case but keeps
 * the written case, writes that change the file in place and keep comments and blank lines, typed
 * values, a Latin-1 file, and a write failure that raises EPakumoError.
 */
#include "services/IniFile.h"

#include "services/PakumoError.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    // Every path below lives in this directory, so a test cannot go on without it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // ERP.INI by default; any other name is a separate file in the same directory.
    QString path(const QString &name = u"ERP.INI"_s) const { return dir.filePath(name); }

    // Bytes go to disk unconverted, so CRLF versus LF and the encoding are exactly what the test
    // passes.
    void write(const QByteArray &content) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A missing file reads as an empty array, not a failure.
    QByteArray read() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, MissingFileAndKeysReadAsDefaults)
{
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(u"SERVIDOR"_s, u"SERVIDOR LOGADO"_s), u""_s);
    EXPECT_EQ(ini.ReadString(u"SERVIDOR"_s, u"SERVIDOR LOGADO"_s, u"x"_s), u"x"_s);
    EXPECT_EQ(ini.ReadInteger(u"Path Defines"_s, u"GPU"_s, 1), 1);
    EXPECT_TRUE(ini.ReadBool(u"Path Defines"_s, u"GPU"_s, true));
    EXPECT_FALSE(ini.SectionExists(u"SERVIDOR"_s));
    // Reading a missing file, even a missing key or section, must leave nothing on disk.
    EXPECT_FALSE(QFile::exists(path())) << "reading never creates the file";
}

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndKeptAsWritten)
{
    // Values lose surrounding blanks (" LOJA " reads "LOJA") and surrounding double quotes.
    // Accented key names match whatever their case ("interação" against "INTERAÇÃO").
    write("[Servidor]\r\nServidor Logado = LOJA \r\n[Tzapto Comp]\r\nUltima interação=01/01/24 10:00:00\r\n"
          "TZapto Versão=\"3.2.0.0\"\r\n");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(u"SERVIDOR"_s, u"SERVIDOR LOGADO"_s), u"LOJA"_s);
    EXPECT_EQ(ini.ReadString(u"tzapto comp"_s, u"ULTIMA INTERAÇÃO"_s), u"01/01/24 10:00:00"_s);
    EXPECT_EQ(ini.ReadString(u"Tzapto Comp"_s, u"TZapto Versão"_s), u"3.2.0.0"_s);
    // Key and section names come back as written in the file, in file order.
    EXPECT_EQ(ini.ReadSection(u"TZAPTO COMP"_s), (QStringList{u"Ultima interação"_s, u"TZapto Versão"_s}));
    EXPECT_EQ(ini.ReadSections(), (QStringList{u"Servidor"_s, u"Tzapto Comp"_s}));
    EXPECT_TRUE(ini.ValueExists(u"servidor"_s, u"servidor logado"_s));
    EXPECT_FALSE(ini.ValueExists(u"servidor"_s, u"outra"_s));
    // The stored text "01/01/24 10:00:00" is parsed by the date and time settings.
    EXPECT_EQ(ini.ReadDateTime(u"Tzapto Comp"_s, u"Ultima interação"_s, {}).time(), QTime(10, 0));
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile)
{
    // The file has comments, blank lines between sections and CRLF endings, all of which must
    // survive the writes.
    write("; configuracao do ERP\r\n[SERVIDOR]\r\nSERVIDOR "
          "LOGADO=LOJA\r\n\r\n[IMPRESSORAS]\r\nOUTRAS4=EPSON1\r\n"
          "; tipo abaixo\r\nTIPO4=EPSON\r\n\r\n[OUTRA]\r\nchave=valor\r\n");
    TIniFile ini(path());
    ini.WriteString(u"impressoras"_s, u"tipo4"_s, u"BEMATECH"_s);
    ini.WriteString(u"ATUALIZADOR"_s, u"CNPJ"_s, u"12.345.678/0001-90"_s);
    ini.WriteString(u"SERVIDOR"_s, u"NOVA CHAVE"_s, u"sim"_s);
    // A changed key is replaced on its own line and keeps the file's spelling (TIPO4). A new key
    // goes after the last key of its section, before the blank line. A new section is added at the
    // end, and CRLF is kept throughout.
    EXPECT_EQ(
        read(),
        QByteArray("; configuracao do ERP\r\n[SERVIDOR]\r\nSERVIDOR LOGADO=LOJA\r\nNOVA CHAVE=sim\r\n\r\n"
                   "[IMPRESSORAS]\r\nOUTRAS4=EPSON1\r\n; tipo abaixo\r\nTIPO4=BEMATECH\r\n\r\n"
                   "[OUTRA]\r\nchave=valor\r\n[ATUALIZADOR]\r\nCNPJ=12.345.678/0001-90\r\n"));
    EXPECT_EQ(TIniFile(path()).ReadString(u"ATUALIZADOR"_s, u"CNPJ"_s), u"12.345.678/0001-90"_s);
}

TEST_F(IniFileTest, TypedValuesAndNewFile)
{
    TIniFile ini(path(u"ConfTZapto.ini"_s));
    // WriteBool stores false as "0"; ReadBool reads "-1" as true.
    ini.WriteBool(u"Path Defines"_s, u"GPU"_s, false);
    ini.WriteInteger(u"Config NetWork"_s, u"ProxyPort"_s, 8080);
    ini.WriteString(u"Path Defines"_s, u"Auto Receiver attached"_s, u"-1"_s);
    ini.WriteString(u"Informacao"_s, u"Aplicativo vinculado"_s, u"/opt/pakumo/Pakumo"_s);
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    ini.WriteDateTime(u"Tzapto Comp"_s, u"Ultima interação"_s, when);

    TIniFile again(path(u"ConfTZapto.ini"_s));
    EXPECT_FALSE(again.ReadBool(u"path defines"_s, u"gpu"_s, true));
    EXPECT_EQ(again.ReadString(u"Path Defines"_s, u"GPU"_s), u"0"_s);
    EXPECT_EQ(again.ReadInteger(u"Config NetWork"_s, u"ProxyPort"_s, 0), 8080);
    EXPECT_TRUE(again.ReadBool(u"Path Defines"_s, u"Auto Receiver attached"_s, false));
    EXPECT_EQ(again.ReadDateTime(u"Tzapto Comp"_s, u"Ultima interação"_s, {}), when);
    // A value that is not a number makes ReadInteger return the given default.
    EXPECT_EQ(again.ReadInteger(u"Informacao"_s, u"Aplicativo vinculado"_s, 42), 42) << "not a number";

    // A value with a line break cannot add a key of its own.
    again.WriteString(u"Config NetWork"_s, u"ProxyUsername"_s, u"ana\r\n[SERVIDOR]\nSERVIDOR LOGADO=X"_s);
    // The line breaks in the value must not let it start a section or key of its own.
    EXPECT_FALSE(again.SectionExists(u"SERVIDOR"_s));
    EXPECT_EQ(again.ReadSection(u"Config NetWork"_s), (QStringList{u"ProxyPort"_s, u"ProxyUsername"_s}));

    again.DeleteKey(u"config network"_s, u"proxyport"_s);
    EXPECT_FALSE(again.ValueExists(u"Config NetWork"_s, u"ProxyPort"_s));
    again.EraseSection(u"CONFIG NETWORK"_s);
    EXPECT_FALSE(again.SectionExists(u"Config NetWork"_s));
    EXPECT_TRUE(again.SectionExists(u"Tzapto Comp"_s));
    EXPECT_TRUE(read().isEmpty()); // path() is ERP.INI, untouched by all this
}

TEST_F(IniFileTest, OlderAnsiFileIsRead)
{
    // The bytes 0xE7 and 0xE3 are ç and ã in Latin-1. The key is still found when looked up with
    // UTF-8 text.
    write("[Tzapto Comp]\nUltima intera\xE7\xE3o=01/01/24 10:00:00\n");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(u"Tzapto Comp"_s, u"Ultima interação"_s), u"01/01/24 10:00:00"_s);
}

TEST_F(IniFileTest, WriteFailureRaises)
{
    // The parent folder does not exist, so the file cannot be written.
    TIniFile ini(dir.filePath(u"falta/ERP.INI"_s));
    EXPECT_THROW(ini.WriteString(u"A"_s, u"b"_s, u"c"_s), EPakumoError);
}

} // namespace
