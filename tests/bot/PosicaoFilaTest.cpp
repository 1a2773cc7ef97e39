// The place-in-line notice: off, waiting contacts hear nothing; on, each contact who starts waiting
// hears its true place once, as contacts arrive and leave, and the pass phrase skips the line.
#include "DialogoFixture.h"

#include "bot/MensagensBot.h"
#include "whatsapp/MessageRecords.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using namespace pakumo::test;
namespace M = MensagensBot;

namespace {

QString contato(int n)
{
    return u"55819000000%1@c.us"_s.arg(n, 2, 10, QChar(u'0'));
}

class PosicaoFilaTest : public DialogoTest
{
protected:
    PosicaoFilaTest() { gestor->Simultaneos = 2; }

};

} // namespace

TEST_F(PosicaoFilaTest, OffWaitingContactsHearNothingUntilAPlaceFrees)
{
    diz(u"oi"_s, contato(1));
    diz(u"oi"_s, contato(2));
    EXPECT_EQ(diz(u"oi"_s, contato(3)), QStringList{});
    EXPECT_EQ(diz(u"alguém?"_s, contato(3)), QStringList{});
}

TEST_F(PosicaoFilaTest, OnEachContactHearsItsTruePlaceOnceAsOthersArriveAndLeave)
{
    dialogo->AvisarPosicaoFila = true;
    const QString recusa = M::AvisoClienteNaohabilitado(esperado::Contato());
    EXPECT_EQ(diz(u"oi"_s, contato(1)), QStringList{recusa});
    EXPECT_EQ(diz(u"oi"_s, Cliente), QStringList{esperado::Menu()});
    struct Passo
    {
        const char *oque;
        std::function<void()> faz;
        QString quem;
        QStringList ouve;
    };
    const std::vector<Passo> passos{
        {"first to wait", {}, contato(3), {M::PosicaoFila(1)}},
        {"second to wait", {}, contato(4), {M::PosicaoFila(2)}},
        {"third to wait", {}, contato(5), {M::PosicaoFila(3)}},
        {"no second notice", {}, contato(3), {}},
        {"the pass phrase skips the line, without a notice", {}, contato(6), {}},
        // A place frees: the first waiting contact is served, the others move up without a word.
        {"a place frees", [&] { empresaEscreve(contato(1)); }, contato(4), {}},
        {"a newcomer is behind the two left", {}, contato(7), {M::PosicaoFila(3)}},
        // A waiting contact leaves the line: the next newcomer counts only those still in it.
        {"a waiting contact leaves", [&] { empresaEscreve(contato(4)); }, contato(8), {M::PosicaoFila(3)}},
    };
    for (const Passo &passo : passos) {
        SCOPED_TRACE(passo.oque);
        if (passo.faz)
            passo.faz();
        const QString texto = passo.quem == contato(6) ? u"QUV584"_s : u"oi"_s;
        const QStringList ouve = diz(texto, passo.quem);
        if (passo.quem == contato(6))
            EXPECT_FALSE(ouve.join(u'|').contains(u"da fila"_s)) << ouve.join(u'|').toStdString();
        else
            EXPECT_EQ(ouve, passo.ouve);
    }
    EXPECT_EQ(M::PosicaoFila(2), u"\U0001F469\U0001F3FC\u200D\U0001F4BC Todos os nossos atendimentos estão "
                                 u"ocupados agora. Você é o *Nº 2* da fila; assim que chegar a sua vez eu te "
                                 u"respondo."_s);
}
