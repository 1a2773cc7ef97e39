#include "browser/ConsoleLineQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

TEST(BridgeLineQueue, LinesArrivingDuringRoutingWaitTheirTurnInOrder)
{
    std::vector<QString> routed;
    int depth = 0;
    int deepest = 0;
    std::function<void(const QString &)> duringRouting;
    TConsoleLineQueue queue([&](const QString &line) {
        deepest = std::max(deepest, ++depth);
        routed.push_back(line);
        // Routing waits with events flowing: new lines come in meanwhile.
        if (duringRouting)
            duringRouting(line);
        --depth;
    });
    duringRouting = [&](const QString &line) {
        if (line == u"1"_s) {
            queue.Push(u"2"_s);
            queue.Push(u"3"_s);
            EXPECT_EQ(queue.Pending(), 2);
        } else if (line == u"2"_s) {
            queue.Push(u"4"_s);
        }
    };

    queue.Push(u"1"_s);
    EXPECT_EQ(routed, (std::vector<QString>{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(deepest, 1);
    EXPECT_FALSE(queue.Routing());
    EXPECT_EQ(queue.Pending(), 0);

    // A later line is routed at once.
    queue.Push(u"5"_s);
    EXPECT_EQ(routed.back(), u"5"_s);
}

// A line whose handling goes on after its route returned (a wait as a continuation) holds the
// queue: later lines wait for Resume, in order, and are never routed inside it.
TEST(BridgeLineQueue, AHeldLineKeepsTheLinesAfterItWaitingUntilItIsDone)
{
    std::vector<QString> routed;
    TConsoleLineQueue *self = nullptr;
    TConsoleLineQueue queue([&](const QString &line) {
        routed.push_back(line);
        if (line == u"1"_s || line == u"3"_s)
            self->Hold();
    });
    self = &queue;

    queue.Push(u"1"_s);
    queue.Push(u"2"_s);
    queue.Push(u"3"_s);
    EXPECT_EQ(routed, (std::vector<QString>{u"1"_s}));
    EXPECT_TRUE(queue.Routing());
    EXPECT_EQ(queue.Pending(), 2);

    queue.Resume(); // "1" is done: "2" goes, then "3", which holds again
    EXPECT_EQ(routed, (std::vector<QString>{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_TRUE(queue.Routing());
    queue.Push(u"4"_s);
    EXPECT_EQ(routed.size(), 3u);

    queue.Resume();
    EXPECT_EQ(routed, (std::vector<QString>{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_FALSE(queue.Routing());
    EXPECT_EQ(queue.Pending(), 0);
}

TEST(BridgeLineQueue, ARouteThatThrowsLeavesTheQueueUsable)
{
    std::vector<QString> routed;
    TConsoleLineQueue queue([&](const QString &line) {
        routed.push_back(line);
        if (line == u"bad"_s)
            throw std::runtime_error("bad line");
    });
    EXPECT_THROW(queue.Push(u"bad"_s), std::runtime_error);
    EXPECT_FALSE(queue.Routing());
    queue.Push(u"good"_s);
    EXPECT_EQ(routed, (std::vector<QString>{u"bad"_s, u"good"_s}));
}

} // namespace
