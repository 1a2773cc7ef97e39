/*
 * Tests how the data module copes when its database server restarts, stops, or drops a connection,
 * and how it classifies each failure. Each test gets its own server, so stopping it affects no
 * other test. The fixture seeds the parameter row and one freight band, writes a profile and
 * ERP.INI pointing at that server, and then builds the TBotDAO. Reads are expected to recover from
 * a lost connection. Writes are expected to fail, not be repeated.
 */
#include "DataFixture.h"

#include "services/PakumoError.h"
#include "support/MariaDbServer.h"

#include <functional>

using namespace pakumo::test;

namespace {

// A minimal delivery for customer 42, used by every insert in this file.
TDadosEntrega umaEntrega()
{
    TDadosEntrega e;
    e.Cliente = 42;
    e.Data = QDate(2024, 3, 5);
    e.Apelido = QStringLiteral("Loja");
    return e;
}

// A data module on a server of its own, which the test may stop and start.
class ReconnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seedParametros(db);
        db.exec(QStringLiteral("insert into tabela_valor_raio (km1, km2, valor) values (0, 5, 10.00)"));
        folder.writeProfile(QStringLiteral("LOJA"), profileFor(db));
        folder.writeIni(QStringLiteral("LOJA"));
        dao = std::make_unique<TBotDAO>(TBotDAOOptions{folder.path(), {}});
        // Start-up must show no box. Otherwise the rest of the test would run against a
        // half-started module.
        ASSERT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'\n').toStdString();
    }

    void restartServer()
    {
        server->stop();
        server->start();
    }

    // Counts deliveries through the module's own qaux, so a correct count also shows that its
    // connection works again.
    qint32 contarEntregas()
    {
        dao->qaux.SetSQL(QStringLiteral("select count(*) as n from rota"));
        dao->qaux.Open();
        return dao->qaux.FieldByName(QStringLiteral("n")).AsInteger();
    }

    // server is declared first so that it exists before db, which takes *server. Destruction runs
    // in reverse order, so dao is destroyed before the server it uses.
    std::unique_ptr<MariaDbServer> server = MariaDbServer::startOwn();
    TMessageBoxRecorder boxes;
    TestDatabase db{*server};
    ProgramFolder folder;
    std::unique_ptr<TBotDAO> dao;
};

} // namespace

TEST_F(ReconnectTest, OperationAfterServerRestartSucceeds)
{
    EXPECT_DOUBLE_EQ(dao->RetornaValorFrete(3, 7), 10.0);
    restartServer();
    EXPECT_DOUBLE_EQ(dao->RetornaValorFrete(3, 7), 10.0);
    restartServer();
    // A positive result is the inserted delivery's code.
    EXPECT_GT(dao->insereEntrega(umaEntrega()), 0);
    restartServer();
    dao->ReabrirParametros();
    EXPECT_EQ(dao->horario_atendimento, QStringLiteral("das 08:00 às 18:00"));
    // Exactly one row, so the insert after a restart was not repeated.
    EXPECT_EQ(contarEntregas(), 1);
}

TEST_F(ReconnectTest, ServerDownFailsInsteadOfHangingAndServiceResumes)
{
    server->stop();
    EXPECT_THROW(dao->RetornaValorFrete(3, 7), EPakumoError);
    // While the server is down, insereEntrega reports failure by returning 0. The other calls
    // throw.
    EXPECT_EQ(dao->insereEntrega(umaEntrega()), 0);
    EXPECT_THROW(dao->RegistrarEndereco(QByteArray("img")), EPakumoError);
    EXPECT_THROW(dao->ReabrirParametros(), EPakumoError);
    server->start();
    EXPECT_DOUBLE_EQ(dao->RetornaValorFrete(3, 7), 10.0);
    // The failed insert left no row behind.
    EXPECT_EQ(contarEntregas(), 0);
}

TEST_F(ReconnectTest, LostConnectionIsRetriedForReadsButNeverForWrites)
{
    // The connection is cut between the check and the statement itself.
    dao->con.SetCheckBeforeUse(false);
    // Opens qaux to learn its connection id, then kills that connection from the test's separate
    // connection. The module's connection is left dead without knowing it.
    const auto cutConnection = [this] {
        dao->qaux.SetSQL(QStringLiteral("select connection_id() as id"));
        dao->qaux.Open();
        db.exec(QStringLiteral("kill connection ") + dao->qaux.FieldByName(QStringLiteral("id")).AsString());
        dao->qaux.Close();
    };

    cutConnection();
    // A read on the killed connection is retried and still gives the price.
    EXPECT_DOUBLE_EQ(dao->RetornaValorFrete(3, 7), 10.0);

    // Whether the insert took effect is unknown: said so, never given as "not recorded".
    cutConnection();
    EXPECT_THROW(dao->insereEntrega(umaEntrega()), EDAOIncerto);
    cutConnection();
    EXPECT_THROW(dao->RegistrarEndereco(QByteArray("img")), EPakumoError);

    // Neither write took effect, which shows that neither was retried after the cut.
    EXPECT_EQ(contarEntregas(), 0);
    EXPECT_TRUE(dao->MostrarEndereco().isEmpty());
}

namespace {

enum class Falha
{
    Nenhuma,
    // Thrown when the server cannot be reached at all.
    Inacessivel, // EDAOInacessivel: safe to try again later
    Outra        // any other EPakumoError
};

// Runs the operation and classifies what it throws. EDAOInacessivel is tried first, so it never
// counts as Outra even if it is also an EPakumoError. Other exception types pass through.
Falha falhaDe(const std::function<void()> &operacao)
{
    try {
        operacao();
    } catch (const EDAOInacessivel &) {
        return Falha::Inacessivel;
    } catch (const EPakumoError &) {
        return Falha::Outra;
    }
    return Falha::Nenhuma;
}

TEST_F(ReconnectTest, AServerThatCannotBeReachedIsToldApartFromOtherFailures)
{
    // A reachable server that refuses the login counts as Outra, not as an unreachable server.
    TDAOConnection recusada;
    TDAOConnectionSettings errada;
    errada.HostName = db.host();
    errada.Port = db.port();
    errada.Database = db.name();
    errada.User = db.user();
    errada.Password = QStringLiteral("not the password");
    recusada.Configure(errada);
    EXPECT_EQ(falhaDe([&] { recusada.Connect(); }), Falha::Outra);

    // An SQL error on a working connection also counts as Outra.
    EXPECT_EQ(falhaDe([this] {
                  dao->qaux.SetSQL(QStringLiteral("select * from no_such_table"));
                  dao->qaux.Open();
              }),
              Falha::Outra);

    // A write whose connection went mid-way may have taken effect: not a mere outage.
    dao->con.SetCheckBeforeUse(false);
    // The connection is killed with the pre-use check turned off, so the write below meets the
    // dead connection itself.
    dao->qaux.SetSQL(QStringLiteral("select connection_id() as id"));
    dao->qaux.Open();
    db.exec(QStringLiteral("kill connection ") + dao->qaux.FieldByName(QStringLiteral("id")).AsString());
    EXPECT_EQ(falhaDe([this] { dao->RegistrarEndereco(QByteArray("img")); }), Falha::Outra);
    // The check is turned back on so that the stopped server below is detected before any
    // statement runs.
    dao->con.SetCheckBeforeUse(true);

    server->stop();
    // With the server stopped, reads, the parameter reload and writes are all classed as
    // Inacessivel.
    EXPECT_EQ(falhaDe([this] { dao->RetornaValorFrete(3, 7); }), Falha::Inacessivel);
    EXPECT_EQ(falhaDe([this] { dao->ReabrirParametros(); }), Falha::Inacessivel);
    EXPECT_EQ(falhaDe([this] { dao->RegistrarEndereco(QByteArray("img")); }), Falha::Inacessivel);
    server->start();
    // After the restart, the parameter reload succeeds again.
    EXPECT_EQ(falhaDe([this] { dao->ReabrirParametros(); }), Falha::Nenhuma);
}

} // namespace
