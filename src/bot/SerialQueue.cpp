/*
 * Runs queued jobs one after another on the queue object's thread. Enqueue and DestroyAfterWork
 * append work, and ScheduleDrain posts a single Drain through the event loop. FScheduled stops a
 * second post and FRunning stops Drain from nesting. Drain empties the deque, ending a round every
 * kRodada jobs and once more at the end, then frees the disposals and calls OnIdle.
 */
#include "bot/SerialQueue.h"

#include "bot/BotLogging.h"
#include "services/PakumoError.h"
#include "whatsapp/ZaptoLog.h"

#include <QPointer>
#include <QThread>

using namespace Qt::StringLiterals;

TSerialQueue::TSerialQueue(QObject *parent, const QString &name)
    : QObject(parent)
    , FName(name)
{}

TSerialQueue::~TSerialQueue()
{
    FJobs.clear();
    FDisposals.clear();
}

void TSerialQueue::Enqueue(TJob job)
{
    // From another thread the job is posted back to this object's thread, so FJobs is only ever
    // touched there.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, job = std::move(job)] { Enqueue(job); }, Qt::QueuedConnection);
        return;
    }
    FJobs.push_back(std::move(job));
    ScheduleDrain();
}

void TSerialQueue::DestroyAfterWork(std::unique_ptr<QObject> object)
{
    FDisposals.push_back(std::move(object));
    ScheduleDrain();
}

void TSerialQueue::ScheduleDrain()
{
    if (FScheduled || FRunning)
        return;
    FScheduled = true;
    QMetaObject::invokeMethod(this, &TSerialQueue::Drain, Qt::QueuedConnection);
}

void TSerialQueue::Drain()
{
    FScheduled = false;
    // Called from a wait inside a running job: that job's own loop picks up the new work after it.
    if (FRunning)
        return;
    // A job may destroy the queue; this guard stops the loop before it touches freed members.
    const QPointer<TSerialQueue> alive(this);
    FRunning = true;
    int rodada = 0;
    while (!FJobs.empty()) {
        const TJob job = std::move(FJobs.front());
        FJobs.pop_front();
        Run(job);
        if (!alive)
            return;
        if (++rodada >= kRodada && !FJobs.empty()) {
            rodada = 0;
            FimDeRodada();
        }
    }
    FimDeRodada();
    FRunning = false;
    // Freed only after the last job has returned, so an object handed over during a job outlives
    // that job.
    FDisposals.clear();
    if (OnIdle)
        OnIdle();
}

void TSerialQueue::FimDeRodada()
{
    if (OnFimDeRodada)
        Run(OnFimDeRodada);
}

void TSerialQueue::Run(const TJob &job)
{
    QString error;
    try {
        job();
        return;
    } catch (const EPakumoAbort &) {
        return;
    } catch (const EPakumoError &e) {
        error = e.text();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = u"unknown error"_s;
    }
    // An error ends the handling of this piece of work only.
    qCWarning(lcBot).noquote() << FName << error;
    LogAdd(error, u"ERROR "_s + FName);
}
