/*
 * Tests how TCSVImport turns text and files into a TMemTable: the first line gives the field names
 * and each later line gives one row. Case tables pair an input with the expected columns and rows.
 * The failure test loads a good table first, so it can prove that a failed import leaves the table
 * empty. The file test covers a missing file and three text encodings read through the same path.
 */
#include "services/CSVImport.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Collects one row in column order so a whole row can be compared with a single EXPECT_EQ.
QStringList Row(const TMemTable &table, int row)
{
    QStringList values;
    for (int column = 0; column < table.FieldCount(); ++column)
        values.append(table.Value(row, column));
    return values;
}

struct CsvCase
{
    const char *name;
    QString text;
    QStringList columns;
    std::vector<QStringList> rows;
};

TEST(CSVImport, ImportsTextIntoColumns)
{
    // Expected rules: short lines are padded with empty values and extra fields are dropped; an
    // empty leading field is dropped, shifting the rest left; quotes are kept and a separator
    // inside them does not split; header names lose only leading blanks ("b "), while values are
    // trimmed on both sides; \r\n, \r and \n each end a line, and a trailing newline adds no row;
    // values are cut to 100 characters.
    const std::vector<CsvCase> cases = {
        {"empty middle field", u"a;b;c\n1;;3"_s, {u"a"_s, u"b"_s, u"c"_s}, {{u"1"_s, u""_s, u"3"_s}}},
        {"short line", u"a;b;c\n1;2"_s, {u"a"_s, u"b"_s, u"c"_s}, {{u"1"_s, u"2"_s, u""_s}}},
        {"long line", u"a;b;c\n1;2;3;4"_s, {u"a"_s, u"b"_s, u"c"_s}, {{u"1"_s, u"2"_s, u"3"_s}}},
        {"leading separator shifts", u"a;b;c\n;2;3"_s, {u"a"_s, u"b"_s, u"c"_s}, {{u"2"_s, u"3"_s, u""_s}}},
        {"two empty fields",
         u"a;b;c;d\n1;;;4"_s,
         {u"a"_s, u"b"_s, u"c"_s, u"d"_s},
         {{u"1"_s, u""_s, u""_s, u"4"_s}}},
        {"quotes kept, separator inside",
         u"a;b\n\"x;y\";'z'"_s,
         {u"a"_s, u"b"_s},
         {{u"\"x;y\""_s, u"'z'"_s}}},
        {"header blanks", u"a; b ;c\n1; 2 ;3"_s, {u"a"_s, u"b "_s, u"c"_s}, {{u"1"_s, u"2"_s, u"3"_s}}},
        {"line ends",
         u"a;b\r\n1;2\r3;4\n5;6\n"_s,
         {u"a"_s, u"b"_s},
         {{u"1"_s, u"2"_s}, {u"3"_s, u"4"_s}, {u"5"_s, u"6"_s}}},
        {"header only", u"a;b"_s, {u"a"_s, u"b"_s}, {}},
        {"script header",
         u"Version_JS;Version_TZaptoMin;Version_CEF4Min\r\n3.2.1.0;3.2.0.0;78.3.0"_s,
         {u"Version_JS"_s, u"Version_TZaptoMin"_s, u"Version_CEF4Min"_s},
         {{u"3.2.1.0"_s, u"3.2.0.0"_s, u"78.3.0"_s}}},
        {"value cut to 100",
         u"a;b\n"_s + QString(150, u'x') + u";2"_s,
         {u"a"_s, u"b"_s},
         {{QString(100, u'x'), u"2"_s}}},
    };
    for (const auto &c : cases) {
        TCSVImport csv;
        ASSERT_TRUE(csv.ImportarCSV_viaTexto(c.text)) << c.name;
        const TMemTable &table = csv.Registros();
        EXPECT_EQ(table.FieldNames(), c.columns) << c.name;
        ASSERT_EQ(table.RecordCount(), static_cast<int>(c.rows.size())) << c.name;
        for (int row = 0; row < table.RecordCount(); ++row)
            EXPECT_EQ(Row(table, row), c.rows[static_cast<std::size_t>(row)]) << c.name;
    }
}

TEST(CSVImport, FailuresLeaveAnEmptyTable)
{
    // "a" and "A" count as duplicates, so names are compared without regard to case.
    const std::vector<std::pair<const char *, QString>> cases = {
        {"no lines", u""_s},
        {"empty line between data", u"a;b\n1;2\n\n3;4"_s},
        {"empty header", u";;\n1;2"_s},
        {"duplicate names", u"a;A\n1;2"_s},
    };
    for (const auto &[name, text] : cases) {
        TCSVImport csv;
        // A good import first, so the zero counts show that the failure cleared the earlier table.
        ASSERT_TRUE(csv.ImportarCSV_viaTexto(u"x;y\n1;2"_s));
        EXPECT_FALSE(csv.ImportarCSV_viaTexto(text)) << name;
        EXPECT_EQ(csv.Registros().RecordCount(), 0) << name;
        EXPECT_EQ(csv.Registros().FieldCount(), 0) << name;
    }
}

TEST(CSVImport, OtherSeparatorAndReuse)
{
    TCSVImport csv;
    EXPECT_EQ(csv.Separador(), u';');
    csv.SetSeparador(u',');
    // With ',' as the separator, ';' is ordinary text inside a value.
    ASSERT_TRUE(csv.ImportarCSV_viaTexto(u"nome,valor\nana,1;2"_s));
    EXPECT_EQ(csv.Registros().Value(0, u"valor"_s), u"1;2"_s);
    // A second import on the same object replaces the fields and rows instead of appending to
    // them.
    ASSERT_TRUE(csv.ImportarCSV_viaTexto(u"outra\nz"_s));
    EXPECT_EQ(csv.Registros().FieldNames(), QStringList{u"outra"_s});
    EXPECT_EQ(csv.Registros().RecordCount(), 1);
}

TEST(CSVImport, FromFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TCSVImport csv;
    // A missing file fails and leaves no fields.
    EXPECT_FALSE(csv.ImportarCSV_viaArquivo(dir.filePath(u"falta.csv"_s)));
    EXPECT_EQ(csv.Registros().FieldCount(), 0);

    const std::vector<std::pair<const char *, QByteArray>> files = {
        {"utf-8 with mark", QByteArray("\xEF\xBB\xBF") + u"cidade;uf\r\nSão Paulo;SP\r\n"_s.toUtf8()},
        {"windows-1252 without mark", QByteArray("cidade;uf\r\nS\xE3o Paulo;SP\r\n")},
        {"utf-16 with mark", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(
                                                                     u"cidade;uf\nSão Paulo;SP"_s.utf16()),
                                                                 2 * u"cidade;uf\nSão Paulo;SP"_s.size())},
    };
    // Each case overwrites the same path (Truncate) and reuses one importer, so every file must
    // fully replace the previous result.
    for (const auto &[name, bytes] : files) {
        const QString path = dir.filePath(u"dados.csv"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(csv.ImportarCSV_viaArquivo(path)) << name;
        EXPECT_EQ(csv.Registros().FieldNames(), (QStringList{u"cidade"_s, u"uf"_s})) << name;
        ASSERT_EQ(csv.Registros().RecordCount(), 1) << name;
        EXPECT_EQ(csv.Registros().Value(0, u"cidade"_s), u"São Paulo"_s) << name;
    }
}

} // namespace
