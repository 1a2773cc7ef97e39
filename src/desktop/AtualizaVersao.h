#pragma once

#include "services/AtualizaVersaoSettings.h"

#include <QString>

#include <functional>

// What the self-update needs to know of the running program and how it reaches the outside world.
// The defaults describe this process.
struct TAtualizaVersaoEntrada final
{
    TAtualizaVersaoEntrada();

    // Company CNPJ; empty: no check at all.
    QString CNPJ;
    // Running as a system service (--headless): the package manager updates the program, so no
    // check at all.
    bool Servico = false;
    // Version of the running program, "major.minor.release.build".
    QString VersaoAtual;
    // Folder where the program is replaced and its old versions kept (below it, "versoes"): the
    // current working folder.
    QString PastaPrograma;
    // Folder of the running executable, where the browser engine's files lie.
    QString PastaExecutavel;
    // File name of the running executable; the module name is taken from it.
    QString NomeExecutavel;
    // Where downloads are kept until installed (a private folder is made inside it).
    QString PastaTemporaria;
    TAtualizaVersaoSettings Settings;

    // The machine's address; empty: getIPMaquina.
    std::function<QString()> IPMaquina;
    // Starts the installed program on its own; false when it could not be started.
    // Empty: QProcess::startDetached.
    std::function<bool(const QString &programa)> IniciarPrograma;
    // Asks the application to end: the new version is running in its place.
    std::function<void()> OnEncerrar;
};

struct TAtualizaVersaoResultado final
{
    // The version the service reported; empty when it gave no usable answer or was not asked.
    QString NovaVersao;
    // The new version was installed and started: this program must end.
    bool Encerrar = false;
    // Why a version the service offered was not even downloaded (as logged); empty otherwise.
    QString Recusa;
};

// The update check run at start-up (not under a service): asks the version service for the module's
// current version and, when it is newer than the running one, downloads and verifies it against its
// signed manifest, backs up, installs and starts it. Without a public key nothing is installed (the
// update window and the log say why); a version below the running one is refused. A failure before
// the new program is in place leaves the installed program as it was.
TAtualizaVersaoResultado atualizaVersao(const TAtualizaVersaoEntrada &entrada);

// Module name of an executable file name: up to its first "." (the whole name when it has none).
QString NomeModulo(const QString &nomeExecutavel);
