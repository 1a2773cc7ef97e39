#include "browser/ZaptoWorkers.h"

#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

bool waitUntil(const std::function<bool()> &condition, int ms = 60000)
{
    return pakumo::test::waitUntil(condition, ms, 5);
}

} // namespace

TEST(ZaptoTestWorkers, StepsRunOnTheMainThreadAndAThrowingStepEndsOnlyItsWorker)
{
    TZaptoWorkers workers;
    std::vector<int> ran;
    std::vector<bool> onMainThread;
    for (int i = 0; i < 5; ++i) {
        workers.Start(i % 2 ? 30 : 0, [&, i] {
            onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
            if (i == 2)
                throw std::runtime_error("the page refused");
            ran.push_back(i);
        });
    }
    EXPECT_EQ(workers.Count(), 5);
    ASSERT_TRUE(waitUntil([&] { return workers.Count() == 0; }));

    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(onMainThread, std::vector<bool>(5, true));
}

TEST(ZaptoTestWorkers, StopEndsWaitingAndBlockedWorkersWithoutRunningTheirSteps)
{
    std::atomic<int> ran = 0;
    {
        TZaptoWorkers workers;
        // Waiting a long delay...
        for (int i = 0; i < 3; ++i)
            workers.Start(600000, [&] { ++ran; });
        // ...and already blocked on a step the main thread has not run (no events processed here).
        for (int i = 0; i < 3; ++i)
            workers.Start(0, [&] { ++ran; });
        QThread::msleep(200);
        workers.Stop();
        EXPECT_EQ(workers.Count(), 0);

        // Still usable afterwards.
        workers.Start(0, [&] { ran += 10; });
        ASSERT_TRUE(waitUntil([&] { return workers.Count() == 0; }));
        EXPECT_EQ(ran.load(), 10);

        // The destructor ends what is left.
        workers.Start(600000, [&] { ++ran; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 10);
}

TEST(ZaptoTestWorkers, StepsWithoutADelayRunLaterInCallOrderOnTheMainThread)
{
    TZaptoWorkers workers;
    std::vector<int> ran;
    bool onMainThread = true;
    for (int i = 0; i < 4; ++i) {
        workers.Start(0, [&, i] {
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            if (i == 1)
                throw std::runtime_error("the page refused");
            ran.push_back(i);
            // A step queued by a step runs after the ones queued before it.
            if (i == 0)
                workers.Start(0, [&] { ran.push_back(10); });
        });
    }
    // Nothing runs inside Start: the caller's round goes on first.
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(workers.Count(), 4);
    ASSERT_TRUE(waitUntil([&] { return workers.Count() == 0; }));
    EXPECT_EQ(ran, (std::vector<int>{0, 2, 3, 10}));
    EXPECT_TRUE(onMainThread);
}
