// "Iniciar serviço" on the stand-in WhatsApp Web page: login, a customer's messages through the
// driver, the manager and the dialogue (ERP and address service included) and back to the page.
#include "ProgramaFixture.h"

#include "bot/BotManager.h"
#include "bot/MensagensBot.h"
#include "bot/SerialQueue.h"
#include "browser/FrmConsole.h"
#include "browser/Zapto.h"
#include "browser/ZaptoConfig.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

// A robot text as the page shows it: the two characters backslash-n are line breaks there.
QString naTela(const QString &texto)
{
    return QString(texto).replace(u"\\n"_s, u"\n"_s);
}

} // namespace

class ServicoTest : public ProgramaTest
{
protected:
    bool paginaPronta()
    {
        return naPagina(u"typeof window.SIM === 'object' && document.readyState === 'complete'"_s).toBool();
    }

    // The customer writes on the page; what the robot answered, as the page received it.
    QStringList cliente(const QString &texto, const QString &id = Maria, const QString &nome = u"Maria"_s)
    {
        const qsizetype antes = listaDaPagina(u"SIM.sent()"_s).size();
        naPagina(u"SIM.receive({from: %1, pushname: %2, body: %3})"_s.arg(literalJs(id.section(u'@', 0, 0)),
                                                                          literalJs(nome), literalJs(texto)));
        const bool respondeu = aguarda([&] {
            return listaDaPagina(u"SIM.sent()"_s).size() > antes && filaParada() &&
                   janela().Zapto1->RunningCommands() == 0;
        });
        EXPECT_TRUE(respondeu) << "no answer to \"" << texto.toStdString() << '"';
        QStringList textos;
        const QJsonArray enviados = listaDaPagina(u"SIM.sent()"_s);
        for (qsizetype i = antes; i < enviados.size(); ++i) {
            const QJsonObject envio = enviados.at(i).toObject();
            EXPECT_EQ(envio.value(u"to"_s).toString(), id);
            textos << envio.value(u"text"_s).toString();
        }
        return textos;
    }
};

TEST_F(ServicoTest, StartingTheServiceLogsInAndOneManagerServesTheCustomers)
{
    inicia();
    janela().SpeedButton1->click();

    ASSERT_TRUE(aguarda([this] { return zapto().Console() != nullptr; }));
    TBotManager *primeiro = gestor();
    ASSERT_NE(primeiro, nullptr);
    EXPECT_EQ(primeiro->Simultaneos, 20);
    EXPECT_EQ(primeiro->SenhaADM, u"QUV584"_s);
    EXPECT_EQ(primeiro->TempoInatividade, 300000);
    TFrmConsole *console = janela().Zapto1->Console();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(janela().Zapto1->FormQrCodeShowing());
    EXPECT_EQ(janela().lblStatus->text(), u"OFFLINE"_s);

    // The login code is on the page until someone scans it.
    ASSERT_TRUE(aguarda([this] { return paginaPronta(); }));
    ASSERT_TRUE(naPagina(u"SIM.login()"_s).toBool());
    ASSERT_TRUE(aguarda([this] { return janela().Zapto1->Authenticated(); }))
        << "status " << janela().Zapto1->Status();
    EXPECT_EQ(janela().lblStatus->text(), u"ONLINE"_s);
    // Before any customer writes, the log says the service started and which account logged in.
    ASSERT_TRUE(aguarda([this] { return janela().Memo1->blockCount() == 2; }))
        << janela().Memo1->toPlainText().toStdString();
    const QStringList servico = janela().Memo1->toPlainText().split(u'\n');
    EXPECT_TRUE(servico[0].endsWith(u" - Serviço iniciado"_s)) << servico[0].toStdString();
    EXPECT_FALSE(janela().Zapto1->MyNumber().isEmpty());
    EXPECT_TRUE(servico[1].endsWith(u" - WhatsApp conectado: "_s + janela().Zapto1->MyNumber()))
        << servico[1].toStdString();

    // The customer is recognised in the ERP and greeted; the log shows the interaction.
    EXPECT_EQ(cliente(u"oi"_s), QStringList{naTela(MensagensBot::Menu_Principal(
                                    u"PADARIA DA MARIA"_s, u"KESTRAL MOTOS"_s, u"das 00:00 às 23:59"_s))});
    ASSERT_NE(conversa(Maria), nullptr);
    const QStringList log = janela().Memo1->toPlainText().split(u'\n').mid(servico.size());
    ASSERT_EQ(log.size(), 3) << janela().Memo1->toPlainText().toStdString();
    EXPECT_TRUE(log[0].endsWith(u"(5581998765432) "_s)) << log[0].toStdString();
    EXPECT_EQ(log[1], u"saNova"_s);
    EXPECT_EQ(log[2], u"---------------"_s);

    // A delivery from the registered address to a street the address service finds.
    const QString candidato =
        u"Rua do Sol, 10 - Santo Antônio, Recife - PE, 50010-200, Brazil#-8,0653#-34,8790"_s;
    enderecos.on("GET", u"/sistema/getPlaces.php"_s,
                 HttpStub::Response{200,
                                    {{"Content-Type", "text/html; charset=utf-8"}},
                                    (u"<html><body>"_s + candidato + u"</body></html>"_s).toUtf8()});
    EXPECT_EQ(cliente(u"1"_s),
              QStringList{naTela(MensagensBot::EnderecoColeta(u"RUA DA HORA, 120, , RECIFE"_s))});
    EXPECT_EQ(cliente(u"2"_s), QStringList{naTela(MensagensBot::SolicitaRuaEntrega())});
    cliente(u"Rua do Sol"_s);
    cliente(u"10"_s);
    cliente(u"Boa Vista"_s);
    const QStringList lista = cliente(u"Recife"_s);
    ASSERT_EQ(lista.size(), 1);
    EXPECT_TRUE(lista[0].contains(u"Rua do Sol, 10 - Santo Antônio, Recife - PE, 50010-200,"_s))
        << lista[0].toStdString();
    ASSERT_EQ(enderecos.requests().size(), 1);
    EXPECT_EQ(enderecos.requests()[0].query.queryItemValue(u"chave"_s), u"chave-teste"_s);
    EXPECT_EQ(enderecos.requests()[0].query.queryItemValue(u"endereco"_s, QUrl::FullyDecoded),
              u"RUA DO SOL,10,BOA VISTA,RECIFE"_s);

    // Back at the menu, option 2 sends the registered address picture, which the window shows.
    QImage mapa(40, 30, QImage::Format_RGB32);
    mapa.fill(Qt::red);
    QByteArray png;
    QBuffer saida(&png);
    saida.open(QIODevice::WriteOnly);
    mapa.save(&saida, "PNG");
    nucleo().NaLinha([&] { dao().RegistrarEndereco(png); });
    cliente(u"voltar"_s);
    cliente(u"2"_s);
    const QJsonObject foto = listaDaPagina(u"SIM.sent()"_s).last().toObject();
    EXPECT_EQ(foto.value(u"base64"_s).toString(),
              u"data:image/jpg;base64,"_s + QString::fromLatin1(png.toBase64()));
    const QImage mostrada = janela().Image1->pixmap().toImage();
    ASSERT_FALSE(mostrada.isNull());
    EXPECT_EQ(mostrada.pixelColor(mostrada.width() / 2, mostrada.height() / 2), QColor(Qt::red));

    // Started again while logged in: the same login window and the same manager, so Maria goes on
    // at her step instead of being greeted anew.
    const TBotConversa *conversaMaria = conversa(Maria);
    janela().SpeedButton1->click();
    EXPECT_EQ(janela().Zapto1->Console(), console);
    EXPECT_TRUE(janela().Zapto1->FormQrCodeShowing());
    ASSERT_EQ(gestor(), primeiro);
    EXPECT_EQ(conversa(Maria), conversaMaria);
    EXPECT_EQ(cliente(u"3"_s), QStringList{naTela(MensagensBot::Menu_ConsultarEntrega())});
    EXPECT_EQ(cliente(u"bom dia"_s, Joao, u"João"_s).size(), 1);
    EXPECT_NE(conversa(Joao), nullptr);

    // Logged out from the phone: the status stays as the first connection left it.
    naPagina(u"SIM.logout()"_s);
    EXPECT_TRUE(aguarda([this] { return janela().Zapto1->Status() != Zapto_Initialized; }));
    EXPECT_TRUE(aguarda([this] {
        return janela().Memo1->toPlainText().endsWith(u" - WhatsApp desconectado (OFFLINE)"_s);
    })) << janela().Memo1->toPlainText().toStdString();
    EXPECT_EQ(janela().lblStatus->text(), u"ONLINE"_s);

    // Started while logged out: the driver is asked to log in again; the manager and Maria's
    // conversation stay, and she goes on at the query step.
    ASSERT_TRUE(aguarda([this] { return janela().Zapto1->Console() == nullptr; }));
    janela().SpeedButton1->click();
    ASSERT_TRUE(aguarda([this] { return janela().Zapto1->Console() != nullptr; }));
    EXPECT_EQ(gestor(), primeiro);
    ASSERT_TRUE(aguarda([this] { return paginaPronta(); }));
    ASSERT_TRUE(naPagina(u"SIM.login()"_s).toBool());
    ASSERT_TRUE(aguarda([this] { return janela().Zapto1->Authenticated(); }))
        << "status " << janela().Zapto1->Status();
    EXPECT_EQ(conversa(Maria), conversaMaria);
    EXPECT_EQ(cliente(u"45"_s), QStringList{naTela(MensagensBot::StatusNaoEncontrado(u"45"_s))});
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join(u'\n').toStdString();
}

TEST_F(ServicoTest, PushedMessagesAreAnsweredWithoutARoundAndOnceWhenARoundSeesThemToo)
{
    inicia();
    // No round of the monitor comes during the test: only pushed messages reach the robot by themselves.
    janela().Zapto1->Config()->SetSecondsMonitor(600);
    janela().SpeedButton1->click();
    ASSERT_TRUE(aguarda([this] { return paginaPronta(); }));
    ASSERT_TRUE(naPagina(u"SIM.login()"_s).toBool());
    ASSERT_TRUE(aguarda([this] { return janela().Zapto1->Authenticated(); }))
        << "status " << janela().Zapto1->Status();

    // The message lands just before a round: the round reports it before the push would, and an
    // asked unread list reports it again before the robot marked the chat read.
    const qsizetype antes = listaDaPagina(u"SIM.sent()"_s).size();
    naPagina(u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'oi'}); pakumoMonitorTick();"
             " WAPI.getUnreadMessages('False', 'False', 'False'); true"_s);
    ASSERT_TRUE(aguarda([&] {
        return listaDaPagina(u"SIM.sent()"_s).size() > antes && filaParada() &&
               janela().Zapto1->RunningCommands() == 0;
    }));
    // Taking the chat marked it read, so the next round and the push have nothing of it.
    EXPECT_TRUE(listaDaPagina(u"SIM.read()"_s).contains(Maria));
    naPagina(u"pakumoMonitorTick(); true"_s);
    // The next message is pushed; its answer comes after everything written before it was handled.
    EXPECT_EQ(cliente(u"3"_s), QStringList{naTela(MensagensBot::Menu_ConsultarEntrega())});
    const QJsonArray enviados = listaDaPagina(u"SIM.sent()"_s);
    ASSERT_EQ(enviados.size() - antes, 2);
    EXPECT_EQ(enviados.at(antes).toObject().value(u"text"_s).toString(),
              naTela(MensagensBot::Menu_Principal(u"PADARIA DA MARIA"_s, u"KESTRAL MOTOS"_s, u"das 00:00 às 23:59"_s)));
}

// While one customer's address search hangs, another customer is answered as any customer is: the
// robot goes on with other conversations and nothing on the way waits for the search.
TEST_F(ServicoTest, AnotherCustomerIsAnsweredWhileAnAddressSearchHangs)
{
    inicia();
    janela().SpeedButton1->click();
    ASSERT_TRUE(aguarda([this] { return paginaPronta(); }));
    ASSERT_TRUE(naPagina(u"SIM.login()"_s).toBool());
    ASSERT_TRUE(aguarda([this] { return janela().Zapto1->Authenticated(); }));
    HttpStub::Response lenta{200,
                             {{"Content-Type", "text/plain; charset=utf-8"}},
                             "Rua do Sol, 10 - Boa Vista, Recife - PE, Brazil#-8,06#-34,88"};
    lenta.delayMs = 20000;
    enderecos.on("GET", u"/sistema/getPlaces.php"_s, lenta);
    for (const QString &texto : {u"oi"_s, u"1"_s, u"2"_s, u"Rua do Sol"_s, u"10"_s, u"Boa Vista"_s})
        cliente(texto);

    // Maria's city starts the search, which answers after 20 s; João writes 2 s later.
    const qsizetype antes = listaDaPagina(u"SIM.sent()"_s).size();
    naPagina(u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: 'Recife'}); true"_s);
    ASSERT_TRUE(aguarda([this] { return enderecos.requests().size() == 1; }));
    aguarda([] { return false; }, 2000);
    QElapsedTimer relogio;
    relogio.start();
    naPagina(u"SIM.receive({from: '5581987654321', pushname: 'João', body: 'oi'}); true"_s);
    ASSERT_TRUE(aguarda([&] { return listaDaPagina(u"SIM.sent()"_s).size() > antes; }));
    RecordProperty("ms_resposta_joao", static_cast<int>(relogio.elapsed()));
    // João's answer came first, while Maria's search still waited.
    const QJsonArray enviados = listaDaPagina(u"SIM.sent()"_s);
    EXPECT_EQ(enviados.at(antes).toObject().value(u"to"_s).toString(), Joao);
    // Maria gets her candidates once the service answers.
    EXPECT_TRUE(aguarda([&] {
        const QJsonArray todos = listaDaPagina(u"SIM.sent()"_s);
        for (qsizetype i = antes; i < todos.size(); ++i) {
            if (todos.at(i).toObject().value(u"to"_s).toString() == Maria)
                return true;
        }
        return false;
    }));
}
