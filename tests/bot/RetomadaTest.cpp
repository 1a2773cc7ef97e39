// Conversations in progress kept in the ERP and taken back by a new manager, as a restarted program
// does at its service start: step, gathered fields, message ids, countdown and waiting queue.
#include "DialogoFixture.h"

#include "bot/ConversasGravadas.h"
#include "bot/MensagensBot.h"
#include "bot/TelefonesContato.h"
#include "support/MessageCapture.h"
#include "whatsapp/ChatList.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace pakumo::test;
namespace M = MensagensBot;

namespace {

class RetomadaTest : public DialogoTest
{
protected:
    // Wires the recorder in before any test step, so every change from the first message is
    // written to tbl_conversa through the fixture's dao.
    RetomadaTest()
    {
        gravadas = std::make_unique<TConversasGravadas>(*dao);
        gestor->Gravacao = gravadas.get();
    }
    // Base-class members are destroyed after this class's own, so without this reset the manager
    // would outlive the recorder its Gravacao pointer refers to.
    ~RetomadaTest() override { gestor.reset(); }

    // A new start of the program: nothing in memory, the manager wired as before, the ERP's table
    // read back. Returns how many conversations came back.
    qsizetype reinicia()
    {
        // Kept across the restart because tests set it before restarting: the loop below sets 1
        // after one restart and relies on the next restart keeping it.
        const qint32 simultaneos = gestor->Simultaneos;
        // The old manager goes first; replacing gravadas on the next line destroys the recorder it
        // still points at.
        gestor.reset();
        gravadas = std::make_unique<TConversasGravadas>(*dao);
        gestor = std::make_unique<TBotManager>();
        gestor->Simultaneos = simultaneos;
        gestor->SenhaADM = u"QUV584"_s;
        // 300000 ms is the 300 s inactivity countdown that a fresh conversation would get; the
        // countdown test checks that a restored one gets less.
        gestor->TempoInatividade = 300000;
        // The dialogue object is not recreated, so the new manager routes its interactions to the
        // same one the test set up.
        gestor->OnInteracao = [this](TBotConversa *conversa) { dialogo->GestorInteracao(conversa); };
        gestor->Gravacao = gravadas.get();
        // The count Restaurar returns is what the tests compare with the conversations they expect
        // back.
        return gestor->Restaurar();
    }

    // The column text and id are concatenated into the query, so coluna can be any expression:
    // passing count(*) counts the rows of that contact, 0 once its row is gone.
    QVariant gravada(const QString &coluna, const QString &id = Cliente) const
    {
        return escalar(u"select "_s + coluna + u" from tbl_conversa where conversa_contato = '"_s + id +
                       u"'"_s);
    }

    // Changes the customer's saved data as the ERP holds it.
    void mudaDados(const std::function<void(QJsonObject &dados)> &muda)
    {
        // A missing row or text that is not JSON yields an empty object here, so muda then builds
        // the data from nothing.
        QJsonObject dados = QJsonDocument::fromJson(gravada(u"conversa_dados"_s).toByteArray()).object();
        muda(dados);
        QSqlQuery q(db.connection());
        q.prepare(u"update tbl_conversa set conversa_dados = ? where conversa_contato = ?"_s);
        // Written in compact form, the same form the recorder writes, as the byte-for-byte test
        // shows.
        q.addBindValue(QJsonDocument(dados).toJson(QJsonDocument::Compact));
        q.addBindValue(Cliente);
        ASSERT_TRUE(q.exec());
    }

    // The customer's request up to the summary's confirmation (step 8): 11.12 km, R$ 15,00.
    void ateObservacoes()
    {
        candidatos(EnderecoBrasil, CandidatosBrasil);
        conversa(AteResponsavel());
        // This reply moves the conversation to step 8, the summary's confirmation, which the
        // damaged-row test asserts before damaging the row.
        conversa({{u"maria josé"_s, {M::Observacoes(u"11,12"_s, true, 15.0, u"30"_s)}}});
    }

    // Replaced on every restart; the manager holds only a raw pointer to it.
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
    // The row already holds step 7 before the restart, so the restore below has something to read.
    EXPECT_EQ(gravada(u"conversa_etapa"_s).toInt(), 7);

    ASSERT_EQ(reinicia(), 1);
    // The restored conversation must carry the chosen candidate (Boa Viagem, option 2) and both
    // candidates, or a later answer at this step would lose the choice.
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
    // The restored message ids let the manager recognise this message as one it already took, so
    // no reply is sent.
    chegaDeNovo(u"2"_s);
    aguardaFila();
    EXPECT_EQ(driver.envios.size(), antes);

    conversa({{u"maria josé"_s, {M::Observacoes(u"11,12"_s, true, 15.0, u"30"_s)}},
              {u"Apto 101"_s,
               {M::Resumo(
                   {1, u"MARIA JOSE"_s, 15.0, u"30"_s, EnderecoCadastrado, BoaViagem, u"APTO 101"_s, {}})}}});
    // One route row means the restart did not make the request run a second time.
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
    // Two cases: 120000 ms left, and a deadline 1000 ms in the past, which must end the
    // conversation on restore.
    for (const Caso &caso : {Caso{"countdown left", 120000}, Caso{"expired while stopped", -1000}}) {
        SCOPED_TRACE(caso.nome);
        // Rows left from the previous case would otherwise come back with this restart.
        db.exec(u"delete from tbl_conversa"_s);
        reinicia();
        // Only one contact is served at a time, so the two later contacts queue behind Cliente in
        // the order they write.
        gestor->Simultaneos = 1;
        diz(u"oi"_s);
        diz(u"oi"_s, ClienteDigita);
        diz(u"oi"_s, Outro);
        // conversa_prazo holds an absolute deadline in epoch ms, so now + 120000 leaves 120 s and
        // now - 1000 is already past.
        db.exec(u"update tbl_conversa set conversa_prazo = %1 where conversa_contato = '%2'"_s
                    .arg(QDateTime::currentMSecsSinceEpoch() + caso.restanteMs)
                    .arg(Cliente));
        const std::size_t antes = driver.envios.size();

        const qsizetype restauradas = reinicia();

        std::vector<std::pair<QString, TSituacaoConversa>> fila;
        // Conversas() is read in order, which is what makes the queue order checkable.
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
            // With 120000 ms left the bound is 150000 ms, well under the 300000 ms a fresh
            // countdown would give, while allowing the timer's coarseness.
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
            // The promoted contact's new situation is written too, so a further restart would see
            // it as new.
            EXPECT_EQ(gravada(u"conversa_situacao"_s, ClienteDigita).toInt(), static_cast<int>(saNova));
        }
    }
}

TEST_F(RetomadaTest, AConversationTheErpCannotTakeGoesOnInMemoryAndIsWrittenWithItsNextChange)
{
    // With the table renamed away, every write of the conversation fails while the dialogue goes
    // on.
    db.exec(u"rename table tbl_conversa to tbl_conversa_fora"_s);
    EXPECT_EQ(diz(u"oi"_s), QStringList{esperado::Menu()});
    EXPECT_EQ(diz(u"1"_s), QStringList{M::EnderecoColeta(EnderecoCadastrado)});
    db.exec(u"rename table tbl_conversa_fora to tbl_conversa"_s);
    // Nothing was written during the failure; the row does not appear on its own once the table
    // returns.
    EXPECT_EQ(escalar(u"select count(*) from tbl_conversa"_s).toInt(), 0);

    EXPECT_EQ(diz(u"2"_s), QStringList{M::SolicitaRuaEntrega()});
    // The next change writes the whole conversation, at the step reached after answering 2 at the
    // pickup question.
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
        // Pauses from the previous case are cleared too, or the takeover would already be in
        // force.
        db.exec(u"delete from tbl_conversa_pausa"_s);
        reinicia();
        EXPECT_EQ(diz(u"oi"_s), QStringList{esperado::Menu()});
        // The company writing in the chat starts a person's takeover of it, with a row in
        // tbl_conversa_pausa.
        empresaEscreve();
        // Its end as a moment, 30 minutes on.
        const qint64 fim = escalar(u"select pausa_fim from tbl_conversa_pausa"_s).toLongLong();
        // pausa_fim is an absolute epoch ms; 30 minutes is 1800000 ms, and 1700000 leaves a margin
        // for the time the test takes.
        EXPECT_GT(fim, QDateTime::currentMSecsSinceEpoch() + 1700000);
        db.exec(u"update tbl_conversa_pausa set pausa_fim = %1"_s.arg(QDateTime::currentMSecsSinceEpoch() +
                                                                      caso.restanteMs));

        // The conversation went with the takeover: nothing to carry on.
        EXPECT_EQ(reinicia(), 0);

        if (caso.restanteMs > 0) {
            EXPECT_TRUE(gestor->EmAtendimentoHumano(Cliente));
            // While paused, a message is neither answered nor starts a conversation.
            EXPECT_EQ(diz(u"1"_s), QStringList{});
            EXPECT_EQ(conversaDe(), nullptr);
            // The 3000 ms left must run out by itself; up to 30 s is allowed for it.
            ASSERT_TRUE(QTest::qWaitFor([this] { return !gestor->EmAtendimentoHumano(Cliente); }, 30000));
        } else {
            EXPECT_FALSE(gestor->EmAtendimentoHumano(Cliente));
            // A pause already past on restore is not kept, and its row is deleted.
            EXPECT_EQ(escalar(u"select count(*) from tbl_conversa_pausa"_s).toInt(), 0);
        }
        // After either case the robot answers this contact again from the greeting.
        EXPECT_EQ(diz(u"oi"_s), QStringList{esperado::Menu()});
    }
}

TEST_F(RetomadaTest, APauseTheErpCannotTakeStillHoldsInMemory)
{
    EXPECT_EQ(diz(u"oi"_s), QStringList{esperado::Menu()});
    // Renamed away so that writing the pause fails.
    db.exec(u"rename table tbl_conversa_pausa to tbl_conversa_pausa_fora"_s);
    empresaEscreve();
    db.exec(u"rename table tbl_conversa_pausa_fora to tbl_conversa_pausa"_s);

    EXPECT_TRUE(gestor->EmAtendimentoHumano(Cliente));
    EXPECT_EQ(diz(u"1"_s), QStringList{});
    // The pause holds in memory even though no row was written for it.
    EXPECT_EQ(escalar(u"select count(*) from tbl_conversa_pausa"_s).toInt(), 0);
}

TEST_F(RetomadaTest, ADamagedSavedConversationIsRemovedAndItsCustomerStartsAtTheGreeting)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> estraga;
        const char *motivo; // in the log line
    };
    // Builds a case that sets one member of the saved JSON to a wrong type or value.
    const auto dado = [this](const QString &membro, const QJsonValue &valor) {
        return [this, membro, valor] { mudaDados([&](QJsonObject &d) { d.insert(membro, valor); }); };
    };
    // Builds a case that changes the row itself with SQL.
    const auto coluna = [this](const QString &sql) { return [this, sql] { db.exec(sql); }; };
    const std::vector<Caso> casos = {
        {"sound row", [] {}, nullptr},
        {"malformed number", dado(u"valor"_s, u"quinze"_s),
         "valor: expected a finite number, found a string"},
        {"text that is a number", dado(u"enderecoColeta"_s, 7), "enderecoColeta: expected a string"},
        {"malformed date", dado(u"data"_s, u"ontem"_s), "data: expected an ISO 8601 date"},
        {"data that is no JSON", coluna(u"update tbl_conversa set conversa_dados = '{\"valor\": 15'"_s),
         "data is no JSON"},
        {"unknown step", coluna(u"update tbl_conversa set conversa_etapa = 99"_s), "unknown step 99"},
        {"unknown situation", coluna(u"update tbl_conversa set conversa_situacao = 9"_s),
         "unknown situation 9"},
        {"ended situation", coluna(u"update tbl_conversa set conversa_situacao = 5"_s),
         "unknown situation 5"},
        {"missing delivery address", dado(u"enderecoEntrega"_s, u""_s), "no delivery address"},
        {"delivery point missing",
         [this] {
             // Both parts of the delivery point are spoiled: latitude removed, longitude set to 0.
             mudaDados([](QJsonObject &d) {
                 d.remove(u"latDestino"_s);
                 d.insert(u"lngDestino"_s, 0);
             });
         },
         "no valid delivery point"},
        {"pickup point out of range", dado(u"latOrigem"_s, 91), "no valid pickup point"},
        {"no customer", dado(u"cliente"_s, 0), "no customer"},
        {"no value", dado(u"valor"_s, 0), "no value"},
        {"no distance", dado(u"km"_s, 0), "no distance"},
        {"phone of another number", dado(u"telefone"_s, u"5581911112222"_s), "phone does not match"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Routes are cleared too, so the count checks below see only this case's run.
        db.exec(u"delete from tbl_conversa"_s);
        db.exec(u"delete from rota"_s);
        reinicia();
        ateObservacoes();
        ASSERT_EQ(gravada(u"conversa_etapa"_s).toInt(), 8);
        caso.estraga();

        // Created before the restart, so it captures the log lines the restore writes.
        const MessageCapture mensagens;
        const qsizetype restauradas = reinicia();
        // The sound row (null motivo) must come back at step 8 and finish its request normally.
        if (!caso.motivo) {
            EXPECT_EQ(restauradas, 1);
            EXPECT_EQ(conversaDe()->Etapa, 8);
            EXPECT_EQ(mensagens.Containing(u"dropped"_s), QStringList{});
            conversa(
                {{u"sim"_s,
                  {M::Resumo(
                      {1, u"MARIA JOSE"_s, 15.0, u"30"_s, EnderecoCadastrado, BoaViagem, u"SIM"_s, {}})}}});
            EXPECT_EQ(escalar(u"select count(*) from rota"_s).toInt(), 1);
            continue;
        }
        // A damaged row is neither restored nor left in the table.
        EXPECT_EQ(restauradas, 0);
        EXPECT_EQ(conversaDe(), nullptr);
        EXPECT_EQ(escalar(u"select count(*) from tbl_conversa"_s).toInt(), 0);
        const QStringList linhas =
            mensagens.Containing(u"saved conversation of "_s + Cliente + u" dropped: "_s);
        // Exactly one line per dropped row; on failure all captured lines are printed.
        ASSERT_EQ(linhas.size(), 1) << mensagens.All().join(u'\n').toStdString();
        EXPECT_TRUE(linhas[0].contains(QLatin1StringView(caso.motivo))) << linhas[0].toStdString();

        // The customer of the dropped row starts over: the answer that would have confirmed the
        // summary gets the greeting, and no route is written.
        EXPECT_EQ(diz(u"sim"_s), QStringList{esperado::Menu()});
        EXPECT_EQ(conversaDe()->Etapa, 1);
        EXPECT_EQ(escalar(u"select count(*) from rota"_s).toInt(), 0);
    }
}

TEST_F(RetomadaTest, ARowAsTheErpAlreadyHoldsItComesBackWholeAndIsWrittenTheSameWay)
{
    // A row at the recipient step as this program has been writing them.
    const QByteArray dados =
        R"({"apelido":"LOJA 2","bairroDestino":"BOA VIAGEM","bairroOrigem":"","candidatos":["Av. Brasil, 500 - )"
        R"(Pina, Recife - PE, 51011-000, Brazil#-8,3#-34,9","Av. Brasil, 500 - Boa Viagem, Recife - PE, 51020-0)"
        R"(00, Brazil#-8,1#-34,9"],"cidadeDestino":"RECIFE","cidadeOrigem":"RECIFE","cliente":42,"complemento")"
        R"(:"","data":"2024-05-10T00:00:00","descricao":"","enderecoCliente":"RUA DO SOL, 10, BOA VISTA, RECIF)"
        R"(E","enderecoColeta":"RUA DO SOL, 10, BOA VISTA, RECIFE","enderecoEntrega":"Av. Brasil, 500 - Boa Vi)"
        R"(agem, Recife - PE, 51020-000, Brazil","formaPagto":"3","idEntrega":0,"idInc":0,"idMensagem":1008,"i)"
        R"(dsMensagem":["false_5581998765432@c.us_1008"],"km":0,"lat":-8.05,"latDestino":-8.1,"latOrigem":-8,"l)"
        R"(ng":-34.9,"lngDestino":-34.9,"lngOrigem":-34.9,"nome":"PADARIA CENTRAL","numeroDestino":"500","numer)"
        R"(oOrigem":"","opcaoEntrega":"","pergunta":"Quem recebe?","responsavel":"","resposta":"","ruaDestino":)"
        R"("AV. BRASIL","ruaOrigem":"","telefone":"5581998765432","tipoCalculo":"AUTOMATICO","tipoUsuario":1,"u)"
        R"(suario":1,"valor":0})";
    QSqlQuery q(db.connection());
    // Inserted by column position, not by name, so the values follow the table's column order.
    q.prepare(u"insert into tbl_conversa values (?, 'PADARIA CENTRAL', 2, 7, 3, 0, ?)"_s);
    q.addBindValue(Cliente);
    q.addBindValue(dados);
    ASSERT_TRUE(q.exec());

    ASSERT_EQ(reinicia(), 1);
    const TBotConversa &c = *conversaDe();
    EXPECT_EQ(c.Situacao(), saEmAtendimento);
    EXPECT_EQ(c.Etapa, 7);
    EXPECT_EQ(c.Ordem, 3);
    // tipoUsuario 1 in the JSON is read as tpAdm.
    EXPECT_EQ(c.TipoUsuario, tpAdm);
    EXPECT_EQ(c.Telefone, u"5581998765432"_s);
    EXPECT_EQ(c.IdsMensagem, QStringList{u"false_5581998765432@c.us_1008"_s});
    EXPECT_EQ(c.Listaendereco_aux.size(), 2);
    EXPECT_EQ(c.EnderecoEntrega, BoaViagem);
    EXPECT_DOUBLE_EQ(c.LatDestino, -8.1);
    EXPECT_EQ(c.Data, QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
    EXPECT_EQ(c.Apelido, u"LOJA 2"_s);
    EXPECT_EQ(c.Forma_pagto, u"3"_s);
    EXPECT_EQ(c.Tipo_calculo, u"AUTOMATICO"_s);
    // Written back byte for byte as it was read.
    EXPECT_EQ(TConversasGravadas::Registro(c).Dados.toStdString(), dados.toStdString());
}

// A customer writing from a private id: the conversation comes back at its step, answered at that id
// and recognised without the number; a person's takeover of that chat holds after a restart too.
TEST_F(RetomadaTest, APrivateIdsConversationAndItsPauseComeBackAfterARestart)
{
    const QString lid = u"207339561934966@lid"_s;
    // Maps private ids to phone numbers; the new manager made by each restart lacks it, so it is
    // set again after each one.
    auto telefones = std::make_unique<TTelefonesContato>(dao.get());
    gestor->Telefones = telefones.get();
    fone = u"5581998765432"_s;
    EXPECT_EQ(diz(u"oi"_s, lid), QStringList{esperado::Menu()});
    EXPECT_EQ(diz(u"1"_s, lid), QStringList{M::EnderecoColeta(EnderecoCadastrado)});

    // Cleared so that after the restart the number can come only from the saved row.
    fone.clear();
    ASSERT_EQ(reinicia(), 1);
    telefones = std::make_unique<TTelefonesContato>(dao.get());
    gestor->Telefones = telefones.get();
    ASSERT_NE(conversaDe(lid), nullptr);
    EXPECT_EQ(conversaDe(lid)->Telefone, u"5581998765432"_s);
    // The restored conversation goes on at its step, answered at the private id.
    EXPECT_EQ(diz(u"2"_s, lid), QStringList{M::SolicitaRuaEntrega()});

    empresaEscreve(lid);
    // The takeover dropped the conversation, so none comes back, only the pause.
    EXPECT_EQ(reinicia(), 0);
    telefones = std::make_unique<TTelefonesContato>(dao.get());
    gestor->Telefones = telefones.get();
    EXPECT_TRUE(gestor->EmAtendimentoHumano(lid));
    EXPECT_EQ(diz(u"oi"_s, lid), QStringList{});
    // Nor does the robot answer the person's phone chat meanwhile.
    EXPECT_EQ(diz(u"oi"_s), QStringList{});
}

// Notices given once per conversation stay given after a restart: the company's phone to a private id
// without a number, the place in line to a waiting contact.
TEST_F(RetomadaTest, NoticesGivenOnceAreNotRepeatedAfterARestart)
{
    const QString anonimo = u"118812233445566@lid"_s;
    const QString espera = u"5581900000003@c.us"_s;
    dialogo->AvisarPosicaoFila = true;
    // Two served at once: the private id and Cliente take both places, so the third contact waits
    // at position 1.
    gestor->Simultaneos = 2;
    // A private id with no known number gets the company's phone instead of the menu.
    EXPECT_EQ(diz(u"oi"_s, anonimo),
              QStringList{M::NumeroNaoIdentificado(u"KESTRAL MOTOS"_s, u"(81) 3333-4444"_s)});
    EXPECT_EQ(diz(u"oi"_s), QStringList{esperado::Menu()});
    EXPECT_EQ(diz(u"oi"_s, espera), QStringList{M::PosicaoFila(1)});

    ASSERT_EQ(reinicia(), 3);
    // Both notices are remembered through the restart, so neither contact gets them again.
    EXPECT_EQ(diz(u"oi"_s, anonimo), QStringList{});
    EXPECT_EQ(diz(u"oi"_s, espera), QStringList{});
    EXPECT_EQ(conversaDe(espera)->Situacao(), saEmEspera);
}
