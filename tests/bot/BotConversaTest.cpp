/*
 * Exercises TBotConversa's situation and inactivity timer. Setting a situation notifies only when
 * it changes, and the situation decides whether TimerSleep runs with the configured interval. On
 * expiry the conversation turns saInativa and notifies, while a zero time-out keeps the timer
 * stopped.
 */
#include "bot/BotConversa.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(BotConversaTest, SituationDecidesWhetherTheTimerRuns)
{
    struct Case
    {
        TSituacaoConversa situacao;
        int notifications;
        bool timerRuns;
    };
    // saNova keeps its timer running so that a contact set back to it still expires.
    const std::vector<Case> cases{
        {saIndefinido, 0, false}, {saNova, 1, true},     {saEmAtendimento, 1, true},
        {saEmEspera, 1, false},   {saInativa, 1, false}, {saFinalizada, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(NomeSituacao(c.situacao)));
        TBotConversa conversa;
        conversa.SetTempoInatividade(60000);
        int notifications = 0;
        conversa.OnSituacaoAlterada = [&](TBotConversa *sender) {
            EXPECT_EQ(sender, &conversa);
            EXPECT_EQ(sender->Situacao(), c.situacao);
            ++notifications;
        };
        conversa.SetSituacao(c.situacao);
        conversa.SetSituacao(c.situacao);
        EXPECT_EQ(notifications, c.notifications);
        EXPECT_EQ(conversa.TimerSleep().isActive(), c.timerRuns);
        // The interval is kept even where the timer stays stopped.
        EXPECT_EQ(conversa.TimerSleep().interval(), 60000);

        // Restarting only applies where the timer runs.
        conversa.ReiniciarTimer();
        EXPECT_EQ(conversa.TimerSleep().isActive(), c.timerRuns);
    }
}

TEST(BotConversaTest, WaitingConversationIsNotRestarted)
{
    TBotConversa conversa;
    conversa.SetTempoInatividade(60000);
    conversa.SetSituacao(saEmAtendimento);
    // Moving from saEmAtendimento to saEmEspera stops a running timer, and ReiniciarTimer does not
    // start it again.
    conversa.SetSituacao(saEmEspera);
    conversa.ReiniciarTimer();
    EXPECT_FALSE(conversa.TimerSleep().isActive());
}

TEST(BotConversaTest, ZeroTimeOutNeverExpires)
{
    TBotConversa conversa;
    // A new conversation starts with zero time-out and saIndefinido.
    EXPECT_EQ(conversa.TempoInatividade(), 0);
    EXPECT_EQ(conversa.Situacao(), saIndefinido);
    conversa.SetSituacao(saEmAtendimento);
    conversa.ReiniciarTimer();
    EXPECT_FALSE(conversa.TimerSleep().isActive());
}

TEST(BotConversaTest, ExpiryMakesTheConversationInactive)
{
    TBotConversa conversa;
    std::vector<TSituacaoConversa> seen;
    conversa.OnSituacaoAlterada = [&seen](TBotConversa *c) { seen.push_back(c->Situacao()); };
    // A 30 ms time-out, so expiry comes well within the 5 s wait below.
    conversa.SetTempoInatividade(30);
    conversa.SetSituacao(saEmAtendimento);
    ASSERT_TRUE(QTest::qWaitFor([&] { return conversa.Situacao() == saInativa; }, 5000));
    // Two notifications: the set to saEmAtendimento and then the expiry.
    EXPECT_EQ(seen, (std::vector<TSituacaoConversa>{saEmAtendimento, saInativa}));
    EXPECT_FALSE(conversa.TimerSleep().isActive());
}

} // namespace
