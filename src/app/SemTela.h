#pragma once

#include "services/QrCodeTerminal.h"

#include <QObject>

#include <memory>

class QSocketNotifier;
class TPrograma;
class TResultQRCodeClass;

// What a run without a display (--headless) has in place of the window: the core's log lines and
// the login code go to standard output (the journal of a service), the code also to a PNG file in
// the program folder until the login, and SIGTERM or SIGINT close the program through the program's
// close sequence, as the window's "Sair" does.
class TSemTela final : public QObject
{
public:
    // arquivoQrCode: the PNG file of the login code.
    TSemTela(TPrograma &programa, const QString &arquivoQrCode);
    ~TSemTela() override;
    TSemTela(const TSemTela &) = delete;
    TSemTela &operator=(const TSemTela &) = delete;

private:
    void Sinal();
    void CodigoDeLogin(const TResultQRCodeClass &codigo);

    TPrograma &FPrograma;
    TQrCodeTerminal FQrCode;
    std::unique_ptr<QSocketNotifier> FAviso;
    bool FEncerrando = false;
};
