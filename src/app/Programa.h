#pragma once

#include "app/OpcoesPrograma.h"

#include <QString>

#include <functional>

#include <memory>

class TRobotCore;
class TZapto;
class TfrmPrincipal;

// The program's lasting objects: the WhatsApp driver with its console (on the main thread, where
// the browser engine runs), the robot's core on a thread of its own, and the main window (none
// under --headless), which only observes the core. The update check runs first (it may show its
// window), then the core's data module starts on the core's thread. Needs the engine configuration
// started and the application object.
class TPrograma final
{
public:
    explicit TPrograma(const TOpcoesPrograma &opcoes = {});
    // The window goes first, then the core (its thread ends), then the driver.
    ~TPrograma();
    TPrograma(const TPrograma &) = delete;
    TPrograma &operator=(const TPrograma &) = delete;

    const TOpcoesPrograma &Opcoes() const { return FOpcoes; }
    TZapto &Zapto() const { return *FZapto; }
    TRobotCore &Nucleo() const { return *FNucleo; }
    // The main window; null under --headless.
    TfrmPrincipal *Janela() const { return FJanela.get(); }
    // The version the window's caption shows (the update check's).
    const QString &Versao() const { return FVersao; }
    QString ArquivoIni() const;
    // The core's data module has started (successfully or not).
    bool Pronto() const { return FPronto; }

    // "Iniciar serviço": the core creates its manager, then the driver logs in.
    void IniciarServico();

    // A set-up that cannot work without a person (ERP.INI, the profile, an ERP that refuses, the
    // Google key, the automation script): the text names the file or setting and what it must hold.
    std::function<void(const QString &motivo)> OnFalhaConfiguracao;
    // The latest such text; empty while there is none.
    const QString &FalhaConfiguracao() const { return FFalhaConfiguracao; }
    // The close sequence: the driver shuts the browser down, asking the operator first. False when
    // the operator said No.
    bool Encerrar();

private:
    void CriarZapto();
    void LigarZapto();
    void VerificarAtualizacao();
    void ServicoPronto();
    void FalharConfiguracao(const QString &motivo);
    // The automation script can be loaded into the page; otherwise FalharConfiguracao.
    bool ScriptPronto();

    TOpcoesPrograma FOpcoes;
    QString FVersao;
    bool FPronto = false;
    QString FFalhaConfiguracao;
    std::unique_ptr<TZapto> FZapto;
    std::unique_ptr<TRobotCore> FNucleo;
    std::unique_ptr<TfrmPrincipal> FJanela;
};

// The whole program: the browser engine's start check first, then the application object, the
// program's objects and the message loop. Returns the exit code.
int ExecutarPrograma(int argc, char *argv[]);
