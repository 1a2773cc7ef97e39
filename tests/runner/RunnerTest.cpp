// pakumo-run on real parts: the Pakumo binary offscreen, the stand-in page, a private MariaDB and the
// address service. Each run starts the whole stack, so the cases are few and each checks much.
#include "bot/MensagensBot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The default sender for fala; replies to it carry the "@c.us" suffix.
const QString Maria = u"5581998765432"_s;

// Message templates hold the two characters backslash and n where transcripts hold real newlines,
// so expected texts pass through this first.
QString naTela(const QString &texto)
{
    return QString(texto).replace(u"\\n"_s, u"\n"_s);
}

struct Resultado
{
    // -1 when the runner did not exit normally, as after a crash.
    int codigo = -1;
    QString erro;                    // the runner's standard error
    std::vector<QJsonObject> linhas; // the transcript
};

class RunnerTest : public ::testing::Test
{
protected:
    RunnerTest()
    {
        // Every folder of the run goes under this one, so that what is left behind shows.
        QDir().mkpath(FTmp.filePath(u"tmp"_s));
    }

    // Writes a file into the run's folder and returns its path; a failed open is recorded as a
    // test failure, but the path is still returned.
    QString arquivo(const QString &nome, const QByteArray &conteudo)
    {
        QFile f(FTmp.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return f.fileName();
    }

    // A scenario file body: the extra keys, such as clock or pause settings, plus the steps under
    // "steps", which win over any "steps" in extra.
    static QByteArray cenario(const QJsonArray &passos, const QJsonObject &extra = {})
    {
        QJsonObject o = extra;
        o.insert(u"steps"_s, passos);
        return QJsonDocument(o).toJson();
    }

    // One customer message step.
    static QJsonObject fala(const QString &texto, const QString &de = Maria, const QString &nome = u"Maria"_s)
    {
        return {{u"from"_s, de}, {u"name"_s, nome}, {u"text"_s, texto}};
    }

    // Temporary files of the runner and of everything it starts go under the run's own tmp folder,
    // which sobras inspects; an ASSERT failure here returns from this helper only.
    void inicia(QProcess &p, const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TMPDIR"_s, FTmp.filePath(u"tmp"_s));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PAKUMO_BIN_DIR "/pakumo-run"), args);
        ASSERT_TRUE(p.waitForStarted());
    }

    // Runs the runner to its end, waiting up to ten minutes, then reads the transcript it wrote,
    // one JSON object per line.
    Resultado roda(QStringList args)
    {
        const QString saida = FTmp.filePath(u"t.jsonl"_s);
        // Removed first, so a run that writes no transcript leaves linhas empty instead of showing
        // the previous run's lines.
        QFile::remove(saida);
        args << u"--transcript"_s << saida;
        QProcess p;
        inicia(p, args);
        Resultado r;
        EXPECT_TRUE(p.waitForFinished(600000));
        r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.erro = QString::fromUtf8(p.readAllStandardError());
        QFile t(saida);
        if (t.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> linhas = t.readAll().split('\n');
            for (const QByteArray &linha : linhas) {
                // Skips the empty piece after the final newline.
                if (!linha.isEmpty())
                    r.linhas.push_back(QJsonDocument::fromJson(linha).object());
            }
        }
        return r;
    }

    // Whatever still runs or lies in the run's temporary folder.
    QStringList sobras() const
    {
        const QString raiz = FTmp.filePath(u"tmp"_s);
        QStringList achados = QDir(raiz).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // A process whose command line names the tmp folder, or whose working directory lies
        // inside it, counts as left behind.
        const QStringList pids = QDir(u"/proc"_s).entryList({u"[0-9]*"_s}, QDir::Dirs);
        for (const QString &pid : pids) {
            QFile cmd(u"/proc/"_s + pid + u"/cmdline"_s);
            QString linha = cmd.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(cmd.readAll()) : QString();
            const QString pasta = QFile::symLinkTarget(u"/proc/"_s + pid + u"/cwd"_s);
            if (linha.contains(raiz) || pasta.startsWith(raiz))
                achados << u"process "_s + pid + u": "_s + linha.replace(QChar(0), u' ').left(120);
        }
        return achados;
    }

    // Texts of every transcript line except rota rows; a line without a text, such as a restart
    // mark, adds an empty string.
    static QStringList textos(const Resultado &r)
    {
        QStringList out;
        for (const QJsonObject &l : r.linhas) {
            if (!l.contains(u"rota"_s))
                out << l.value(u"text"_s).toString();
        }
        return out;
    }

    // Removed with its contents when the fixture ends.
    QTemporaryDir FTmp;
};

} // namespace

TEST_F(RunnerTest, TheDeliveryScenarioGoesFromTheGreetingToTheSummaryAndItsRotaRow)
{
    const Resultado r =
        roda({u"--scenario"_s, QStringLiteral(PAKUMO_SOURCE_DIR "/sim/scenarios/delivery.json")});

    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    // Ten replies, then one rota row: the record the finished delivery writes.
    ASSERT_EQ(r.linhas.size(), 11u) << r.erro.toStdString();
    for (size_t i = 0; i < 10; ++i) {
        const QJsonObject &l = r.linhas[i];
        // QJsonObject::keys is sorted, so this pins the exact set of fields in a reply line.
        EXPECT_EQ(l.keys(), (QStringList{u"file"_s, u"kind"_s, u"ms"_s, u"text"_s, u"to"_s}));
        EXPECT_EQ(l.value(u"to"_s).toString(), Maria + u"@c.us"_s);
        EXPECT_EQ(l.value(u"kind"_s).toString(), u"text"_s);
        EXPECT_GE(l.value(u"ms"_s).toInteger(-1), 0);
        EXPECT_FALSE(l.value(u"text"_s).toString().contains(u'\r'));
    }
    EXPECT_EQ(r.linhas[0].value(u"text"_s).toString(),
              naTela(MensagensBot::Menu_Principal(u"PADARIA DA MARIA"_s, u"KESTRAL MOTOS"_s,
                                                  u"das 00:00 às 23:59"_s)));

    const QJsonObject rota = r.linhas[10].value(u"rota"_s).toObject();
    ASSERT_FALSE(rota.isEmpty());
    // The summary shows the row's codigo zero-padded to four digits between asterisks, so 1
    // appears as "*0001*".
    const QString numero = u"%1"_s.arg(rota.value(u"codigo"_s).toInt(), 4, 10, QChar(u'0'));
    EXPECT_TRUE(r.linhas[9].value(u"text"_s).toString().contains(u"*"_s + numero + u"*"_s))
        << r.linhas[9].value(u"text"_s).toString().toStdString();
    EXPECT_EQ(rota.value(u"cliente"_s), QJsonValue(1));
    EXPECT_EQ(rota.value(u"responsavel_entrega"_s), QJsonValue(u"MARIA JOSE"_s));
    EXPECT_TRUE(rota.value(u"valor"_s).isDouble());
    // Not sent yet, and registered with a year-month-day date.
    EXPECT_TRUE(rota.value(u"data_envio"_s).isNull());
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d$"_s)
                    .match(rota.value(u"data_cadastro"_s).toString())
                    .hasMatch());
    // Joined, so a failure prints every leftover.
    EXPECT_EQ(sobras().join(u'\n').toStdString(), "");
}

TEST_F(RunnerTest, ARequestAtTheRecipientStepSurvivesARestartOfTheProgramAndIsRecordedOnce)
{
    // The same script is played with both ways of restarting.
    for (const QString &como : {u"graceful"_s, u"kill"_s}) {
        SCOPED_TRACE(como.toStdString());
        QJsonArray passos;
        for (const QString &texto :
             {u"oi"_s, u"1"_s, u"2"_s, u"Rua do Sol"_s, u"10"_s, u"Boa Vista"_s, u"Recife"_s, u"1"_s})
            passos.append(fala(texto));
        // The restart falls after eight messages, at the step that asks for the recipient.
        passos.append(QJsonObject{{u"restart"_s, como}});
        passos.append(fala(u"Maria José"_s));
        passos.append(fala(u"Apto 101"_s));
        const Resultado r = roda({u"--scenario"_s, arquivo(u"reinicio.json"_s, cenario(passos))});

        ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
        const auto marca = std::find_if(r.linhas.begin(), r.linhas.end(),
                                        [](const QJsonObject &l) { return l.contains(u"restart"_s); });
        ASSERT_NE(marca, r.linhas.end());
        EXPECT_EQ(marca->value(u"restart"_s).toString(), como);
        // Eight replies, one per message, come before the mark.
        EXPECT_EQ(marca - r.linhas.begin(), 8);
        // After the restart: the distance and price, then the summary; no greeting anew.
        ASSERT_EQ(r.linhas.end() - marca, 4) << r.erro.toStdString();
        EXPECT_TRUE(marca[1].value(u"text"_s).toString().contains(u"Consegui calcular a distância"_s));
        // The first row of this run, so it is numbered 0001.
        EXPECT_TRUE(marca[2].value(u"text"_s).toString().contains(u"Núm. Entrega: *0001*"_s));
        EXPECT_TRUE(marca[3].contains(u"rota"_s));
        EXPECT_EQ(marca[3].value(u"rota"_s).toObject().value(u"codigo"_s).toInt(), 1);
        EXPECT_EQ(sobras(), QStringList{});
    }
}

TEST_F(RunnerTest, APageBrokenThreeWaysIsHealedAndTheRequestGoesOnAtItsStep)
{
    const Resultado r = roda({u"--scenario"_s, QStringLiteral(PAKUMO_SOURCE_DIR "/sim/scenarios/heal.json")});

    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    // Each break: its mark, the one line of the reload, then her next answer answered at her step.
    const struct
    {
        QString quebra;
        QString causa;
        QString resposta;
    } casos[] = {
        {u"monitor"_s, u"o monitor da página não escreve há "_s, naTela(MensagensBot::SolicitaBairro())},
        {u"wapi"_s, u"as funções do script sumiram da página (window.WAPI)"_s,
         u"Rua do Sol, 10 - Santo Antônio"_s},
        {u"renderer"_s, u"o processo do navegador foi morto"_s, u"Consegui calcular a distância"_s},
    };
    // Each break is searched for after the previous one, so the three must appear in this order.
    auto l = r.linhas.begin();
    for (const auto &caso : casos) {
        l = std::find_if(l, r.linhas.end(), [](const QJsonObject &o) { return o.contains(u"break"_s); });
        // A break, the reload log and the next reply must all follow.
        ASSERT_GE(r.linhas.end() - l, 3) << caso.quebra.toStdString() << '\n' << r.erro.toStdString();
        EXPECT_EQ(l[0].value(u"break"_s).toString(), caso.quebra);
        EXPECT_TRUE(l[1].value(u"log"_s).toString().startsWith(u"Página recarregada: "_s + caso.causa))
            << l[1].value(u"log"_s).toString().toStdString();
        EXPECT_TRUE(l[2].value(u"text"_s).toString().contains(caso.resposta))
            << l[2].value(u"text"_s).toString().toStdString();
        ++l;
    }
    const auto linhasCom = [&r](const QString &chave) {
        return std::count_if(r.linhas.begin(), r.linhas.end(),
                             [&chave](const QJsonObject &o) { return o.contains(chave); });
    };
    // One reload per break and no more.
    EXPECT_EQ(linhasCom(u"log"_s), 3);
    // No greeting anew: the delivery's ten replies and its one row.
    EXPECT_EQ(linhasCom(u"to"_s), 10);
    ASSERT_TRUE(r.linhas.back().contains(u"rota"_s));
    EXPECT_EQ(r.linhas.back().value(u"rota"_s).toObject().value(u"codigo"_s).toInt(), 1);
    EXPECT_EQ(sobras().join(u'\n').toStdString(), "");
}

TEST_F(RunnerTest, AFrozenErpTellsBothCustomersAndTheRequestIsRecordedOnceAfterwards)
{
    const Resultado r =
        roda({u"--scenario"_s, QStringLiteral(PAKUMO_SOURCE_DIR "/sim/scenarios/erp-freeze.json")});

    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    const auto quebra = std::find_if(r.linhas.begin(), r.linhas.end(),
                                     [](const QJsonObject &o) { return o.contains(u"break"_s); });
    // The break, two warnings and three later lines.
    ASSERT_GE(r.linhas.end() - quebra, 6) << r.erro.toStdString();
    EXPECT_EQ(quebra[0].value(u"break"_s).toString(), u"erp-freeze"_s);
    // Both told of the instability while it hangs, Maria first: no page reload in between.
    const QString aviso = naTela(MensagensBot::InstabilidadeSistema());
    // The warning goes first to the customer whose request hangs, then to the other customer.
    EXPECT_EQ(quebra[1].value(u"to"_s).toString(), Maria + u"@c.us"_s);
    EXPECT_EQ(quebra[1].value(u"text"_s).toString(), aviso);
    EXPECT_EQ(quebra[2].value(u"to"_s).toString(), u"5581987650000@c.us"_s);
    EXPECT_EQ(quebra[2].value(u"text"_s).toString(), aviso);
    // Afterwards she carries on at her step and ends in one row; he is answered.
    EXPECT_TRUE(quebra[3].value(u"text"_s).toString().contains(u"Consegui calcular a distância"_s));
    EXPECT_TRUE(quebra[4].value(u"text"_s).toString().contains(u"*sucesso*"_s));
    EXPECT_EQ(quebra[5].value(u"to"_s).toString(), u"5581987650000@c.us"_s);
    // No log line at all: the freeze is ridden out without reloading the page.
    EXPECT_FALSE(std::any_of(r.linhas.begin(), r.linhas.end(),
                             [](const QJsonObject &o) { return o.contains(u"log"_s); }));
    ASSERT_TRUE(r.linhas.back().contains(u"rota"_s));
    // Still exactly one rota row despite the freeze.
    EXPECT_EQ(std::count_if(r.linhas.begin(), r.linhas.end(),
                            [](const QJsonObject &o) { return o.contains(u"rota"_s); }),
              1);
    EXPECT_EQ(sobras().join(u'\n').toStdString(), "");
}

TEST_F(RunnerTest, ConsoleLinesTheRobotCannotUseLeaveItServingTheNextCustomer)
{
    // A getUnreadMessages line of over two MiB; of the other console steps, the first is cut-off
    // JSON and the last names an unknown function.
    QString enorme = uR"({"name":"getUnreadMessages","result":")"_s;
    enorme += QString(2 * 1024 * 1024, u'x') + u"\"}"_s;
    const QString escenario = arquivo(
        u"console.json"_s,
        cenario({QJsonObject{{u"console"_s, uR"({"name":"getUnreadMessages","result":"{\"result\":[{)"_s}},
                 fala(u"oi"_s), QJsonObject{{u"console"_s, enorme}}, fala(u"3"_s),
                 QJsonObject{{u"console"_s, uR"({"name":"semNome","result":"{\"result\":1}"})"_s}},
                 fala(u"voltar"_s)}));

    const Resultado r = roda({u"--scenario"_s, escenario});

    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    const QStringList t = textos(r);
    // Three replies, to "oi", "3" and "voltar": none of the bad console lines stopped the robot.
    ASSERT_EQ(t.size(), 3) << t.join(u"\n---\n"_s).toStdString();
    EXPECT_EQ(t[0], naTela(MensagensBot::Menu_Principal(u"PADARIA DA MARIA"_s, u"KESTRAL MOTOS"_s,
                                                        u"das 00:00 às 23:59"_s)));
    EXPECT_EQ(t[1], naTela(MensagensBot::Menu_ConsultarEntrega()));
    // Only that the answer to "voltar" is not empty.
    EXPECT_FALSE(t[2].isEmpty());
    EXPECT_EQ(sobras().join(u'\n').toStdString(), "");
}

TEST_F(RunnerTest, ACompanyStepWritesAsAPersonAndTheRobotKeepsOutForThePause)
{
    // A company step writes to the customer as a person. With human_pause_ms at 2000 the robot
    // stays out, so "1" gets no answer; after the 2500 ms wait, the next "oi" is answered again.
    const QString escenario =
        arquivo(u"human.json"_s,
                cenario({fala(u"oi"_s), QJsonObject{{u"company"_s, Maria}, {u"text"_s, u"Sou a Carla"_s}},
                         fala(u"1"_s), QJsonObject{{u"wait_ms"_s, 2500}}, fala(u"oi"_s)},
                        QJsonObject{{u"human_pause_ms"_s, 2000}, {u"settle_ms"_s, 500}}));

    const Resultado r = roda({u"--scenario"_s, escenario});

    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    QStringList tipos;
    for (const QJsonObject &l : r.linhas)
        tipos << l.value(u"kind"_s).toString();
    // Three lines: the menu, the person's message, then the menu again.
    EXPECT_EQ(tipos, (QStringList{u"text"_s, u"company"_s, u"text"_s}));
    const QString menu = naTela(
        MensagensBot::Menu_Principal(u"PADARIA DA MARIA"_s, u"KESTRAL MOTOS"_s, u"das 00:00 às 23:59"_s));
    EXPECT_EQ(textos(r), (QStringList{menu, u"Sou a Carla"_s, menu}));
    // The runner's summary counts only the robot's two replies, not the company message.
    EXPECT_TRUE(r.erro.contains(u"done: 2 replies"_s)) << r.erro.toStdString();
}

TEST_F(RunnerTest, APersonsPauseOutlivesAKillOfTheProgram)
{
    const Resultado r =
        roda({u"--scenario"_s, QStringLiteral(PAKUMO_SOURCE_DIR "/sim/scenarios/human-restart.json")});

    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    // The greeting and the pickup address, the person's message, the restart; Maria's two messages
    // after it reached the robot and got no answer.
    QStringList tipos;
    for (const QJsonObject &l : r.linhas)
        tipos << (l.contains(u"restart"_s) ? u"restart"_s : l.value(u"kind"_s).toString());
    EXPECT_EQ(tipos, (QStringList{u"text"_s, u"text"_s, u"company"_s, u"restart"_s}))
        << textos(r).join(u"\n---\n"_s).toStdString();
    EXPECT_FALSE(r.erro.contains(u"not given the message"_s)) << r.erro.toStdString();
}

// Customers WhatsApp shows by a private id, with and without their number, across restarts; and
// the place-in-line notice. Each scenario file is played as it is.
TEST_F(RunnerTest, PrivateIdsAndThePlaceInLineScenariosPlayAsWritten)
{
    // A customer known only by a private id.
    const QString lid = u"207339561934966@lid"_s;
    // A private id that gets semNumero rather than the menu.
    const QString anonimo = u"118812233445566@lid"_s;
    const QString menu = naTela(
        MensagensBot::Menu_Principal(u"PADARIA DA MARIA"_s, u"KESTRAL MOTOS"_s, u"das 00:00 às 23:59"_s));
    const QString semNumero =
        naTela(MensagensBot::NumeroNaoIdentificado(u"KESTRAL MOTOS"_s, u"(81) 3333-4444"_s));
    const QString recusa =
        naTela(MensagensBot::AvisoClienteNaohabilitado(u"KESTRAL MOTOS - (81) 3333-4444"_s));
    const struct
    {
        const char *arquivo;
        std::vector<std::pair<QString, QString>> esperado; // to, text; "restart" marks a restart
    } casos[] = {
        {"lid.json",
         {{lid, menu}, {lid, naTela(MensagensBot::Menu_ConsultarEntrega())}, {anonimo, semNumero}}},
        {"lid-restart.json",
         {{lid, menu},
          {lid, naTela(MensagensBot::EnderecoColeta(u"RUA DA HORA, 120, ESPINHEIRO, RECIFE"_s))},
          {u"restart"_s, {}},
          {lid, naTela(MensagensBot::SolicitaRuaEntrega())},
          {lid, u"Oi Maria, aqui é a Carla da Kestral. Eu cuido da sua entrega."_s},
          {u"restart"_s, {}}}},
        {"place-in-line.json",
         {{Maria + u"@c.us"_s, menu},
          {u"5581987654321@c.us"_s, {}},
          {u"5581991112233@c.us"_s, naTela(MensagensBot::PosicaoFila(1))},
          {u"5581991114455@c.us"_s, naTela(MensagensBot::PosicaoFila(2))},
          {u"5581991116677@c.us"_s, recusa}}},
    };
    // In place-in-line.json the second customer's text is left empty and not compared; the next
    // two are told their places, 1 and 2, and the fifth is refused.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        const Resultado r = roda({u"--scenario"_s, QStringLiteral(PAKUMO_SOURCE_DIR "/sim/scenarios/") +
                                                       QString::fromLatin1(caso.arquivo)});
        ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
        std::vector<std::pair<QString, QString>> visto;
        for (const QJsonObject &l : r.linhas) {
            // Restarts become marker pairs, rota rows are dropped, and every other line is kept as
            // its recipient and text.
            if (l.contains(u"restart"_s))
                visto.emplace_back(u"restart"_s, QString());
            else if (!l.contains(u"rota"_s))
                visto.emplace_back(l.value(u"to"_s).toString(), l.value(u"text"_s).toString());
        }
        // The counts must match before the pairs are compared.
        ASSERT_EQ(visto.size(), caso.esperado.size()) << textos(r).join(u"\n---\n"_s).toStdString();
        for (size_t i = 0; i < visto.size(); ++i) {
            EXPECT_EQ(visto[i].first, caso.esperado[i].first) << i;
            // João's greeting is his own; the rest is compared whole.
            if (!caso.esperado[i].second.isEmpty()) {
                EXPECT_EQ(visto[i].second, caso.esperado[i].second) << i;
            }
        }
        EXPECT_FALSE(r.erro.contains(u"not given the message"_s)) << r.erro.toStdString();
    }
}

TEST_F(RunnerTest, TheClockOfTheScenarioMeetsTheBusinessHoursOfTheErpSeed)
{
    QFile demo(QStringLiteral(PAKUMO_SOURCE_DIR "/sim/demo_erp.sql"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    QByteArray sql = demo.readAll();
    // The seed opens all day; this assert fails if the seed changes so that the replacement below
    // would find nothing.
    ASSERT_TRUE(sql.contains("'00:00:00', '23:59:59'"));
    // Hours of 08:00 to 18:00 make the scenario's clock decide the replies.
    sql.replace("'00:00:00', '23:59:59'", "'08:00:00', '18:00:00'");
    const QString semente = arquivo(u"erp.sql"_s, sql);
    const QString candidato = u"Rua Nova, 5 - Centro, Olinda - PE, 53000-000, Brazil#-8,01#-34,85"_s;
    // The places file is keyed by the typed street, number, neighbourhood and city in capitals,
    // joined by commas, and answers with an HTML page holding one candidate.
    const QString lugares = arquivo(
        u"places.json"_s, QJsonDocument(QJsonObject{{u"RUA NOVA,5,CENTRO,OLINDA"_s,
                                                     u"<html><body>"_s + candidato + u"</body></html>"_s}})
                              .toJson());

    // At 18:00:01, one second after closing, the greeting still shows the hours, and "1" gets the
    // out-of-hours menu. At 10:00:00 the flow reaches the candidate listing, where ", Brazil"
    // shortens to "," just as buscarPlaces lists it.
    const struct
    {
        QString relogio;
        QStringList falas;
        QStringList esperado;
    } casos[] = {
        {u"18:00:01"_s,
         {u"oi"_s, u"1"_s},
         {MensagensBot::Menu_Principal(u"PADARIA DA MARIA"_s, u"KESTRAL MOTOS"_s, u"das 08:00 às 18:00"_s),
          MensagensBot::Menu_PrincipalForaHorario(u"PADARIA DA MARIA"_s, u"das 08:00 às 18:00"_s)}},
        {u"10:00:00"_s,
         {u"oi"_s, u"1"_s, u"2"_s, u"Rua Nova"_s, u"5"_s, u"Centro"_s, u"Olinda"_s},
         {MensagensBot::Menu_Principal(u"PADARIA DA MARIA"_s, u"KESTRAL MOTOS"_s, u"das 08:00 às 18:00"_s),
          MensagensBot::EnderecoColeta(u"RUA DA HORA, 120, ESPINHEIRO, RECIFE"_s),
          MensagensBot::SolicitaRuaEntrega(), MensagensBot::SolicitaNumero(), MensagensBot::SolicitaBairro(),
          MensagensBot::SolicitaCidade(),
          MensagensBot::CandidatosEntrega(
              u"1\uFE0F\u20E3 Rua Nova, 5 - Centro, Olinda - PE, 53000-000,\\n"_s)}},
    };
    for (const auto &caso : casos) {
        QJsonArray passos;
        for (const QString &f : caso.falas)
            passos.append(fala(f));
        // The clock is a scenario-level key beside the steps.
        const QString escenario = arquivo(u"horario.json"_s, cenario(passos, {{u"clock"_s, caso.relogio}}));

        const Resultado r =
            roda({u"--scenario"_s, escenario, u"--erp-seed"_s, semente, u"--places"_s, lugares});

        ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
        QStringList esperado;
        for (const QString &e : caso.esperado)
            esperado << naTela(e);
        EXPECT_EQ(textos(r), esperado) << caso.relogio.toStdString();
    }
    EXPECT_EQ(sobras().join(u'\n').toStdString(), "");
}

TEST_F(RunnerTest, WhatCannotRunEndsWithOneLineAndNothingLeftBehind)
{
    // A valid one-step scenario, for the cases that fail somewhere else.
    const QString bom = arquivo(u"bom.json"_s, cenario({fala(u"oi"_s)}));
    const struct
    {
        QStringList args;
        QString erro;
    } casos[] = {
        {{u"--scenario"_s, FTmp.filePath(u"nao-existe.json"_s)}, u"pakumo-run: scenario "_s},
        {{u"--scenario"_s, arquivo(u"ruim.json"_s, "{\"steps\": [{\"from\": \"abc\", \"text\": \"oi\"}]}")},
         u"pakumo-run: scenario "_s},
        {{u"--scenario"_s, bom, u"--places"_s, arquivo(u"lugares.json"_s, "[1, 2]")}, u"pakumo-run: "_s},
        {{u"--scenario"_s, bom, u"--erp-seed"_s, FTmp.filePath(u"nao-existe.sql"_s)},
         u"pakumo-run: cannot read the ERP seed "_s},
        // A program that cannot serve: the database is up by then and must go again.
        {{u"--scenario"_s, bom, u"--program"_s, u"/bin/false"_s},
         u"pakumo-run: the program ended with exit code 1"_s},
    };
    // Each case must end non-zero with its line last in standard error. The cases are a missing
    // scenario, one whose sender is "abc", a places file that is not an object, a missing seed,
    // and a program that exits with 1.
    for (const auto &caso : casos) {
        const Resultado r = roda(caso.args);
        EXPECT_NE(r.codigo, 0) << caso.args.join(u' ').toStdString();
        const QStringList linhas = r.erro.trimmed().split(u'\n');
        EXPECT_TRUE(linhas.last().startsWith(caso.erro)) << r.erro.toStdString();
        // No transcript at all, because roda removed the previous one.
        EXPECT_TRUE(r.linhas.empty());
        EXPECT_EQ(sobras().join(u'\n').toStdString(), "") << caso.args.join(u' ').toStdString();
    }
}

TEST_F(RunnerTest, InterruptedOrWithTheProgramCrashedTheRunTakesEverythingDown)
{
    // A ten-minute wait keeps the run busy when the signal arrives.
    const QString longo =
        arquivo(u"longo.json"_s, cenario({fala(u"oi"_s), QJsonObject{{u"wait_ms"_s, 600000}}}));
    // Interrupting the runner gives exit code 130; crashing the program beneath it gives 1 and a
    // message naming the step.
    const struct
    {
        bool noPrograma;
        int sinal;
        int codigo;
        QString erro;
    } casos[] = {{false, SIGINT, 130, u"pakumo-run: interrupted"_s},
                 {true, SIGSEGV, 1, u"pakumo-run: the program crashed during step "_s}};
    for (const auto &caso : casos) {
        QProcess p;
        inicia(p, {u"--scenario"_s, longo});
        QString erro;
        QElapsedTimer t;
        t.start();
        // Standard error is read until the runner says it is playing, for up to five minutes or
        // until the runner ends.
        while (!erro.contains(u"playing"_s) && t.elapsed() < 300000 && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            erro += QString::fromUtf8(p.readAllStandardError());
        }
        ASSERT_TRUE(erro.contains(u"playing"_s)) << erro.toStdString();
        // Three more seconds, so the first step is under way before the signal.
        QThread::msleep(3000);
        qint64 alvo = p.processId();
        // By default, the runner itself is signalled.
        if (caso.noPrograma) {
            // The program is the runner's child named Pakumo.
            alvo = 0;
            const QStringList pids = QDir(u"/proc"_s).entryList({u"[0-9]*"_s}, QDir::Dirs);
            for (const QString &pid : pids) {
                QFile stat(u"/proc/"_s + pid + u"/stat"_s);
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray s = stat.readAll();
                // In /proc/<pid>/stat the name sits in parentheses; after the last ')' and its
                // space come the state and then the parent pid, so field 1 is the parent.
                const QList<QByteArray> campos = s.mid(s.lastIndexOf(')') + 2).split(' ');
                // A process named Pakumo whose parent is the runner.
                if (s.contains("(Pakumo)") && campos.value(1).toLongLong() == p.processId())
                    alvo = pid.toLongLong();
            }
            ASSERT_GT(alvo, 0);
        }
        ::kill(static_cast<pid_t>(alvo), caso.sinal);
        // Two minutes for the runner to take everything down.
        ASSERT_TRUE(p.waitForFinished(120000));
        erro += QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), caso.codigo) << erro.toStdString();
        // The expected text is the last line, after anything else the runner printed.
        EXPECT_TRUE(erro.trimmed().split(u'\n').last().startsWith(caso.erro)) << erro.toStdString();
        EXPECT_EQ(sobras().join(u'\n').toStdString(), "");
    }
}
