#pragma once

#include "PrivateMariaDb.h"

#include <QString>

#include <memory>

namespace pakumo::test {

// A real MariaDB server in a private temporary folder on a free loopback port. It never touches
// the system's own server, runs as root or as a normal user, and is stopped and removed with the
// object (the server also dies with the test process when the process is killed).
class MariaDbServer final
{
public:
    ~MariaDbServer();
    MariaDbServer(const MariaDbServer &) = delete;
    MariaDbServer &operator=(const MariaDbServer &) = delete;

    // A server of one's own, for tests that stop and restart it. Throws std::runtime_error.
    static std::unique_ptr<MariaDbServer> startOwn();
    // The server shared by every test of a run: the ctest fixture's when PAKUMO_MARIADB_STATE names
    // its state file, otherwise one started for this process.
    static MariaDbServer &shared();

    // Used by the ctest fixture: start a server that outlives this process, or stop it again.
    static void startDetachedWithState(const QString &stateFile);
    static void stopFromState(const QString &stateFile);

    QString host() const { return TPrivateMariaDb::Host(); }
    int port() const { return FPort; }
    QString user() const { return TPrivateMariaDb::User(); }
    QString password() const { return TPrivateMariaDb::Password(); }
    QString folder() const { return FFolder; }
    // The server's process (to stop it with SIGSTOP, say).
    qint64 pid() const { return FPid; }

    void stop();
    void start();
    bool running() const;

private:
    MariaDbServer() = default;
    void install();
    void launch(bool detached);
    void waitUntilReady() const;

    QString FFolder;
    int FPort = 0;
    qint64 FPid = 0;
    bool FOwner = false;
    // Not there for a server attached through the fixture's state file.
    std::unique_ptr<TPrivateMariaDb> FLauncher;
};

// A server of the test's own, for a fixture that stops it (stopping the shared one would stall every
// other test). Listed as a base before the fixture that uses it, so it is there first and goes last.
struct ServidorProprio
{
    std::unique_ptr<MariaDbServer> servidor = MariaDbServer::startOwn();
};

} // namespace pakumo::test
