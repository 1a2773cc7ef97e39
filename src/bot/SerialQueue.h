#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Runs the robot's work (chat lists, inactivity expiries, admitting waiting contacts) one job at a
// time on its thread, never two at once and never one inside another. A job may wait with events
// flowing (SleepNoFreeze); work arriving meanwhile queues behind it and runs after it has returned.
// Outside services are not waited for inside a job: their replies come back as jobs of their own
// (TBotConversa::Continuar). Jobs start from the event loop, never inside the caller of Enqueue.
class TSerialQueue final : public QObject
{
    Q_OBJECT

public:
    using TJob = std::function<void()>;

    // name heads the log entries of errors escaping a job.
    explicit TSerialQueue(QObject *parent = nullptr, const QString &name = QStringLiteral("TBotManager"));
    ~TSerialQueue() override;

    // Queues the job behind the others; callable from any thread.
    void Enqueue(TJob job);

    // Destroys the object once no job is running, so that nothing under a running job is freed.
    void DestroyAfterWork(std::unique_ptr<QObject> object);

    // Nothing queued and nothing running.
    bool IsIdle() const { return FJobs.empty() && !FRunning; }
    bool IsRunning() const { return FRunning; }

    // Called on the queue's thread each time it has run out of work (observers read the robot's
    // state then, never while a job runs).
    std::function<void()> OnIdle;
    // Called on the queue's thread after a round of work: when the queue has run out of it, and
    // after every kRodada jobs while it has not (so that a steady stream still ends rounds).
    std::function<void()> OnFimDeRodada;
    static constexpr int kRodada = 32;

private:
    void ScheduleDrain();
    void Drain();
    void Run(const TJob &job);
    void FimDeRodada();

    QString FName;
    std::deque<TJob> FJobs;
    std::vector<std::unique_ptr<QObject>> FDisposals;
    bool FRunning = false;
    bool FScheduled = false;
};
