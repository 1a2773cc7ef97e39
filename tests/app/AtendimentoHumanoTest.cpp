// A person of the company writes in a customer's chat from the phone: the robot keeps out of that
// chat for the pause and greets the customer anew afterwards.
#include "ProgramaFixture.h"

#include "bot/BotManager.h"
#include "bot/MensagensBot.h"
#include "bot/SerialQueue.h"
#include "browser/FrmConsole.h" // Zapto.h returns the console through a QPointer
#include "browser/Zapto.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace pakumo::test;

namespace {

QString numero(const QString &id)
{
    return literalJs(id.section(u'@', 0, 0));
}

} // namespace

class AtendimentoHumanoTest : public ProgramaTest
{
protected:
    void SetUp() override
    {
        TOpcoesPrograma opcoes;
        opcoes.PausaHumano = 3000;
        inicia(opcoes);
        janela().SpeedButton1->click();
        ASSERT_TRUE(aguarda([this] {
            return naPagina(u"typeof window.SIM === 'object' && document.readyState === 'complete'"_s)
                .toBool();
        }));
        ASSERT_TRUE(naPagina(u"SIM.login()"_s).toBool());
        ASSERT_TRUE(aguarda([this] { return janela().Zapto1->Authenticated(); }));
    }

    bool parado() const { return filaParada() && janela().Zapto1->RunningCommands() == 0; }

    // What the robot sent to id, in order.
    QStringList enviadosA(const QString &id)
    {
        QStringList textos;
        for (const QJsonValue &envio : listaDaPagina(u"SIM.sent()"_s)) {
            if (envio.toObject().value(u"to"_s).toString() == id)
                textos << envio.toObject().value(u"text"_s).toString();
        }
        return textos;
    }

    void escreve(const QString &id, const QString &texto)
    {
        naPagina(u"SIM.receive({from: %1, pushname: %2, body: %3}); true"_s.arg(
            numero(id), literalJs(id == Maria ? u"Maria"_s : u"João"_s), literalJs(texto)));
    }

    // The customer writes and the robot answers id (the customer or, when given, another contact).
    QStringList respostas(const QString &id, const QString &texto, const QString &respondido = {})
    {
        const QString quem = respondido.isEmpty() ? id : respondido;
        const qsizetype antes = enviadosA(quem).size();
        escreve(id, texto);
        EXPECT_TRUE(aguarda([&] { return enviadosA(quem).size() > antes && parado(); }))
            << "no answer to \"" << texto.toStdString() << '"';
        return enviadosA(quem).mid(antes);
    }

    void atendente(const QString &id, const QString &texto)
    {
        naPagina(u"SIM.companyWrites({to: %1, body: %2}); true"_s.arg(numero(id), literalJs(texto)));
    }

    qsizetype linhasAtendimentoHumano() const
    {
        return janela().Memo1->toPlainText().count(u"atendimento humano"_s);
    }
};

TEST_F(AtendimentoHumanoTest, ThePersonsChatIsLeftAloneForThePauseAndStartsAfreshAfterIt)
{
    const QString menuMaria =
        MensagensBot::Menu_Principal(u"PADARIA DA MARIA"_s, u"KESTRAL MOTOS"_s, u"das 00:00 às 23:59"_s)
            .replace(u"\\n"_s, u"\n"_s);
    EXPECT_EQ(respostas(Maria, u"oi"_s), QStringList{menuMaria});
    EXPECT_EQ(respostas(Maria, u"1"_s).size(), 1);

    // Mid-request, a person of the company answers Maria: the robot lets her conversation go.
    const qsizetype lidasAntes = listaDaPagina(u"SIM.read()"_s).toVariantList().count(Maria);
    const QStringList maria = enviadosA(Maria);
    atendente(Maria, u"Oi Maria, aqui é a Carla. Eu cuido da sua entrega."_s);
    ASSERT_TRUE(aguarda([this] { return linhasAtendimentoHumano() == 1 && parado(); }));
    EXPECT_EQ(conversa(Maria), nullptr);

    // Her next two messages get no word from the robot and stay unread for the person. João's
    // answer comes after them, so they were taken before it.
    escreve(Maria, u"2"_s);
    escreve(Maria, u"obrigada, Carla"_s);
    atendente(Maria, u"De nada!"_s);
    EXPECT_EQ(respostas(Joao, u"oi"_s).size(), 1);
    EXPECT_EQ(enviadosA(Maria), maria);
    EXPECT_EQ(listaDaPagina(u"SIM.read()"_s).toVariantList().count(Maria), lidasAntes);
    EXPECT_EQ(conversa(Maria), nullptr);
    EXPECT_FALSE(enviadosA(Maria).contains(u"De nada!"_s)); // the company's messages are not the robot's

    // After the pause (counted from the person's last message) she starts at the greeting.
    ASSERT_TRUE(aguarda([this] { return !noNucleo([this] { return gestor()->EmAtendimentoHumano(Maria); }); }));
    EXPECT_EQ(respostas(Maria, u"oi de novo"_s), QStringList{menuMaria});
    // Two messages of the person, one pause: one line, with the name the ERP gave her.
    EXPECT_EQ(linhasAtendimentoHumano(), 1) << janela().Memo1->toPlainText().toStdString();
    EXPECT_TRUE(janela().Memo1->toPlainText().contains(
        u" - atendimento humano: PADARIA DA MARIA (5581998765432), robô em silêncio por 3 s"_s))
        << janela().Memo1->toPlainText().toStdString();
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join(u'\n').toStdString();
}
