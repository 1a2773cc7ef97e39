// bench_espera: how long customers wait for the robot's reply while other customers' address search
// is slow. Customers play the delivery request again and again (greeting to summary, the address
// searched once per round) against the real manager and dialogue, a real MariaDB server and the
// address service on a loopback stub; each writes its next answer a think time after the reply. A
// share of the customers types a city the stub answers only after --atraso-ms. Two runs, one without
// and one with those slow customers, each on a fresh database; the table gives the other customers'
// message -> first reply times.
//
//   build/bench/bench_espera [--clientes N] [--lentos PCT] [--atraso-ms N] [--segundos N]

#include "../common/Percentile.h"
#include "bot/BotManager.h"
#include "bot/Dialogo.h"
#include "bot/SerialQueue.h"
#include "data/BotDAO.h"
#include "services/MessageBoxHook.h"
#include "support/ErpProgramFolder.h"
#include "support/HttpStub.h"
#include "support/TestDatabase.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/ZaptoSender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

struct TOpcoes
{
    // Customers, each registered in the ERP and each writing through its own chat.
    int Clientes = 60;
    // The percentage of customers, 0 to 100, whose city answer triggers the slow search.
    int LentosPct = 10;
    // The stub's delay, in ms, for a slow address search.
    int AtrasoMs = 5000;
    // How long customers keep writing; Rodar then waits until the manager is idle.
    int Segundos = 40;
};

// Reads options as name/value pairs, skipping the program name at index 0. A name without a value,
// a value that is not an integer, or an unknown name returns false.
bool LerOpcoes(const QStringList &args, TOpcoes &o)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (i + 1 >= args.size())
            return false;
        bool ok = true;
        const int valor = args.at(++i).toInt(&ok);
        if (!ok)
            return false;
        if (a == u"--clientes"_s)
            o.Clientes = valor;
        else if (a == u"--lentos"_s)
            o.LentosPct = valor;
        else if (a == u"--atraso-ms"_s)
            o.AtrasoMs = valor;
        else if (a == u"--segundos"_s)
            o.Segundos = valor;
        else
            return false;
    }
    // Rejects out-of-range values, such as --lentos 150 or --segundos 0.
    return o.Clientes > 0 && o.LentosPct >= 0 && o.LentosPct <= 100 && o.AtrasoMs >= 0 && o.Segundos > 0;
}

// One round of the delivery request; the city is the searched answer.
const QStringList kRoteiro{u"oi"_s,         u"1"_s, u"2"_s, u"Av. Brasil"_s, u"500"_s,
                           u"boa viagem"_s, {},     u"1"_s, u"Maria"_s,      u"ok"_s};
// The index of the empty entry in kRoteiro; Escrever writes "lenta" or "recife" in its place.
constexpr int kPassoCidade = 6;

QString IdDe(int n)
{
    return u"55819%1@c.us"_s.arg(70000000 + n);
}

struct TCliente
{
    QString Id;
    bool Lento = false;
    int Passo = 0;
    qint64 EnviadoEm = -1; // when the unanswered message went in, ms
    // Message counter, starting at 1000. It feeds both the message id and "t", so each message of
    // a customer is distinct.
    double T = 0;
};

// The robot as the main window wires it, on a fresh ERP database, with customers that answer it.
class TCarga final : public IZaptoSender
{
public:
    TCarga(const TOpcoes &o, int lentos)
        : FOpcoes(o)
    {
        // The site parameter is set to the stub's base URL, so the robot's address searches reach
        // the stub.
        db.exec(u"insert into parametros (empresa, fantasia, fone, site, google_chave, "
                "motoboy_horaini_funcionamento, motoboy_horafin_funcionamento, lisqueta_tempocoleta, "
                "lisqueta_calculokm) values (1, 'KESTRAL MOTOS', '(81) 3333-4444', '"_s +
                enderecos.baseUrl().toString(QUrl::StripTrailingSlash) +
                u"', 'chave', '00:00:00', '23:59:59', 30, 'R')"_s);
        db.exec(u"insert into cidade (codigo, nome) values (1, 'RECIFE')"_s);
        for (int i = 0; i < o.Clientes; ++i) {
            const QString numero = QString::number(70000000 + i);
            db.exec(
                u"insert into cliente (razao, tipo_calculo, latitude, longitude, forma_pagto, fone1, ativo, "
                "opcao, endereco, numero, cidade) values ('CLIENTE %1', 'AUTOMATICO', -8.0, -34.9, '1', "
                "'81 9%2-%3', 'S', 'CLIENTE', 'RUA DO CLIENTE %1', '1', 1)"_s.arg(i)
                    .arg(numero.left(4), numero.right(4)));
        }
        db.exec(u"insert into tabela_valor_raio (km1, km2, valor, cliente) values (0, 5, 10, null), "
                "(5.01, 20, 15, null), (20.01, 5000, 40, null)"_s);
        pasta.writeProfile(u"LOJA"_s, profileFor(db));
        pasta.writeIni(u"LOJA"_s);

        const int atraso = o.AtrasoMs;
        enderecos.on("GET", u"/sistema/getPlaces.php"_s, [atraso](const HttpStub::Request &pedido) {
            const QString endereco = pedido.query.queryItemValue(u"endereco"_s, QUrl::FullyDecoded);
            HttpStub::Response resposta{200,
                                        {{"Content-Type", "text/plain; charset=utf-8"}},
                                        "Av. Brasil, 500 - Boa Viagem, Recife - PE, Brazil#-8,1#-34,9"};
            // Only an endereco query ending in "LENTA" is delayed; every other search is answered
            // at once with the same address.
            resposta.delayMs = endereco.endsWith(u"LENTA"_s) ? atraso : 0;
            return resposta;
        });

        dao = std::make_unique<TBotDAO>(TBotDAOOptions{pasta.path(), {}});
        if (!caixas.Texts().isEmpty())
            throw std::runtime_error(caixas.Texts().join(u'\n').toStdString());
        dialogo = std::make_unique<TDialogo>(*dao, *this);
        gestor = std::make_unique<TBotManager>();
        // One place more than there are customers, so nobody waits for a place. The 600000 ms
        // inactivity limit lies beyond the default 40 s run.
        gestor->Simultaneos = o.Clientes + 1;
        gestor->TempoInatividade = 600000;
        // Each interaction the manager hands out runs the real dialogue.
        gestor->OnInteracao = [this](TBotConversa *conversa) { dialogo->GestorInteracao(conversa); };

        // The slow ones spread over the crowd.
        for (int i = 0; i < o.Clientes; ++i) {
            // Every (Clientes/lentos)-th customer is slow until the count is reached: 60 customers
            // with 6 slow gives customers 0, 10, …, 50. With lentos at 0, the short-circuit avoids
            // dividing by zero.
            const bool lento = lentos > 0 && i % (o.Clientes / lentos) == 0 && contarLentos() < lentos;
            // Fields in order: Id, Lento, Passo, EnviadoEm and T, which starts at 1000.
            FClientes.push_back({IdDe(i), lento, 0, -1, 1000});
            FIndice.insert(FClientes.back().Id, i);
        }
    }

    // Runs for the given time; the other customers' reply times in ms.
    std::vector<double> Rodar()
    {
        FRelogio.start();
        FRodando = true;
        for (std::size_t i = 0; i < FClientes.size(); ++i)
            QTimer::singleShot(FSorteio.bounded(1000), &FContexto, [this, i] { Escrever(i); });
        // After the run time, Escrever writes nothing more, so each customer's chain of timers
        // ends.
        QTimer::singleShot(FOpcoes.Segundos * 1000, &FContexto, [this] { FRodando = false; });
        // Keeps pumping events past the run time until the manager is idle, so replies still in
        // flight are measured; each wait lasts at most 100 ms.
        while (FRodando || !gestor->Ocioso())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        return FTempos;
    }

    int LentasRespondidas() const { return FLentasRespondidas; }

    void ReadMessages(const QString &) override {}
    void Send(const QString &PNumberPhone, const QString &, const QString &) override
    {
        // Every kind of send counts as a reply to that number.
        Resposta(PNumberPhone);
    }
    void SendFile(const QString &PNumberPhone, const QString &, const QString &) override
    {
        Resposta(PNumberPhone);
    }
    void SendBase64(const QString &, const QString &vNum, const QString &, const QString &) override
    {
        Resposta(vNum);
    }

private:
    int contarLentos() const
    {
        return static_cast<int>(
            std::count_if(FClientes.begin(), FClientes.end(), [](const auto &c) { return c.Lento; }));
    }

    // Builds a chat list, as the page would report it, holding one chat with this one message, and
    // hands it to the manager.
    void Escrever(std::size_t i)
    {
        if (!FRodando)
            return;
        TCliente &c = FClientes[i];
        // At the city step, slow customers answer "lenta" and the others "recife"; every other
        // step takes the script's text.
        const QString corpo =
            c.Passo == kPassoCidade ? (c.Lento ? u"lenta"_s : u"recife"_s) : kRoteiro[c.Passo];
        c.T += 1;
        // Set before the hand-over, so the reply is measured from here.
        c.EnviadoEm = FRelogio.elapsed();
        const QJsonObject mensagem{
            {u"id"_s, u"false_"_s + c.Id + u"_"_s + QString::number(c.T)},
            {u"body"_s, corpo},
            {u"type"_s, u"chat"_s},
            {u"t"_s, c.T},
            {u"from"_s, c.Id},
            {u"sender"_s, QJsonObject{{u"id"_s, c.Id}, {u"isMe"_s, false}, {u"pushname"_s, u"Cliente"_s}}}};
        const QJsonObject chat{{u"id"_s, c.Id},
                               {u"isGroup"_s, false},
                               {u"kind"_s, u"chat"_s},
                               {u"messages"_s, QJsonArray{mensagem}}};
        const auto lista = std::make_shared<const TChatList>(QString::fromUtf8(
            QJsonDocument(QJsonObject{{u"result"_s, QJsonArray{chat}}}).toJson(QJsonDocument::Compact)));
        // The sender given to the manager is this object, so its replies come back through Send,
        // SendFile or SendBase64.
        gestor->AdministrarChatList(*this, lista);
    }

    // The first text after a message answers it; the customer writes again after a think time.
    void Resposta(const QString &id)
    {
        const auto it = FIndice.constFind(id);
        if (it == FIndice.constEnd())
            return;
        const std::size_t i = static_cast<std::size_t>(*it);
        TCliente &c = FClientes[i];
        // Only the first reply after a message counts; later texts are ignored until the customer
        // writes again.
        if (c.EnviadoEm < 0)
            return;
        const double tempo = static_cast<double>(FRelogio.elapsed() - c.EnviadoEm);
        // Slow customers' replies are counted but never enter FTempos, so the table shows only the
        // other customers.
        if (c.Lento && c.Passo == kPassoCidade)
            ++FLentasRespondidas;
        if (!c.Lento)
            FTempos.push_back(tempo);
        c.EnviadoEm = -1;
        // After "ok" (index 9) the customer starts over with "oi".
        c.Passo = (c.Passo + 1) % static_cast<int>(kRoteiro.size());
        // Think time of 500 to 1499 ms before the next message.
        QTimer::singleShot(500 + FSorteio.bounded(1000), &FContexto, [this, i] { Escrever(i); });
    }

    TOpcoes FOpcoes;
    TMessageBoxRecorder caixas;
    TestDatabase db;
    ProgramFolder pasta;
    HttpStub enderecos;
    std::unique_ptr<TBotDAO> dao;
    std::unique_ptr<TDialogo> dialogo;
    std::unique_ptr<TBotManager> gestor;
    std::vector<TCliente> FClientes;
    QHash<QString, int> FIndice;
    std::vector<double> FTempos;
    int FLentasRespondidas = 0;
    QElapsedTimer FRelogio;
    bool FRodando = false;
    QRandomGenerator FSorteio{18};
    QObject FContexto; // the customers' timers; declared last, so they go first
};

void Linha(const char *rotulo, const std::vector<double> &v)
{
    // Percentile 100 is the maximum; an empty run prints n 0 and zeros.
    std::printf("| %-34s | %6zu | %6.1f | %6.1f | %6.1f | %7.1f |\n", rotulo, v.size(), Percentile(v, 50),
                Percentile(v, 95), Percentile(v, 99), Percentile(v, 100));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TOpcoes o;
    if (!LerOpcoes(app.arguments(), o)) {
        std::fprintf(stderr,
                     "usage: bench_espera [--clientes N] [--lentos PCT] [--atraso-ms N] [--segundos N]\n");
        return 2;
    }
    try {
        // Integer division: 60 customers at 10% gives 6, but 5 at 10% gives 0, and then the second
        // run has no slow customers.
        const int lentos = o.Clientes * o.LentosPct / 100;
        std::vector<double> base;
        {
            // Each load lives in its own block and is destroyed before the next is built, so each
            // run gets a fresh database and stub.
            TCarga carga(o, 0);
            base = carga.Rodar();
        }
        std::vector<double> comLentos;
        int lentasRespondidas = 0;
        {
            TCarga carga(o, lentos);
            comLentos = carga.Rodar();
            lentasRespondidas = carga.LentasRespondidas();
        }
        std::printf("%d customers, %d of them with a %d ms address search, %d s per run; reply times of the "
                    "others in ms\n\n",
                    o.Clientes, lentos, o.AtrasoMs, o.Segundos);
        std::printf("| %-34s | %6s | %6s | %6s | %6s | %7s |\n", "run", "n", "p50", "p95", "p99", "max");
        std::printf("|------------------------------------|--------|--------|--------|--------|---------|\n");
        Linha("no slow search", base);
        Linha("slow search for some", comLentos);
        // Difference in p99 between the run with slow searches and the run without.
        std::printf("\np99 rise: %.1f ms; slow searches answered: %d\n",
                    Percentile(comLentos, 99) - Percentile(base, 99), lentasRespondidas);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_espera: %s\n", e.what());
        // Setup failures exit with 1; bad arguments exit with 2.
        return 1;
    }
    return 0;
}
