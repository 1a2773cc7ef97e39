#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// Watches the logged-in WhatsApp Web page for the ways it stops working without telling anyone,
// and asks for a reload with the cause:
//   - the page monitor wrote nothing for three of its rounds (Alive() marks a sign of life);
//   - the automation script's functions are gone (the page reloaded or changed under it);
//   - the renderer process ended (RendererTerminated());
//   - the renderer's resident memory passed the limit: then the reload waits until MayReloadNow
//     allows it, or until the grace time since the limit was first passed is over.
// It checks once per monitor round while armed; asking for a reload disarms it, and whoever
// reloads arms it again once the script runs.
class TPageWatchdog final : public QObject
{
    Q_OBJECT

public:
    // Rounds without a sign of life before the monitor counts as stopped.
    static constexpr int SilentRounds = 3;

    explicit TPageWatchdog(QObject *parent = nullptr);

    // Starts watching. PMonitorSeconds: the monitor's round; PMemoryLimitBytes: 0 for no limit;
    // PGraceSeconds: how long a memory reload may wait for MayReloadNow.
    void Arm(int PMonitorSeconds, qint64 PMemoryLimitBytes, int PGraceSeconds);
    void Disarm();
    bool Armed() const { return FArmed; }

    // The monitor wrote to the console.
    void Alive();
    // The engine reported the renderer gone; PStatus says how.
    void RendererTerminated(const QString &PStatus);

    // Runs a probe script in the page and hands its value on (set by the owner of the page).
    std::function<void(const QString &PScript, std::function<void(const QVariant &)> PResult)> Probe;
    // The renderer's resident memory in bytes, 0 when unknown.
    std::function<qint64()> UsedMemory;
    // Whether a reload for memory may happen now; unset means always.
    std::function<bool()> MayReloadNow;
    // The page must be reloaded; PCause is one line for the logs.
    std::function<void(const QString &PCause)> OnReload;

private:
    void Check();
    void CheckMemory();
    void Fire(const QString &PCause);

    QTimer *FTimer = nullptr;
    bool FArmed = false;
    int FRoundMs = 3000;
    qint64 FMemoryLimit = 0;
    qint64 FGraceMs = 0;
    QElapsedTimer FLastLife;
    QElapsedTimer FOverLimit;
    // Answers of probes sent before the last arming are stale.
    quint64 FGeneration = 0;
};
