// Senders WhatsApp names by a private id ("...@lid") instead of their phone number: recognised by the
// number the page gives beside the id (kept in the ERP for the id's later messages), answered at the
// id they wrote from, one conversation per person, and never refused for a number nobody could see.
#include "DialogoFixture.h"

#include "bot/MensagensBot.h"
#include "bot/TelefonesContato.h"
#include "whatsapp/MessageRecords.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using namespace pakumo::test;
namespace M = MensagensBot;

namespace {

// The registered customer's private id; a private id nobody gave a number for.
const QString Lid = u"207339561934966@lid"_s;
const QString LidAnonimo = u"118812233445566@lid"_s;
const QString FoneCliente = u"5581998765432"_s;

class ContatoSemNumeroTest : public DialogoTest
{
protected:
    ContatoSemNumeroTest() { novoGestor(); }
    ~ContatoSemNumeroTest() override { gestor.reset(); }

    // A manager and a phone book as after a restart of the program: nothing kept in memory.
    void novoGestor()
    {
        gestor.reset();
        telefones = std::make_unique<TTelefonesContato>(dao.get());
        gestor = std::make_unique<TBotManager>();
        gestor->Simultaneos = 20;
        gestor->SenhaADM = u"QUV584"_s;
        gestor->TempoInatividade = 300000;
        gestor->OnInteracao = [this](TBotConversa *conversa) { dialogo->GestorInteracao(conversa); };
        gestor->Telefones = telefones.get();
    }


    static QString semNumero()
    {
        return M::NumeroNaoIdentificado(u"  KESTRAL MOTOS "_s, u"(81) 3333-4444"_s);
    }

    std::unique_ptr<TTelefonesContato> telefones;
};

} // namespace

TEST_F(ContatoSemNumeroTest, ARegisteredCustomerFromAPrivateIdIsServedThereAndKnownLaterWithoutTheNumber)
{
    fone = FoneCliente;
    // diz checks that every answer goes to the id the customer wrote from.
    EXPECT_EQ(diz(u"oi"_s, Lid), QStringList{esperado::Menu()});
    EXPECT_EQ(conversaDe(Lid)->Cliente, 42);
    EXPECT_EQ(escalar(u"select contato_fone from tbl_contato_fone where contato_id = '"_s + Lid + u"'"_s),
              QVariant(FoneCliente));

    // After a restart the page gives the id alone: the ERP still knows who it is.
    fone.clear();
    novoGestor();
    EXPECT_EQ(diz(u"oi"_s, Lid), QStringList{esperado::Menu()});
    EXPECT_EQ(diz(u"1"_s, Lid), QStringList{M::EnderecoColeta(EnderecoCadastrado)});
}

TEST_F(ContatoSemNumeroTest, AnUnknownPrivateIdHearsTheCompanysPhoneOnceAndNeverTheRefusal)
{
    EXPECT_EQ(diz(u"oi"_s, LidAnonimo), QStringList{semNumero()});
    EXPECT_EQ(diz(u"oi"_s, LidAnonimo), QStringList{});
    EXPECT_EQ(diz(u"quero uma entrega"_s, LidAnonimo), QStringList{});
    EXPECT_EQ(semNumero(),
              u"\U0001F469\U0001F3FC\u200D\U0001F4BC Não consegui identificar o seu número por aqui. "
              u"Por favor, fale com a *KESTRAL MOTOS* pelo telefone *(81) 3333-4444*."_s);
    // The operator's log names the contact by its id, once.
    EXPECT_EQ(log.filter(LidAnonimo + u"): número de telefone não identificado"_s).size(), 1)
        << log.join(u'\n').toStdString();
    EXPECT_EQ(escalar(u"select count(*) from tbl_contato_fone"_s).toInt(), 0);

    // A number given later with a message makes the next greeting recognise the person: here one
    // that is no customer, who then hears the refusal as any number does.
    fone = u"5581911112222"_s;
    EXPECT_EQ(diz(u"oi"_s, LidAnonimo), QStringList{M::AvisoClienteNaohabilitado(esperado::Contato())});
    fone = u"123"_s; // not a number: as if none was given
    EXPECT_EQ(diz(u"oi"_s, u"998877665544332@lid"_s), QStringList{semNumero()});
}

TEST_F(ContatoSemNumeroTest,
       APhoneChatAndAPrivateIdOfOnePersonAreOneConversationAnsweredWhereEachMessageCameFrom)
{
    EXPECT_EQ(diz(u"oi"_s, Cliente), QStringList{esperado::Menu()});
    fone = FoneCliente;
    EXPECT_EQ(diz(u"1"_s, Lid), QStringList{M::EnderecoColeta(EnderecoCadastrado)});
    fone.clear();
    EXPECT_EQ(diz(u"2"_s, Cliente), QStringList{M::SolicitaRuaEntrega()});
    EXPECT_EQ(gestor->Conversas().size(), 1u);
    EXPECT_EQ(gestor->Conversas().front()->Telefone, FoneCliente);

    // A person of the company takes the phone chat over: the robot keeps out of the person's
    // private id too.
    empresaEscreve(Cliente);
    EXPECT_TRUE(gestor->Conversas().empty());
    EXPECT_EQ(diz(u"oi"_s, Lid), QStringList{});
    EXPECT_TRUE(gestor->Conversas().empty());
}

TEST_F(ContatoSemNumeroTest, ATakeoverInAPrivateIdsChatEndsItsConversationAndKeepsTheRobotOut)
{
    fone = FoneCliente;
    EXPECT_EQ(diz(u"oi"_s, Lid), QStringList{esperado::Menu()});
    empresaEscreve(Lid);
    EXPECT_TRUE(gestor->EmAtendimentoHumano(Lid));
    EXPECT_TRUE(gestor->Conversas().empty());
    EXPECT_EQ(diz(u"1"_s, Lid), QStringList{});
    EXPECT_EQ(diz(u"1"_s, Cliente), QStringList{});
}
