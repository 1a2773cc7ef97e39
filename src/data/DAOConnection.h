#pragma once

#include "services/PakumoError.h"

#include <QList>
#include <QPair>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// The ERP server could not be reached at all (refused, unknown host, gone away, no answer in time).
// Raised only where nothing of the statement took effect, so trying again later is safe.
class EDAOInacessivel final : public EPakumoError
{
public:
    using EPakumoError::EPakumoError;
};

// A write whose connection went before its answer came: it may or may not have taken effect, so it
// must be looked up, never repeated blindly. The server is as good as unreachable meanwhile.
class EDAOIncerto final : public EPakumoError
{
public:
    using EPakumoError::EPakumoError;
};

class TSondaErp;

// Where and as whom the connection logs in.
struct TDAOConnectionSettings final
{
    QString HostName = QStringLiteral("localhost");
    int Port = 3306;
    QString Database = QStringLiteral("erp");
    QString User = QStringLiteral("erp");
    QString Password = QStringLiteral("318265");
};

// Named parameters of a statement, in the order they were set.
using TDAOParams = QList<QPair<QString, QVariant>>;

// What one statement gave back: the columns, every row, and for an insert the key it created.
struct TDAOResult final
{
    QSqlRecord Fields;
    QList<QSqlRecord> Rows;
    QVariant LastInsertId;
};

// The one MySQL connection of the data module (utf8mb4, with connect, read and write time-outs of a
// few seconds, and session limits on lock waits and statements below them).
// A connection lost while idle (server restarted, idle time-out) is found and reopened before the
// next statement runs. A read that fails because the connection went away is run once more on a
// new connection; a write is never repeated, since whether it took effect is unknown.
class TDAOConnection final
{
public:
    enum class TAccess
    {
        Read,
        Write
    };

    TDAOConnection();
    ~TDAOConnection();
    TDAOConnection(const TDAOConnection &) = delete;
    TDAOConnection &operator=(const TDAOConnection &) = delete;

    const TDAOConnectionSettings &Settings() const { return FSettings; }
    // Closes the connection first; the new settings apply at the next connect.
    void Configure(const TDAOConnectionSettings &settings);

    // Raise EPakumoError with the server's text when the server refuses, EDAOInacessivel when it
    // cannot be reached.
    void Connect();
    void Disconnect();
    bool Connected() const;
    // Opens the connection, or checks that an open one still answers and reopens it if not.
    void EnsureConnected();

    // Runs one statement (its ":name" parameters bound from params) and reads all of its rows.
    // Raises EPakumoError with the server's text; EDAOInacessivel when the server cannot be reached
    // before the statement, or a read keeps losing its connection; EDAOIncerto when a write lost its
    // connection before its answer.
    TDAOResult Run(const QString &sql, const TDAOParams &params, TAccess access);

    // Off only in tests that need a lost connection to reach the statement itself.
    void SetCheckBeforeUse(bool check) { FCheckBeforeUse = check; }
    // With a probe, an ERP that stops answering is given to it, and every statement fails at once
    // (EDAOInacessivel) until it answers again; a silent server is not tried twice.
    void SetSonda(TSondaErp *sonda) { FSonda = sonda; }
    // After EDAOIncerto: ends the lost session on the server and waits (a few seconds at most) until
    // it is gone, so that what its statement did is final before anyone looks. Raises like Run.
    void EncerrarPerdida();

    static bool IsConnectionLost(const QSqlError &error);
    // Lost, or never made because nobody answers at the address.
    static bool IsUnreachable(const QSqlError &error);

private:
    TDAOResult RunChecked(const QString &sql, const TDAOParams &params, TAccess access);
    bool RunOnce(const QString &sql, const TDAOParams &params, TDAOResult &result, QSqlError &error);
    void Reconnect();
    void SessionLimits();
    // The server was silent, not merely gone: no second try on it.
    [[noreturn]] void Stalled(const QSqlError &error);

    TSondaErp *FSonda = nullptr;
    qint64 FSessao = 0;  // the server's id of the open session
    qint64 FPerdida = 0; // of the session whose write got no answer

    QString FName;
    TDAOConnectionSettings FSettings;
    bool FCheckBeforeUse = true;
};
