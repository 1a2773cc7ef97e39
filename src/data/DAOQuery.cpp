/*
 * Keeps SQL text, its named parameters and a fully read result. Open and ExecSQL both go through
 * the private Run, which closes first and takes the whole result from the connection. The cursor
 * FRow indexes that result's rows.
 */
#include "DAOQuery.h"

#include "services/PakumoError.h"

TDAOQuery::TDAOQuery(TDAOConnection &connection)
    : FConnection(connection)
{}

void TDAOQuery::SetSQL(const QString &sql)
{
    // Closing drops the old rows, so they are never read as if the new text had produced them.
    Close();
    FSQL = sql;
    FParams.clear();
}

void TDAOQuery::ParamByName(const QString &name, const QVariant &value)
{
    // Names match case-insensitively, so setting "Id" and then "ID" updates a single entry in
    // place and keeps its first position.
    for (auto &param : FParams) {
        if (param.first.compare(name, Qt::CaseInsensitive) == 0) {
            param.second = value;
            return;
        }
    }
    FParams.append({name, value});
}

QVariant TDAOQuery::Param(const QString &name) const
{
    for (const auto &param : FParams) {
        if (param.first.compare(name, Qt::CaseInsensitive) == 0)
            return param.second;
    }
    return {};
}

void TDAOQuery::Close()
{
    FResult = {};
    FRow = 0;
    FActive = false;
}

void TDAOQuery::Run(TDAOConnection::TAccess access)
{
    Close();
    // When the connection raises, FResult stays empty from Close and FActive stays false.
    FResult = FConnection.Run(FSQL, FParams, access);
}

void TDAOQuery::Open()
{
    Close();
    // Runs after Close but before the statement, so any parameters it sets are the ones that get
    // bound.
    if (BeforeOpen)
        BeforeOpen(*this);
    Run(TDAOConnection::TAccess::Read);
    // Only reached when Run returned without raising.
    FActive = true;
}

void TDAOQuery::ExecSQL()
{
    // FActive is left false, so field reads give NULL afterwards. LastInsertId and RecordCount
    // still read the write's result.
    Run(TDAOConnection::TAccess::Write);
}

void TDAOQuery::Next()
{
    // FRow never goes past RecordCount.
    if (!Eof())
        ++FRow;
}

TDAOField TDAOQuery::FieldByName(const QString &name) const
{
    if (!FActive)
        return TDAOField(name, {});
    const int column = FResult.Fields.indexOf(name);
    // The column is checked before Eof, so an unknown name raises even when the result has no
    // rows.
    if (column < 0)
        throw EPakumoError(QStringLiteral("Field '%1' not found").arg(name));
    if (Eof())
        return TDAOField(name, {});
    return TDAOField(name, FResult.Rows.at(FRow).value(column));
}

TDAOField TDAOQuery::Field(int column) const
{
    if (!FActive)
        return TDAOField({}, {});
    if (column < 0 || column >= FResult.Fields.count())
        throw EPakumoError(QStringLiteral("Field index %1 out of range").arg(column));
    const QString name = FResult.Fields.fieldName(column);
    return TDAOField(name, Eof() ? QVariant() : FResult.Rows.at(FRow).value(column));
}
