/*
 * Holds a table of text columns in two vectors: the field list, and rows that are each a
 * QStringList as wide as that list, since AddField pads existing rows and AppendRecord pads new
 * ones. A cursor (FCurrent with the FEof and FBof flags) is moved by First, Next, Prior, Last,
 * SetRecNo and Locate, and is read and written by FieldByName and SetFieldByName. Every access
 * checks its row and column through RequireRow and RequireField, which raise EPakumoError. All
 * writes go through SetValue, which cuts the text to the column's size.
 */
#include "MemTable.h"

#include "PakumoError.h"

void TMemTable::AddField(const QString &name, int size)
{
    if (name.isEmpty())
        throw EPakumoError(QStringLiteral("Nome de campo vazio"));
    if (HasField(name))
        throw EPakumoError(QStringLiteral("Campo duplicado: %1").arg(name));
    // A negative size is stored as 0, which SetValue treats as no limit.
    FFields.push_back(Field{name, size > 0 ? size : 0});
    // Each existing row gets an empty cell, so any column index below FieldCount is valid in every
    // row.
    for (QStringList &row : FRows)
        row.append(QString());
}

QStringList TMemTable::FieldNames() const
{
    QStringList names;
    names.reserve(FieldCount());
    for (const Field &field : FFields)
        names.append(field.Name);
    return names;
}

QString TMemTable::FieldName(int column) const
{
    if (column < 0 || column >= FieldCount())
        throw EPakumoError(QStringLiteral("Coluna %1 inexistente").arg(column));
    return FFields[static_cast<std::size_t>(column)].Name;
}

int TMemTable::FieldSize(int column) const
{
    if (column < 0 || column >= FieldCount())
        throw EPakumoError(QStringLiteral("Coluna %1 inexistente").arg(column));
    return FFields[static_cast<std::size_t>(column)].Size;
}

int TMemTable::FieldIndex(const QString &name) const
{
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        // Case-insensitive, the same test HasField uses, so AddField refuses "Nome" once "NOME"
        // exists.
        if (FFields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void TMemTable::Clear()
{
    FFields.clear();
    // Fields go first; EmptyDataSet then drops the rows and resets the cursor.
    EmptyDataSet();
}

void TMemTable::EmptyDataSet()
{
    FRows.clear();
    // -1 with both flags set is the empty state; RequireRow reports a negative index on an empty
    // table as "Tabela vazia".
    FCurrent = -1;
    FEof = true;
    FBof = true;
}

int TMemTable::AppendRecord(const QStringList &values)
{
    FRows.emplace_back();
    // The cursor moves to the new row before the values are written, because SetValue checks that
    // the row exists.
    FCurrent = RecordCount() - 1;
    FEof = false;
    FBof = false;
    QStringList &row = FRows.back();
    row.reserve(FieldCount());
    for (int column = 0; column < FieldCount(); ++column)
        row.append(QString());
    // Values pass through SetValue, so they are cut to the column size: with size 3, "abcdef" is
    // stored as "abc".
    for (int column = 0; column < FieldCount() && column < values.size(); ++column)
        SetValue(FCurrent, column, values[column]);
    return FCurrent;
}

void TMemTable::Delete()
{
    RequireRow(FCurrent);
    // After the erase, the record that followed sits at FCurrent. With 3 records and index 2
    // deleted, FCurrent 2 is not below the new count of 2, so it becomes 1.
    FRows.erase(FRows.begin() + FCurrent);
    if (FRows.empty()) {
        EmptyDataSet();
        return;
    }
    if (FCurrent >= RecordCount())
        FCurrent = RecordCount() - 1;
    FEof = false;
    FBof = false;
}

void TMemTable::First()
{
    // On an empty table the cursor is -1 and both Eof and Bof are true.
    FCurrent = IsEmpty() ? -1 : 0;
    FEof = IsEmpty();
    FBof = true;
}

void TMemTable::Next()
{
    FBof = false;
    // At the last record Next keeps FCurrent and only sets Eof, so a loop "while not Eof" reads
    // each record once.
    if (FCurrent + 1 < RecordCount())
        ++FCurrent;
    else
        FEof = true;
}

void TMemTable::Prior()
{
    FEof = false;
    // At record 0 Prior keeps the cursor and only sets Bof.
    if (FCurrent > 0)
        --FCurrent;
    else
        FBof = true;
    if (IsEmpty())
        FEof = true;
}

void TMemTable::Last()
{
    // On an empty table this leaves the cursor at -1.
    FCurrent = RecordCount() - 1;
    FEof = true;
    FBof = IsEmpty();
}

bool TMemTable::Eof() const
{
    return FEof;
}

bool TMemTable::Bof() const
{
    return FBof;
}

void TMemTable::SetRecNo(int index)
{
    RequireRow(index);
    FCurrent = index;
    FEof = false;
    FBof = false;
}

bool TMemTable::Locate(const QString &name, const QString &value)
{
    // An unknown column raises before the scan. The value test is exact and case-sensitive, unlike
    // column names.
    const int column = RequireField(name);
    for (int row = 0; row < RecordCount(); ++row) {
        if (FRows[static_cast<std::size_t>(row)][column] == value) {
            SetRecNo(row);
            return true;
        }
    }
    return false;
}

QString TMemTable::FieldByName(const QString &name) const
{
    // With no current record (-1) RequireRow raises.
    return Value(FCurrent, RequireField(name));
}

void TMemTable::SetFieldByName(const QString &name, const QString &value)
{
    SetValue(FCurrent, RequireField(name), value);
}

QString TMemTable::Value(int row, int column) const
{
    RequireRow(row);
    if (column < 0 || column >= FieldCount())
        throw EPakumoError(QStringLiteral("Coluna %1 inexistente").arg(column));
    return FRows[static_cast<std::size_t>(row)][column];
}

QString TMemTable::Value(int row, const QString &name) const
{
    return Value(row, RequireField(name));
}

void TMemTable::SetValue(int row, int column, const QString &value)
{
    RequireRow(row);
    if (column < 0 || column >= FieldCount())
        throw EPakumoError(QStringLiteral("Coluna %1 inexistente").arg(column));
    const int size = FFields[static_cast<std::size_t>(column)].Size;
    // Size 0 stores the whole text.
    FRows[static_cast<std::size_t>(row)][column] = size > 0 ? value.left(size) : value;
}

int TMemTable::RequireField(const QString &name) const
{
    const int column = FieldIndex(name);
    if (column < 0)
        throw EPakumoError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return column;
}

void TMemTable::RequireRow(int row) const
{
    if (row < 0 || row >= RecordCount())
        throw EPakumoError(row < 0 && IsEmpty() ? QStringLiteral("Tabela vazia")
                                                : QStringLiteral("Registro %1 inexistente").arg(row));
}
