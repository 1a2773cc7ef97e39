#include "bot/BotConversa.h"

#include "bot/SerialQueue.h"

#include <QDateTime>
#include <QScopeGuard>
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
        FPrazo = 0;
        FTimerSleep->stop();
    }
}

void TBotConversa::StartCountdown()
{
    ++FCountdown;
    // An interval of 0 never expires.
    if (FTempoInatividade > 0) {
        FTimerSleep->start(FTempoInatividade);
        FPrazo = QDateTime::currentMSecsSinceEpoch() + FTempoInatividade;
    } else {
        FTimerSleep->stop();
        FPrazo = 0;
    }
}

void TBotConversa::RetomarContagem(qint64 prazo)
{
    if (FSituacao != saNova && FSituacao != saEmAtendimento)
        return;
    FTimerEnabled = true;
    StartCountdown();
    if (FTempoInatividade <= 0 || prazo <= 0)
        return;
    // Never longer than a full countdown of the time set now.
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    const qint64 restante = qBound(qint64(0), prazo - agora, qint64(FTempoInatividade));
    FTimerSleep->start(static_cast<int>(restante));
    FPrazo = agora + restante;
}

void TBotConversa::TimerExpired()
{
    const quint64 countdown = FCountdown;
    if (!FFila) {
        Expirar(countdown);
        return;
    }
    FFila->Enqueue([self = QPointer<TBotConversa>(this), countdown] {
        if (self)
            self->Expirar(countdown);
    });
}

void TBotConversa::Expirar(quint64 countdown)
{
    // A step waiting for its reply is finished first; a message taken meanwhile started a new
    // countdown, and this expiry is dropped then.
    Adiar([self = QPointer<TBotConversa>(this), countdown] {
        if (self && self->FTimerEnabled && self->FCountdown == countdown)
            self->TimerSleepExecute();
    });
}

void TBotConversa::Continuar(TTrabalho continuacao)
{
    auto job = [self = QPointer<TBotConversa>(this), continuacao = std::move(continuacao)] {
        if (!self)
            return;
        self->FPendente = false;
        // Whatever the continuation does, the work behind it must not be stuck.
        const auto seguir = qScopeGuard([self] {
            if (self)
                self->AgendarAdiados();
        });
        if (self->OnContinuar)
            self->OnContinuar(self, continuacao);
        else
            continuacao();
    };
    if (FFila)
        FFila->Enqueue(std::move(job));
    else
        job();
}

void TBotConversa::Adiar(TTrabalho job)
{
    if (!Ocupada()) {
        job();
        return;
    }
    FAdiados.push_back(std::move(job));
    AgendarAdiados();
}

void TBotConversa::AgendarAdiados()
{
    if (FPendente || FAdiados.empty() || FAdiadosAgendados)
        return;
    FAdiadosAgendados = true;
    if (!FFila) {
        ExecutarAdiado();
        return;
    }
    // One piece at a time, each a job of its own, so other conversations are not held up.
    FFila->Enqueue([self = QPointer<TBotConversa>(this)] {
        if (self)
            self->ExecutarAdiado();
    });
}

void TBotConversa::ExecutarAdiado()
{
    FAdiadosAgendados = false;
    if (FPendente || FAdiados.empty())
        return;
    const TTrabalho job = std::move(FAdiados.front());
    FAdiados.pop_front();
    const auto seguir = qScopeGuard([self = QPointer<TBotConversa>(this)] {
        if (self)
            self->AgendarAdiados();
    });
    job();
}
