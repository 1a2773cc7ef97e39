#include "MariaDbServer.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

// ctest fixture: "start <state file>" brings up the shared test server, "stop <state file>" ends it.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("start") && args[1] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: mariadb_fixture start|stop <state file>\n");
        return 2;
    }
    try {
        if (args[1] == QLatin1String("start"))
            pakumo::test::MariaDbServer::startDetachedWithState(args[2]);
        else
            pakumo::test::MariaDbServer::stopFromState(args[2]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
