/*
 * Gives each test a fresh database on the shared server, or on a given one, loaded with the schema
 * file named by PAKUMO_ERP_SCHEMA. The database is named t<pid>_<n> so that processes and objects
 * never share one. Connections live in QSqlDatabase's named registry. The constructor registers
 * one under a name per object, connection() reopens it when it is closed, and the destructor drops
 * the database and unregisters the name. Administrative work uses short-lived extra connections,
 * which are unregistered once their handles go out of scope.
 */
#include "TestDatabase.h"

#include "MariaDbServer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace pakumo::test {

namespace {

QSqlDatabase openOn(const QString &connection, MariaDbServer &server, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connection);
    db.setHostName(server.host());
    db.setPort(server.port());
    db.setUserName(server.user());
    db.setPassword(server.password());
    db.setDatabaseName(database);
    // The 10 s connect timeout makes an unreachable server fail instead of hanging.
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    if (!db.open())
        throw std::runtime_error(("cannot connect to the test server: " + db.lastError().text()).toStdString());
    QSqlQuery names(db);
    names.exec(QStringLiteral("SET NAMES utf8mb4"));
    return db;
}

QString schemaText()
{
    QFile file(QStringLiteral(PAKUMO_ERP_SCHEMA));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " PAKUMO_ERP_SCHEMA);
    return QString::fromUtf8(file.readAll());
}

} // namespace

TestDatabase::TestDatabase()
    : TestDatabase(MariaDbServer::shared())
{
}

TestDatabase::TestDatabase(MariaDbServer &server)
    : FServer(server)
{
    // The atomic counter gives concurrent constructors distinct numbers. The third object in
    // process 4242 becomes t4242_2, with the connection pakumo-test-t4242_2.
    static QAtomicInt counter;
    const int n = counter.fetchAndAddOrdered(1);
    FName = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    FConnection = QStringLiteral("pakumo-test-") + FName;
    {
        const QString admin = FConnection + QStringLiteral("-admin");
        {
            QSqlDatabase db = openOn(admin, FServer, QString());
            QSqlQuery q(db);
            // A leftover database from an earlier process with the same pid is dropped. The name
            // is built only from letters, digits and underscores, so it needs no quoting.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + FName);
            if (!q.exec(QStringLiteral("CREATE DATABASE ") + FName + QStringLiteral(" CHARACTER SET utf8mb4")))
                throw std::runtime_error(q.lastError().text().toStdString());
        }
        QSqlDatabase::removeDatabase(admin);
    }
    // The returned handle is discarded, but the connection stays registered under FConnection for
    // connection() to find.
    openOn(FConnection, FServer, FName);
    execScript(schemaText());
}

TestDatabase::~TestDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(FConnection, false);
        // Passing false fetches the connection without reopening it. The fallback runs when the
        // connection is closed or the drop fails.
        if (!db.isOpen() || !QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + FName)) {
            // The connection may have died with a restarted server: drop through a new one.
            try {
                const QString again = FConnection + QStringLiteral("-drop");
                {
                    // If this throws, the catch below swallows it, so the destructor never throws.
                    QSqlDatabase other = openOn(again, FServer, QString());
                    QSqlQuery(other).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + FName);
                }
                QSqlDatabase::removeDatabase(again);
            } catch (const std::exception &) {
                // The server is gone; its folder goes with it.
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnection);
}

QString TestDatabase::host() const
{
    return FServer.host();
}

int TestDatabase::port() const
{
    return FServer.port();
}

QString TestDatabase::user() const
{
    return FServer.user();
}

QString TestDatabase::password() const
{
    return FServer.password();
}

QSqlDatabase TestDatabase::connection() const
{
    QSqlDatabase db = QSqlDatabase::database(FConnection);
    // A closed connection is reopened with the settings it was registered with.
    if (!db.isOpen() && !db.open())
        throw std::runtime_error(("cannot reopen the test database: " + db.lastError().text()).toStdString());
    return db;
}

void TestDatabase::exec(const QString &sql) const
{
    QSqlQuery q(connection());
    if (!q.exec(sql))
        throw std::runtime_error((q.lastError().text() + QStringLiteral(" in: ") + sql.left(300)).toStdString());
}

void TestDatabase::execScript(const QString &script) const
{
    QString statement;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Blank lines and "--" lines are skipped only between statements.
        if (statement.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        statement += line + QLatin1Char('\n');
        // A statement ends only where a trimmed line ends with ';'. The lines "CREATE TABLE a ("
        // and "x INT);" make one statement, and a ';' in the middle of a line does not split it.
        if (trimmed.endsWith(QLatin1Char(';'))) {
            exec(statement);
            statement.clear();
        }
    }
    // Trailing text without a final ';' still runs as one last statement.
    if (!statement.trimmed().isEmpty())
        exec(statement);
}

} // namespace pakumo::test
