#include "FrmPrincipal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // The embedded browser cannot use its sandbox as root, and a headless machine has no GPU.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pakumo"));
    QApplication::setApplicationVersion(QStringLiteral(PAKUMO_VERSION_TEXT));

    TfrmPrincipal janela;
    janela.show();

    // Without a display there is nobody to operate the window: start up, then leave cleanly.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);

    return app.exec();
}
