#include "DAOConnection.h"

#include "DataLogging.h"
#include "data/SondaErp.h"
#include "services/PakumoError.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace {

// Fail fast on a dead server instead of hanging the robot: a stalled ERP is noticed within a few
// seconds. The retry on a lost connection is our own, never the client library's
// (MYSQL_OPT_RECONNECT would repeat writes blindly).
const QString kConnectOptions =
    QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=3;MYSQL_OPT_READ_TIMEOUT=4;MYSQL_OPT_WRITE_TIMEOUT=4");
// Below the read time-out, so that a lock held by a backup or a slow statement ends as an error the
// server reports (nothing took effect) rather than as a lost connection (outcome unknown).
const QString kLimiteBloqueio = QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2");
const QStringList kLimiteComando{QStringLiteral("SET SESSION max_statement_time = 3"),     // MariaDB
                                 QStringLiteral("SET SESSION max_execution_time = 3000")}; // MySQL, reads
// A lost connection that took this long to be noticed was a silent server, not a closed socket.
constexpr qint64 kSilencioMs = 2000;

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
    FSessao = 0;
    if (names.exec(QStringLiteral("SELECT CONNECTION_ID()")) && names.next())
        FSessao = names.value(0).toLongLong();
    names.finish();
    SessionLimits();
}

void TDAOConnection::EncerrarPerdida()
{
    if (FPerdida == 0)
        return;
    const QString id = QString::number(FPerdida);
    try {
        Run(QStringLiteral("KILL ") + id, {}, TAccess::Write);
    } catch (const EDAOInacessivel &) {
        throw;
    } catch (const EPakumoError &e) {
        // Gone already (unknown thread): nothing more to wait for.
        qCInfo(lcData).noquote() << "lost session" << id << "not killed:" << e.text();
    }
    for (int i = 0; i < 50; ++i) {
        const TDAOResult r =
            Run(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ") + id, {},
                TAccess::Read);
        if (r.Rows.isEmpty() || r.Rows.first().value(0).toInt() == 0) {
            FPerdida = 0;
            return;
        }
        QThread::msleep(100);
    }
    qCWarning(lcData).noquote() << "lost session" << id << "still on the server";
    FPerdida = 0;
}

void TDAOConnection::SessionLimits()
{
    // Servers without one of these settings run without that limit.
    QSqlQuery limite(database(FName));
    if (!limite.exec(kLimiteBloqueio))
        qCInfo(lcData) << "no lock wait limit:" << limite.lastError().text();
    for (const QString &sql : kLimiteComando) {
        if (limite.exec(sql))
            return;
    }
    qCInfo(lcData) << "no statement time limit on this server";
}

void TDAOConnection::Stalled(const QSqlError &error)
{
    Disconnect();
    throw EDAOInacessivel(errorText(error));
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
    QSqlError error;
    QElapsedTimer relogio;
    relogio.start();
    {
        QSqlQuery ping(database(FName));
        alive = ping.exec(QStringLiteral("DO 1"));
        if (!alive)
            error = ping.lastError();
    }
    if (alive)
        return;
    if (FSonda && relogio.elapsed() >= kSilencioMs)
        Stalled(error);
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
    if (FSonda && FSonda->Fora())
        throw EDAOInacessivel(FSonda->Motivo());
    try {
        return RunChecked(sql, params, access);
    } catch (const EDAOInacessivel &e) {
        if (FSonda)
            FSonda->Caiu(e.text());
        throw;
    } catch (const EDAOIncerto &e) {
        if (FSonda)
            FSonda->Caiu(e.text());
        throw;
    }
}

TDAOResult TDAOConnection::RunChecked(const QString &sql, const TDAOParams &params, TAccess access)
{
    EnsureConnected();
    TDAOResult result;
    QSqlError error;
    QElapsedTimer relogio;
    relogio.start();
    if (RunOnce(sql, params, result, error))
        return result;
    if (IsConnectionLost(error)) {
        const bool silencio = FSonda && relogio.elapsed() >= kSilencioMs;
        if (access == TAccess::Read && !silencio) {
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
            FPerdida = FSessao;
            throw EDAOIncerto(errorText(error));
        }
    }
    throw EPakumoError(errorText(error));
}
