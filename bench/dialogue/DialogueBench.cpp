// Cost of one customer interaction handled by the dialogue against a real MariaDB server, beside
// the cost of the SQL statements that interaction issues, run alone on a plain connection.
//
//   BM_Saudacao       a restart word at the menu: parameter row, customer lookup, greeting
//   BM_Preco          the recipient's name in straight-line mode: parameter row, price band, price message
//   BM_SqlSaudacao    the two statements of BM_Saudacao alone
//   BM_SqlPreco       the two statements of BM_Preco alone
//   BM_Gravar         keeping the conversation in the ERP after an interaction (one REPLACE of its row)
//
// The ratio of each pair is the dialogue's and the data module's own share. The dialogue runs with
// the data module's connection check before every statement (argument 1, as shipped) and without
// it (argument 0), which shows how much of that share is the check's extra round trip.
#include "bot/BotConversa.h"
#include "bot/ConversasGravadas.h"
#include "bot/Dialogo.h"
#include "data/BotDAO.h"
#include "services/MessageBoxHook.h"
#include "services/funcoes.h"
#include "support/TestDatabase.h"
#include "whatsapp/ZaptoSender.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Counts what would go to WhatsApp.
class CountingSender final : public IZaptoSender
{
public:
    void ReadMessages(const QString &) override {}
    void Send(const QString &, const QString &PMessage, const QString &) override
    {
        bytes += PMessage.size();
    }
    void SendFile(const QString &, const QString &, const QString &PMessage) override
    {
        bytes += PMessage.size();
    }
    void SendBase64(const QString &, const QString &, const QString &, const QString &vMess) override
    {
        bytes += vMess.size();
    }
    qint64 bytes = 0;
};

// One ERP database with a company, a customer and a price table, and the robot on it.
struct Robo
{
    Robo()
    {
        db.exec(u"insert into parametros (empresa, fantasia, fone, site, google_chave, "
                u"motoboy_horaini_funcionamento, "
                "motoboy_horafin_funcionamento, lisqueta_tempocoleta, lisqueta_calculokm) values (1, "
                "'KESTRAL MOTOS', "
                "'(81) 3333-4444', 'http://127.0.0.1:9', 'chave', '00:00:00', '23:59:59', 30, 'R')"_s);
        db.exec(u"insert into cidade (codigo, nome) values (1, 'RECIFE')"_s);
        for (int i = 0; i < 2000; ++i)
            db.exec(
                u"insert into cliente (razao, tipo_calculo, latitude, longitude, forma_pagto, fone1, ativo, "
                "opcao, endereco, numero, cidade) values ('CLIENTE %1', 'AUTOMATICO', -8.0, -34.9, '1', "
                "'81 9%2-%3', 'S', 'CLIENTE', 'RUA %1', '1', 1)"_s.arg(i)
                    .arg(QString::number(70000000 + i).left(4), QString::number(70000000 + i).right(4)));
        db.exec(u"insert into tabela_valor_raio (km1, km2, valor, cliente) values (0, 5, 10, null), "
                "(5.01, 20, 15, null), (20.01, 5000, 40, null), (0, 5, 8, 42)"_s);

        const auto linha = [](const char *rotulo, const QString &valor) {
            return QString::fromLatin1(rotulo).leftJustified(12, u'.', true) + Desencripta(valor) + u'\n';
        };
        QFile perfil(pasta.filePath(u"LOJA.CFG"_s));
        QFile ini(pasta.filePath(u"ERP.INI"_s));
        if (!perfil.open(QIODevice::WriteOnly) || !ini.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the program folder");
        perfil.write((linha("EMPRESA", u"x"_s) + linha("ESTACAO", u"1"_s) + linha("BANCO", db.name()) +
                      linha("SERVIDOR", db.host()) + linha("USUARIO", db.user()) +
                      linha("SENHA", db.password()) + linha("PORTA", QString::number(db.port())))
                         .toUtf8());
        ini.write("[SERVIDOR]\nSERVIDOR LOGADO=LOJA\n");
        perfil.close();
        ini.close();

        dao = std::make_unique<TBotDAO>(TBotDAOOptions{pasta.path(), {}});
        if (!caixas.Texts().isEmpty())
            throw std::runtime_error(caixas.Texts().join(u'\n').toStdString());
        dialogo = std::make_unique<TDialogo>(*dao, sender);
        // "81 97000-0042": customer 43, "CLIENTE 42".
        conversa.ID = u"5581970000042@c.us"_s;
        conversa.Telefone = u"5581970000042"_s;
        conversa.SetTempoInatividade(300000);
        conversa.SetSituacao(saEmAtendimento);
    }

    QTemporaryDir pasta;
    TMessageBoxRecorder caixas;
    pakumo::test::TestDatabase db;
    CountingSender sender;
    std::unique_ptr<TBotDAO> dao;
    std::unique_ptr<TDialogo> dialogo;
    TBotConversa conversa;
};

Robo &robo()
{
    static Robo instancia;
    return instancia;
}

void BM_Saudacao(benchmark::State &state)
{
    Robo &r = robo();
    r.dao->con.SetCheckBeforeUse(state.range(0) != 0);
    for (auto _ : state) {
        r.conversa.Etapa = 1;
        r.conversa.Resposta = u"oi"_s;
        r.dialogo->GestorInteracao(&r.conversa);
    }
    if (r.conversa.Cliente != 43 || r.conversa.Etapa != 1)
        state.SkipWithError("customer not greeted");
}

void BM_Preco(benchmark::State &state)
{
    Robo &r = robo();
    r.dao->con.SetCheckBeforeUse(state.range(0) != 0);
    r.conversa.Tipo_calculo = u"AUTOMATICO"_s;
    r.conversa.LatOrigem = -8.0;
    r.conversa.LngOrigem = -34.9;
    r.conversa.LatDestino = -8.1;
    r.conversa.LngDestino = -34.9;
    for (auto _ : state) {
        r.conversa.Etapa = 7;
        r.conversa.Resposta = u"Ana"_s;
        r.dialogo->GestorInteracao(&r.conversa);
    }
    if (r.conversa.Etapa != 8 || r.conversa.Valor != 15)
        state.SkipWithError("price step did not run");
}

// The statements as the data module issues them: prepared, bound, read in full.
void Consulta(QSqlDatabase &conexao, const QString &sql, const QList<QPair<QString, QVariant>> &parametros)
{
    QSqlQuery query(conexao);
    query.setForwardOnly(true);
    if (parametros.isEmpty()) {
        if (!query.exec(sql))
            throw std::runtime_error("statement failed");
    } else {
        query.prepare(sql);
        for (const auto &[nome, valor] : parametros)
            query.bindValue(nome, valor);
        if (!query.exec())
            throw std::runtime_error("statement failed");
    }
    while (query.next())
        benchmark::DoNotOptimize(query.record());
}

const QString kParametros =
    u"select codigo, tabelapadrao, fantasia, fone, endereco, numero, bairro, cidade, uf, cep, "
    "cnpj, email, site, insc_estadual, databaseatendimento, tipoatendimento, google_chave, "
    "tipomovpadrao, historico_venda, condicao, motoboy_horaini_funcionamento, "
    "motoboy_horafin_funcionamento, lisqueta_tempocoleta, lisqueta_calculokm from parametros "
    "where empresa = :empresa"_s;

void BM_SqlSaudacao(benchmark::State &state)
{
    QSqlDatabase conexao = robo().db.connection();
    const QString cliente =
        u"select cliente.codigo, cliente.razao, cliente.tipo_calculo,cidade.nome as nomecidade, "
        u"cliente.latitude, "
        "cliente.longitude, cliente.forma_pagto  from cliente left outer join cidade on cidade.codigo = "
        "cliente.cidade  where ( (cliente.fone2 = :fone2b) or (cliente.fone2 = :fone2a) or "
        "(cliente.fone1 = :fone1b) or (cliente.fone1 = :fone1a))  and cliente.ativo = \"S\" and "
        "cliente.opcao = \"CLIENTE\" "_s;
    for (auto _ : state) {
        Consulta(conexao, kParametros, {{u":empresa"_s, 1}});
        Consulta(conexao, cliente,
                 {{u":fone2b"_s, u"81 997000-0042"_s},
                  {u":fone2a"_s, u"81 97000-0042"_s},
                  {u":fone1b"_s, u"81 997000-0042"_s},
                  {u":fone1a"_s, u"81 97000-0042"_s}});
    }
}

void BM_SqlPreco(benchmark::State &state)
{
    QSqlDatabase conexao = robo().db.connection();
    const QString preco =
        u"select t.valor   from tabela_valor_raio t  where (1112/100) between t.km1 and t.km2    "
        "and case when (coalesce(t.cliente, 0) = 43) then coalesce(t.cliente, 0) = 43 else "
        "coalesce(t.cliente, 0) = 0 end  order by coalesce(t.cliente, 0) desc limit 1 "_s;
    for (auto _ : state) {
        Consulta(conexao, kParametros, {{u":empresa"_s, 1}});
        Consulta(conexao, preco, {});
    }
}

void BM_Gravar(benchmark::State &state)
{
    Robo &r = robo();
    r.dao->con.SetCheckBeforeUse(state.range(0) != 0);
    TConversasGravadas gravadas(*r.dao);
    r.conversa.Pergunta = u"👩🏼‍💼 Por favor digite o nome da pessoa que receberá a entrega"_s;
    r.conversa.Listaendereco_aux = {
        u"Av. Brasil, 500 - Pina, Recife - PE, 51011-000, Brazil#-8,3#-34,9"_s,
        u"Av. Brasil, 500 - Boa Viagem, Recife - PE, 51020-000, Brazil#-8,1#-34,9"_s};
    qint32 n = 0;
    for (auto _ : state) {
        // A change every time, or the write would be skipped.
        r.conversa.Etapa = ++n % 20;
        gravadas.Gravar(r.conversa);
    }
}

} // namespace

BENCHMARK(BM_Saudacao)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqlSaudacao)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Preco)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqlPreco)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gravar)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
