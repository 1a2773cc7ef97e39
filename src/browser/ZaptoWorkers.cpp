#include "browser/ZaptoWorkers.h"

#include "whatsapp/WhatsappLogging.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

// What one worker and this object share: the worker sleeps its delay and then waits for its step
// on it; the step's end (Done) or Stop() (Cancel) wakes it.
class TWorkerCancel final
{
public:
    void Cancel() { Set(FCancelled); }
    void Done() { Set(FDone); }
    // False when cancelled before PMs passed.
    bool Sleep(int PMs)
    {
        std::unique_lock lock(FMutex);
        return !FWake.wait_for(lock, std::chrono::milliseconds(PMs), [this] { return FCancelled; });
    }
    void WaitForStep()
    {
        std::unique_lock lock(FMutex);
        FWake.wait(lock, [this] { return FCancelled || FDone; });
    }

private:
    void Set(bool &PFlag)
    {
        {
            std::lock_guard lock(FMutex);
            PFlag = true;
        }
        FWake.notify_all();
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    bool FCancelled = false;
    bool FDone = false;
};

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
        PostRunQueued();
        return;
    }
    // The step stays here, on the main thread: the worker only carries its number, so nothing of
    // the command is shared between the threads.
    const quint64 id = ++FLastId;
    FSteps.emplace(id, std::move(PStep));
    auto cancel = std::make_shared<TWorkerCancel>();
    QThread *thread = QThread::create([this, PDelayMs, id, cancel] {
        if (!cancel->Sleep(PDelayMs))
            return;
        // A call left over after Stop() finds no step and does nothing.
        QMetaObject::invokeMethod(this, "RunStep", Qt::QueuedConnection, Q_ARG(quint64, id));
        cancel->WaitForStep();
    });
    FThreads.push_back({thread, id, cancel});
    connect(thread, &QThread::finished, this, [this, id] { Forget(id); });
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
    // The step may have stopped the workers: look the worker up again.
    const auto worker =
        std::find_if(FThreads.begin(), FThreads.end(), [PId](const TWorker &w) { return w.Id == PId; });
    if (worker != FThreads.end())
        worker->Cancel->Done();
}

void TZaptoWorkers::PostRunQueued()
{
    if (FQueuedPosted)
        return;
    FQueuedPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this, round = FRound] {
            if (round == FRound)
                RunQueued();
        },
        Qt::QueuedConnection);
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

void TZaptoWorkers::Forget(quint64 PId)
{
    const auto found =
        std::find_if(FThreads.begin(), FThreads.end(), [PId](const TWorker &w) { return w.Id == PId; });
    if (found == FThreads.end())
        return;
    QThread *thread = found->Thread;
    // A worker that ended without its step having run (cancelled) leaves it behind.
    FSteps.erase(PId);
    FThreads.erase(found);
    thread->wait();
    delete thread;
}

void TZaptoWorkers::Stop()
{
    for (const TWorker &worker : FThreads)
        worker.Cancel->Cancel();
    // Cancelled workers return at once, whether sleeping or waiting for their step.
    for (const TWorker &worker : FThreads) {
        worker.Thread->wait();
        delete worker.Thread;
    }
    FThreads.clear();
    FSteps.clear();
    FQueued.clear();
    FQueuedPosted = false;
    ++FRound;
}
