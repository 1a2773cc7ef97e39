#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <QUrl>

// What the command line may change in how the program runs. Everything has the installed
// program's value by default; the demo and tests point the program at their own folder and pages.
struct TOpcoesPrograma final
{
    // Folder of ERP.INI, the server profile, the driver's settings file and script; empty: the
    // executable's folder.
    QString PastaPrograma;
    // The WhatsApp Web address the driver opens; empty: the real one.
    QUrl WhatsAppUrl;
    // Where the automation script is refreshed from; empty: the driver's default.
    QString JSUrl;
    // Start up and leave (also implied when there is no display, unless the service is started).
    bool SairAposIniciar = false;
    // Press "Iniciar serviço" once the window shows; without a display the program then keeps
    // serving until it is ended, and message boxes go to the log instead of waiting for a person.
    bool IniciarServico = false;
    // --headless: no display at all (offscreen platform, no window shown), the service started as
    // with --start-service, the log and the login code on standard output, SIGTERM/SIGINT close
    // the program as "Sair" does.
    bool SemTela = false;
    // The time of day the dialogue sees, held fixed (for trying business hours); invalid: the real one.
    QTime Relogio;
    // Limits of the conversation managers "Iniciar serviço" creates.
    qint32 Simultaneos = 20;
    qint32 TempoInatividade = 300000; // ms
    // How long the robot keeps silent in a chat after a person of the company wrote there.
    qint32 PausaHumano = 1800000; // ms
    // --place-in-line: a contact who has to wait for a place is told its place in the line, once.
    bool AvisoFila = false;
    // --help was asked for.
    bool Ajuda = false;
    // --check: look at the set-up, print what is wrong, and leave before anything is written.
    bool Verificar = false;
    // Options that were not understood or lack their value; Qt's own options (-platform ...) are
    // left to the application object and not listed.
    QStringList Erros;

    // The executable as the driver's engine configuration sees it: inside PastaPrograma when that
    // is set, so that its settings and folders land there.
    QString ArquivoPrograma(const QString &executavel) const;
};

// Reads the program's own options from the command line (arguments[0] is the program).
TOpcoesPrograma LerOpcoesPrograma(const QStringList &arguments);

// The options' description for --help.
QString AjudaOpcoesPrograma();
