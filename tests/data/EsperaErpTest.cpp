/*
 * Tests TEsperaErp, which keeps retrying a data module that could not reach the ERP at startup.
 * Each failed try emits AindaInacessivel with a message and the next pause. A try that gets a
 * refusal emits ConfiguracaoErrada and ends the wait; a successful one emits Disponivel.
 * TentarAgora makes a try at once instead of waiting for the pause. The fixture reaches the ERP
 * again by rewriting the profile with the saved real port.
 */
#include "DataFixture.h"

#include "data/EsperaErp.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace pakumo::test;
using namespace Qt::StringLiterals;

namespace {

int closedPort()
{
    // The server closes when it goes out of scope, so the port it got is left with no listener.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// A data module whose ERP is not there yet: its profile names a port nobody listens on.
class EsperaErpTest : public ::testing::Test
{
protected:
    EsperaErpTest()
    {
        seedParametros(db);
        valores = profileFor(db);
        // The real port is kept so a test can later point the profile back at the running
        // database.
        porta = valores.port;
        valores.port = QString::number(closedPort());
        folder.writeProfile(u"LOJA"_s, valores);
        folder.writeIni(u"LOJA"_s, u"11"_s);
        dao = std::make_unique<TBotDAO>(TBotDAOOptions{folder.path(), {}});
        espera = std::make_unique<TEsperaErp>(*dao);
        // Short pauses keep the retry test within its time limit.
        espera->SetPausas({50, 100, 200});
    }

    TMessageBoxRecorder boxes;
    TestDatabase db;
    ProgramFolder folder;
    ProfileValues valores;
    QString porta;
    std::unique_ptr<TBotDAO> dao;
    std::unique_ptr<TEsperaErp> espera;
};

TEST_F(EsperaErpTest, TriesWithAGrowingPauseUntilTheErpAnswers)
{
    ASSERT_EQ(dao->FalhaInicio().Tipo, TFalhaErp::Inalcancavel);
    QSignalSpy inacessivel(espera.get(), &TEsperaErp::AindaInacessivel);
    QSignalSpy disponivel(espera.get(), &TEsperaErp::Disponivel);
    espera->Iniciar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inacessivel.size() >= 3; }, 20000));
    // The pause grows and then stays at its last value.
    EXPECT_EQ(inacessivel.at(0).at(1).toInt(), 100);
    EXPECT_EQ(inacessivel.at(1).at(1).toInt(), 200);
    EXPECT_EQ(inacessivel.at(2).at(1).toInt(), 200);
    EXPECT_TRUE(inacessivel.at(0).at(0).toString().contains(u"ERP inacessível em 127.0.0.1:"_s));

    // Rewriting the profile is enough: the next retry reads it and reaches the ERP.
    valores.port = porta;
    folder.writeProfile(u"LOJA"_s, valores);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disponivel.size() == 1; }, 20000));
    EXPECT_FALSE(espera->Esperando());
    EXPECT_FALSE(dao->FalhaInicio());
    // The hours text follows from the seeded 08:00:00 to 18:00:00 parameter row.
    EXPECT_EQ(dao->horario_atendimento, u"das 08:00 às 18:00"_s);
}

TEST_F(EsperaErpTest, AnErpThatAnswersWithARefusalEndsTheWaitAndTryNowIsAtOnce)
{
    QSignalSpy errada(espera.get(), &TEsperaErp::ConfiguracaoErrada);
    QSignalSpy inacessivel(espera.get(), &TEsperaErp::AindaInacessivel);
    // A one-minute pause means any further try in this test comes from TentarAgora alone.
    espera->SetPausas({60000});
    espera->Iniciar();
    espera->TentarAgora();
    // The try runs inside TentarAgora, so its report is already there without waiting.
    EXPECT_EQ(inacessivel.size(), 1);
    EXPECT_TRUE(espera->Esperando());

    valores.port = porta;
    valores.password = u"errada"_s;
    folder.writeProfile(u"LOJA"_s, valores);
    espera->TentarAgora();
    ASSERT_EQ(errada.size(), 1);
    EXPECT_TRUE(errada.at(0).at(0).toString().contains(u"Access denied"_s));
    EXPECT_FALSE(espera->Esperando());
}

} // namespace
