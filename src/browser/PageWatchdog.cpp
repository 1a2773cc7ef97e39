/*
 * Runs a repeating timer that, while armed, checks three things each round. It looks first for
 * silence from the page monitor, then for memory over the limit, then asks the page through Probe
 * whether window.WAPI still exists. Every cause ends in Fire, which disarms before calling
 * OnReload. FGeneration rises on each Arm and Disarm, so a probe answer that arrives afterwards is
 * ignored.
 */
#include "browser/PageWatchdog.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString kScriptProbe = u"typeof window.WAPI"_s;

QString megabytes(qint64 bytes)
{
    // Whole mebibytes, rounded down: 1572864000 bytes shows as 1500 MB.
    return QString::number(bytes >> 20) + u" MB"_s;
}

} // namespace

TPageWatchdog::TPageWatchdog(QObject *parent)
    : QObject(parent)
    , FTimer(new QTimer(this))
{
    connect(FTimer, &QTimer::timeout, this, [this] { Check(); });
}

void TPageWatchdog::Arm(int PMonitorSeconds, qint64 PMemoryLimitBytes, int PGraceSeconds)
{
    // A round below 1 s becomes 1 s; with 3 s the silence limit is 3 × 3000 + 1500 = 10500 ms.
    FRoundMs = (PMonitorSeconds < 1 ? 1 : PMonitorSeconds) * 1000;
    FMemoryLimit = PMemoryLimitBytes > 0 ? PMemoryLimitBytes : 0;
    // With a grace of 0, a refusal from MayReloadNow holds nothing back, since the elapsed time is
    // already past it.
    FGraceMs = qint64(PGraceSeconds < 0 ? 0 : PGraceSeconds) * 1000;
    FArmed = true;
    ++FGeneration;
    FLastLife.start();
    FOverLimit.invalidate();
    FTimer->start(FRoundMs);
}

void TPageWatchdog::Disarm()
{
    FArmed = false;
    ++FGeneration;
    FTimer->stop();
    FOverLimit.invalidate();
}

void TPageWatchdog::Alive()
{
    if (FArmed)
        FLastLife.start();
}

void TPageWatchdog::RendererTerminated(const QString &PStatus)
{
    if (FArmed)
        Fire(u"o processo do navegador "_s + PStatus);
}

void TPageWatchdog::Check()
{
    if (!FArmed)
        return;
    // Half a round of slack: the monitor's own timer and this one are not in step.
    if (FLastLife.elapsed() > qint64(SilentRounds) * FRoundMs + FRoundMs / 2) {
        Fire(u"o monitor da página não escreve há %1 s (%2 rodadas)"_s.arg(FLastLife.elapsed() / 1000)
                 .arg(SilentRounds));
        return;
    }
    CheckMemory();
    if (!FArmed || !Probe)
        return;
    const quint64 generation = FGeneration;
    // An answer arriving after the watchdog is destroyed or rearmed is dropped.
    QPointer<TPageWatchdog> self(this);
    Probe(kScriptProbe, [self, generation](const QVariant &value) {
        if (!self || !self->FArmed || self->FGeneration != generation)
            return;
        if (value.toString() != u"object")
            self->Fire(u"as funções do script sumiram da página (window.WAPI)"_s);
    });
}

void TPageWatchdog::CheckMemory()
{
    const qint64 used = FMemoryLimit > 0 && UsedMemory ? UsedMemory() : 0;
    if (used <= FMemoryLimit || FMemoryLimit == 0) {
        FOverLimit.invalidate();
        return;
    }
    // Started only on the first check over the limit, so the grace counts from then; any check at
    // or under the limit resets it.
    if (!FOverLimit.isValid())
        FOverLimit.start();
    const QString cause =
        u"memória do navegador %1 acima do limite de %2"_s.arg(megabytes(used), megabytes(FMemoryLimit));
    if (!MayReloadNow || MayReloadNow())
        Fire(cause);
    else if (FOverLimit.elapsed() >= FGraceMs)
        Fire(cause + u" (após a carência de %1 s)"_s.arg(FGraceMs / 1000));
}

void TPageWatchdog::Fire(const QString &PCause)
{
    // Disarm comes first so that an OnReload handler that arms again is not undone.
    Disarm();
    if (OnReload)
        OnReload(PCause);
}
