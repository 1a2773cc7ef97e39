#include "whatsapp/ZaptoWorkers.h"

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

void runStep(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &error) {
        // The command is dropped; nobody is told.
        qCDebug(lcWhatsapp) << "command step failed:" << error.what();
    } catch (...) {
        qCDebug(lcWhatsapp) << "command step failed";
    }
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
    QThread *thread = QThread::create([this, PDelayMs, step = std::move(PStep)] {
        if (PDelayMs > 0 && !sleepInterruptible(PDelayMs))
            return;
        if (QThread::currentThread()->isInterruptionRequested())
            return;
        // Stop() drops this call instead of running it, which releases the wait as well.
        QMetaObject::invokeMethod(
            this, [&step] { runStep(step); }, Qt::BlockingQueuedConnection);
    });
    FThreads.push_back(thread);
    connect(thread, &QThread::finished, this, [this, thread] { Forget(thread); });
    thread->start();
}

void TZaptoWorkers::Forget(QThread *PThread)
{
    const auto found = std::find(FThreads.begin(), FThreads.end(), PThread);
    if (found == FThreads.end())
        return;
    FThreads.erase(found);
    PThread->wait();
    delete PThread;
}

void TZaptoWorkers::Stop()
{
    for (QThread *thread : FThreads)
        thread->requestInterruption();
    for (QThread *thread : FThreads) {
        // A worker may be blocked on a step posted here; dropping the posted calls releases it.
        while (!thread->wait(QDeadlineTimer(kJoinSliceMs)))
            QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    }
    // Their "finished" notices are posted here too: drop them with the threads.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    for (QThread *thread : FThreads)
        delete thread;
    FThreads.clear();
}
