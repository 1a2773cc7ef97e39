// Start-up of the program and the checks of "Iniciar serviço" that need no WhatsApp page.
#include "ProgramaFixture.h"

#include "app/OpcoesPrograma.h"
#include "bot/BotManager.h"
#include "bot/Dialogo.h"
#include "services/funcoes.h"
#include "browser/FrmConsole.h"
#include "browser/Zapto.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

// Checks the idle state right after inicia: no boxes, the full caption, OFFLINE, an empty log,
// only the start button visible, no manager, no console, and the seeded parametros row read by the
// data module.
TEST_F(ProgramaTest, StartsWithTheWindowThenTheDataModuleOnTheErp)
{
    inicia();

    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join(u'\n').toStdString();
    EXPECT_EQ(janela().windowTitle(),
              u"Chatbot KESTRALNOVA ++ WHATSAPP - ENTREGAS ++ versão "_s + VersaoExe());
    EXPECT_EQ(janela().lblStatus->text(), u"OFFLINE"_s);
    EXPECT_TRUE(janela().Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(janela().SpeedButton1->isVisible());
    EXPECT_FALSE(janela().SpeedButton2->isVisible());
    EXPECT_EQ(gestor(), nullptr);
    EXPECT_EQ(janela().Zapto1->Console(), nullptr);
    // The data module found the ERP through ERP.INI and the profile and upgraded its schema.
    EXPECT_EQ(noNucleo([this] { return dao().qparametros.FieldByName(u"fantasia"_s).AsString(); }),
              u"KESTRAL MOTOS"_s);
    // The seeded hours 00:00:00 and 23:59:59 come back without seconds.
    EXPECT_EQ(noNucleo([this] { return dao().horario_atendimento; }), u"das 00:00 às 23:59"_s);
    EXPECT_EQ(escalar(u"select count(*) from information_schema.tables where table_schema = database() "
                      "and table_name = 'tbl_endereco'"_s)
                  .toInt(),
              1);

    // Shown again, the caption does not grow.
    janela().hide();
    janela().show();
    EXPECT_EQ(janela().windowTitle(),
              u"Chatbot KESTRALNOVA ++ WHATSAPP - ENTREGAS ++ versão "_s + VersaoExe());
}

TEST_F(ProgramaTest, WithoutTheGoogleKeyTheServiceDoesNotStart)
{
    // Emptied before inicia, so the start already reads an empty key.
    db.exec(u"update parametros set google_chave = '' where empresa = 1"_s);
    inicia();

    janela().SpeedButton1->click();

    // Waits for the first box, then requires it to be the only one, with the Google key message,
    // and no manager or console made.
    ASSERT_TRUE(aguarda([this] { return !caixas.Texts().isEmpty(); }));
    EXPECT_EQ(caixas.Texts(), QStringList{u"Chave credencial do Google não configurada no sistema."_s});
    EXPECT_EQ(gestor(), nullptr);
    EXPECT_EQ(janela().Zapto1->Console(), nullptr);
    // The window says what is missing until it is fixed.
    EXPECT_TRUE(aguarda([this] { return janela().lblStatus->text() == u"Configuração incompleta"_s; }));
    EXPECT_TRUE(janela().lblStatus->toolTip().contains(u"Google"_s));
}

TEST_F(ProgramaTest, WithoutAnErpTheWindowStillComesUpAndTheServiceDoesNotStart)
{
    // Removed before inicia, so the ERP server cannot be found while the program starts.
    QFile::remove(pasta(u"LOJA.CFG"_s));
    inicia();

    // The box is already there when inicia returns: it comes from the start, not from a press.
    ASSERT_EQ(caixas.Texts().size(), 1);
    EXPECT_TRUE(caixas.Texts().first().startsWith(u"Instale o MYSQL SERVER ou configure corretamente. "_s));
    EXPECT_TRUE(janela().isVisible());

    EXPECT_EQ(janela().lblStatus->text(), u"Configuração incompleta"_s);
    EXPECT_TRUE(janela().lblStatus->toolTip().contains(u"LOJA.CFG"_s)) << janela().lblStatus->toolTip().toStdString();

    // The press names the cause again, never something the failure hid (the Google key).
    janela().SpeedButton1->click();
    ASSERT_TRUE(aguarda([this] { return caixas.Texts().size() == 2; }));
    EXPECT_TRUE(caixas.Texts().last().contains(u"LOJA.CFG"_s)) << caixas.Texts().last().toStdString();
    EXPECT_FALSE(caixas.Texts().last().contains(u"Google"_s));
    EXPECT_EQ(gestor(), nullptr);
}

// Options given to inicia must reach the manager made on the first press and the dialogue's clock.
TEST_F(ProgramaTest, TheServiceOptionsReachTheManagersAndTheDialogueClock)
{
    TOpcoesPrograma opcoes;
    opcoes.Simultaneos = 3;
    opcoes.TempoInatividade = 1500;
    opcoes.Relogio = QTime(18, 0, 1);
    inicia(opcoes);

    janela().SpeedButton1->click();

    ASSERT_TRUE(aguarda([this] { return gestor() != nullptr; }));
    EXPECT_EQ(gestor()->Simultaneos, 3);
    EXPECT_EQ(gestor()->TempoInatividade, 1500);
    ASSERT_NE(noNucleo([this] { return nucleo().Dialogo(); }), nullptr);
    // Dialogo is read on the core's thread through noNucleo; the clock option fixes only the time
    // of day, and the date stays today's.
    const QDateTime agora = noNucleo([this] { return nucleo().Dialogo()->Agora(); });
    EXPECT_EQ(agora.time(), QTime(18, 0, 1));
    EXPECT_EQ(agora.date(), QDate::currentDate());
}

TEST_F(ProgramaTest, TheLogOfInteractionsKeepsTheLatestLines)
{
    inicia();
    // 2100 lines into a log kept at 2000: the oldest 100 (linha 0 to linha 99) go, so the first
    // kept is linha 100 and the last linha 2099.
    for (int i = 0; i < 2100; ++i)
        janela().AdicionarLog(u"linha %1"_s.arg(i));

    EXPECT_EQ(janela().Memo1->blockCount(), 2000);
    const QStringList linhas = janela().Memo1->toPlainText().split(u'\n');
    EXPECT_EQ(linhas.first(), u"linha 100"_s);
    EXPECT_EQ(linhas.last(), u"linha 2099"_s);
}

// LerOpcoesPrograma takes the whole argument list, argv[0] included, and leaves Qt's -platform
// offscreen without an error or a field set.
TEST(OpcoesPrograma, ReadsItsOwnOptionsAndLeavesQtsAlone)
{
    const TOpcoesPrograma nada = LerOpcoesPrograma({u"Pakumo"_s, u"-platform"_s, u"offscreen"_s});
    EXPECT_TRUE(nada.PastaPrograma.isEmpty());
    EXPECT_TRUE(nada.WhatsAppUrl.isEmpty());
    EXPECT_FALSE(nada.SairAposIniciar);
    EXPECT_TRUE(nada.Erros.isEmpty());

    // Both the --name=value and the --name value forms are read.
    const TOpcoesPrograma tudo =
        LerOpcoesPrograma({u"Pakumo"_s, u"--program-dir=/tmp/loja"_s, u"--whatsapp-url"_s,
                           u"http://127.0.0.1:8080/index.html?qr=0"_s, u"--js-url"_s,
                           u"http://127.0.0.1:8080/js.abr"_s, u"--exit-after-start"_s});
    EXPECT_EQ(tudo.PastaPrograma, u"/tmp/loja"_s);
    EXPECT_EQ(tudo.WhatsAppUrl, QUrl(u"http://127.0.0.1:8080/index.html?qr=0"_s));
    EXPECT_EQ(tudo.JSUrl, u"http://127.0.0.1:8080/js.abr"_s);
    EXPECT_TRUE(tudo.SairAposIniciar);
    // With a program folder the file name moves into it (/opt/bin/Pakumo gives /tmp/loja/Pakumo);
    // without one the path is kept as given.
    EXPECT_EQ(tudo.ArquivoPrograma(u"/opt/bin/Pakumo"_s), u"/tmp/loja/Pakumo"_s);
    EXPECT_EQ(nada.ArquivoPrograma(u"/opt/bin/Pakumo"_s), u"/opt/bin/Pakumo"_s);

    // A trailing option with no value gives exactly one error naming it.
    const TOpcoesPrograma faltando = LerOpcoesPrograma({u"Pakumo"_s, u"--program-dir"_s});
    EXPECT_EQ(faltando.Erros, QStringList{u"--program-dir precisa de um valor"_s});
}

TEST(OpcoesPrograma, ServiceOptionsHaveTheInstalledDefaultsAndRefuseBadValues)
{
    const TOpcoesPrograma padrao = LerOpcoesPrograma({u"Pakumo"_s});
    EXPECT_FALSE(padrao.IniciarServico);
    EXPECT_FALSE(padrao.SemTela);
    // A system service: no display, and the service starts by itself.
    const TOpcoesPrograma servico = LerOpcoesPrograma({u"Pakumo"_s, u"--headless"_s});
    EXPECT_TRUE(servico.SemTela);
    EXPECT_TRUE(servico.IniciarServico);
    EXPECT_FALSE(servico.SairAposIniciar);
    EXPECT_TRUE(AjudaOpcoesPrograma().contains(u"--headless"_s));
    EXPECT_FALSE(padrao.Relogio.isValid());
    // Defaults: Simultaneos 20, TempoInatividade 300000 ms (5 min) and PausaHumano 1800000 ms (30
    // min).
    EXPECT_EQ(padrao.Simultaneos, 20);
    EXPECT_EQ(padrao.TempoInatividade, 300000);
    EXPECT_EQ(padrao.PausaHumano, 1800000);

    const TOpcoesPrograma dados = LerOpcoesPrograma(
        {u"Pakumo"_s, u"--start-service"_s, u"--clock"_s, u"18:00:01"_s, u"--inactivity-ms=4000"_s,
         u"--simultaneos"_s, u"2"_s, u"--human-pause-ms"_s, u"90000"_s});
    EXPECT_TRUE(dados.Erros.isEmpty()) << dados.Erros.join(u'\n').toStdString();
    EXPECT_TRUE(dados.IniciarServico);
    EXPECT_EQ(dados.Relogio, QTime(18, 0, 1));
    EXPECT_EQ(dados.TempoInatividade, 4000);
    EXPECT_EQ(dados.Simultaneos, 2);
    EXPECT_EQ(dados.PausaHumano, 90000);

    // Each bad list must give exactly its listed error and leave every service option at its
    // default: an out-of-range hour, a wrong format, zero, a negative, a ten-digit number and a
    // missing value are all refused.
    const struct
    {
        QStringList args;
        QString erro;
    } ruins[] = {
        {{u"--clock"_s, u"25:00:00"_s}, u"--clock: hora HH:MM:SS esperada, não \"25:00:00\""_s},
        {{u"--clock=18h"_s}, u"--clock: hora HH:MM:SS esperada, não \"18h\""_s},
        {{u"--simultaneos"_s, u"0"_s}, u"--simultaneos: número inteiro positivo esperado, não \"0\""_s},
        {{u"--inactivity-ms=-5"_s}, u"--inactivity-ms: número inteiro positivo esperado, não \"-5\""_s},
        {{u"--inactivity-ms=9999999999"_s},
         u"--inactivity-ms: número inteiro positivo esperado, não \"9999999999\""_s},
        {{u"--simultaneos"_s}, u"--simultaneos precisa de um valor"_s},
        {{u"--human-pause-ms=0"_s}, u"--human-pause-ms: número inteiro positivo esperado, não \"0\""_s},
    };
    for (const auto &caso : ruins) {
        // Each case is prefixed with the program name, as argv would be.
        const TOpcoesPrograma lidas = LerOpcoesPrograma(QStringList{u"Pakumo"_s} + caso.args);
        EXPECT_EQ(lidas.Erros, QStringList{caso.erro}) << caso.args.join(u' ').toStdString();
        EXPECT_EQ(lidas.Simultaneos, 20);
        EXPECT_EQ(lidas.TempoInatividade, 300000);
        EXPECT_EQ(lidas.PausaHumano, 1800000);
        EXPECT_FALSE(lidas.Relogio.isValid());
    }
}
