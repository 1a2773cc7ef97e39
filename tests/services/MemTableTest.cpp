/*
 * Checks TMemTable, an in-memory table of string values with named columns and a cursor, and the
 * JSON helpers loadDataset and getValor. loadDataset fills a table from JSON: one record per
 * object, strings without quotes, and any other value as its JSON text. A rejected text leaves the
 * table as it was, and getValor pulls one key out of a JSON object text. Column names are matched
 * without regard to case, and FieldByName reads the record under the cursor.
 */
#include "services/MemTable.h"

#include "services/PakumoError.h"
#include "services/funcoes.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(MemTable, ColumnsRecordsAndCursor)
{
    TMemTable table;
    EXPECT_TRUE(table.Eof());
    // A size of 5 cuts longer values when they are stored ("abcdefgh" becomes "abcde"), while the
    // column added without a size keeps them whole.
    table.AddField(u"nome"_s, 5);
    table.AddField(u"valor"_s);
    EXPECT_THROW(table.AddField(u"NOME"_s), EPakumoError);
    EXPECT_THROW(table.AddField(u""_s), EPakumoError);

    table.AppendRecord({u"abcdefgh"_s, u"1"_s});
    // A record with fewer values than columns gets empty text for the rest.
    table.AppendRecord({u"b"_s});
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.Value(0, u"Nome"_s), u"abcde"_s); // cut to the column size
    EXPECT_EQ(table.Value(1, 1), u""_s);

    QStringList seen;
    for (table.First(); !table.Eof(); table.Next())
        seen.append(table.FieldByName(u"nome"_s));
    EXPECT_EQ(seen, (QStringList{u"abcde"_s, u"b"_s}));

    // Locate moves the cursor to the matching record, so SetFieldByName then changes record 1.
    ASSERT_TRUE(table.Locate(u"nome"_s, u"b"_s));
    table.SetFieldByName(u"valor"_s, u"2"_s);
    EXPECT_EQ(table.Value(1, u"valor"_s), u"2"_s);
    EXPECT_FALSE(table.Locate(u"nome"_s, u"zzz"_s));
    EXPECT_THROW(table.FieldByName(u"falta"_s), EPakumoError);

    // A column added after records exist reads as empty in each of them.
    table.AddField(u"nova"_s);
    EXPECT_EQ(table.Value(0, u"nova"_s), u""_s);
    table.First();
    // Deleting the current record leaves the cursor on the record that followed it.
    table.Delete();
    EXPECT_EQ(table.FieldByName(u"nome"_s), u"b"_s);

    // EmptyDataSet drops the records but keeps the columns; Clear then drops the columns too.
    table.EmptyDataSet();
    EXPECT_EQ(table.FieldCount(), 3);
    EXPECT_TRUE(table.Eof());
    EXPECT_THROW(table.FieldByName(u"nome"_s), EPakumoError);
    table.Clear();
    EXPECT_EQ(table.FieldCount(), 0);
}

TEST(LoadDataset, FillsOneRecordPerElement)
{
    TMemTable table;
    loadDataset(table, u"{\"a\": 1}"_s);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(u"a"_s), u"1"_s);

    // A Distance Matrix reply: nested values keep their JSON text, strings lose their quotes.
    loadDataset(table, uR"({"rows":[{"elements":[{"distance":{"text":"5,2 km","value":5234}}]}],
                          "status":"OK","ok":true,"nada":null,"pi":3.25})"_s);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(u"status"_s), u"OK"_s);
    EXPECT_EQ(table.FieldByName(u"ok"_s), u"true"_s);
    EXPECT_EQ(table.FieldByName(u"nada"_s), u"null"_s);
    EXPECT_EQ(table.FieldByName(u"pi"_s), u"3.25"_s);
    // Columns from the earlier load remain and are empty in the new record.
    EXPECT_EQ(table.FieldByName(u"a"_s), u""_s); // from the first load, not in this record

    TMemTable rows;
    // Nested arrays keep their JSON text, so they can be loaded again one level at a time.
    loadDataset(rows, table.FieldByName(u"rows"_s));
    TMemTable distances;
    loadDataset(distances, rows.FieldByName(u"elements"_s));
    EXPECT_EQ(distances.FieldByName(u"distance"_s), uR"({"text":"5,2 km","value":5234})"_s);
    EXPECT_EQ(getValor(u"value"_s, distances.FieldByName(u"distance"_s)), u"5234"_s);
    EXPECT_EQ(getValor(u"text"_s, distances.FieldByName(u"distance"_s)), u"5,2 km"_s);
    EXPECT_EQ(getValor(u"falta"_s, distances.FieldByName(u"distance"_s)), u""_s);

    // An empty array empties the table, but empty text leaves the table untouched.
    loadDataset(table, u"[]"_s);
    EXPECT_EQ(table.RecordCount(), 0);

    TMemTable untouched;
    untouched.AppendRecord();
    loadDataset(untouched, u""_s);
    EXPECT_EQ(untouched.RecordCount(), 1);

    loadDataset(table, u"[{\"x\":\"1\"},{\"x\":\"2\",\"y\":[1,2]}]"_s);
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.FieldByName(u"x"_s), u"1"_s); // positioned on the first record
    EXPECT_EQ(table.Value(1, u"y"_s), u"[1,2]"_s);
}

TEST(LoadDataset, RejectsWhatIsNotAnArrayOfObjects)
{
    // The rejected texts are non-JSON text, an array of numbers, cut-off JSON and an array that
    // mixes objects with a number. Each table starts with one record to show it is not changed.
    for (const QString &bad : {u"nao e json"_s, u"[1,2]"_s, u"{\"a\":"_s, u"[{\"a\":1}, 3]"_s}) {
        TMemTable table;
        table.AppendRecord();
        EXPECT_THROW(loadDataset(table, bad), EPakumoError) << bad.toStdString();
        EXPECT_EQ(table.RecordCount(), 1) << "a rejected text leaves the table as it was";
    }
    // getValor throws unless the text is a JSON object.
    for (const QString &bad : {u"[1]"_s, u"texto"_s, u""_s})
        EXPECT_THROW(getValor(u"a"_s, bad), EPakumoError) << bad.toStdString();
}

} // namespace
