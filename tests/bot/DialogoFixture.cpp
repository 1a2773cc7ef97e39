/*
 * Builds, for each test, the robot on a freshly seeded ERP database and records everything it
 * sends. The constructor seeds the company parameters, one city, one neighbourhood, two customers
 * and three price bands. It then writes the server profile and ERP.INI, creates the data module,
 * the dialogue and the manager in that order, and routes the manager's interactions to the
 * dialogue. Tests feed customer messages through entrega, which wraps each one in a one-chat list
 * for the manager, then wait for the manager to go idle and read the commands that SendLog
 * collected. The address service and Google answer from stub servers whose replies the tests set
 * beforehand.
 */
#include "DialogoFixture.h"

#include "support/ErpProgramFolder.h"

#include "bot/MensagensBot.h"
#include "bot/SerialQueue.h"
#include "services/funcoes.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/MessageRecords.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace pakumo::test {

DialogoTest::DialogoTest()
    : DialogoTest(MariaDbServer::shared())
{}

DialogoTest::DialogoTest(MariaDbServer &servidor)
    : db(servidor)
{
    // FPrograma is the program folder that receives the profile and ini files, so nothing after
    // this can work without it.
    if (!FPrograma.isValid())
        throw std::runtime_error("no temporary folder");

    // The site column is the address stub's base URL, so every address search reaches the stub.
    // The trade name carries blanks that the greeting must trim. Hours 00:00:00 to 23:59:59 keep
    // option 1 open all day unless a test changes them. The km mode 'R' is what DistanceModes
    // compares with 'G'.
    db.exec(u"insert into parametros (empresa, fantasia, fone, cnpj, site, google_chave, "
            "motoboy_horaini_funcionamento, motoboy_horafin_funcionamento, lisqueta_tempocoleta, "
            "lisqueta_calculokm) values (1, '  KESTRAL MOTOS ', '(81) 3333-4444', '12.345.678/0001-90', '"_s +
            enderecos.baseUrl().toString(QUrl::StripTrailingSlash) +
            u"', 'chave-teste', '00:00:00', '23:59:59', 30, 'R')"_s);
    db.exec(u"insert into cidade (codigo, nome, uf) values (1, 'RECIFE', 'PE')"_s);
    db.exec(u"insert into bairro (codigo, nome) values (1, 'BOA VISTA')"_s);
    // Customer 42 has a point and a full address. Customer 43 has neither and is priced
    // 'DIGITADO', so that customer types the value.
    db.exec(
        u"insert into cliente (codigo, razao, tipo_calculo, latitude, longitude, forma_pagto, fone1, fone2, "
        "ativo, opcao, endereco, numero, bairro, cidade) values (42, '  PADARIA CENTRAL ', 'AUTOMATICO', "
        "-8.0, -34.9, '3', '81 99876-5432', null, 'S', 'CLIENTE', 'RUA DO SOL', '10', 1, 1)"_s);
    db.exec(u"insert into cliente (codigo, razao, tipo_calculo, forma_pagto, fone1, ativo, opcao) "
            "values (43, 'MERCADO AZUL', 'DIGITADO', '1', '81 3222-1111', 'S', 'CLIENTE')"_s);
    // Three price bands with no customer: 0 to 5 km costs 10.00, 5.01 to 20 km costs 15.00, and
    // 20.01 to 5000 km costs 1234.50. For example, 11.12 km falls in the second band, which is the
    // 15.0 the transcripts expect.
    db.exec(u"insert into tabela_valor_raio (km1, km2, valor, cliente) values (0, 5, 10.00, null), "
            "(5.01, 20, 15.00, null), (20.01, 5000, 1234.50, null)"_s);

    // Both files are written before the data module is created from this folder on the next lines.
    writeServerProfile(programa(u"LOJA.CFG"_s), profileFor(db));
    writeFixtureFile(programa(u"ERP.INI"_s), "[SERVIDOR]\nSERVIDOR LOGADO=LOJA\n");
    dao = std::make_unique<TBotDAO>(TBotDAOOptions{FPrograma.path(), {}});
    // caixas records message boxes, so any text it caught while the data module started fails the
    // whole fixture with those texts.
    if (!caixas.Texts().isEmpty())
        throw std::runtime_error(caixas.Texts().join(u'\n').toStdString());

    // Answers with the candidates registered for the decoded "endereco" query. An address never
    // registered gets an empty body and no delay, from QMap::value's defaults.
    enderecos.on("GET", u"/sistema/getPlaces.php"_s, [this](const HttpStub::Request &pedido) {
        const QString endereco = pedido.query.queryItemValue(u"endereco"_s, QUrl::FullyDecoded);
        HttpStub::Response resposta{
            200, {{"Content-Type", "text/plain; charset=utf-8"}}, FCandidatos.value(endereco).toUtf8()};
        resposta.delayMs = FAtrasos.value(endereco);
        return resposta;
    });
    TGeoSettings ajustes;
    ajustes.GoogleMapsUrl = google.baseUrl().toString(QUrl::StripTrailingSlash);
    // geo holds the Google URL override for as long as the fixture lives.
    geo.emplace(ajustes);
    // Default Google answer of 11119 metres, until a test calls googleMetros again.
    googleMetros(11119);

    dialogo = std::make_unique<TDialogo>(*dao, driver);
    // The dialogue reads its clock from agora, so a test moves time by changing that field.
    dialogo->Agora = [this] { return agora; };
    dialogo->OnLog = [this](const QString &linha) { log.append(linha); };

    gestor = std::make_unique<TBotManager>();
    gestor->Simultaneos = 20;
    gestor->SenhaADM = u"QUV584"_s;
    gestor->TempoInatividade = 300000;
    // The lambda captures this and calls the dialogue, so the dialogue must outlive the manager.
    gestor->OnInteracao = [this](TBotConversa *conversa) { dialogo->GestorInteracao(conversa); };
}

DialogoTest::~DialogoTest()
{
    // Destroys the manager explicitly before any other member, so none of its pending work can
    // reach a dialogue, data module or driver that is already gone.
    gestor.reset();
}

void DialogoTest::googleMetros(int metros, int atrasoMs)
{
    // A one-element distance matrix with status OK, a distance in metres taken from the argument
    // and a fixed 60 s duration.
    const QByteArray resposta = u"{\"destination_addresses\":[\"B\"],\"origin_addresses\":[\"A\"],\"rows\":[{"
                                u"\"elements\":[{\"distance\":"
                                "{\"text\":\"x km\",\"value\":%1},\"duration\":{\"text\":\"1 "
                                "min\",\"value\":60},\"status\":\"OK\"}]}],"
                                "\"status\":\"OK\"}"_s.arg(metros)
                                    .toUtf8();
    HttpStub::Response pronta{200, {{"Content-Type", "application/json"}}, resposta};
    pronta.delayMs = atrasoMs;
    // Later calls register this route again, and the tests rely on the latest response being the
    // one served.
    google.on("POST", u"/maps/api/distancematrix/json"_s, pronta);
}

void DialogoTest::aguardaFila()
{
    // An ASSERT inside a void helper returns only from the helper. The failure is recorded, but
    // the calling test carries on.
    ASSERT_TRUE(QTest::qWaitFor([this] { return gestor->Ocioso(); }, 30000));
}

void DialogoTest::empresaEscreve(const QString &chat)
{
    const QString eu = u"5581999990000@c.us"_s;
    // The id starts with "true_", and the sender is the company's own number with isMe true, which
    // marks this as a message the robot did not write. The timestamp is fixed at 9000.
    const QJsonObject mensagem{{u"id"_s, u"true_"_s + chat + u"_9000"_s},
                               {u"body"_s, u"Aqui é a Carla"_s},
                               {u"t"_s, 9000},
                               {u"from"_s, eu},
                               {u"to"_s, chat},
                               {u"chatId"_s, chat},
                               {u"sender"_s, QJsonObject{{u"id"_s, eu}, {u"isMe"_s, true}}}};
    gestor->AtendimentoHumano(TMessagesClass(QString::fromUtf8(QJsonDocument(mensagem).toJson())));
    aguardaFila();
}

std::vector<Envio> DialogoTest::recebe(const QString &corpo, const QString &id)
{
    const std::size_t antes = driver.envios.size();
    chega(corpo, id);
    aguardaFila();
    // The driver only appends, so the slice starting at the old size holds exactly the answers
    // sent before the queue went idle.
    return {driver.envios.begin() + static_cast<std::ptrdiff_t>(antes), driver.envios.end()};
}

void DialogoTest::chega(const QString &corpo, const QString &id)
{
    // Each delivery gets a new timestamp and therefore a new id, "false_<id>_<FT>". chegaDeNovo
    // skips this step, so a redelivery repeats both.
    FT += 1;
    entrega(corpo, id);
}

void DialogoTest::chegaDeNovo(const QString &corpo, const QString &id)
{
    entrega(corpo, id);
}

void DialogoTest::entrega(const QString &corpo, const QString &id)
{
    // FT starts at 1000, so the first message has t 1001 and an id ending in _1001.
    QJsonObject mensagem{
        {u"id"_s, u"false_"_s + id + u"_"_s + QString::number(FT)},
        {u"body"_s, corpo},
        {u"type"_s, u"chat"_s},
        {u"t"_s, FT},
        {u"from"_s, id},
        {u"sender"_s, QJsonObject{{u"id"_s, id}, {u"isMe"_s, false}, {u"pushname"_s, u"Zé"_s}}}};
    // The "phone" field is present only while a test has set fone.
    if (!fone.isEmpty())
        mensagem.insert(u"phone"_s, fone);
    const QJsonObject conversa{
        {u"id"_s, id}, {u"isGroup"_s, false}, {u"kind"_s, u"chat"_s}, {u"messages"_s, QJsonArray{mensagem}}};
    // The list has the shape {"result":[chat]}: one chat that holds this single message.
    const auto lista = std::make_shared<const TChatList>(QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"result"_s, QJsonArray{conversa}}}).toJson(QJsonDocument::Compact)));

    gestor->AdministrarChatList(driver, lista);
}

QStringList DialogoTest::diz(const QString &corpo, const QString &id)
{
    QStringList textos;
    for (const Envio &envio : recebe(corpo, id)) {
        // Every answer to a message must go back to its sender.
        EXPECT_EQ(envio.para, id);
        textos.append(envio.texto);
    }
    return textos;
}

void DialogoTest::conversa(const std::vector<Fala> &falas, const QString &id)
{
    for (const Fala &fala : falas) {
        SCOPED_TRACE(("customer: \"" + fala.cliente + u'"').toStdString());
        const QStringList recebidos = diz(fala.cliente, id);
        // Counts are compared first, then texts only up to the shorter list, so a count mismatch
        // still shows the differing texts without indexing past the end. Converting to std::string
        // makes gtest print the texts.
        EXPECT_EQ(recebidos.size(), fala.robo.size());
        for (qsizetype i = 0; i < std::min(recebidos.size(), fala.robo.size()); ++i)
            EXPECT_EQ(recebidos[i].toStdString(), fala.robo[i].toStdString());
    }
}

QVariant DialogoTest::escalar(const QString &sql) const
{
    QSqlQuery consulta(db.connection());
    // Throws with the server's error and the SQL when the query fails or returns no row. Only the
    // first column of the first row is returned.
    if (!consulta.exec(sql) || !consulta.next())
        throw std::runtime_error((consulta.lastError().text() + u" in: "_s + sql).toStdString());
    return consulta.value(0);
}

std::vector<Fala> AteRuaEntrega()
{
    // "1" asks for a run, and "2" keeps the registered pickup address, so the next prompt is for
    // the delivery street.
    return {{u"oi"_s, {esperado::Menu()}},
            {u"1"_s, {MensagensBot::EnderecoColeta(EnderecoCadastrado)}},
            {u"2"_s, {MensagensBot::SolicitaRuaEntrega()}}};
}

std::vector<Fala> EnderecoEntregaBrasil()
{
    // The four typed fields become the search key "AV. BRASIL,500,BOA VIAGEM,RECIFE", the key that
    // tests register with candidatos.
    return {{u"Av. Brasil"_s, {MensagensBot::SolicitaNumero()}},
            {u"500"_s, {MensagensBot::SolicitaBairro()}},
            {u"boa viagem"_s, {MensagensBot::SolicitaCidade()}},
            {u"recife"_s, {MensagensBot::CandidatosEntrega(ListagemBrasil)}}};
}

std::vector<Fala> AteResponsavel()
{
    std::vector<Fala> falas = AteRuaEntrega();
    for (const Fala &fala : EnderecoEntregaBrasil())
        falas.push_back(fala);
    // Picks candidate 2 (Boa Viagem) and reaches the recipient prompt.
    falas.push_back({u"2"_s, {MensagensBot::Responsavel()}});
    return falas;
}

QStringList textosPara(const std::vector<Envio> &envios, const QString &id, std::size_t desde)
{
    QStringList textos;
    for (std::size_t i = desde; i < envios.size(); ++i) {
        if (envios[i].para == id)
            textos.append(envios[i].texto);
    }
    return textos;
}

namespace esperado {

QString Menu()
{
    // The name is the ERP name without its blanks. The hours are the parametros times cut to hours
    // and minutes.
    return MensagensBot::Menu_Principal(u"PADARIA CENTRAL"_s, u"KESTRAL MOTOS"_s, u"das 00:00 às 23:59"_s);
}

QString Invalida()
{
    return MensagensBot::AvisoOpcaoInvalida();
}

QString Contato()
{
    // The trimmed trade name and the company phone from parametros.
    return u"KESTRAL MOTOS - (81) 3333-4444"_s;
}

} // namespace esperado

} // namespace pakumo::test
