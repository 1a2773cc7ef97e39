// Conversations in progress kept in the ERP and taken back by a new manager, as a restarted program
// does at its service start: step, gathered fields, message ids, countdown and waiting queue.
#include "DialogoFixture.h"

#include "bot/ConversasGravadas.h"
#include "bot/MensagensBot.h"
#include "whatsapp/ChatList.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace pakumo::test;
namespace M = MensagensBot;

namespace {

class RetomadaTest : public DialogoTest
{
protected:
    RetomadaTest()
    {
        gravadas = std::make_unique<TConversasGravadas>(*dao);
        gestor->Gravacao = gravadas.get();
    }
    ~RetomadaTest() override { gestor.reset(); }

    // A new start of the program: nothing in memory, the manager wired as before, the ERP's table
    // read back. Returns how many conversations came back.
    qsizetype reinicia()
    {
        const qint32 simultaneos = gestor->Simultaneos;
        gestor.reset();
        gravadas = std::make_unique<TConversasGravadas>(*dao);
        gestor = std::make_unique<TBotManager>();
        gestor->Simultaneos = simultaneos;
        gestor->SenhaADM = u"QUV584"_s;
        gestor->TempoInatividade = 300000;
        gestor->OnInteracao = [this](TBotConversa *conversa) { dialogo->GestorInteracao(conversa); };
        gestor->Gravacao = gravadas.get();
        return gestor->Restaurar();
    }

    QVariant gravada(const QString &coluna, const QString &id = Cliente) const
    {
        return escalar(u"select "_s + coluna + u" from tbl_conversa where conversa_contato = '"_s + id +
                       u"'"_s);
    }

    // A person of the company writes in the customer's chat from the phone.
    void empresaEscreve()
    {
        const QString eu = u"5581999990000@c.us"_s;
        const QJsonObject mensagem{{u"id"_s, u"true_"_s + Cliente + u"_9000"_s},
                                   {u"body"_s, u"Aqui é a Carla"_s},
                                   {u"t"_s, 9000},
                                   {u"from"_s, eu},
                                   {u"to"_s, Cliente},
                                   {u"chatId"_s, Cliente},
                                   {u"sender"_s, QJsonObject{{u"id"_s, eu}, {u"isMe"_s, true}}}};
        gestor->AtendimentoHumano(TMessagesClass(QString::fromUtf8(QJsonDocument(mensagem).toJson())));
        aguardaFila();
    }

    std::unique_ptr<TConversasGravadas> gravadas;
};

} // namespace

TEST_F(RetomadaTest, ARequestAtTheRecipientStepCarriesOnAfterARestartAndItsRunIsRecordedOnce)
{
    candidatos(EnderecoBrasil, CandidatosBrasil);
    conversa({{u"oi"_s, {esperado::Menu()}},
              {u"1"_s, {M::EnderecoColeta(EnderecoCadastrado)}},
              {u"2"_s, {M::SolicitaRuaEntrega()}},
              {u"Av. Brasil"_s, {M::SolicitaNumero()}},
              {u"500"_s, {M::SolicitaBairro()}},
              {u"boa viagem"_s, {M::SolicitaCidade()}},
              {u"recife"_s,
               {M::CandidatosEntrega(
                   u"1\uFE0F\u20E3 Av. Brasil, 500 - Pina, Recife - PE, 51011-000,\\n"
                   u"2\uFE0F\u20E3 Av. Brasil, 500 - Boa Viagem, Recife - PE, 51020-000,\\n"_s)}},
              {u"2"_s, {M::Responsavel()}}});
    EXPECT_EQ(gravada(u"conversa_etapa"_s).toInt(), 7);

    ASSERT_EQ(reinicia(), 1);
    const TBotConversa *c = conversaDe();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Situacao(), saEmAtendimento);
    EXPECT_EQ(c->Etapa, 7);
    EXPECT_EQ(c->Cliente, 42);
    EXPECT_EQ(c->EnderecoColeta, EnderecoCadastrado);
    EXPECT_EQ(c->EnderecoEntrega, BoaViagem);
    EXPECT_EQ(c->Listaendereco_aux.size(), 2);

    // The page hands the message taken before the restart over again: it is not answered twice.
    const std::size_t antes = driver.envios.size();
    chegaDeNovo(u"2"_s);
    aguardaFila();
    EXPECT_EQ(driver.envios.size(), antes);

    conversa({{u"maria josé"_s, {M::Observacoes(u"11,12"_s, true, 15.0, u"30"_s)}},
              {u"Apto 101"_s,
               {M::Resumo(
                   {1, u"MARIA JOSE"_s, 15.0, u"30"_s, EnderecoCadastrado, BoaViagem, u"APTO 101"_s, {}})}}});
    EXPECT_EQ(escalar(u"select count(*) from rota"_s).toInt(), 1);

    // Its end removes it from the ERP.
    conversaDe()->TimerSleepExecute();
    aguardaFila();
    EXPECT_EQ(conversaDe(), nullptr);
    EXPECT_EQ(escalar(u"select count(*) from tbl_conversa"_s).toInt(), 0);
}

TEST_F(RetomadaTest, TheRemainingCountdownAndTheWaitingQueueComeBack)
{
    const QString Outro = u"5581922223333@c.us"_s;
    struct Caso
    {
        const char *nome;
        qint64 restanteMs; // the served customer's countdown left when the program stopped
    };
    for (const Caso &caso : {Caso{"countdown left", 120000}, Caso{"expired while stopped", -1000}}) {
        SCOPED_TRACE(caso.nome);
        db.exec(u"delete from tbl_conversa"_s);
        reinicia();
        gestor->Simultaneos = 1;
        diz(u"oi"_s);
        diz(u"oi"_s, ClienteDigita);
        diz(u"oi"_s, Outro);
        db.exec(u"update tbl_conversa set conversa_prazo = %1 where conversa_contato = '%2'"_s
                    .arg(QDateTime::currentMSecsSinceEpoch() + caso.restanteMs)
                    .arg(Cliente));
        const std::size_t antes = driver.envios.size();

        const qsizetype restauradas = reinicia();

        std::vector<std::pair<QString, TSituacaoConversa>> fila;
        for (const auto &c : gestor->Conversas())
            fila.emplace_back(c->ID, c->Situacao());
        if (caso.restanteMs > 0) {
            EXPECT_EQ(restauradas, 3);
            EXPECT_EQ(fila,
                      (decltype(fila){
                          {Cliente, saEmAtendimento}, {ClienteDigita, saEmEspera}, {Outro, saEmEspera}}));
            // What was left, not a fresh countdown of 300 s (the timer is coarse: a few % either way).
            const int restante = conversaDe()->TimerSleep().remainingTime();
            EXPECT_GT(restante, 0);
            EXPECT_LT(restante, caso.restanteMs * 5 / 4);
            // When it ends, the contact waiting longest is served next.
            conversaDe()->TimerSleepExecute();
            aguardaFila();
            EXPECT_EQ(conversaDe(ClienteDigita)->Situacao(), saEmAtendimento);
            EXPECT_EQ(conversaDe(Outro)->Situacao(), saEmEspera);
        } else {
            // Ended without a notice; its place goes to the contact waiting longest, whose next
            // message starts at the greeting.
            EXPECT_EQ(restauradas, 2);
            EXPECT_EQ(fila, (decltype(fila){{ClienteDigita, saNova}, {Outro, saEmEspera}}));
            EXPECT_EQ(driver.envios.size(), antes);
            EXPECT_EQ(gravada(u"count(*)"_s).toInt(), 0);
            EXPECT_EQ(gravada(u"conversa_situacao"_s, ClienteDigita).toInt(), static_cast<int>(saNova));
        }
    }
}

TEST_F(RetomadaTest, AConversationTheErpCannotTakeGoesOnInMemoryAndIsWrittenWithItsNextChange)
{
    db.exec(u"rename table tbl_conversa to tbl_conversa_fora"_s);
    EXPECT_EQ(diz(u"oi"_s), QStringList{esperado::Menu()});
    EXPECT_EQ(diz(u"1"_s), QStringList{M::EnderecoColeta(EnderecoCadastrado)});
    db.exec(u"rename table tbl_conversa_fora to tbl_conversa"_s);
    EXPECT_EQ(escalar(u"select count(*) from tbl_conversa"_s).toInt(), 0);

    EXPECT_EQ(diz(u"2"_s), QStringList{M::SolicitaRuaEntrega()});
    EXPECT_EQ(gravada(u"conversa_etapa"_s).toInt(), 13);
}

TEST_F(RetomadaTest, AChatAPersonServesStaysSilentAfterARestartForWhatIsLeftOfThePause)
{
    struct Caso
    {
        const char *nome;
        qint64 restanteMs; // the pause left when the program stopped
    };
    for (const Caso &caso : {Caso{"pause left", 3000}, Caso{"ended while stopped", -1000}}) {
        SCOPED_TRACE(caso.nome);
        db.exec(u"delete from tbl_conversa"_s);
        db.exec(u"delete from tbl_conversa_pausa"_s);
        reinicia();
        EXPECT_EQ(diz(u"oi"_s), QStringList{esperado::Menu()});
        empresaEscreve();
        // Its end as a moment, 30 minutes on.
        const qint64 fim = escalar(u"select pausa_fim from tbl_conversa_pausa"_s).toLongLong();
        EXPECT_GT(fim, QDateTime::currentMSecsSinceEpoch() + 1700000);
        db.exec(u"update tbl_conversa_pausa set pausa_fim = %1"_s.arg(QDateTime::currentMSecsSinceEpoch() +
                                                                      caso.restanteMs));

        // The conversation went with the takeover: nothing to carry on.
        EXPECT_EQ(reinicia(), 0);

        if (caso.restanteMs > 0) {
            EXPECT_TRUE(gestor->EmAtendimentoHumano(Cliente));
            EXPECT_EQ(diz(u"1"_s), QStringList{});
            EXPECT_EQ(conversaDe(), nullptr);
            ASSERT_TRUE(QTest::qWaitFor([this] { return !gestor->EmAtendimentoHumano(Cliente); }, 30000));
        } else {
            EXPECT_FALSE(gestor->EmAtendimentoHumano(Cliente));
            EXPECT_EQ(escalar(u"select count(*) from tbl_conversa_pausa"_s).toInt(), 0);
        }
        EXPECT_EQ(diz(u"oi"_s), QStringList{esperado::Menu()});
    }
}

TEST_F(RetomadaTest, APauseTheErpCannotTakeStillHoldsInMemory)
{
    EXPECT_EQ(diz(u"oi"_s), QStringList{esperado::Menu()});
    db.exec(u"rename table tbl_conversa_pausa to tbl_conversa_pausa_fora"_s);
    empresaEscreve();
    db.exec(u"rename table tbl_conversa_pausa_fora to tbl_conversa_pausa"_s);

    EXPECT_TRUE(gestor->EmAtendimentoHumano(Cliente));
    EXPECT_EQ(diz(u"1"_s), QStringList{});
    EXPECT_EQ(escalar(u"select count(*) from tbl_conversa_pausa"_s).toInt(), 0);
}
