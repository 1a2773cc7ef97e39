// The manager when a person of the company writes in a chat: the conversation goes without a word
// and its place with it, and the chat is left alone until the pause ends.
#include "RecordingSender.h"

#include "bot/BotManager.h"
#include "bot/SerialQueue.h"
#include "whatsapp/ChatList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kMaria = u"5581998765432@c.us"_s;
const QString kJoao = u"5581987654321@c.us"_s;
const QString kEu = u"5581999990000@c.us"_s;
const QString kGrupo = u"120363025246125888@g.us"_s;

QJsonObject mensagem(const QString &de, const QString &para, double t, const QString &texto)
{
    const bool minha = de == kEu;
    return QJsonObject{
        {u"id"_s, (minha ? u"true_"_s : u"false_"_s) + para + u'_' + QString::number(t)},
        {u"body"_s, texto},
        {u"t"_s, t},
        {u"from"_s, de},
        {u"to"_s, para},
        {u"chatId"_s, minha ? para : de},
        {u"isGroupMsg"_s, para.endsWith(u"@g.us"_s)},
        {u"sender"_s, QJsonObject{{u"id"_s, de}, {u"isMe"_s, minha}, {u"pushname"_s, u"Cliente"_s}}}};
}

QString lista(const QString &de, double t, const QString &texto)
{
    const QJsonObject chat{
        {u"id"_s, de}, {u"kind"_s, u"chat"_s}, {u"messages"_s, QJsonArray{mensagem(de, kEu, t, texto)}}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{u"result"_s, QJsonArray{chat}}}).toJson());
}

TMessagesClass daEmpresa(const QString &chat, double t)
{
    return TMessagesClass(
        QString::fromUtf8(QJsonDocument(mensagem(kEu, chat, t, u"Aqui é a Carla"_s)).toJson()));
}

} // namespace

TEST(AtendimentoHumanoManager, TheChatIsLeftAloneAndItsPlaceGoesToTheNextContact)
{
    TBotManager gestor;
    gestor.Simultaneos = 1;
    gestor.TempoInatividade = 60000;
    gestor.PausaHumano = 60000;
    QStringList interacoes;
    gestor.OnInteracao = [&](TBotConversa *c) { interacoes << c->ID + u' ' + NomeSituacao(c->Situacao()); };
    QStringList avisos;
    gestor.OnAtendimentoHumano = [&](const QString &id, const QString &nome) { avisos << id + u' ' + nome; };
    RecordingSender driver;
    const auto chega = [&](const QString &de, double t, const QString &texto) {
        gestor.AdministrarChatList(driver, std::make_shared<const TChatList>(lista(de, t, texto)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gestor.Fila().IsIdle(); }, 5000));
    };

    chega(kMaria, 100, u"oi"_s);
    chega(kJoao, 101, u"oi"_s);
    ASSERT_EQ(interacoes, (QStringList{kMaria + u" saNova"_s, kJoao + u" saEmEspera"_s}));

    // The person writes twice in Maria's chat and once in a group: one notice, for Maria.
    gestor.AtendimentoHumano(daEmpresa(kMaria, 102));
    gestor.AtendimentoHumano(daEmpresa(kMaria, 103));
    gestor.AtendimentoHumano(daEmpresa(kGrupo, 104));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gestor.Fila().IsIdle(); }, 5000));
    EXPECT_EQ(avisos, QStringList{kMaria + u" Cliente"_s});
    EXPECT_TRUE(gestor.EmAtendimentoHumano(kMaria));
    EXPECT_FALSE(gestor.EmAtendimentoHumano(kGrupo));
    // Maria's place went to João without a word to Maria.
    EXPECT_EQ(interacoes,
              (QStringList{kMaria + u" saNova"_s, kJoao + u" saEmEspera"_s, kJoao + u" saNova"_s}));
    EXPECT_EQ(gestor.BuscarConversa(kMaria), nullptr);

    // Maria writes during the pause: not taken, not marked read.
    driver.Reads.clear();
    chega(kMaria, 105, u"2"_s);
    EXPECT_TRUE(driver.Reads.isEmpty());
    EXPECT_EQ(interacoes.size(), 3);
    EXPECT_EQ(gestor.Conversas().size(), 1u);
}
