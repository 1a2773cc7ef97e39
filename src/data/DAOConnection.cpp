#include "DAOConnection.h"

#include "DataLogging.h"
#include "services/PakumoError.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Fail fast on a dead server instead of hanging the robot; the retry on a lost connection is our
// own, never the client library's (MYSQL_OPT_RECONNECT would repeat writes blindly).
const QString kConnectOptions =
    QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_READ_TIMEOUT=30;MYSQL_OPT_WRITE_TIMEOUT=30");

QString errorText(const QSqlError &error)
{
    const QString server = error.databaseText().trimmed();
    return server.isEmpty() ? error.text().trimmed() : server;
}

QSqlDatabase database(const QString &name)
{
    return QSqlDatabase::database(name, false);
}

[[noreturn]] void raiseFor(const QSqlError &error)
{
    if (TDAOConnection::IsUnreachable(error))
        throw EDAOInacessivel(errorText(error));
    throw EPakumoError(errorText(error));
}

} // namespace

TDAOConnection::TDAOConnection()
{
    static QAtomicInt counter;
    FName = QStringLiteral("pakumo-dao-%1").arg(counter.fetchAndAddOrdered(1));
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), FName);
}

TDAOConnection::~TDAOConnection()
{
    database(FName).close();
    QSqlDatabase::removeDatabase(FName);
}

void TDAOConnection::Configure(const TDAOConnectionSettings &settings)
{
    Disconnect();
    FSettings = settings;
}

void TDAOConnection::Connect()
{
    QSqlDatabase db = database(FName);
    if (db.isOpen())
        return;
    db.setHostName(FSettings.HostName);
    db.setPort(FSettings.Port);
    db.setDatabaseName(FSettings.Database);
    db.setUserName(FSettings.User);
    db.setPassword(FSettings.Password);
    db.setConnectOptions(kConnectOptions);
    if (!db.open())
        raiseFor(db.lastError());
    // Portuguese text and emoji must come back as they were written.
    QSqlQuery names(db);
    if (!names.exec(QStringLiteral("SET NAMES utf8mb4"))) {
        const QSqlError error = names.lastError();
        names.finish();
        db.close();
        raiseFor(error);
    }
}

void TDAOConnection::Disconnect()
{
    database(FName).close();
}

bool TDAOConnection::Connected() const
{
    return database(FName).isOpen();
}

void TDAOConnection::Reconnect()
{
    qCInfo(lcData) << "reopening the database connection";
    Disconnect();
    Connect();
}

void TDAOConnection::EnsureConnected()
{
    if (!Connected()) {
        Connect();
        return;
    }
    if (!FCheckBeforeUse)
        return;
    bool alive = false;
    {
        QSqlQuery ping(database(FName));
        alive = ping.exec(QStringLiteral("DO 1"));
    }
    if (!alive)
        Reconnect();
}

bool TDAOConnection::IsConnectionLost(const QSqlError &error)
{
    static const QStringList lost{
        QStringLiteral("2006"), // server has gone away
        QStringLiteral("2013"), // lost connection during query
        QStringLiteral("2055"), // lost connection (extended)
        QStringLiteral("1053"), // server shutdown in progress
        QStringLiteral("1927"), // connection was killed
        QStringLiteral("4031"), // disconnected for inactivity
    };
    return lost.contains(error.nativeErrorCode());
}

bool TDAOConnection::IsUnreachable(const QSqlError &error)
{
    static const QStringList unreachable{
        QStringLiteral("2002"), // cannot connect (refused, local socket)
        QStringLiteral("2003"), // cannot connect to the host (refused, time-out)
        QStringLiteral("2005"), // unknown host
        QStringLiteral("1040"), // too many connections
    };
    return IsConnectionLost(error) || unreachable.contains(error.nativeErrorCode());
}

bool TDAOConnection::RunOnce(const QString &sql, const TDAOParams &params, TDAOResult &result,
                             QSqlError &error)
{
    QSqlQuery query(database(FName));
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    bool ok = false;
    if (params.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const auto &[name, value] : params)
                query.bindValue(QLatin1Char(':') + name, value);
            ok = query.exec();
        }
    }
    if (!ok) {
        error = query.lastError();
        return false;
    }
    result = {};
    result.LastInsertId = query.lastInsertId();
    if (query.isSelect()) {
        result.Fields = query.record();
        while (query.next())
            result.Rows.append(query.record());
        if (query.lastError().isValid()) {
            error = query.lastError();
            return false;
        }
    }
    return true;
}

TDAOResult TDAOConnection::Run(const QString &sql, const TDAOParams &params, TAccess access)
{
    EnsureConnected();
    TDAOResult result;
    QSqlError error;
    if (RunOnce(sql, params, result, error))
        return result;
    if (IsConnectionLost(error)) {
        if (access == TAccess::Read) {
            Reconnect();
            if (RunOnce(sql, params, result, error))
                return result;
        }
        // Whatever happened, the next statement starts on a fresh connection.
        if (IsConnectionLost(error)) {
            Disconnect();
            // A write may have taken effect before the connection went: that is no mere outage.
            if (access == TAccess::Read)
                throw EDAOInacessivel(errorText(error));
        }
    }
    throw EPakumoError(errorText(error));
}
