#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

// A MariaDB server from the Debian package in a folder of its own, on a loopback port, reached as
// pakumo/pakumo. It never touches the system's own server and runs as root or as a normal user.
class TPrivateMariaDb final
{
public:
    // PFolder must exist; PExtraArguments are further server switches.
    TPrivateMariaDb(const QString &PFolder, int PPort, QStringList PExtraArguments = {});
    // Stops a server started with Start(); the folder stays.
    ~TPrivateMariaDb();
    TPrivateMariaDb(const TPrivateMariaDb &) = delete;
    TPrivateMariaDb &operator=(const TPrivateMariaDb &) = delete;

    static int FreeLoopbackPort();
    static QString Host() { return QStringLiteral("127.0.0.1"); }
    static QString User() { return QStringLiteral("pakumo"); }
    static QString Password() { return QStringLiteral("pakumo"); }
    int Port() const { return FPort; }
    const QString &Folder() const { return FFolder; }

    // Creates the data folder and the pakumo user. Everything here raises std::runtime_error.
    void Install() const;
    // Starts the server as a child that dies with this process.
    void Start();
    // Starts a server that outlives this process; returns its process id.
    qint64 StartDetached() const;
    // Waits until the server accepts connections, giving up early once PAlive() is false.
    void WaitUntilReady(const std::function<bool()> &PAlive) const;
    // The server started with Start() is running.
    bool Running() const;
    qint64 ProcessId() const;
    void Stop();

    // Runs a file of SQL statements, or one statement, through the mariadb client.
    void RunFile(const QString &PDatabase, const QString &PFileName) const;
    void Run(const QString &PDatabase, const QString &PSql) const;

private:
    QStringList ServerArguments() const;
    QStringList ClientArguments() const;
    void Client(const QString &PDatabase, const QStringList &PExtra, const QString &PInput,
                const QString &PWhat) const;

    QString FFolder;
    int FPort = 0;
    QStringList FExtraArguments;
    std::unique_ptr<QProcess> FServer;
};
