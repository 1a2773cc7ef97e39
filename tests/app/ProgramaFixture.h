#pragma once

#include "app/FrmPrincipal.h"
#include "app/Programa.h"
#include "bot/BotManager.h"
#include "bot/SerialQueue.h"
#include "core/RobotCore.h"
#include "data/BotDAO.h"
#include "services/MessageBoxHook.h"
#include "support/HttpStub.h"
#include "support/MariaDbServer.h"
#include "support/TestDatabase.h"
#include "browser/CEFConfig.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

namespace pakumo::test {

// The registered customer of the fixture, as the stand-in page's panel names her.
inline const QString Maria = QStringLiteral("5581998765432@c.us");
inline const QString Joao = QStringLiteral("5581987654321@c.us");

// A text as a JavaScript string literal, quotes and escapes included.
QString literalJs(const QString &texto);

// The program as scripts/run starts it, on a fresh ERP database: a program folder with ERP.INI, the
// server profile and the stand-in page's automation script, a started engine configuration, and the
// program's objects pointed at the WhatsApp Web stand-in page. The company's address service is a
// stub; message boxes are recorded, never shown.
class ProgramaTest : public ::testing::Test
{
protected:
    static constexpr int kWaitMs = 60000;

    ProgramaTest();
    // The ERP database on a server of the test's own.
    explicit ProgramaTest(MariaDbServer &servidor);
    ~ProgramaTest() override;

    // Creates the program (driver, core, window), waits for the core's data module to have started
    // and shows the window (none under --headless); opcoes gets the fixture's program folder and
    // stand-in page.
    void inicia(TOpcoesPrograma opcoes = {});

    TfrmPrincipal &janela() const { return *programa->Janela(); }
    TZapto &zapto() const { return programa->Zapto(); }
    TRobotCore &nucleo() const { return programa->Nucleo(); }
    // f's value, read on the core's thread.
    template <typename F> auto noNucleo(F f) const
    {
        decltype(f()) valor{};
        nucleo().NaLinha([&] { valor = f(); });
        return valor;
    }
    TBotDAO &dao() const { return *nucleo().Dao(); }
    TBotManager *gestor() const
    {
        return noNucleo([this] { return nucleo().Gestor(); });
    }
    const TBotConversa *conversa(const QString &id) const
    {
        return noNucleo([&]() -> const TBotConversa * { return gestor() ? gestor()->BuscarConversa(id) : nullptr; });
    }
    // The core's queue has nothing queued or running.
    bool filaParada() const
    {
        return noNucleo([this] { return !nucleo().Fila() || nucleo().Fila()->IsIdle(); });
    }
    QString pasta(const QString &nome) const { return FPasta.filePath(nome); }

    // Starts the program itself as the service runs it (--headless, no display) on the fixture's
    // folder and the stand-in page with consulta as its query; ambiente adds to the environment.
    void iniciaSemTela(QProcess &programa, const QString &consulta,
                       const QList<QPair<QString, QString>> &ambiente = {}) const;

    static bool aguarda(const std::function<bool()> &condicao, int ms = kWaitMs);
    // A script in the console window's page and its value.
    QVariant naPagina(const QString &script);
    QJsonArray listaDaPagina(const QString &chamada);
    QVariant escalar(const QString &sql) const;

    QTemporaryDir FPasta; // outlives the data module, which writes ERP.INI when it goes
    TMessageBoxRecorder caixas;
    TestDatabase db;
    HttpStub enderecos;
    std::unique_ptr<TCEFConfig> motor;
    std::unique_ptr<TPrograma> programa;
};

} // namespace pakumo::test
