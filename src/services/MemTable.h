#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Small in-memory table of text columns with a current record (stands in for a client dataset).
// Column names are case-insensitive. A column may have a size: longer values are cut to it.
class TMemTable final
{
public:
    TMemTable() = default;

    // Columns
    // Adds a column; raises EPakumoError when the name is empty or already used. Existing records
    // get an empty value in it. size 0: no limit.
    void AddField(const QString &name, int size = 0);
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    QStringList FieldNames() const;
    QString FieldName(int column) const;
    int FieldSize(int column) const;
    // -1 when there is no such column.
    int FieldIndex(const QString &name) const;
    bool HasField(const QString &name) const { return FieldIndex(name) >= 0; }

    // Whole table
    // Drops records and columns.
    void Clear();
    // Drops the records, keeps the columns.
    void EmptyDataSet();

    // Records
    int RecordCount() const { return static_cast<int>(FRows.size()); }
    bool IsEmpty() const { return FRows.empty(); }
    // Appends a record (values in column order; missing ones empty, extra ones ignored) and makes
    // it the current record; returns its index.
    int AppendRecord(const QStringList &values = {});
    // Removes the current record; the next one (or the new last one) becomes current.
    void Delete();

    // Cursor: the current record is an index from 0; -1 when the table has no records.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    int RecNo() const { return FCurrent; }
    void SetRecNo(int index);
    // Moves to the first record whose column holds value (exact text); false (cursor unchanged) if none.
    bool Locate(const QString &name, const QString &value);

    // Values of the current record; raise EPakumoError for an unknown column or with no current record.
    QString FieldByName(const QString &name) const;
    void SetFieldByName(const QString &name, const QString &value);

    // Values by position; raise EPakumoError when out of range or unknown.
    QString Value(int row, int column) const;
    QString Value(int row, const QString &name) const;
    void SetValue(int row, int column, const QString &value);

private:
    struct Field
    {
        QString Name;
        int Size = 0;
    };

    int RequireField(const QString &name) const;
    void RequireRow(int row) const;

    std::vector<Field> FFields;
    std::vector<QStringList> FRows;
    int FCurrent = -1;
    bool FEof = true;
    bool FBof = true;
};
