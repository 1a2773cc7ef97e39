/*
 * Drives the robot through whole WhatsApp exchanges on the fixture and checks each reply text byte
 * for byte, along with the conversation's step and fields and the rows it leaves in rota. Most
 * tests script the customer's turns as Fala lists, reusing the fixture's shared prefixes. They set
 * address candidates, Google distances, business hours or parametros before the turn that reads
 * them. Some tests change conversation fields, or rename or drop tables, between turns to reach
 * states the exchange alone does not produce. They then check the failure text, the step the
 * dialogue falls back to and the log lines it writes.
 */
#include "DialogoFixture.h"

#include "bot/MensagensBot.h"

#include "whatsapp/ZaptoLog.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;
using namespace pakumo::test;
namespace M = MensagensBot;

namespace {

TEST_F(DialogoTest, RegisteredCustomerRequestsARunFromGreetingToSummary)
{
    // Registers the candidates under the key that the typed fields "Av. Brasil", "500", "boa
    // viagem", "recife" produce once upper-cased and joined by commas.
    candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s, CandidatosBrasil);
    conversa(AteRuaEntrega());
    conversa(EnderecoEntregaBrasil());
    // "opção 2" chooses candidate 2 just as "2" does. The observations prompt shows 11,12 km at
    // 15.0 from the 5.01 to 20 km band. "OK" on the summary gets no text, and the next "oi" greets
    // again, so the request is closed.
    conversa(
        {{u"opção 2"_s, {M::Responsavel()}},
         {u"maria josé"_s, {M::Observacoes(u"11,12"_s, true, 15.0, u"30"_s)}},
         {u"Apto 101"_s,
          {M::Resumo({1, u"MARIA JOSE"_s, 15.0, u"30"_s, EnderecoCadastrado, BoaViagem, u"APTO 101"_s, {}})}},
         {u"OK"_s, {}},
         {u"oi"_s, {esperado::Menu()}}});

    // Exactly one run is recorded.
    EXPECT_EQ(escalar(u"select count(*) from rota"_s).toInt(), 1);
    // The origin column keeps the ERP name with its blanks. descricao is "NÃO INFORMADO" when
    // there is no nickname. The delivery point -8.1 comes from the candidate's comma-decimal
    // "-8,1". forma_pagto 3 is the customer's, and the date is agora's.
    EXPECT_EQ(
        escalar(
            u"select concat_ws('|', cliente, valor, km, origem, descricao, observacao, responsavel_entrega, "
            "endereco_coleta, endereco_entrega, lat_coleta, long_coleta, lat_entrega, long_entrega, "
            "forma_pagto, data_cadastro, status) from rota"_s)
            .toString(),
        u"42|15.00|11.12|  PADARIA CENTRAL |NÃO INFORMADO|APTO 101|MARIA JOSE|"_s + EnderecoCadastrado +
            u"|"_s + BoaViagem + u"|-8|-34.9|-8.1|-34.9|3|2024-05-10|A"_s);
}

TEST_F(DialogoTest, GreetingShowsTheErpNameWithoutItsBlanksAndLogsTwoLines)
{
    // "Olá" greets as well as "oi" does.
    const QStringList resposta = diz(u"Olá"_s);
    ASSERT_EQ(resposta.size(), 1);
    EXPECT_TRUE(resposta[0].startsWith(u"\U0001F469\U0001F3FC\u200D\U0001F4BCOlá *PADARIA CENTRAL*!\\n"_s))
        << resposta[0].toStdString();
    EXPECT_EQ(resposta[0], esperado::Menu());
    // The first message puts the conversation in service at step 1, bound to customer 42.
    EXPECT_EQ(conversaDe()->Situacao(), saEmAtendimento);
    EXPECT_EQ(conversaDe()->Etapa, 1);
    EXPECT_EQ(conversaDe()->Cliente, 42);

    // After 61 seconds, the second log line carries the new time and the ERP name with its blanks
    // in place of the push name "Zé". Each message adds one line plus a dashed separator, and the
    // number is the chat id without its suffix.
    agora = agora.addSecs(61);
    diz(u"xyz"_s);
    EXPECT_EQ(log,
              (QStringList{u"10/05/2024 12:00:00 - Zé(5581998765432) \rsaNova"_s, u"---------------"_s,
                           u"10/05/2024 12:01:01 -   PADARIA CENTRAL (5581998765432) \rsaEmAtendimento"_s,
                           u"---------------"_s}));
}

TEST_F(DialogoTest, UnregisteredNumberIsRefusedOnEveryMessage)
{
    const QString recusa = M::AvisoClienteNaohabilitado(esperado::Contato());
    // Every message from a number that is not a customer, greeting or option alike, gets the same
    // refusal with the company contact.
    conversa({{u"oi"_s, {recusa}}, {u"1"_s, {recusa}}, {u"oi"_s, {recusa}}}, Desconhecido);
    // The conversation never starts: it stays new at step 0 with no customer.
    EXPECT_EQ(conversaDe(Desconhecido)->Situacao(), saNova);
    EXPECT_EQ(conversaDe(Desconhecido)->Etapa, 0);
    EXPECT_EQ(conversaDe(Desconhecido)->Cliente, 0);
}

// The bounds are inclusive, and comparison is to the second, so 18:00:00.999 is still inside. A
// window that crosses midnight (22:00 to 06:00) is never inside at any of the tested times.
TEST_F(DialogoTest, OptionOneFollowsTheBusinessHoursToTheSecond)
{
    struct Caso
    {
        const char *inicio;
        const char *fim;
        QTime hora;
        bool dentro;
    };
    const Caso casos[] = {
        {"08:00:00", "18:00:00", QTime(18, 0, 0), true},
        {"08:00:00", "18:00:00", QTime(18, 0, 1), false},
        {"08:00:00", "18:00:00", QTime(8, 0, 0), true},
        {"08:00:00", "18:00:00", QTime(7, 59, 59), false},
        {"08:00:00", "18:00:00", QTime(18, 0, 0, 999), true},
        {"22:00:00", "06:00:00", QTime(23, 0, 0), false},
        {"22:00:00", "06:00:00", QTime(3, 0, 0), false},
        {"22:00:00", "06:00:00", QTime(22, 0, 0), false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.inicio + std::string(" - ") + caso.fim + " at " +
                     caso.hora.toString().toStdString());
        // Hours change before each "oi", because the greeting and option 1 read them when the turn
        // arrives.
        db.exec(
            u"update parametros set motoboy_horaini_funcionamento = '%1', motoboy_horafin_funcionamento = '%2'"_s
                .arg(QLatin1StringView(caso.inicio), QLatin1StringView(caso.fim)));
        // The greeting shows the first five characters of each time, for example "das 08:00 às
        // 18:00".
        const QString horario = u"das "_s + QLatin1StringView(caso.inicio).left(5) + u" às "_s +
                                QLatin1StringView(caso.fim).left(5);
        agora.setTime(caso.hora);
        ASSERT_EQ(diz(u"oi"_s),
                  QStringList{M::Menu_Principal(u"PADARIA CENTRAL"_s, u"KESTRAL MOTOS"_s, horario)});
        EXPECT_EQ(diz(u"1"_s),
                  QStringList{caso.dentro ? M::EnderecoColeta(EnderecoCadastrado)
                                          : M::Menu_PrincipalForaHorario(u"  PADARIA CENTRAL "_s, horario)});
        EXPECT_EQ(conversaDe()->Etapa, caso.dentro ? 2 : 1);
    }
}

TEST_F(DialogoTest, MenuTakesOnlyTheExactOptions)
{
    // Only the exact text of an option counts: a leading blank, a trailing dot, a word or a phrase
    // is invalid. An empty message gets no answer at all, and "3" opens the status query at step
    // 20.
    conversa({{u"oi"_s, {esperado::Menu()}},
              {u" 1"_s, {esperado::Invalida()}},
              {u"1."_s, {esperado::Invalida()}},
              {u"um"_s, {esperado::Invalida()}},
              {u"Bom dia!"_s, {esperado::Invalida()}},
              {u""_s, {}},
              {u"3"_s, {M::Menu_ConsultarEntrega()}}});
    // Step 20 waits for the number of a run.
    EXPECT_EQ(conversaDe()->Etapa, 20);
}

TEST_F(DialogoTest, PickupQuestionKeepsOrReplacesTheRegisteredAddress)
{
    struct Caso
    {
        QString resposta;
        QString robo;
        int etapa;
    };
    // Only an exact "1" asks for a new pickup street (step 10). "2", "1 " and "opção 1" all keep
    // the registered address and go to the delivery street (step 13). "sim" and an empty text are
    // invalid and stay at step 2.
    const std::vector<Caso> casos = {
        {u"sim"_s, esperado::Invalida(), 2},         {u""_s, esperado::Invalida(), 2},
        {u"2"_s, M::SolicitaRuaEntrega(), 13},       {u"1 "_s, M::SolicitaRuaEntrega(), 13},
        {u"opção 1"_s, M::SolicitaRuaEntrega(), 13}, {u"1"_s, M::SolicitaRuaColeta(), 10}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.resposta.toStdString());
        // Each case starts again from "oi", which restarts the conversation whatever step it was
        // at.
        conversa({{u"oi"_s, {esperado::Menu()}}, {u"1"_s, {M::EnderecoColeta(EnderecoCadastrado)}}});
        // Clearing the pickup address first proves that a keeping answer sets it anew from the
        // registered address.
        conversaDe()->EnderecoColeta.clear();
        EXPECT_EQ(diz(caso.resposta), QStringList{caso.robo});
        EXPECT_EQ(conversaDe()->Etapa, caso.etapa);
        EXPECT_EQ(conversaDe()->EnderecoColeta, caso.etapa == 13 ? EnderecoCadastrado : QString());
    }
}

// Customer 43 has no address, so the prompt shows ", , , ". "RUA A, 1, BV, RECIFE" has exactly 20
// characters and is also shown as ", , , ".
TEST_F(DialogoTest, ShortRegisteredAddressesGetTheOutdatedWording)
{
    // ", , , " for a customer without address data; exactly 20 characters is still short.
    conversa({{u"oi"_s, {M::Menu_Principal(u"MERCADO AZUL"_s, u"KESTRAL MOTOS"_s, u"das 00:00 às 23:59"_s)}},
              {u"1"_s, {M::EnderecoColeta(u", , , "_s)}}},
             ClienteDigita);
    EXPECT_TRUE(M::EnderecoColeta(u", , , "_s).contains(u"desatualizado"_s));

    db.exec(u"insert into bairro (codigo, nome) values (2, 'BV')"_s);
    db.exec(u"update cliente set endereco = 'RUA A', numero = '1', bairro = 2 where codigo = 42"_s);
    conversa({{u"oi"_s, {esperado::Menu()}}, {u"1"_s, {M::EnderecoColeta(u", , , "_s)}}});
    // The conversation still holds the full registered address even though the prompt replaced it.
    EXPECT_EQ(conversaDe()->EnderecoCliente, u"RUA A, 1, BV, RECIFE"_s);
}

TEST_F(DialogoTest, TypedPickupAddressOffersTheCandidatesFound)
{
    candidatos(u"RUA NOVA,200,CENTRO,OLINDA"_s,
               u"Rua Nova, 200 - Centro, Olinda - PE, 53000-000, Brazil#-8,01#-34,85|"
               u"Rua Nova, 200 - Carmo, Olinda - PE, 53120-000, Brazil#-8,02#-34,84"_s);
    // Each listed candidate stops at its last comma, so ", Brazil" and the point are not shown.
    const QString listagem = u"1\uFE0F\u20E3 Rua Nova, 200 - Centro, Olinda - PE, 53000-000,\\n"
                             u"2\uFE0F\u20E3 Rua Nova, 200 - Carmo, Olinda - PE, 53120-000,\\n"_s;
    // With two candidates, "nenhum" and "3" are invalid, "0" asks for the street again, and "opção
    // 2" chooses the second candidate. The retyped fields in other capitalisation produce the same
    // key.
    conversa({{u"oi"_s, {esperado::Menu()}},
              {u"1"_s, {M::EnderecoColeta(EnderecoCadastrado)}},
              {u"1"_s, {M::SolicitaRuaColeta()}},
              {u"rua nova"_s, {M::SolicitaNumero()}},
              {u"200"_s, {M::SolicitaBairro()}},
              {u"centro"_s, {M::SolicitaCidade()}},
              {u"olinda"_s, {M::CandidatosColeta(listagem)}},
              {u"nenhum"_s, {esperado::Invalida()}},
              {u"3"_s, {esperado::Invalida()}},
              {u"0"_s, {M::SolicitaRuaColeta()}},
              {u"Rua Nova"_s, {M::SolicitaNumero()}},
              {u"200"_s, {M::SolicitaBairro()}},
              {u"Centro"_s, {M::SolicitaCidade()}},
              {u"Olinda"_s, {M::CandidatosColeta(listagem)}},
              {u"opção 2"_s, {M::SolicitaRuaEntrega()}}});
    const TBotConversa &c = *conversaDe();
    // The chosen candidate is stored in full, including ", Brazil". Its comma-decimal point
    // "-8,02", "-34,84" becomes -8.02 and -34.84, and the origin city is the typed city
    // upper-cased.
    EXPECT_EQ(c.EnderecoColeta, u"Rua Nova, 200 - Carmo, Olinda - PE, 53120-000, Brazil"_s);
    EXPECT_DOUBLE_EQ(c.LatOrigem, -8.02);
    EXPECT_DOUBLE_EQ(c.LngOrigem, -34.84);
    EXPECT_EQ(c.CidadeOrigem, u"OLINDA"_s);
}

TEST_F(DialogoTest, AddressFieldsAreUpperCasedWithTheirAccentsAndMustNotBeEmpty)
{
    conversa(AteRuaEntrega());
    // An empty street or city is invalid. Typed fields keep their accents, and "12b" becomes
    // "12B".
    conversa({{u""_s, {esperado::Invalida()}},
              {u"avenida são joão"_s, {M::SolicitaNumero()}},
              {u"12b"_s, {M::SolicitaBairro()}},
              {u"várzea"_s, {M::SolicitaCidade()}},
              {u""_s, {esperado::Invalida()}}});
    EXPECT_EQ(conversaDe()->RuaDestino, u"AVENIDA SÃO JOÃO"_s);
    EXPECT_EQ(conversaDe()->NumeroDestino, u"12B"_s);
    EXPECT_EQ(conversaDe()->BairroDestino, u"VÁRZEA"_s);
    // Step 18 is still waiting for the city after the empty answer.
    EXPECT_EQ(conversaDe()->Etapa, 18);
}

TEST_F(DialogoTest, DeliveryCandidateAnswers)
{
    // A candidate without its point is neither listed nor counted: "1" is Pina, "3" is no candidate.
    candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s,
               u"Av. Brasil, 500 - Sem ponto, Recife - PE, Brazil#-8,2|"_s + CandidatosBrasil);
    conversa(AteRuaEntrega());
    conversa(EnderecoEntregaBrasil());
    // "3" is invalid because only two candidates were counted.
    conversa({{u"nenhum"_s, {esperado::Invalida()}},
              {u"3"_s, {esperado::Invalida()}},
              {u"0"_s, {M::SolicitaRuaEntrega()}}});
    conversa(EnderecoEntregaBrasil());
    conversa({{u"1"_s, {M::Responsavel()}}});
    // "1" is Pina, the first candidate with a point, whose "-8,3" becomes -8.3.
    EXPECT_EQ(conversaDe()->EnderecoEntrega, u"Av. Brasil, 500 - Pina, Recife - PE, 51011-000, Brazil"_s);
    EXPECT_DOUBLE_EQ(conversaDe()->LatDestino, -8.3);
    EXPECT_DOUBLE_EQ(conversaDe()->LngDestino, -34.9);
}

TEST_F(DialogoTest, AddressNotFoundAsksForTheSameStreetAgain)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> prepara;
        bool pesquisa; // the request reaches the service
    };
    // In this order: each case keeps what the ones before it set up.
    const std::vector<Caso> casos = {
        {"empty reply", [] {}, true},
        {"only candidates without their point",
         [this] {
             // One candidate has a single coordinate and the other has none, so neither is listed.
             // The key for "rua x" keeps the trailing blank left after the comma goes.
             candidatos(u"RUA X,1,Y,Z "_s, u"Rua X, 1, Brazil#-8,1|Rua X, Brazil"_s);
             candidatos(u"RUA W,2,Z,RECIFE"_s, u"Rua W, 2, Brazil#-8,1"_s);
         },
         true},
        {"error status",
         [this] {
             // Replaces the candidates handler, so every search gets status 500.
             enderecos.on("GET", u"/sistema/getPlaces.php"_s, HttpStub::Response{500, {}, "erro"});
         },
         true},
        {"unreachable service",
         [this] {
             // Opens a stub only to learn an address, then closes it, so the site in parametros
             // points where nothing answers.
             std::optional<HttpStub> fechado(std::in_place);
             const QString site = fechado->baseUrl().toString(QUrl::StripTrailingSlash);
             fechado.reset();
             db.exec(u"update parametros set site = '%1'"_s.arg(site));
         },
         false},
    };
    const QString naoEncontrado =
        u"\U0001F469\U0001F3FC\u200D\U0001F4BC Não encontrei esse endereço. Confira o nome da rua, "
        u"o número, o bairro e a cidade e tente de novo."_s;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.prepara();
        // Only this case's searches are counted in the check further down.
        enderecos.clearRequests();
        // Trailing blanks, then one trailing comma, go before the search: "Z , " leaves "Z ".
        conversa({{u"oi"_s, {esperado::Menu()}},
                  {u"1"_s, {M::EnderecoColeta(EnderecoCadastrado)}},
                  {u"1"_s, {M::SolicitaRuaColeta()}},
                  {u"rua x"_s, {M::SolicitaNumero()}},
                  {u"1"_s, {M::SolicitaBairro()}},
                  {u"y"_s, {M::SolicitaCidade()}},
                  {u"z , "_s, {naoEncontrado, M::SolicitaRuaColeta()}}});
        EXPECT_EQ(conversaDe()->Etapa, 10);
        // A failed search leaves no candidates to choose from.
        EXPECT_TRUE(conversaDe()->Listaendereco_aux.isEmpty());
        // After the failure the street prompt takes a new street, so the exchange goes on from
        // step 10.
        conversa({{u"rua x"_s, {M::SolicitaNumero()}}});

        // Starting again with "oi" in the middle of the pickup address is allowed, as the restart
        // words permit at any step.
        conversa(AteRuaEntrega());
        conversa({{u"rua w"_s, {M::SolicitaNumero()}},
                  {u"2"_s, {M::SolicitaBairro()}},
                  {u"z"_s, {M::SolicitaCidade()}},
                  {u"recife"_s, {naoEncontrado, M::SolicitaRuaEntrega()}}});
        EXPECT_EQ(conversaDe()->Etapa, 13);
        conversa({{u"rua w"_s, {M::SolicitaNumero()}}});

        // With an unreachable service, no request reaches any stub, so there is nothing to
        // compare.
        if (caso.pesquisa) {
            QStringList pesquisados;
            for (const HttpStub::Request &pedido : enderecos.requests())
                pesquisados.append(pedido.query.queryItemValue(u"endereco"_s, QUrl::FullyDecoded));
            // Each case searched exactly the two keys, upper-cased and in typing order.
            EXPECT_EQ(pesquisados, (QStringList{u"RUA X,1,Y,Z "_s, u"RUA W,2,Z,RECIFE"_s}));
        }
    }
    // No case in the loop recorded a run.
    EXPECT_EQ(escalar(u"select count(*) from rota"_s).toInt(), 0);
}

// Pickup candidates for "Rua Nova, 200, Centro, Olinda"; the first one is (-8.01, -34.85).
std::vector<Fala> EnderecoColetaOlinda()
{
    // The only candidate has no comma after "PE", so the listing stops at ", Olinda - PE," and ",
    // Brazil" is dropped.
    return {{u"rua nova"_s, {M::SolicitaNumero()}},
            {u"200"_s, {M::SolicitaBairro()}},
            {u"centro"_s, {M::SolicitaCidade()}},
            {u"olinda"_s, {M::CandidatosColeta(u"1\uFE0F\u20E3 Rua Nova, 200 - Centro, Olinda - PE,\\n"_s)}},
            {u"1"_s, {M::SolicitaRuaEntrega()}}};
}

TEST_F(DialogoTest, CustomerWhoTypesTheValue)
{
    candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s, CandidatosBrasil);
    candidatos(u"RUA NOVA,200,CENTRO,OLINDA"_s, u"Rua Nova, 200 - Centro, Olinda - PE, Brazil#-8.01#-34.85"_s);
    // The registered address has no point to price from, so keeping it asks for the pickup street.
    conversa({{u"oi"_s, {M::Menu_Principal(u"MERCADO AZUL"_s, u"KESTRAL MOTOS"_s, u"das 00:00 às 23:59"_s)}},
              {u"1"_s, {M::EnderecoColeta(u", , , "_s)}},
              {u"2"_s, {M::SolicitaRuaColeta()}}},
             ClienteDigita);
    conversa(EnderecoColetaOlinda(), ClienteDigita);
    conversa(EnderecoEntregaBrasil(), ClienteDigita);
    // "15.50", "0", "dez" and "-3" are refused. "15,5" is taken as 15.5, and the observations
    // prompt shows the typed value in place of a band price. The responsible name "Zé" is stored
    // as "ZE", without its accent, unlike the address fields.
    conversa({{u"2"_s, {M::Responsavel()}},
              {u"Zé"_s, {M::SolicitaValorEntrega()}},
              {u"15.50"_s, {esperado::Invalida()}},
              {u"0"_s, {esperado::Invalida()}},
              {u"dez"_s, {esperado::Invalida()}},
              {u"-3"_s, {esperado::Invalida()}},
              {u"15,5"_s, {M::Observacoes(u"11,42"_s, false, 15.5, u"30"_s)}},
              {u"ok"_s,
               {M::Resumo({1, u"ZE"_s, 15.5, u"30"_s, u"Rua Nova, 200 - Centro, Olinda - PE, Brazil"_s, BoaViagem,
                           {}, {}})}}},
             ClienteDigita);
    // value and total both hold the typed 15.50, forma_pagto 1 is customer 43's, and the pickup
    // point comes from the dot-decimal candidate.
    EXPECT_EQ(
        escalar(u"select concat_ws('|', cliente, valor, total, km, observacao, forma_pagto, lat_coleta, "
                "long_coleta) from rota"_s)
            .toString(),
        u"43|15.50|15.50|11.42|NÃO INFORMADO|1|-8.01|-34.85"_s);
}

TEST_F(DialogoTest, AnAddressReplyWithDecimalPointsIsShownAndPricedFromItsPoint)
{
    // A candidate at 0, 0 is not listed, and the empty entry after the last "|" adds nothing. The
    // remaining candidate has no comma after "PE" and is listed whole.
    candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s,
               u"Zero, Brazil#0#0|Rua da Aurora, 100 - Boa Vista, Recife - PE#-8.0630#-34.8711|"_s);
    conversa(AteRuaEntrega());
    conversa({{u"Av. Brasil"_s, {M::SolicitaNumero()}},
              {u"500"_s, {M::SolicitaBairro()}},
              {u"boa viagem"_s, {M::SolicitaCidade()}},
              {u"recife"_s,
               {M::CandidatosEntrega(u"1\uFE0F\u20E3 Rua da Aurora, 100 - Boa Vista, Recife - PE\\n"_s)}},
              {u"1"_s, {M::Responsavel()}},
              {u"Ana"_s, {M::Observacoes(u"7,69"_s, true, 15.0, u"30"_s)}}});
    // Dot decimals are read as they stand: "-8.0630" gives -8.063.
    EXPECT_DOUBLE_EQ(conversaDe()->LatDestino, -8.063);
    EXPECT_DOUBLE_EQ(conversaDe()->LngDestino, -34.8711);
}

TEST_F(DialogoTest, NothingIsPricedFromAMissingPoint)
{
    // A conversation whose points were lost (a list kept from an older version, a restored row):
    // neither the stale candidate nor the missing point is priced.
    candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s, CandidatosBrasil);
    conversa(AteRuaEntrega());
    conversa(EnderecoEntregaBrasil());
    // A candidate list with only a zero point stands in for the lost state, so choosing 1 reports
    // not found and asks for the delivery street again.
    conversaDe()->Listaendereco_aux = QStringList{u"Antigo, Brazil#0#0"_s};
    conversa({{u"1"_s, {M::EnderecoNaoEncontrado(), M::SolicitaRuaEntrega()}}});
    EXPECT_EQ(conversaDe()->Etapa, 13);

    conversa(EnderecoEntregaBrasil());
    conversa({{u"2"_s, {M::Responsavel()}}});
    // Zeroing the pickup point after the candidate was chosen makes the distance fail at the
    // responsible prompt.
    conversaDe()->LatOrigem = 0;
    conversaDe()->LngOrigem = 0;
    conversa({{u"Ana"_s, {M::FalhaDistancia(esperado::Contato())}}});
    // The failure sends the contact text, goes back to step 0, logs one line and records no run.
    EXPECT_EQ(conversaDe()->Etapa, 0);
    EXPECT_TRUE(log.filter(u"DISTANCIA SEM COORDENADAS"_s).size() == 1) << log.join(u'\n').toStdString();
    EXPECT_EQ(escalar(u"select count(*) from rota"_s).toInt(), 0);
}

TEST_F(DialogoTest, DistanceModes)
{
    struct Caso
    {
        const char *modo;
        QString texto;
        double km;
        double valor;
    };
    googleMetros(5234);
    // Mode 'R' gives 11.12 km without asking Google. Mode 'G' gives 5.2 km from Google's 5234 m.
    // Both prices come from the 5.01 to 20 km band.
    const std::vector<Caso> casos = {{"R", u"11,12"_s, 11.12, 15.0}, {"G", u"5,2"_s, 5.2, 15.0}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.modo);
        candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s, CandidatosBrasil);
        db.exec(u"update parametros set lisqueta_calculokm = '%1'"_s.arg(QLatin1StringView(caso.modo)));
        conversa(AteResponsavel());
        conversa({{u"Ana"_s, {M::Observacoes(caso.texto, true, caso.valor, u"30"_s)}}});
        EXPECT_DOUBLE_EQ(conversaDe()->Km, caso.km);
        EXPECT_EQ(conversaDe()->Etapa, 8);
    }
    // Only the 'G' case asked Google, so there is exactly one request.
    ASSERT_EQ(google.requests().size(), 1);
    const HttpStub::Request pedido = google.requests().front();
    // Points go as "lat,lng" with dot decimals, and the key is the google_chave from parametros.
    EXPECT_EQ(pedido.query.queryItemValue(u"origins"_s, QUrl::FullyDecoded), u"-8,-34.9"_s);
    EXPECT_EQ(pedido.query.queryItemValue(u"destinations"_s, QUrl::FullyDecoded), u"-8.1,-34.9"_s);
    EXPECT_EQ(pedido.query.queryItemValue(u"key"_s, QUrl::FullyDecoded), u"chave-teste"_s);

    // A lowercase 'r' is not taken as a mode: the distance fails, the following "ok" gets no
    // answer, and no run is recorded.
    db.exec(u"update parametros set lisqueta_calculokm = 'r'"_s);
    conversa(AteResponsavel());
    conversa({{u"Ana"_s, {M::FalhaDistancia(esperado::Contato())}}, {u"ok"_s, {}}});
    EXPECT_EQ(conversaDe()->Etapa, 0);
    EXPECT_EQ(escalar(u"select count(*) from rota"_s).toInt(), 0);
}

TEST_F(DialogoTest, DistancesFromAThousandKilometresArePricedAsShown)
{
    // "-18", "-34,9" puts the delivery 10 degrees south of the pickup, far past 1000 km.
    candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s,
               u"Av. Brasil, 500 - Longe, Natal - RN, 59000-000, Brazil#-18#-34,9"_s);
    conversa(AteRuaEntrega());
    conversa({{u"Av. Brasil"_s, {M::SolicitaNumero()}},
              {u"500"_s, {M::SolicitaBairro()}},
              {u"boa viagem"_s, {M::SolicitaCidade()}},
              {u"recife"_s,
               {M::CandidatosEntrega(u"1\uFE0F\u20E3 Av. Brasil, 500 - Longe, Natal - RN, 59000-000,\\n"_s)}},
              {u"1"_s, {M::Responsavel()}},
              {u"Ana"_s, {M::Observacoes(u"1.111,94"_s, true, 1234.5, u"30"_s)}},
              {u"ok"_s,
               {M::Resumo({1,
                           u"ANA"_s,
                           1234.5,
                           u"30"_s,
                           EnderecoCadastrado,
                           u"Av. Brasil, 500 - Longe, Natal - RN, 59000-000, Brazil"_s,
                           {},
                           {}})}}});
    // The stored km has no thousands separator.
    EXPECT_EQ(escalar(u"select concat_ws('|', km, valor) from rota"_s).toString(), u"1111.94|1234.50"_s);
}

TEST_F(DialogoTest, SummaryWithPictureAndNickname)
{
    candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s, CandidatosBrasil);
    // With a picture at imagens/enviado.jpg in the program folder, the summary goes as a file with
    // its text as the caption.
    ASSERT_TRUE(QDir(programa({})).mkpath(u"imagens"_s));
    QFile foto(programa(u"imagens/enviado.jpg"_s));
    ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
    foto.write("\xFF\xD8\xFF\xE0 jpeg");
    foto.close();

    conversa(AteResponsavel());
    conversa({{u"Ana"_s, {M::Observacoes(u"11,12"_s, true, 15.0, u"30"_s)}}});
    // A nickname set on the conversation adds an Apelido line to the summary and is stored in both
    // descricao and destino.
    conversaDe()->Apelido = u"LOJA 2"_s;
    const std::vector<Envio> envios = recebe(u"Fundos"_s);
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].operacao, u"SendFile"_s);
    EXPECT_EQ(envios[0].anexo, programa(u"imagens/enviado.jpg"_s));
    EXPECT_EQ(envios[0].texto, M::Resumo({1, u"ANA"_s, 15.0, u"30"_s, EnderecoCadastrado, BoaViagem,
                                          u"FUNDOS"_s, u"LOJA 2"_s}));
    EXPECT_TRUE(envios[0].texto.contains(u"\u2B50 Apelido.: *LOJA 2*\\n\\n"_s));
    EXPECT_EQ(escalar(u"select concat_ws('|', descricao, destino) from rota"_s).toString(),
              u"LOJA 2|LOJA 2"_s);
}

TEST_F(DialogoTest, ARunThatIsNotRecordedIsNeverConfirmed)
{
    QTemporaryDir registros;
    // Log files go to a temporary folder. The scope guard clears that setting even when an ASSERT
    // ends the test early.
    SetLogSettings(registros.path() + u"/"_s, true);
    const auto semRegistros = qScopeGuard([] { ClearLogSettings(); });
    struct Caso
    {
        const char *nome;
        std::function<void()> prepara;
        const char *motivo;
    };
    // Builds a case preparation that runs the given SQL when called.
    const auto sql = [this](const QString &comando) { return [this, comando] { db.exec(comando); }; };
    // What the conversation holds is not enough for a run (whatever led there), then the insert fails on
    // the server: refused by a check, then with no table at all.
    const std::vector<Caso> casos = {
        {"no customer", [this] { conversaDe()->Cliente = 0; }, "no customer"},
        {"no pickup address", [this] { conversaDe()->EnderecoColeta.clear(); }, "no pickup address"},
        {"pickup without its point (lost after the distance was shown)",
         [this] {
             conversaDe()->LatOrigem = 0;
             conversaDe()->LngOrigem = 0;
         },
         "no valid pickup point"},
        {"no delivery address", [this] { conversaDe()->EnderecoEntrega = u" "_s; }, "no delivery address"},
        {"delivery point not a number",
         [this] { conversaDe()->LngDestino = std::numeric_limits<double>::quiet_NaN(); },
         "no valid delivery point"},
        {"delivery point out of range", [this] { conversaDe()->LngDestino = -200; },
         "no valid delivery point"},
        {"no value", [this] { conversaDe()->Valor = 0; }, "no value"},
        {"check refuses the insert", sql(u"alter table rota add constraint sem_entregas check (valor < 0)"_s),
         ""},
        {"table dropped", sql(u"drop table rota"_s), ""}};
    const QString falha =
        u" Não consegui registrar sua entrega por um motivo técnico. Vou te passar o contato do "
        u"*KESTRAL MOTOS - (81) 3333-4444* que vai te ajudar nessa questão. \\n"_s;
    candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s, CandidatosBrasil);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        conversa(AteResponsavel());
        conversa({{u"Ana"_s, {M::Observacoes(u"11,12"_s, true, 15.0, u"30"_s)}}});
        caso.prepara();
        // Clearing the log lets the indexes below count only the lines of the "OK" turn.
        log.clear();
        const std::vector<Envio> envios = recebe(u"OK"_s);
        ASSERT_EQ(envios.size(), 1u);
        EXPECT_EQ(envios[0].operacao, u"Send"_s);
        // Whatever the reason, the customer gets the same technical-failure text with the company
        // contact, never the confirmation.
        EXPECT_EQ(envios[0].texto, falha);
        EXPECT_EQ(conversaDe()->Etapa, 0);
        EXPECT_EQ(conversaDe()->IDEntrega, 0);
        // The conversation stays in service at step 0 with no run id.
        EXPECT_EQ(conversaDe()->Situacao(), saEmAtendimento);
        ASSERT_EQ(log.size(), 3) << log.join(u'\n').toStdString();
        EXPECT_TRUE(log[2].startsWith(u"10/05/2024 12:00:00 -   PADARIA CENTRAL (5581998765432) "
                                      u"ENTREGA NAO REGISTRADA: "_s))
            << log[2].toStdString();
        // The third line names the reason, matched without regard to case.
        EXPECT_TRUE(log[2].contains(QLatin1StringView(caso.motivo), Qt::CaseInsensitive))
            << log[2].toStdString();
        // After the failure, "OK" gets no answer and "oi" greets, which readies the next case.
        conversa({{u"OK"_s, {}}, {u"oi"_s, {esperado::Menu()}}});
    }

    QString registrado;
    for (const QFileInfo &arquivo : QDir(registros.path()).entryInfoList(QDir::Files)) {
        QFile f(arquivo.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        registrado += QString::fromLatin1(f.readAll());
    }
    const auto n = static_cast<qsizetype>(casos.size());
    // Each case wrote the failure exactly once to the log files, plus one line naming
    // EnviarMenu_etapaFinal.
    EXPECT_EQ(registrado.count(u"(5581998765432) ENTREGA NAO REGISTRADA: "_s), n) << registrado.toStdString();
    EXPECT_EQ(registrado.count(u"EnviarMenu_etapaFinal"_s), n);
}

TEST_F(DialogoTest, StatusQuery)
{
    // Run 45 belongs to customer 42 with status 'I'. Run 46 belongs to customer 43, so customer 42
    // cannot see it.
    db.exec(
        u"insert into rota (codigo, cliente, status, data_cadastro, hora_cadastro, endereco_coleta, "
        "endereco_entrega, km, observacao, responsavel_entrega, valor, usuario_cadastro) values "
        "(45, 42, 'I', '2024-05-09', '09:30:00', 'RUA A', 'RUA B', 3.5, 'PORTAO AZUL', 'JOANA', 12.00, 1), "
        "(46, 43, 'A', '2024-05-09', '10:00:00', 'RUA C', 'RUA D', 1, '', 'JOSE', 10.00, 1)"_s);
    // Status 'I' reads "Com entregador"; the number is padded to four digits and the distance and
    // value use comma decimals.
    const QString status =
        u"\U0001F3CD Entrega: *0045* \\nData: 09/05/2024 - 09:30 \\n\\n\U0001F3E1 *Origem:* RUA A"
        u"\\n\\n\U0001F3E1 *Destino:* RUA B\\nCompl.: PORTAO AZUL \\nResp. receb.: JOANA \\n\\n"
        u"Distância: 3,5 km \\nValor: R$ 12,00\\nSituação atual: *Com entregador*"_s;
    // "qual?" has no number and is invalid. The number is taken from the text with its leading
    // zeros dropped, so "0099999999999" is reported as 99999999999 and "entrega 0045" finds run
    // 45. After a report, "3" is accepted at once.
    conversa({{u"oi"_s, {esperado::Menu()}},
              {u"3"_s, {M::Menu_ConsultarEntrega()}},
              {u"qual?"_s, {esperado::Invalida()}},
              {u"99"_s, {M::StatusNaoEncontrado(u"99"_s)}},
              {u"46"_s, {M::StatusNaoEncontrado(u"46"_s)}},
              {u"0099999999999"_s, {M::StatusNaoEncontrado(u"99999999999"_s)}},
              {u"entrega 0045"_s, {M::StatusEncontrado(status)}},
              {u"3"_s, {M::Menu_ConsultarEntrega()}},
              {u"45"_s, {M::StatusEncontrado(status)}}});
    // A report goes back to the menu step.
    EXPECT_EQ(conversaDe()->Etapa, 1);

    // A query the server cannot answer is neither a report nor "not found".
    db.exec(u"rename table rota to rota_fora"_s);
    // With the table renamed, the query sends the technical-failure text and falls to step 0. The
    // repeated "45" gets no answer, and one log line records the failed query.
    conversa({{u"3"_s, {M::Menu_ConsultarEntrega()}},
              {u"45"_s,
               {u" Não consegui consultar sua entrega por um motivo técnico. Vou te passar o "
                u"contato do *KESTRAL MOTOS - (81) 3333-4444* que vai te ajudar nessa questão. \\n"_s}},
              {u"45"_s, {}}});
    EXPECT_EQ(conversaDe()->Etapa, 0);
    EXPECT_EQ(log.filter(u"(5581998765432) CONSULTA DA ENTREGA 45 FALHOU: "_s).size(), 1)
        << log.join(u'\n').toStdString();
}

TEST_F(DialogoTest, CancelOptionHandsOverToTheCompanyAndStartsAgain)
{
    // Option 4 sends the cancellation text with the company contact.
    conversa({{u"oi"_s, {esperado::Menu()}}, {u"4"_s, {M::Cancelamento(esperado::Contato())}}});
    // The conversation is new again but keeps step 1, so the next "2" is answered with the
    // greeting and not as menu option 2.
    EXPECT_EQ(conversaDe()->Situacao(), saNova);
    EXPECT_EQ(conversaDe()->Etapa, 1);
    conversa({{u"2"_s, {esperado::Menu()}}});
    EXPECT_EQ(conversaDe()->Situacao(), saEmAtendimento);
}

TEST_F(DialogoTest, RestartWordsBringBackTheGreetingAtAnyStep)
{
    candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s, CandidatosBrasil);
    struct Caso
    {
        std::vector<Fala> ate;
        QString palavra;
    };
    // Each word brings back the greeting from the step reached by its prefix, whether that is a
    // prompt, the status query or the menu itself.
    const std::vector<Caso> casos = {
        {AteRuaEntrega(), u"a"_s},
        {AteRuaEntrega(), u"Voltar"_s},
        {AteResponsavel(), u"início"_s},
        {{{u"oi"_s, {esperado::Menu()}}, {u"3"_s, {M::Menu_ConsultarEntrega()}}}, u"BOA NOITE"_s},
        {{{u"oi"_s, {esperado::Menu()}}}, u"oi"_s},
        {{{u"oi"_s, {esperado::Menu()}}}, u"dia"_s}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.palavra.toStdString());
        conversa(caso.ate);
        conversa({{caso.palavra, {esperado::Menu()}}});
        EXPECT_EQ(conversaDe()->Etapa, 1);
    }
    // Not inside the restart text: handled at its step.
    conversa(AteRuaEntrega());
    conversa({{u"Bom dia!"_s, {M::SolicitaNumero()}}});
    // At the street step, "Bom dia!" is kept as the street, upper-cased.
    EXPECT_EQ(conversaDe()->RuaDestino, u"BOM DIA!"_s);
}

TEST_F(DialogoTest, SilentConversationGetsTheInactivityNotice)
{
    conversa({{u"oi"_s, {esperado::Menu()}}, {u"1"_s, {M::EnderecoColeta(EnderecoCadastrado)}}});
    // Shortened only now, so that a slow run cannot expire it in the middle of the exchange.
    conversaDe()->SetTempoInatividade(100);
    // Restarting the timer applies the 100 ms limit now.
    conversaDe()->ReiniciarTimer();
    const std::size_t antes = driver.envios.size();
    // Waits for the notice and for the queue to settle.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return driver.envios.size() > antes && gestor->Fila().IsIdle(); }, 10000));
    ASSERT_EQ(driver.envios.size(), antes + 1);
    EXPECT_EQ(driver.envios.back().para, Cliente);
    // Exactly one notice goes to the customer, with the ERP name and its blanks, and the
    // conversation is then removed.
    EXPECT_EQ(driver.envios.back().texto, M::AvisoInativo(u"  PADARIA CENTRAL "_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return conversaDe() == nullptr; }, 5000));
}

TEST_F(DialogoTest, AddressCardSendsTheStoredPictureInBase64Lines)
{
    conversa({{u"oi"_s, {esperado::Menu()}}, {u"2"_s, {M::Endereco()}}});
    // With no stored picture, option 2 sends only the text.
    EXPECT_EQ(driver.envios.back().operacao, u"Send"_s);

    QByteArray imagem;
    for (int i = 0; i < 100; ++i)
        imagem.append(static_cast<char>(i));
    // 100 bytes encode to 136 base64 characters.
    dao->RegistrarEndereco(imagem);
    QByteArray mostrada;
    dialogo->OnMostrarEndereco = [&](const QByteArray &bytes) { mostrada = bytes; };

    const std::vector<Envio> envios = recebe(u"2"_s);
    ASSERT_EQ(envios.size(), 1u);
    const QByteArray base64 = imagem.toBase64();
    ASSERT_EQ(base64.size(), 136);
    EXPECT_EQ(envios[0].operacao, u"SendBase64"_s);
    // The base64 is split into lines of 76 characters, each ending in CRLF: here a line of 76 and
    // a line of 60, after the data URL prefix.
    EXPECT_EQ(envios[0].anexo, u"data:image/jpg;base64,"_s + QString::fromLatin1(base64.left(76)) +
                                   u"\r\n"_s + QString::fromLatin1(base64.mid(76)) + u"\r\n"_s);
    EXPECT_EQ(envios[0].arquivo, u"file"_s);
    EXPECT_EQ(envios[0].texto, M::Endereco());
    // The dialogue also hands the raw stored bytes to OnMostrarEndereco and stays at the menu
    // step.
    EXPECT_EQ(mostrada, imagem);
    EXPECT_EQ(conversaDe()->Etapa, 1);
}

TEST_F(DialogoTest, FailureOfAnotherServiceLeavesTheAnswerUnansweredAtItsStep)
{
    candidatos(u"AV. BRASIL,500,BOA VIAGEM,RECIFE"_s, CandidatosBrasil);
    conversa(AteResponsavel());

    // Without the price table, the responsible name is stored but no answer goes out, and the
    // conversation stays at step 7.
    db.exec(u"rename table tabela_valor_raio to tabela_fora"_s);
    conversa({{u"Ana"_s, {}}});
    EXPECT_EQ(conversaDe()->Etapa, 7);
    EXPECT_EQ(conversaDe()->Responsavel, u"ANA"_s);
    db.exec(u"rename table tabela_fora to tabela_valor_raio"_s);

    db.exec(u"update parametros set lisqueta_calculokm = 'G'"_s);
    // In mode 'G', a Google failure likewise leaves the turn unanswered at step 7 with the new
    // name stored.
    google.on("POST", u"/maps/api/distancematrix/json"_s, HttpStub::Response{500, {}, "erro interno"});
    conversa({{u"Bia"_s, {}}});
    EXPECT_EQ(conversaDe()->Etapa, 7);
    EXPECT_EQ(conversaDe()->Responsavel, u"BIA"_s);

    // Once Google answers again, repeating the name moves on with 5.2 km at 15.0.
    googleMetros(5234);
    conversa({{u"Bia"_s, {M::Observacoes(u"5,2"_s, true, 15.0, u"30"_s)}}});
}

} // namespace
