#include "TraducoesQt.h"

#include "ServicesLogging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

bool CarregarTraducoesQt()
{
    // Tied to the application object: a new one gets its own.
    static QPointer<QTranslator> instalado;
    if (instalado)
        return true;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // "qt" is the catalogue that pulls in qtbase and the other modules' files.
    auto *traducoes = new QTranslator(app);
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!traducoes->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qt"),
                         QStringLiteral("_"), pasta)) {
        qCWarning(lcServices).noquote() << "traduções do Qt (pt_BR) não encontradas em" << pasta;
        delete traducoes;
        return false;
    }
    QCoreApplication::installTranslator(traducoes);
    instalado = traducoes;
    // Dates and names of Qt's own dialogs (the file dialog's columns) follow the same language. The
    // program's own numbers and dates have their own format settings and do not read this.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return true;
}
