#pragma once

#include "PrivateMariaDb.h"

#include <QString>

// A private MariaDB server for the demo: installed into its own folder, listening on a free
// loopback port, gone (process and folder) when this object goes or this process dies.
class TDemoDatabase final
{
public:
    // Raises std::runtime_error when the server cannot be installed or started.
    explicit TDemoDatabase(const QString &folder);
    ~TDemoDatabase();
    TDemoDatabase(const TDemoDatabase &) = delete;
    TDemoDatabase &operator=(const TDemoDatabase &) = delete;

    int Port() const { return FServer.Port(); }
    static QString Host() { return TPrivateMariaDb::Host(); }
    static QString User() { return TPrivateMariaDb::User(); }
    static QString Password() { return TPrivateMariaDb::Password(); }

    // Runs a file of SQL statements, or one statement, in the database through the mariadb client.
    void RunFile(const QString &database, const QString &fileName) const
    {
        FServer.RunFile(database, fileName);
    }
    void Run(const QString &database, const QString &sql) const { FServer.Run(database, sql); }

    void Stop() { FServer.Stop(); }
    // The server's process (to freeze it with SIGSTOP, say).
    qint64 ProcessId() const { return FServer.ProcessId(); }

private:
    static QString Prepared(const QString &folder);

    TPrivateMariaDb FServer;
};
