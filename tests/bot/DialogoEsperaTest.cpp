/*
 * Checks that a slow external service or an ERP outage holds up only the conversation that needs
 * it. The first test runs two slow-service cases in one fixture, comparing where each customer's
 * answers fall in the shared record of sends. The next two cover a conversation that expires while
 * its search is out and a reply that arrives after the manager is gone. The last stops and
 * restarts the ERP server mid-step, checking that each conversation is told once per outage and
 * that the run is recorded once.
 */
#include "DialogoFixture.h"

#include "bot/MensagensBot.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace pakumo::test;
namespace M = MensagensBot;

namespace {

// Greeting to the delivery city prompt, pickup at the registered address.
std::vector<Fala> AteCidadeEntrega()
{
    return {{u"oi"_s, {esperado::Menu()}},       {u"1"_s, {M::EnderecoColeta(EnderecoCadastrado)}},
            {u"2"_s, {M::SolicitaRuaEntrega()}}, {u"Av. Brasil"_s, {M::SolicitaNumero()}},
            {u"500"_s, {M::SolicitaBairro()}},   {u"boa viagem"_s, {M::SolicitaCidade()}}};
}

QString MenuMercadoAzul()
{
    return M::Menu_Principal(u"MERCADO AZUL"_s, u"KESTRAL MOTOS"_s, u"das 00:00 às 23:59"_s);
}

// Searches from desde, but the index it returns counts from the start of envios (a match at 12
// with desde 10 gives 12), so two results from the same record can be compared for order; -1 when
// there is no match.
std::ptrdiff_t posicao(const std::vector<Envio> &envios, const QString &id, const QString &texto,
                       std::size_t desde)
{
    const auto it = std::find_if(envios.begin() + static_cast<std::ptrdiff_t>(desde), envios.end(),
                                 [&](const Envio &e) { return e.para == id && e.texto == texto; });
    return it == envios.end() ? -1 : it - envios.begin();
}

TEST_F(DialogoTest, ASlowServiceHoldsUpNoOtherCustomerAndKeepsItsOwnCustomersOrder)
{
    struct Caso
    {
        const char *servico;
        std::function<void()> prepara; // makes the service slow and brings the customer to its step
        QString lenta;                 // the answer that needs the service
        QString respostaLenta;
        QStringList rapidas; // two answers written while the service is still out
        QStringList respostasRapidas;
    };
    // Both cases run in the same fixture, one after the other; each prepara brings the customer to
    // the step whose answer needs the slow service.
    const std::vector<Caso> casos{
        {"address search",
         [this] {
             candidatos(EnderecoBrasil, CandidatosBrasil, 5000);
             conversa(AteCidadeEntrega());
         },
         u"recife"_s,
         M::CandidatosEntrega(ListagemBrasil),
         {u"2"_s, u"maria josé"_s},
         {M::Responsavel(), M::Observacoes(u"11,12"_s, true, 15.0, u"30"_s)}},
        {"Google distance",
         [this] {
             candidatos(EnderecoBrasil, CandidatosBrasil);
             db.exec(u"update parametros set lisqueta_calculokm = 'G'"_s);
             googleMetros(5234, 5000);
             conversa(AteResponsavel());
         },
         u"maria josé"_s,
         M::Observacoes(u"5,2"_s, true, 15.0, u"30"_s),
         {u"Apto 101"_s, u"oi"_s},
         {M::Resumo({1, u"MARIA JOSE"_s, 15.0, u"30"_s, EnderecoCadastrado, BoaViagem, u"APTO 101"_s, {}}),
          esperado::Menu()}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.servico);
        caso.prepara();
        // Sends made before this point belong to earlier cases and are left out of every check
        // below.
        const std::size_t antes = driver.envios.size();

        chega(caso.lenta);
        // Waiting lets the slow request go out before the other customer writes, so that
        // customer's greeting is measured against a service still outstanding.
        QTest::qWait(1000);
        chega(u"oi"_s, ClienteDigita);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !textosPara(driver.envios, ClienteDigita, antes).isEmpty(); }, 10000));
        // These go to the customer who is still waiting and must be answered only after the slow
        // answer, in the order they were sent.
        for (const QString &rapida : caso.rapidas)
            chega(rapida);
        aguardaFila();

        // The other customer is answered while the first one's service is still out ...
        const std::ptrdiff_t saudacao = posicao(driver.envios, ClienteDigita, MenuMercadoAzul(), antes);
        const std::ptrdiff_t lenta = posicao(driver.envios, Cliente, caso.respostaLenta, antes);
        ASSERT_GE(saudacao, 0);
        ASSERT_GE(lenta, 0);
        // A lower index means the other customer's greeting went out before the slow answer.
        EXPECT_LT(saudacao, lenta);
        // ... and the first customer's own messages are taken after its waiting step, in order.
        EXPECT_EQ(textosPara(driver.envios, Cliente, antes),
                  QStringList{caso.respostaLenta} + caso.respostasRapidas);
        EXPECT_EQ(textosPara(driver.envios, ClienteDigita, antes), QStringList{MenuMercadoAzul()});
    }
    // Only the distance case's "Apto 101" gets a summary, so only one run is recorded across both
    // cases.
    EXPECT_EQ(escalar(u"select count(*) from rota"_s).toInt(), 1);
}

TEST_F(DialogoTest, AConversationThatFallsSilentWhileItsSearchIsOutEndsAfterTheReply)
{
    candidatos(EnderecoBrasil, CandidatosBrasil, 1500);
    conversa(AteCidadeEntrega());
    QPointer<TBotConversa> silenciosa = conversaDe();
    // Expires long before the reply comes.
    silenciosa->SetTempoInatividade(200);

    const std::vector<Envio> envios = recebe(u"recife"_s);
    QStringList textos;
    for (const Envio &envio : envios)
        textos.append(envio.texto);
    EXPECT_EQ(textos,
              (QStringList{M::CandidatosEntrega(ListagemBrasil), M::AvisoInativo(u"  PADARIA CENTRAL "_s)}));
    // The QPointer goes null only once the conversation object is deleted, so this shows it is
    // removed after the reply and the inactivity notice, not before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silenciosa.isNull(); }, 5000));
    EXPECT_EQ(conversaDe(), nullptr);
}

TEST_F(DialogoTest, AReplyThatComesBackAfterTheServiceStoppedIsDropped)
{
    candidatos(EnderecoBrasil, CandidatosBrasil, 1000);
    conversa(AteCidadeEntrega());
    const std::size_t antes = driver.envios.size();
    chega(u"recife"_s);
    // Waiting for the request to reach the address service ensures the manager is destroyed while
    // a reply is still pending.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !enderecos.requests().isEmpty(); }, 5000));

    gestor.reset();
    // 1500 ms outlasts the 1000 ms the reply is held, so the late reply has had time to arrive.
    QTest::qWait(1500);
    EXPECT_EQ(driver.envios.size(), antes);
}

// ServidorProprio is listed first, so it is constructed before DialogoTest, which is handed its
// server.
class DialogoErpForaTest : protected ServidorProprio, public DialogoTest
{
protected:
    DialogoErpForaTest()
        : DialogoTest(*servidor)
    {}

    QStringList linhasErp() const { return log.filter(u"ERP "_s); }
};

TEST_F(DialogoErpForaTest, CustomersAreToldOnceAndCarryOnWhenTheErpIsBack)
{
    candidatos(EnderecoBrasil, CandidatosBrasil);
    db.exec(u"update parametros set lisqueta_calculokm = 'G'"_s);
    googleMetros(5234, 1500);
    conversa(AteResponsavel());

    // The ERP goes while the distance is out.
    const std::size_t antes = driver.envios.size();
    chega(u"maria josé"_s);
    // The server is stopped only after the distance request is out, so the outage falls inside the
    // waiting step.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !google.requests().isEmpty(); }, 5000));
    servidor->stop();
    aguardaFila();
    EXPECT_EQ(textosPara(driver.envios, Cliente, antes), QStringList{M::InstabilidadeSistema()});
    EXPECT_EQ(conversaDe()->Etapa, 7);
    EXPECT_TRUE(M::InstabilidadeSistema().startsWith(u"\U0001F469\U0001F3FC\u200D\U0001F4BC Estamos"_s));

    // Told once per conversation: further messages in the outage are not answered.
    conversa({{u"Apto 101"_s, {}}, {u"maria josé"_s, {}}});
    // The other customer hears the notice on its first message only, and nothing on its second.
    conversa({{u"oi"_s, {M::InstabilidadeSistema()}}, {u"oi"_s, {}}}, ClienteDigita);
    EXPECT_EQ(conversaDe()->Etapa, 7);
    EXPECT_EQ(conversaDe()->Situacao(), saEmAtendimento);
    ASSERT_EQ(linhasErp().size(), 1);
    EXPECT_TRUE(linhasErp()[0].startsWith(u"10/05/2024 12:00:00 - ERP INACESSIVEL: "_s))
        << linhasErp()[0].toStdString();

    // Back: the request carries on from its step and the run is recorded once.
    servidor->start();
    // Re-armed without the delay, so the distance answers at once after the restart.
    googleMetros(5234);
    conversa({{u"maria josé"_s, {M::Observacoes(u"5,2"_s, true, 15.0, u"30"_s)}},
              {u"Apto 101"_s,
               {M::Resumo(
                   {1, u"MARIA JOSE"_s, 15.0, u"30"_s, EnderecoCadastrado, BoaViagem, u"APTO 101"_s, {}})}}});
    conversa({{u"oi"_s, {MenuMercadoAzul()}}}, ClienteDigita);
    const QStringList erp = linhasErp();
    ASSERT_EQ(erp.size(), 2);
    EXPECT_TRUE(erp[0].contains(u"ERP INACESSIVEL: "_s));
    EXPECT_TRUE(erp[1].endsWith(u" - ERP ACESSIVEL NOVAMENTE"_s));

    QSqlDatabase verificacao = db.connection();
    // The connection used for checks is reopened because the restart dropped it.
    verificacao.close();
    ASSERT_TRUE(verificacao.open());
    EXPECT_EQ(escalar(u"select count(*) from rota"_s).toInt(), 1);

    // A second outage is told again.
    servidor->stop();
    conversa({{u"oi"_s, {M::InstabilidadeSistema()}}});
    servidor->start();
    conversa({{u"oi"_s, {esperado::Menu()}}});
}

} // namespace
