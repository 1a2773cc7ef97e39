#include "browser/ZaptoWorkers.h"

#include "whatsapp/WhatsappLogging.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <exception>

namespace {

constexpr int kSleepSliceMs = 10;
constexpr int kJoinSliceMs = 5;

// Sleeps in short slices so that Stop() is never kept waiting; false when interrupted.
bool sleepInterruptible(int ms)
{
    QThread *self = QThread::currentThread();
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (self->isInterruptionRequested())
            return false;
        QThread::msleep(
            static_cast<unsigned long>(std::min<qint64>(kSleepSliceMs, deadline.remainingTime())));
    }
    return !self->isInterruptionRequested();
}

} // namespace

TZaptoWorkers::TZaptoWorkers(QObject *parent)
    : QObject(parent)
{}

TZaptoWorkers::~TZaptoWorkers()
{
    Stop();
}

void TZaptoWorkers::Start(int PDelayMs, std::function<void()> PStep)
{
    if (PDelayMs <= 0) {
        FQueued.push_back(std::move(PStep));
        if (!FQueuedPosted) {
            FQueuedPosted = true;
            QMetaObject::invokeMethod(this, &TZaptoWorkers::RunQueued, Qt::QueuedConnection);
        }
        return;
    }
    // The step stays here, on the main thread: the worker only carries its number, so nothing of
    // the command is shared between the threads.
    const quint64 id = ++FLastId;
    FSteps.emplace(id, std::move(PStep));
    QThread *thread = QThread::create([this, PDelayMs, id] {
        if (PDelayMs > 0 && !sleepInterruptible(PDelayMs))
            return;
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        // Stop() drops this call instead of running it, which releases the wait as well.
        QMetaObject::invokeMethod(this, "RunStep", Qt::BlockingQueuedConnection, Q_ARG(quint64, id));
    });
    FThreads.push_back({thread, id});
    connect(thread, &QThread::finished, this, [this, thread] { Forget(thread); });
    thread->start();
}

void TZaptoWorkers::RunStep(quint64 PId)
{
    const auto found = FSteps.find(PId);
    if (found == FSteps.end())
        return;
    const std::function<void()> step = std::move(found->second);
    FSteps.erase(found);
    Guarded(step);
}

void TZaptoWorkers::RunQueued()
{
    // One at a time from the front: a step that stops the workers leaves nothing to run after it.
    while (!FQueued.empty()) {
        const std::function<void()> step = std::move(FQueued.front());
        FQueued.pop_front();
        Guarded(step);
    }
    FQueuedPosted = false;
}

void TZaptoWorkers::Guarded(const std::function<void()> &PStep)
{
    try {
        PStep();
    } catch (const std::exception &error) {
        // The command is dropped; nobody is told.
        qCDebug(lcWhatsapp) << "command step failed:" << error.what();
    } catch (...) {
        qCDebug(lcWhatsapp) << "command step failed";
    }
}

void TZaptoWorkers::Forget(QThread *PThread)
{
    const auto found = std::find_if(FThreads.begin(), FThreads.end(),
                                    [PThread](const TWorker &w) { return w.Thread == PThread; });
    if (found == FThreads.end())
        return;
    // A worker that ended without its step having run (interrupted) leaves it behind.
    FSteps.erase(found->Id);
    FThreads.erase(found);
    PThread->wait();
    delete PThread;
}

void TZaptoWorkers::Stop()
{
    for (const TWorker &worker : FThreads)
        worker.Thread->requestInterruption();
    for (const TWorker &worker : FThreads) {
        // A worker may be blocked on a step posted here; dropping the posted calls releases it.
        while (!worker.Thread->wait(QDeadlineTimer(kJoinSliceMs)))
            QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    }
    // Their "finished" notices are posted here too: drop them with the threads.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    for (const TWorker &worker : FThreads)
        delete worker.Thread;
    FThreads.clear();
    FSteps.clear();
    // The posted run of the queue went with the posted calls above.
    FQueued.clear();
    FQueuedPosted = false;
}
