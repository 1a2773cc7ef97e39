#pragma once

#include "app/OpcoesPrograma.h"

#include <memory>

class TBotDAO;
class TfrmPrincipal;

// The program's lasting objects, created in the start-up order: the main window, then the data
// module (which reads ERP.INI, runs the update check, connects to the ERP and upgrades its
// schema). Needs the engine configuration started and the application object.
class TPrograma final
{
public:
    explicit TPrograma(const TOpcoesPrograma &opcoes = {});
    // The window (with the driver and the managers) goes before the data module it uses.
    ~TPrograma();
    TPrograma(const TPrograma &) = delete;
    TPrograma &operator=(const TPrograma &) = delete;

    TfrmPrincipal &Janela() const { return *FJanela; }
    TBotDAO &DataModule() const { return *FDao; }

private:
    std::unique_ptr<TfrmPrincipal> FJanela;
    std::unique_ptr<TBotDAO> FDao;
};

// The whole program: the browser engine's start check first, then the application object, the
// program's objects and the message loop. Returns the exit code.
int ExecutarPrograma(int argc, char *argv[]);
