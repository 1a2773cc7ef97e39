// The page heals under a running service: a renderer killed in the middle of a customer's request
// is reloaded with its login, the window's log says why in one line, and the customer goes on at
// the step where the request was.
#include "ProgramaFixture.h"

#include "bot/BotManager.h"
#include "bot/MensagensBot.h"
#include "bot/SerialQueue.h"
#include "browser/ConsoleBrowser.h"
#include "browser/FrmConsole.h"
#include "browser/Zapto.h"

#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWebEnginePage>

#include <signal.h>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

class PaginaRecuperadaTest : public ProgramaTest
{
protected:
    // Maria writes on the page; what the robot answered her.
    QStringList maria(const QString &texto)
    {
        const qsizetype antes = listaDaPagina(u"SIM.sent()"_s).size();
        naPagina(u"SIM.receive({from: '5581998765432', pushname: 'Maria', body: '%1'})"_s.arg(texto));
        EXPECT_TRUE(aguarda([&] {
            return listaDaPagina(u"SIM.sent()"_s).size() > antes && filaParada() &&
                   janela().Zapto1->RunningCommands() == 0;
        })) << "no answer to \""
            << texto.toStdString() << '"';
        QStringList textos;
        const QJsonArray enviados = listaDaPagina(u"SIM.sent()"_s);
        for (qsizetype i = antes; i < enviados.size(); ++i)
            textos << enviados.at(i).toObject().value(u"text"_s).toString();
        return textos;
    }

    qsizetype linhasDeRecarga() const
    {
        return janela().Memo1->toPlainText().count(u" - Página recarregada: "_s);
    }
};

TEST_F(PaginaRecuperadaTest, AKilledRendererIsReloadedAndTheRequestGoesOnAtItsStep)
{
    inicia();
    janela().SpeedButton1->click();
    ASSERT_TRUE(aguarda([this] {
        return naPagina(u"typeof window.SIM === 'object' && document.readyState === 'complete'"_s).toBool();
    }));
    ASSERT_TRUE(naPagina(u"SIM.login()"_s).toBool());
    ASSERT_TRUE(aguarda([this] { return janela().Zapto1->Authenticated(); }));
    // The manager has a say on reloads for memory: not while a step waits for a reply.
    ASSERT_TRUE(janela().Zapto1->MayReloadNow);

    maria(u"oi"_s);
    EXPECT_EQ(maria(u"1"_s).size(), 1);
    const TBotConversa *conversa = this->conversa(Maria);
    ASSERT_NE(conversa, nullptr);
    EXPECT_TRUE(janela().Zapto1->MayReloadNow());

    const qint64 pid = janela().Zapto1->Console()->Browser()->Page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(aguarda([this] { return linhasDeRecarga() == 1; }))
        << janela().Memo1->toPlainText().toStdString();
    ASSERT_TRUE(aguarda([this] {
        return janela().Zapto1->Authenticated() && !janela().Zapto1->Console()->Recovering();
    })) << "status "
        << janela().Zapto1->Status();
    EXPECT_TRUE(
        janela().Memo1->toPlainText().contains(u"Página recarregada: o processo do navegador foi morto"_s))
        << janela().Memo1->toPlainText().toStdString();
    // The kept login: no offline line and no second login line.
    EXPECT_FALSE(janela().Memo1->toPlainText().contains(u"OFFLINE"_s));
    EXPECT_EQ(janela().Memo1->toPlainText().count(u"WhatsApp conectado"_s), 1);

    // Maria goes on at the delivery-address step, in the same conversation.
    EXPECT_EQ(maria(u"2"_s),
              QStringList{QString(MensagensBot::SolicitaRuaEntrega()).replace(u"\\n"_s, u"\n"_s)});
    EXPECT_EQ(this->conversa(Maria), conversa);
    EXPECT_EQ(linhasDeRecarga(), 1);
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join(u'\n').toStdString();
}
