#pragma once

#include "services/QrCodeTerminal.h"

#include <QObject>

#include <memory>

class QSocketNotifier;
class TfrmPrincipal;
class TResultQRCodeClass;

// What a run without a display (--headless) adds to the window it never shows: the window's log
// lines and the login code go to standard output (the journal of a service), the code also to a
// PNG file in the program folder until the login, and SIGTERM or SIGINT close the program through
// the window, as its "Sair" does.
class TSemTela final : public QObject
{
public:
    // arquivoQrCode: the PNG file of the login code.
    TSemTela(TfrmPrincipal &janela, const QString &arquivoQrCode);
    ~TSemTela() override;
    TSemTela(const TSemTela &) = delete;
    TSemTela &operator=(const TSemTela &) = delete;

private:
    void Sinal();
    void CodigoDeLogin(const TResultQRCodeClass &codigo);

    TfrmPrincipal &FJanela;
    TQrCodeTerminal FQrCode;
    std::unique_ptr<QSocketNotifier> FAviso;
    bool FEncerrando = false;
};
