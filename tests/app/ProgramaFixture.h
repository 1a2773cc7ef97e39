#pragma once

#include "app/FrmPrincipal.h"
#include "app/Programa.h"
#include "data/BotDAO.h"
#include "services/MessageBoxHook.h"
#include "support/HttpStub.h"
#include "support/TestDatabase.h"
#include "browser/CEFConfig.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

namespace pakumo::test {

// The registered customer of the fixture, as the stand-in page's panel names her.
inline const QString Maria = QStringLiteral("5581998765432@c.us");

// The program as scripts/run starts it, on a fresh ERP database: a program folder with ERP.INI, the
// server profile and the stand-in page's automation script, a started engine configuration, and the
// program's objects pointed at the WhatsApp Web stand-in page. The company's address service is a
// stub; message boxes are recorded, never shown.
class ProgramaTest : public ::testing::Test
{
protected:
    static constexpr int kWaitMs = 60000;

    ProgramaTest();
    ~ProgramaTest() override;

    // Creates the program (window, then data module) and shows the window; opcoes gets the
    // fixture's program folder and stand-in page.
    void inicia(TOpcoesPrograma opcoes = {});

    TfrmPrincipal &janela() const { return programa->Janela(); }
    TBotDAO &dao() const { return programa->DataModule(); }
    QString pasta(const QString &nome) const { return FPasta.filePath(nome); }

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
