#pragma once

#include <QSqlDatabase>
#include <QString>

namespace pakumo::test {

class MariaDbServer;

// A fresh database with the ERP test schema on a real MariaDB server, dropped again at the end.
class TestDatabase final
{
public:
    TestDatabase();
    explicit TestDatabase(MariaDbServer &server);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString name() const { return FName; }
    QString host() const;
    int port() const;
    QString user() const;
    QString password() const;

    // An open connection to this database (utf8mb4); valid while this object lives.
    QSqlDatabase connection() const;
    // Runs one statement and throws std::runtime_error with the server's text when it fails.
    void exec(const QString &sql) const;
    // Runs a script of statements, each ending with ";" at the end of a line.
    void execScript(const QString &script) const;

private:
    MariaDbServer &FServer;
    QString FName;
    QString FConnection;
};

} // namespace pakumo::test
