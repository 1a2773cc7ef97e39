/*
 * Exercises TBotManager on chat lists built as JSON in the shape of the page's getUnreadMessages
 * answer. It covers which messages start or feed a conversation, repeats, the limit of
 * simultaneous conversations with its waiting line, the pass phrase, sender fields and location.
 * Each delivery hands a TChatList to AdministrarChatList and then waits for the manager's serial
 * queue to go idle, because the work runs later from the event loop. OnInteracao records id,
 * situation and answer for every interaction, and the optional dialogo then acts on the
 * conversation as a dialogue would. Later tests check the order of queued work, parked steps and
 * when ended conversations are destroyed.
 */
#include "RecordingSender.h"

#include "bot/BotManager.h"
#include "bot/SerialQueue.h"
#include "services/PakumoError.h"
#include "whatsapp/ChatList.h"
#include "whatsapp/ZaptoUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Test description of one message. Zero for both lat and lng means no location is written.
struct Msg
{
    Msg(const QString &id, double time, const QString &text, bool mine = false)
        : senderId(id)
        , t(time)
        , body(text)
        , isMe(mine)
    {}

    QString senderId;
    double t = 0;
    QString body;
    bool isMe = false;
    double lat = 0;
    double lng = 0;
    QString pushname = u"Cliente"_s;
    QString formattedName;
    QString id; // the page's message id; empty: made from the sender and the timestamp
};

QJsonObject message(const Msg &m)
{
    QJsonObject object{
        {u"id"_s, m.id.isEmpty() ? u"false_"_s + m.senderId + u"_"_s + QString::number(m.t) : m.id},
        {u"body"_s, m.body},
        {u"type"_s, u"chat"_s},
        {u"t"_s, m.t},
        {u"from"_s, m.senderId},
        {u"sender"_s, QJsonObject{{u"id"_s, m.senderId},
                                  {u"isMe"_s, m.isMe},
                                  {u"pushname"_s, m.pushname},
                                  {u"formattedName"_s, m.formattedName}}}};
    // Coordinates are written when either one is non-zero, so a message with one set still carries
    // both keys, one of them 0.
    if (m.lat != 0 || m.lng != 0) {
        object.insert(u"lat"_s, m.lat);
        object.insert(u"lng"_s, m.lng);
    }
    return object;
}

// unreadCount is the number of messages given, and kind tells a group from a contact chat.
QJsonObject chat(const QString &id, const QJsonArray &messages, bool isGroup = false)
{
    return QJsonObject{{u"id"_s, id},
                       {u"kind"_s, isGroup ? u"group"_s : u"chat"_s},
                       {u"isGroup"_s, isGroup},
                       {u"unreadCount"_s, messages.size()},
                       {u"messages"_s, messages}};
}

QJsonObject contactChat(const Msg &m)
{
    return chat(m.senderId, QJsonArray{message(m)});
}

QString chatListText(const QJsonArray &chats)
{
    // The chats are wrapped as the page's getUnreadMessages answer: a name plus the result array.
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"name"_s, u"getUnreadMessages"_s}, {u"result"_s, chats}}).toJson());
}

QString contact(int n)
{
    return u"55119%1@c.us"_s.arg(n, 8, 10, QLatin1Char('0'));
}

struct Interacao
{
    QString id;
    TSituacaoConversa situacao;
    QString resposta;

    // The defaulted == lets gtest compare whole recorded sequences.
    bool operator==(const Interacao &) const = default;
};

// Makes gtest failure messages show an Interacao as id, situation name and quoted answer.
void PrintTo(const Interacao &i, std::ostream *os)
{
    *os << qPrintable(i.id) << ' ' << qPrintable(NomeSituacao(i.situacao)) << " \"" << qPrintable(i.resposta)
        << '"';
}

class BotManagerTest : public ::testing::Test
{
protected:
    BotManagerTest()
    {
        manager.SenhaADM = u"QUV584"_s;
        // Defaults for most tests: room for 20 conversations and a 60 s inactivity time-out.
        manager.Simultaneos = 20;
        manager.TempoInatividade = 60000;
        // Recording happens before dialogo runs, so a situation that dialogo sets shows only in
        // later interactions.
        manager.OnInteracao = [this](TBotConversa *conversa) {
            interacoes.push_back({conversa->ID, conversa->Situacao(), conversa->Resposta});
            if (dialogo)
                dialogo(conversa);
        };
    }

    // Hands a list over as the driver does: it is freed as soon as the call returns.
    void deliver(const QJsonArray &chats)
    {
        const auto list = std::make_shared<const TChatList>(chatListText(chats));
        manager.AdministrarChatList(sender, list);
    }

    void deliverAndSettle(const QJsonArray &chats)
    {
        deliver(chats);
        // A 5 s limit. An ASSERT inside a helper ends only the helper, so the calling test goes on
        // with the failure recorded.
        ASSERT_TRUE(QTest::qWaitFor([this] { return manager.Fila().IsIdle(); }, 5000));
    }

    std::vector<QString> ids() const
    {
        std::vector<QString> result;
        for (const Interacao &i : interacoes)
            result.push_back(i.id);
        return result;
    }

    RecordingSender sender;
    TBotManager manager;
    std::vector<Interacao> interacoes;
    TNotifyConversa dialogo; // what the dialogue does after the interaction was recorded
};

TEST_F(BotManagerTest, OnlyTheFirstMessageOfAContactChatCounts)
{
    const QString joana = u"5511987654321@c.us"_s;
    const QString grupo = u"120363025246125888@g.us"_s;
    const QString eu = u"5511933334444@c.us"_s;
    struct Case
    {
        const char *name;
        QJsonArray chats;
        QStringList reads;
        std::vector<Interacao> interacoes;
    };
    // The group chat is neither read nor taken. An own message, an empty chat and a first message
    // without a sender are marked read but start nothing. Of three unread messages, only the first
    // becomes the answer.
    const std::vector<Case> cases{
        {"group chat and contact chat",
         QJsonArray{chat(grupo, QJsonArray{message({joana, 10, u"no grupo"_s})}, true),
                    contactChat({joana, 11, u"Oi"_s})},
         {joana},
         {{joana, saNova, u"Oi"_s}}},
        {"own message", QJsonArray{contactChat({eu, 12, u"enviado por mim"_s, true})}, {eu}, {}},
        {"three unread messages",
         QJsonArray{
             chat(joana, QJsonArray{message({joana, 20, u"primeira"_s}), message({joana, 21, u"segunda"_s}),
                                    message({joana, 22, u"terceira"_s})})},
         {joana},
         {{joana, saNova, u"primeira"_s}}},
        {"no messages", QJsonArray{chat(joana, QJsonArray{})}, {joana}, {}},
        {"first message without sender",
         QJsonArray{chat(joana, QJsonArray{QJsonObject{{u"body"_s, u"Oi"_s}, {u"t"_s, 30}}})},
         {joana},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager per case, so conversations from earlier cases don't enter the Conversas
        // size check.
        TBotManager fresh;
        fresh.Simultaneos = 20;
        fresh.TempoInatividade = 60000;
        std::vector<Interacao> seen;
        fresh.OnInteracao = [&seen](TBotConversa *conversa) {
            seen.push_back({conversa->ID, conversa->Situacao(), conversa->Resposta});
        };
        RecordingSender driver;
        {
            // The list's last reference goes at the end of this block, before the queue runs, so
            // the queued work can rely only on what the manager kept from the list.
            const auto list = std::make_shared<const TChatList>(chatListText(c.chats));
            fresh.AdministrarChatList(driver, list);
        }
        ASSERT_TRUE(QTest::qWaitFor([&fresh] { return fresh.Fila().IsIdle(); }, 5000));
        EXPECT_EQ(driver.Reads, c.reads);
        EXPECT_EQ(seen, c.interacoes);
        // One conversation per interaction: skipped input leaves no conversation behind.
        EXPECT_EQ(fresh.Conversas().size(), c.interacoes.size());
    }
}

TEST_F(BotManagerTest, SameMessageInTwoListsIsTakenOnce)
{
    const QString joana = u"5511987654321@c.us"_s;
    deliverAndSettle({contactChat({joana, 1717171700, u"Oi"_s})});
    // The same message again, with the same default id, gives no interaction. The third list has a
    // new timestamp and is taken, and IDMensagem takes its time value.
    deliverAndSettle({contactChat({joana, 1717171700, u"Oi"_s})});
    deliverAndSettle({contactChat({joana, 1717171760, u"1"_s})});

    EXPECT_EQ(interacoes, (std::vector<Interacao>{{joana, saNova, u"Oi"_s}, {joana, saNova, u"1"_s}}));
    ASSERT_EQ(manager.Conversas().size(), 1u);
    EXPECT_EQ(manager.Conversas()[0]->IDMensagem, 1717171760);
    // The chat is marked read on each delivery, repeat or not.
    EXPECT_EQ(sender.Reads, (QStringList{joana, joana, joana}));
}

TEST_F(BotManagerTest, TwoMessagesOfOneSecondAreBothTaken)
{
    const QString joana = u"5511987654321@c.us"_s;
    Msg primeira{joana, 1717171700, u"1"_s};
    // Both messages fall in the same second but have distinct ids. The repeat check goes by the
    // id, so both are taken, and the later deliveries of either are dropped.
    primeira.id = u"false_joana_A"_s;
    Msg segunda{joana, 1717171700, u"2"_s};
    segunda.id = u"false_joana_B"_s;
    deliverAndSettle({contactChat(primeira)});
    deliverAndSettle({contactChat(segunda)});
    // Either again, as a later report would bring it: a repeat.
    deliverAndSettle({contactChat(segunda)});
    deliverAndSettle({contactChat(primeira)});

    EXPECT_EQ(interacoes, (std::vector<Interacao>{{joana, saNova, u"1"_s}, {joana, saNova, u"2"_s}}));
}

TEST_F(BotManagerTest, ContactBeyondTheLimitWaitsUntilAPlaceFrees)
{
    // Nineteen conversations that stay, one that expires soon.
    QJsonArray chats;
    for (int n = 1; n <= 19; ++n)
        chats.append(contactChat({contact(n), 100.0 + n, u"Oi"_s}));
    deliverAndSettle(chats);
    // Only conversation 20 is made with a 150 ms time-out. Restoring 60000 afterwards doesn't
    // lengthen it, so the value is read when a conversation is made.
    manager.TempoInatividade = 150;
    deliverAndSettle({contactChat({contact(20), 200, u"Oi"_s})});
    manager.TempoInatividade = 60000;
    // QPointer becomes null when the conversation object is destroyed, which is how its end is
    // detected.
    QPointer<TBotConversa> expiring = manager.BuscarConversa(contact(20));
    ASSERT_TRUE(expiring);

    const QString waiting = contact(21);
    deliverAndSettle({contactChat({waiting, 300, u"Bom dia"_s})});
    TBotConversa *espera = manager.BuscarConversa(waiting);
    ASSERT_NE(espera, nullptr);
    // The 21st contact finds all 20 places taken, so it waits with no timer running and can't
    // expire while waiting.
    EXPECT_EQ(espera->Situacao(), saEmEspera);
    EXPECT_FALSE(espera->TimerSleep().isActive());
    EXPECT_EQ(interacoes.back(), (Interacao{waiting, saEmEspera, u"Bom dia"_s}));
    EXPECT_EQ(manager.BuscarConversaEmEspera(), espera);

    const std::size_t before = interacoes.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return expiring.isNull(); }, 5000))
        << "the silent conversation never ended";

    // Only the interactions after the expiry: the ended conversation reported as saInativa, then
    // the waiting contact greeted as saNova with its first message.
    const std::vector<Interacao> after(interacoes.begin() + static_cast<std::ptrdiff_t>(before),
                                       interacoes.end());
    EXPECT_EQ(after,
              (std::vector<Interacao>{{contact(20), saInativa, u"Oi"_s}, {waiting, saNova, u"Bom dia"_s}}));
    EXPECT_EQ(manager.BuscarConversa(contact(20)), nullptr);
    // Still 20, because the freed place went to the waiting contact.
    EXPECT_EQ(manager.Conversas().size(), 20u);
    EXPECT_EQ(espera->Situacao(), saNova);
    EXPECT_TRUE(espera->TimerSleep().isActive());
    EXPECT_EQ(manager.BuscarConversaEmEspera(), nullptr);
}

TEST_F(BotManagerTest, ExactPassPhraseIsServedBeyondTheLimit)
{
    struct Case
    {
        QString senha;
        QString body;
        TTipoUsuario tipo;
        TSituacaoConversa situacao;
    };
    // Only the exact pass phrase gets an administrator served past the limit of one. Case changes
    // or leading or trailing spaces give a waiting customer, and an empty phrase against an empty
    // body doesn't match either.
    const std::vector<Case> cases{
        {u"QUV584"_s, u"QUV584"_s, tpAdm, saNova},
        {u"QUV584"_s, u"quv584"_s, tpCliente, saEmEspera},
        {u"QUV584"_s, u" QUV584"_s, tpCliente, saEmEspera},
        {u"QUV584"_s, u"QUV584 "_s, tpCliente, saEmEspera},
        {QString(), QString(), tpCliente, saEmEspera},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(u"senha '"_s + c.senha + u"' body '"_s + c.body + u"'"_s));
        TBotManager full;
        full.SenhaADM = c.senha;
        full.Simultaneos = 1;
        full.TempoInatividade = 60000;
        RecordingSender driver;
        // Contact 1 takes the only place first, so contact 2 meets a full manager.
        for (const auto &[id, body] : {std::pair{contact(1), u"Oi"_s}, std::pair{contact(2), c.body}}) {
            const auto list = std::make_shared<const TChatList>(chatListText({contactChat({id, 10, body})}));
            full.AdministrarChatList(driver, list);
        }
        ASSERT_TRUE(QTest::qWaitFor([&full] { return full.Fila().IsIdle(); }, 5000));
        const TBotConversa *conversa = full.BuscarConversa(contact(2));
        ASSERT_NE(conversa, nullptr);
        EXPECT_EQ(conversa->TipoUsuario, c.tipo);
        EXPECT_EQ(conversa->Situacao(), c.situacao);
    }
}

TEST_F(BotManagerTest, SenderGivesIdTelefoneAndNome)
{
    struct Case
    {
        QString id;
        QString pushname;
        QString formattedName;
        QString telefone;
        QString nome;
    };
    // Telefone is the id before '@', and an id without '@' gives an empty Telefone. Nome is
    // pushname, or formattedName when pushname is empty.
    const std::vector<Case> cases{
        {u"5511987654321@c.us"_s, u"Joana 🌻"_s, u"+55 11 98765-4321"_s, u"5511987654321"_s, u"Joana 🌻"_s},
        {u"5511912345678@c.us"_s, QString(), u"+55 11 91234-5678"_s, u"5511912345678"_s,
         u"+55 11 91234-5678"_s},
        {u"5511900001111"_s, u"Sem arroba"_s, QString(), QString(), u"Sem arroba"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.id));
        Msg m{c.id, 50, u"Oi"_s};
        m.pushname = c.pushname;
        m.formattedName = c.formattedName;
        deliverAndSettle({contactChat(m)});
        const TBotConversa *conversa = manager.BuscarConversa(c.id);
        ASSERT_NE(conversa, nullptr);
        EXPECT_EQ(conversa->ID, c.id);
        EXPECT_EQ(conversa->Telefone, c.telefone);
        EXPECT_EQ(conversa->Nome, c.nome);
        // The conversation takes the manager's TempoInatividade of 60000.
        EXPECT_EQ(conversa->TempoInatividade(), 60000);
    }
}

TEST_F(BotManagerTest, LocationIsKeptOnlyWhenBothCoordinatesAreSet)
{
    const QString joana = u"5511987654321@c.us"_s;
    struct Case
    {
        double lat;
        double lng;
        double keptLat;
        double keptLng;
    };
    // A location replaces the kept one only when both coordinates are non-zero. A message with
    // either at zero keeps the earlier pair.
    const std::vector<Case> cases{
        {-23.561414, -46.655881, -23.561414, -46.655881},
        {0, -46.1, -23.561414, -46.655881},
        {-22.9, 0, -23.561414, -46.655881},
        {-22.906847, -43.172897, -22.906847, -43.172897},
    };
    double t = 1000;
    for (const Case &c : cases) {
        SCOPED_TRACE(t);
        // Each message gets a later timestamp so it isn't dropped as a repeat.
        Msg m{joana, ++t, QString()};
        m.lat = c.lat;
        m.lng = c.lng;
        deliverAndSettle({contactChat(m)});
        const TBotConversa *conversa = manager.BuscarConversa(joana);
        ASSERT_NE(conversa, nullptr);
        EXPECT_EQ(conversa->Lat, c.keptLat);
        EXPECT_EQ(conversa->Lng, c.keptLng);
    }
}

TEST_F(BotManagerTest, CancelledContactFreesItsPlaceAfterTheTimeOut)
{
    manager.Simultaneos = 1;
    manager.TempoInatividade = 200;
    // A registered customer is served; the cancel option sets the conversation back to the greeting.
    dialogo = [](TBotConversa *conversa) {
        // Resposta '4' is the cancel option: it sets a served conversation back to saNova. Any
        // other first answer moves it to saEmAtendimento.
        if (conversa->Situacao() == saNova && conversa->Resposta != u"4"_s)
            conversa->SetSituacao(saEmAtendimento);
        else if (conversa->Situacao() == saEmAtendimento && conversa->Resposta == u"4"_s)
            conversa->SetSituacao(saNova);
    };
    const QString ana = contact(1);
    const QString bruno = contact(2);
    deliverAndSettle({contactChat({ana, 1, u"Oi"_s})});
    deliverAndSettle({contactChat({bruno, 2, u"Olá"_s})});
    QPointer<TBotConversa> cancelada = manager.BuscarConversa(ana);
    ASSERT_TRUE(cancelada);
    // With one place taken by ana, bruno waits.
    ASSERT_EQ(manager.BuscarConversa(bruno)->Situacao(), saEmEspera);

    deliverAndSettle({contactChat({ana, 3, u"4"_s})});
    ASSERT_EQ(cancelada->Situacao(), saNova);
    // saNova keeps its timer running, so the cancelled contact expires after 200 ms and gives up
    // the place.
    EXPECT_TRUE(cancelada->TimerSleep().isActive());

    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelada.isNull(); }, 5000))
        << "the cancelled contact kept its place";
    // Ana's expiry is reported with her last answer '4', and the very next interaction greets
    // bruno.
    const auto notice = std::find(interacoes.begin(), interacoes.end(), Interacao{ana, saInativa, u"4"_s});
    ASSERT_NE(notice, interacoes.end());
    ASSERT_NE(notice + 1, interacoes.end());
    EXPECT_EQ(*(notice + 1), (Interacao{bruno, saNova, u"Olá"_s}));
    EXPECT_EQ(manager.BuscarConversa(ana), nullptr);
}

TEST_F(BotManagerTest, WorkArrivingDuringAWaitRunsAfterIt)
{
    const QString expiring = contact(1);
    const QString slow = contact(2);
    const QString late = contact(3);
    // Only the first conversation gets a 100 ms time-out.
    manager.TempoInatividade = 100;
    deliverAndSettle({contactChat({expiring, 1, u"Oi"_s})});
    manager.TempoInatividade = 60000;

    int depth = 0;
    int maxDepth = 0;
    QStringList trace;
    dialogo = [&](TBotConversa *conversa) {
        maxDepth = std::max(maxDepth, ++depth);
        trace.append(u"begin "_s + conversa->ID + u' ' + NomeSituacao(conversa->Situacao()));
        if (conversa->ID == slow) {
            // Another list arrives and the first conversation expires while this one waits.
            QTimer::singleShot(20, &manager, [&] { deliver({contactChat({late, 5, u"Oi"_s})}); });
            SleepNoFreeze(400);
        }
        trace.append(u"end "_s + conversa->ID);
        --depth;
    };
    deliver({contactChat({slow, 2, u"Oi"_s})});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return trace.contains(u"end "_s + late) && !manager.BuscarConversa(expiring); }, 5000))
        << qPrintable(trace.join(u'\n'));

    // Depth 1 means no dialogue began inside another, so the work that arrived during the wait ran
    // only after the slow dialogue ended.
    EXPECT_EQ(maxDepth, 1) << qPrintable(trace.join(u'\n'));
    ASSERT_GE(trace.size(), 6);
    // The slow dialogue ends before anything else begins.
    EXPECT_EQ(trace[0], u"begin "_s + slow + u" saNova"_s);
    EXPECT_EQ(trace[1], u"end "_s + slow);
    EXPECT_TRUE(trace.contains(u"begin "_s + expiring + u" saInativa"_s));
    EXPECT_TRUE(trace.contains(u"begin "_s + late + u" saNova"_s));
}

TEST_F(BotManagerTest, AParkedStepHoldsUpOnlyItsOwnConversation)
{
    const QString ana = contact(1);
    const QString bruno = contact(2);
    int depth = 0;
    int maxDepth = 0;
    QStringList trace;
    dialogo = [&](TBotConversa *conversa) {
        maxDepth = std::max(maxDepth, ++depth);
        trace.append(conversa->ID + u' ' + conversa->Resposta);
        if (conversa->Resposta == u"lenta"_s) {
            // An outside request: its reply comes back later through the conversation.
            conversa->Estacionar();
            // The conversation is the timer's context, so the callback is dropped if the
            // conversation is destroyed first.
            QTimer::singleShot(300, conversa, [&, conversa] {
                conversa->Continuar([&] {
                    maxDepth = std::max(maxDepth, ++depth);
                    trace.append(u"reply "_s + conversa->ID);
                    --depth;
                });
            });
        }
        --depth;
    };
    deliverAndSettle({contactChat({ana, 1, u"Oi"_s})});
    // All four are queued before any runs.
    deliver({contactChat({ana, 2, u"lenta"_s})});
    deliver({contactChat({ana, 3, u"depois 1"_s})});
    deliver({contactChat({bruno, 4, u"Oi"_s})});
    deliver({contactChat({ana, 5, u"depois 2"_s})});
    // Waits until the manager is idle, which here has to include the parked reply and the two
    // steps held behind it, as the trace below expects.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.Ocioso(); }, 5000));

    // Bruno's greeting runs while ana is parked, and ana's later answers keep their order after
    // the reply.
    EXPECT_EQ(trace, (QStringList{ana + u" Oi"_s, ana + u" lenta"_s, bruno + u" Oi"_s, u"reply "_s + ana,
                                  ana + u" depois 1"_s, ana + u" depois 2"_s}));
    EXPECT_EQ(maxDepth, 1);
}

TEST_F(BotManagerTest, ConversationEndedByItsTimerIsDestroyedAfterTheChain)
{
    manager.Simultaneos = 1;
    manager.TempoInatividade = 100;
    const QString silent = contact(1);
    const QString waiting = contact(2);
    deliverAndSettle({contactChat({silent, 1, u"Oi"_s})});
    manager.TempoInatividade = 60000;
    deliverAndSettle({contactChat({waiting, 2, u"Oi"_s})});

    TBotConversa *ended = manager.BuscarConversa(silent);
    ASSERT_NE(ended, nullptr);
    bool destroyed = false;
    // The flag records destruction, while the plain pointer stays so the dialogue can read the
    // ended conversation if it is still alive.
    QObject::connect(ended, &QObject::destroyed, &manager, [&destroyed] { destroyed = true; });
    bool destroyedDuringChain = true;
    QString endedIdDuringChain;
    dialogo = [&](TBotConversa *conversa) {
        // The next contact is greeted in the same chain that ended the silent one. After a 100 ms
        // wait the ended conversation must still exist with its ID, because its destruction waits
        // until the chain finishes.
        if (conversa->ID == waiting && conversa->Situacao() == saNova) {
            // The greeting of the next contact is part of the chain that ended the silent one.
            SleepNoFreeze(100);
            destroyedDuringChain = destroyed;
            if (!destroyed)
                endedIdDuringChain = ended->ID;
        }
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return destroyed; }, 5000));
    EXPECT_FALSE(destroyedDuringChain);
    EXPECT_EQ(endedIdDuringChain, silent);
}

TEST_F(BotManagerTest, FailingNoticeStillFreesThePlace)
{
    manager.Simultaneos = 1;
    manager.TempoInatividade = 100;
    const QString silent = contact(1);
    const QString waiting = contact(2);
    // The saInativa interaction throws, as it would on a lost database connection, and the place
    // must be freed anyway.
    dialogo = [](TBotConversa *conversa) {
        if (conversa->Situacao() == saInativa)
            throw EPakumoError(u"Lost connection to MySQL server"_s);
    };
    deliverAndSettle({contactChat({silent, 1, u"Oi"_s})});
    manager.TempoInatividade = 60000;
    deliverAndSettle({contactChat({waiting, 2, u"Oi"_s})});

    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.BuscarConversa(silent) == nullptr; }, 5000));
    // The waiting contact is greeted even though the ended conversation's notice threw.
    EXPECT_EQ(interacoes.back(), (Interacao{waiting, saNova, u"Oi"_s}));

    // The queue goes on with later work.
    deliverAndSettle({contactChat({waiting, 3, u"1"_s})});
    EXPECT_EQ(interacoes.back(), (Interacao{waiting, saNova, u"1"_s}));
}

TEST_F(BotManagerTest, ConversationFinishedByTheDialogueEndsAfterTheDialogueReturns)
{
    const QString joana = contact(1);
    QStringList trace;
    dialogo = [&](TBotConversa *conversa) {
        trace.append(u"begin "_s + NomeSituacao(conversa->Situacao()));
        // Finishing inside the dialogue brings one more interaction for saFinalizada, but only
        // after this dialogue returns, as the begin/end pairs show.
        if (conversa->Situacao() == saNova)
            conversa->SetSituacao(saFinalizada);
        trace.append(u"end"_s);
    };
    deliver({contactChat({joana, 1, u"Oi"_s})});
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.Fila().IsIdle() && trace.size() >= 4; }, 5000));
    EXPECT_EQ(trace, (QStringList{u"begin saNova"_s, u"end"_s, u"begin saFinalizada"_s, u"end"_s}));
    // After the saFinalizada interaction the conversation is removed.
    EXPECT_EQ(manager.BuscarConversa(joana), nullptr);
}

} // namespace
