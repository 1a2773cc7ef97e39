// What a start does when the set-up is late or wrong: an ERP that comes up after the robot is
// waited for and the service starts by itself; a set-up that needs a person ends a headless run with
// exit code 78, naming what is wrong.
#include "ProgramaFixture.h"

#include "support/ErpProgramFolder.h"
#include "browser/FrmConsole.h"
#include "browser/Zapto.h"
#include "core/RobotCore.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

class ErpAtrasadoTest : protected ServidorProprio, public ProgramaTest
{
protected:
    ErpAtrasadoTest()
        : ProgramaTest(*servidor)
    {}
};

TEST_F(ErpAtrasadoTest, AnErpThatComesUpLaterIsWaitedForAndTheServiceStartsByItself)
{
    servidor->stop();
    inicia();
    ASSERT_TRUE(aguarda([this] { return janela().btnTentarErp->isVisible(); }, 10000));
    EXPECT_TRUE(janela().lblStatus->text().startsWith(u"ERP inacessível"_s)) << janela().lblStatus->text().toStdString();
    EXPECT_TRUE(janela().lblStatus->toolTip().contains(u"127.0.0.1:%1"_s.arg(servidor->port())))
        << janela().lblStatus->toolTip().toStdString();
    // No box stands in the way, and the press waits for the ERP instead of talking of the Google key.
    janela().SpeedButton1->click();
    ASSERT_TRUE(aguarda([this] {
        return janela().Memo1->toPlainText().contains(u"O serviço começa assim que o ERP responder"_s);
    }));
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join(u'\n').toStdString();
    EXPECT_EQ(zapto().Console(), nullptr);
    const QString esperando = janela().Memo1->toPlainText();
    EXPECT_TRUE(esperando.contains(u"ERP inacessível em 127.0.0.1:%1"_s.arg(servidor->port()))) << esperando.toStdString();
    EXPECT_TRUE(esperando.contains(u"nova tentativa em 2 s"_s)) << esperando.toStdString();

    // The server comes up; the operator need not restart anything ("Tentar agora" only saves the wait).
    servidor->start();
    janela().btnTentarErp->click();
    ASSERT_TRUE(aguarda([this] { return janela().Memo1->toPlainText().contains(u" - Serviço iniciado"_s); }))
        << janela().Memo1->toPlainText().toStdString();
    EXPECT_TRUE(janela().Memo1->toPlainText().contains(u" - ERP conectado"_s));
    EXPECT_FALSE(janela().btnTentarErp->isVisible());
    EXPECT_NE(zapto().Console(), nullptr);
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join(u'\n').toStdString();
}

// The program itself, as the service runs it.
class ConfiguracaoTest : public ProgramaTest
{
protected:
    struct Saida
    {
        int codigo = -1;
        QString erros;
    };
    Saida Executar()
    {
        QProcess programa;
        iniciaSemTela(programa, u"qr=0"_s);
        if (!programa.waitForFinished(120000)) {
            programa.kill();
            programa.waitForFinished();
        }
        return {programa.exitStatus() == QProcess::NormalExit ? programa.exitCode() : -1,
                QString::fromUtf8(programa.readAllStandardError())};
    }
};

TEST_F(ConfiguracaoTest, WhatNeedsAPersonEndsAHeadlessRunWith78NamingTheCause)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> quebra;
        QString causa;
    };
    const std::vector<Caso> casos = {
        {"no ERP.INI", [this] { QFile::remove(pasta(u"ERP.INI"_s)); }, u"ERP.INI não encontrado"_s},
        {"wrong password",
         [this] {
             ProfileValues valores = profileFor(db);
             valores.password = u"errada"_s;
             writeServerProfile(pasta(u"LOJA.CFG"_s), valores);
         },
         u"Access denied"_s},
        {"no Google key", [this] { db.exec(u"update parametros set google_chave = ''"_s); },
         u"Chave credencial do Google"_s},
        {"no script", [this] { QFile::remove(pasta(u"js.abr"_s)); }, u"js.abr ausente ou recusado"_s},
    };
    const QByteArray ini = [this] {
        QFile f(pasta(u"ERP.INI"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const ProfileValues bons = profileFor(db);
    QFile::copy(pasta(u"js.abr"_s), pasta(u"js.abr.bom"_s));
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        writeFixtureFile(pasta(u"ERP.INI"_s), ini);
        writeServerProfile(pasta(u"LOJA.CFG"_s), bons);
        db.exec(u"update parametros set google_chave = 'chave-teste'"_s);
        QFile::remove(pasta(u"js.abr"_s));
        QFile::copy(pasta(u"js.abr.bom"_s), pasta(u"js.abr"_s));
        caso.quebra();

        const Saida saida = Executar();
        EXPECT_EQ(saida.codigo, 78) << saida.erros.toStdString();
        EXPECT_TRUE(saida.erros.contains(u"pakumo: configuração incompleta: "_s)) << saida.erros.toStdString();
        EXPECT_TRUE(saida.erros.contains(caso.causa)) << saida.erros.toStdString();
        // Nothing is written in the place of what is missing.
        if (QString(caso.nome) == u"no ERP.INI"_s) {
            EXPECT_FALSE(QFile::exists(pasta(u"ERP.INI"_s)));
        }
    }
}
