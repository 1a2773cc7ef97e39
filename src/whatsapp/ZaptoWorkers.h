#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <vector>

class QThread;

// The driver's command workers: one thread per command, which only waits its delay and then has
// the command's step run on this object's (the main) thread, blocking until the step has run. A
// step that throws ends its worker without any report. No queue, no pool, no limit.
//
// Stop() (and the destructor) ends every worker: waiting ones wake at once, steps not yet run are
// dropped, and no thread outlives this object.
class TZaptoWorkers final : public QObject
{
    Q_OBJECT

public:
    explicit TZaptoWorkers(QObject *parent = nullptr);
    ~TZaptoWorkers() override;
    TZaptoWorkers(const TZaptoWorkers &) = delete;
    TZaptoWorkers &operator=(const TZaptoWorkers &) = delete;

    // Starts a worker that sleeps PDelayMs (none when 0 or less) and then runs PStep here.
    void Start(int PDelayMs, std::function<void()> PStep);
    // Ends every worker and waits for each; the object stays usable.
    void Stop();
    // Workers started and not yet ended.
    int Count() const { return static_cast<int>(FThreads.size()); }

private:
    // Runs on this object's thread, called by the worker numbered PId.
    Q_INVOKABLE void RunStep(quint64 PId);
    void Forget(QThread *PThread);

    struct TWorker
    {
        QThread *Thread;
        quint64 Id;
    };
    std::vector<TWorker> FThreads;
    // Steps not yet run, by worker number; only touched on this object's thread.
    std::map<quint64, std::function<void()>> FSteps;
    quint64 FLastId = 0;
};
