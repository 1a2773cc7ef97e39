#include "bot/BotConversa.h"

#include "bot/SerialQueue.h"

#include <QTimer>

TBotConversa::TBotConversa(QObject *owner, TSerialQueue *fila)
    : QObject(owner)
    , FTimerSleep(std::make_unique<QTimer>())
    , FFila(fila)
{
    // One expiry per countdown: the situation change it causes decides whether another one starts.
    FTimerSleep->setSingleShot(true);
    FTimerSleep->setInterval(FTempoInatividade);
    connect(FTimerSleep.get(), &QTimer::timeout, this, &TBotConversa::TimerExpired);
}

TBotConversa::~TBotConversa() = default;

void TBotConversa::SetSituacao(TSituacaoConversa value)
{
    if (value == FSituacao)
        return;
    FSituacao = value;
    // saNova keeps its countdown too: a contact set back to the greeting who never writes again
    // must still give up its place.
    SetTimerEnabled(value == saEmAtendimento || value == saNova);
    if (OnSituacaoAlterada)
        OnSituacaoAlterada(this);
}

void TBotConversa::SetTempoInatividade(qint32 ms)
{
    FTempoInatividade = ms;
    FTimerSleep->setInterval(ms);
    // A new interval on a running timer starts its countdown anew.
    if (FTimerEnabled)
        StartCountdown();
}

void TBotConversa::ReiniciarTimer()
{
    if (FSituacao != saNova && FSituacao != saEmAtendimento)
        return;
    FTimerEnabled = true;
    StartCountdown();
}

void TBotConversa::TimerSleepExecute()
{
    SetSituacao(saInativa);
}

void TBotConversa::SetTimerEnabled(bool enabled)
{
    if (enabled == FTimerEnabled)
        return;
    FTimerEnabled = enabled;
    if (enabled) {
        StartCountdown();
    } else {
        ++FCountdown;
        FTimerSleep->stop();
    }
}

void TBotConversa::StartCountdown()
{
    ++FCountdown;
    // An interval of 0 never expires.
    if (FTempoInatividade > 0)
        FTimerSleep->start();
    else
        FTimerSleep->stop();
}

void TBotConversa::TimerExpired()
{
    if (!FFila) {
        TimerSleepExecute();
        return;
    }
    FFila->Enqueue([self = QPointer<TBotConversa>(this), countdown = FCountdown] {
        if (self && self->FTimerEnabled && self->FCountdown == countdown)
            self->TimerSleepExecute();
    });
}
