#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QThread;
class TWorkerCancel;

// The driver's command workers. A command with a delay gets a thread of its own, which only waits
// the delay and then has the command's step run on this object's (the main) thread, blocking until
// the step has run. A command without a delay takes no thread: its step waits in a queue that the
// event loop runs in call order, all steps queued meanwhile at one go, so a round of replies
// reaches the page without a thread's start and blocking trip per message. A step that throws is
// dropped without any report.
//
// Stop() (and the destructor) ends every worker: each has a cancel that Stop signals, which wakes it
// whether it sleeps its delay or waits for its step; steps not yet run are dropped, and no thread
// outlives this object.
class TZaptoWorkers final : public QObject
{
    Q_OBJECT

public:
    explicit TZaptoWorkers(QObject *parent = nullptr);
    ~TZaptoWorkers() override;
    TZaptoWorkers(const TZaptoWorkers &) = delete;
    TZaptoWorkers &operator=(const TZaptoWorkers &) = delete;

    // Starts a worker that sleeps PDelayMs and then runs PStep here; when PDelayMs is 0 or less,
    // queues PStep for the event loop instead.
    void Start(int PDelayMs, std::function<void()> PStep);
    // Ends every worker and waits for each; the object stays usable.
    void Stop();
    // Workers started and not yet ended, queued steps included.
    int Count() const { return static_cast<int>(FThreads.size() + FQueued.size()); }

private:
    // Runs on this object's thread, called by the worker numbered PId.
    Q_INVOKABLE void RunStep(quint64 PId);
    // Runs the queued steps, those queued while it runs included.
    void RunQueued();
    static void Guarded(const std::function<void()> &PStep);
    void PostRunQueued();
    void Forget(quint64 PId);

    struct TWorker
    {
        QThread *Thread;
        quint64 Id;
        std::shared_ptr<TWorkerCancel> Cancel;
    };
    std::vector<TWorker> FThreads;
    // Steps not yet run, by worker number; only touched on this object's thread.
    std::map<quint64, std::function<void()>> FSteps;
    quint64 FLastId = 0;
    std::deque<std::function<void()>> FQueued;
    bool FQueuedPosted = false;
    // Calls posted before the last Stop() carry an older round and do nothing.
    quint64 FRound = 0;
};
