#pragma once

#include <QProcess>
#include <QString>

#include <memory>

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

    int Port() const { return FPort; }
    static QString Host() { return QStringLiteral("127.0.0.1"); }
    static QString User() { return QStringLiteral("pakumo"); }
    static QString Password() { return QStringLiteral("pakumo"); }

    // Runs a file of SQL statements, or one statement, in the database through the mariadb client.
    void RunFile(const QString &database, const QString &fileName) const;
    void Run(const QString &database, const QString &sql) const;

    void Stop();

private:
    void Install();
    void Launch();
    void WaitUntilReady() const;
    void Client(const QString &database, const QStringList &extra, const QString &input,
                const QString &what) const;

    QString FFolder;
    int FPort = 0;
    std::unique_ptr<QProcess> FServer;
};
