#pragma once

#include "data/DAOConnection.h"
#include "data/DAOField.h"

#include <QString>
#include <QVariant>

#include <functional>

// A query object on the data module's connection: SQL text with ":name" parameters, Open for a
// statement that returns rows (they are read in full, so the rows stay readable whatever later
// happens to the connection), ExecSQL for one that changes data.
class TDAOQuery final
{
public:
    explicit TDAOQuery(TDAOConnection &connection);
    TDAOQuery(const TDAOQuery &) = delete;
    TDAOQuery &operator=(const TDAOQuery &) = delete;

    const QString &SQL() const { return FSQL; }
    // Replaces the text and forgets the parameter values; closes the query.
    void SetSQL(const QString &sql);
    void ParamByName(const QString &name, const QVariant &value);
    QVariant Param(const QString &name) const;

    // Called at the start of every Open, before the statement runs (sets parameters that must
    // always hold a given value).
    std::function<void(TDAOQuery &)> BeforeOpen;

    // Raise EPakumoError with the server's text; the query is closed after a failure.
    void Open();
    void ExecSQL();
    void Close();

    bool Active() const { return FActive; }
    bool IsEmpty() const { return FResult.Rows.isEmpty(); }
    int RecordCount() const { return static_cast<int>(FResult.Rows.size()); }
    bool Eof() const { return FRow >= RecordCount(); }
    void First() { FRow = 0; }
    void Next();
    // The key the last ExecSQL's insert created (invalid when it created none).
    QVariant LastInsertId() const { return FResult.LastInsertId; }

    // The value of the current row; NULL when there is no row or the query is closed. Raises
    // EPakumoError for a column the open query does not have.
    TDAOField FieldByName(const QString &name) const;
    // The value of a column by position, with the same rules.
    TDAOField Field(int column) const;

private:
    void Run(TDAOConnection::TAccess access);

    TDAOConnection &FConnection;
    QString FSQL;
    TDAOParams FParams;
    TDAOResult FResult;
    int FRow = 0;
    bool FActive = false;
};
