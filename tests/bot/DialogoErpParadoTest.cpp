// The ERP's server stops answering with its connections open (SIGSTOP: a hung host, a backup holding
// everything): customers are told within seconds, nobody waits behind the dead connection, and a run
// whose insert got no answer is looked up before anything else is said.
#include "DialogoFixture.h"

#include "bot/ConversasGravadas.h"
#include "bot/MensagensBot.h"
#include "data/SondaErp.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;
using namespace pakumo::test;
namespace M = MensagensBot;

namespace {

// The robot as its core wires it: the probe watches the data module's connection, and when the ERP
// answers again the dialogue is told and what could not be written is written.
class DialogoErpParadoTest : protected ServidorProprio, public DialogoTest
{
protected:
    DialogoErpParadoTest()
        : DialogoTest(*servidor)
    {
        candidatos(EnderecoBrasil, CandidatosBrasil);
        db.exec(u"update parametros set lisqueta_calculokm = 'G'"_s);
        googleMetros(5234);
        gravadas = std::make_unique<TConversasGravadas>(*dao);
        gestor->Gravacao = gravadas.get();
        sonda = std::make_unique<TSondaErp>(dao->con.Settings());
        sonda->SetIntervalo(300);
        dao->con.SetSonda(sonda.get());
        QObject::connect(sonda.get(), &TSondaErp::Voltou, sonda.get(), [this] {
            std::vector<TBotConversa *> conversas;
            for (const auto &c : gestor->Conversas())
                conversas.push_back(c.get());
            dialogo->ErpVoltou(conversas);
            gestor->GuardarTodas();
        });
    }
    ~DialogoErpParadoTest() override
    {
        continuar();
        gestor->Gravacao = nullptr;
        dao->con.SetSonda(nullptr);
    }

    void parar() { ::kill(static_cast<pid_t>(servidor->pid()), SIGSTOP); }
    void continuar() { ::kill(static_cast<pid_t>(servidor->pid()), SIGCONT); }
    bool erpDeVolta() const { return !log.filter(u"ERP ACESSIVEL NOVAMENTE"_s).isEmpty(); }
    int rotas() const
    {
        QSqlDatabase verificacao = db.connection();
        verificacao.close();
        verificacao.open();
        return escalar(u"select count(*) from rota"_s).toInt();
    }

    std::unique_ptr<TConversasGravadas> gravadas;
    std::unique_ptr<TSondaErp> sonda;
};

TEST_F(DialogoErpParadoTest, BothCustomersAreToldWhileItHangsAndCarryOnAfterwards)
{
    conversa(AteResponsavel());

    // Maria's answer reaches the ERP just as it hangs; Mercado Azul writes right behind her.
    parar();
    const std::size_t antes = driver.envios.size();
    QElapsedTimer relogio;
    relogio.start();
    chega(u"maria josé"_s);
    chega(u"oi"_s, ClienteDigita);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !textosPara(driver.envios, Cliente, antes).isEmpty() &&
                   !textosPara(driver.envios, ClienteDigita, antes).isEmpty();
        },
        30000));
    // Measured, not asserted (bench/README give the figure).
    std::printf("[ erp-freeze ] both customers told after %lld ms\n",
                static_cast<long long>(relogio.elapsed()));
    aguardaFila();
    EXPECT_EQ(textosPara(driver.envios, Cliente, antes), QStringList{M::InstabilidadeSistema()});
    EXPECT_EQ(textosPara(driver.envios, ClienteDigita, antes), QStringList{M::InstabilidadeSistema()});
    EXPECT_EQ(conversaDe()->Etapa, 7);
    EXPECT_EQ(log.filter(u"ERP INACESSIVEL"_s).size(), 1);

    // Once per outage: more messages meanwhile get no second notice and no wait.
    const std::size_t depois = driver.envios.size();
    relogio.restart();
    chega(u"maria josé"_s);
    aguardaFila();
    EXPECT_EQ(driver.envios.size(), depois);
    std::printf("[ erp-freeze ] a message in the outage handled in %lld ms\n",
                static_cast<long long>(relogio.elapsed()));

    continuar();
    ASSERT_TRUE(QTest::qWaitFor([this] { return erpDeVolta(); }, 20000)) << log.join(u'\n').toStdString();

    conversa({{u"maria josé"_s, {M::Observacoes(u"5,2"_s, true, 15.0, u"30"_s)}},
              {u"Apto 101"_s,
               {M::Resumo(
                   {1, u"MARIA JOSE"_s, 15.0, u"30"_s, EnderecoCadastrado, BoaViagem, u"APTO 101"_s, {}})}}});
    conversa({{u"oi"_s, {M::Menu_Principal(u"MERCADO AZUL"_s, u"KESTRAL MOTOS"_s, u"das 00:00 às 23:59"_s)}}},
             ClienteDigita);
    EXPECT_EQ(rotas(), 1);
    // What the outage kept from tbl_conversa is there again.
    EXPECT_EQ(escalar(u"select count(*) from tbl_conversa"_s).toInt(), 2);
}

TEST_F(DialogoErpParadoTest, ARunInsertWithoutAnAnswerIsLookedUpAndTheCustomerToldTheTruth)
{
    conversa(AteResponsavel());
    conversa({{u"maria josé"_s, {M::Observacoes(u"5,2"_s, true, 15.0, u"30"_s)}}});

    // The insert is slow; the server hangs while it runs, so its outcome is unknown to the robot.
    db.exec(u"create trigger rota_lenta before insert on rota for each row do sleep(1)"_s);
    std::atomic<bool> parado{false};
    std::thread vigia([this, &parado] {
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"vigia"_s);
            c.setHostName(servidor->host());
            c.setPort(servidor->port());
            c.setUserName(servidor->user());
            c.setPassword(servidor->password());
            if (!c.open())
                std::printf("vigia: %s\n", qPrintable(c.lastError().text()));
            else {
                for (int i = 0; i < 400 && !parado; ++i) {
                    QSqlQuery q(c);
                    if (!q.exec(u"select count(*) from information_schema.processlist where id <> "
                                u"connection_id() and "
                                "(info like '%rota%' or info like '%sleep%')"_s))
                        std::printf("vigia: %s\n", qPrintable(q.lastError().text()));
                    if (q.next() && q.value(0).toInt() > 0) {
                        parar();
                        parado = true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(u"vigia"_s);
    });
    const auto fim = qScopeGuard([&] {
        parado = true;
        vigia.join();
    });

    const std::size_t antes = driver.envios.size();
    chega(u"Apto 101"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !textosPara(driver.envios, Cliente, antes).isEmpty(); }, 30000));
    ASSERT_TRUE(parado.load()) << textosPara(driver.envios, Cliente, antes).join(u'|').toStdString();
    EXPECT_EQ(textosPara(driver.envios, Cliente, antes), QStringList{M::InstabilidadeSistema()});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    continuar();

    // The robot finds out by itself once the ERP answers: the customer writes nothing more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return textosPara(driver.envios, Cliente, antes).size() == 2; }, 30000))
        << log.join(u'\n').toStdString();
    aguardaFila();
    const int n = rotas();
    ASSERT_LE(n, 1);
    const QString resposta = textosPara(driver.envios, Cliente, antes).at(1);
    if (n == 1) {
        const int codigo = escalar(u"select codigo from rota"_s).toInt();
        EXPECT_EQ(
            resposta,
            M::Resumo(
                {codigo, u"MARIA JOSE"_s, 15.0, u"30"_s, EnderecoCadastrado, BoaViagem, u"APTO 101"_s, {}}));
    } else {
        EXPECT_EQ(resposta, M::FalhaRegistro(esperado::Contato()));
    }
    std::printf("[ erp-freeze ] run insert without an answer: %s\n",
                n == 1 ? "found, confirmed" : "not there, FalhaRegistro");

    // Nothing is inserted again, whatever the customer writes next.
    chega(u"Apto 101"_s);
    aguardaFila();
    EXPECT_EQ(rotas(), n);
}

} // namespace
