// Timers: one-shot and repeating calls keyed by name on a node, driven by whole frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;

// Each test starts with a plain node under a newly run scene. Timers are hung on that node, frames
// are stepped by hand, and the counters or logs that the callbacks changed are checked.
class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runNewScene();
        node = Node::create();
        scene->addChild(node);
    }
    // Steps one frame at a time and returns the frame numbers (1-based) in which `count` grew.
    std::vector<int> framesWhereCountGrows(const int& count, int frames) {
        std::vector<int> out;
        for (int f = 1; f <= frames; ++f) {
            int before = count;
            h().step();
            // A frame is listed once per call made in it, so a timer firing twice in frame 5
            // yields {5, 5} and fails a comparison with {5}.
            for (int i = before; i < count; ++i) out.push_back(f);
        }
        return out;
    }
    // This is the director's shared scheduler, so timerCount() covers the timers of all nodes, not
    // just those of `node`.
    static Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }

    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(SchedulerTest, OneShotFiresOnceInTheFrameItsDelayEnds) {
    // Delays of whole frames must not slip a frame through rounding, however long.
    for (float delay : {0.1f, 0.25f, 0.5f, 1.0f, 1.3f, 2.0f, 2.5f, 3.0f, 5.0f}) {
        SCOPED_TRACE(delay);
        int fired = 0;
        node->scheduleOnce([&](float) { ++fired; }, delay, "once");
        // Adding 0.5 before the cast rounds to the nearest frame: 1.3 s gives 78 even if the float
        // product falls just under it, where plain truncation would give 77.
        int expectedFrame = static_cast<int>(delay * 60 + 0.5f);
        // The 120 extra frames would expose a second call. The key is reused by the next delay, so
        // it must be free again by then.
        EXPECT_EQ(framesWhereCountGrows(fired, expectedFrame + 120), (std::vector<int>{expectedFrame}));
        EXPECT_FALSE(node->isScheduled("once"));
    }
}

TEST_F(SchedulerTest, OneShotIsOnTimeAtOtherFrameRates) {
    // Frame times whose float value lies below the exact one (1/50, 1/30) as well as above.
    for (int fps : {50, 30, 24, 10, 120}) {
        for (float delay : {1.0f, 2.0f, 3.0f}) {
            SCOPED_TRACE(testing::Message() << fps << " fps, " << delay << " s");
            int fired = 0;
            node->scheduleOnce([&](float) { ++fired; }, delay, "once");
            const float dt = 1.0f / float(fps);
            const int due = static_cast<int>(delay * float(fps) + 0.5f);
            // Stops one frame short of the due one: 2 s at 24 fps is due in frame 48, so 47 frames
            // pass here without a call.
            for (int f = 1; f < due; ++f) director()->mainLoop(dt);
            EXPECT_EQ(fired, 0);
            director()->mainLoop(dt);
            EXPECT_EQ(fired, 1);
        }
    }
}

TEST_F(SchedulerTest, ZeroDelayFiresOnTheNextFrame) {
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 0, "now");
    // Even with no delay the callback must not run inside scheduleOnce itself.
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(framesWhereCountGrows(fired, 10), (std::vector<int>{1}));
}

TEST_F(SchedulerTest, RepeatingTimerKeepsItsPeriod) {
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 0.25f, "quarter");
    EXPECT_EQ(framesWhereCountGrows(fired, 120), (std::vector<int>{15, 30, 45, 60, 75, 90, 105, 120}));
    EXPECT_TRUE(node->isScheduled("quarter"));
}

TEST_F(SchedulerTest, PeriodThatIsNoWholeNumberOfFramesDoesNotDrift) {
    // 0.11 s is 6.6 frames: after 11.08 s the calls must number 100, not one per 7 frames.
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 0.11f, "odd");
    // 665 frames are about 11.08 s. The 100th call is due at 11.0 s (frame 660) and the 101st at
    // 11.11 s (frame 667). Rounding each period up to 7 frames would give only 95.
    h().step(665);
    EXPECT_EQ(fired, 100);
}

TEST_F(SchedulerTest, RepeatCountAndFirstDelay) {
    int fired = 0;
    // After 1 s, then twice more every 0.5 s.
    node->schedule([&](float) { ++fired; }, 0.5f, 2, 1.0f, "three times");
    // The count of 2 is on top of the first call, so three calls come in all: frame 60, then every
    // 30 frames. After the last one the key is released.
    EXPECT_EQ(framesWhereCountGrows(fired, 300), (std::vector<int>{60, 90, 120}));
    EXPECT_FALSE(node->isScheduled("three times"));
}

TEST_F(SchedulerTest, ZeroIntervalRunsEveryFrame) {
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 0, "always");
    h().step(7);
    EXPECT_EQ(fired, 7);
}

TEST_F(SchedulerTest, ReschedulingAPendingKeyUpdatesTheSameTimer) {
    std::vector<std::string> calls;
    node->scheduleOnce([&](float) { calls.push_back("first"); }, 1.0f, "k");
    h().step(30);
    // The same key on the same node replaces the callback of the pending timer, so "first" must
    // never be logged.
    node->scheduleOnce([&](float) { calls.push_back("second"); }, 1.0f, "k");
    EXPECT_EQ(scheduler()->timerCount(), 1u);
    h().step(200);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));

    // A repeating timer takes its new interval.
    int slow = 0, fast = 0;
    node->schedule([&](float) { ++slow; }, 1.0f, "r");
    node->schedule([&](float) { ++fast; }, 0.25f, "r");
    EXPECT_EQ(scheduler()->timerCount(), 1u);
    // A surviving 1 s timer would be due in frame 60, the last one stepped, so `slow` staying 0
    // shows that it was replaced. The 0.25 s interval fits four times.
    h().step(60);
    EXPECT_EQ(slow, 0);
    EXPECT_EQ(fast, 4);
}

TEST_F(SchedulerTest, SameKeyOnTwoNodesIsTwoTimers) {
    Node* other = Node::create();
    scene->addChild(other);
    int a = 0, b = 0;
    node->schedule([&](float) { ++a; }, 0, "tick");
    other->schedule([&](float) { ++b; }, 0, "tick");
    h().step(3);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    // Timers are told apart by node and key together, so removing "tick" here leaves the one on
    // `node` running.
    other->unschedule("tick");
    h().step(1);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 3);
}

TEST_F(SchedulerTest, UnscheduleOneOrAll) {
    int a = 0, b = 0, c = 0;
    node->schedule([&](float) { ++a; }, 0, "a");
    node->schedule([&](float) { ++b; }, 0, "b");
    node->scheduleOnce([&](float) { ++c; }, 0.5f, "c");
    h().step(2);
    node->unschedule("a");
    // Unscheduling an unknown key must do nothing and leave the other timers alone.
    node->unschedule("not there");
    EXPECT_FALSE(node->isScheduled("a"));
    EXPECT_TRUE(node->isScheduled("b"));
    h().step(2);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 4);

    node->unscheduleAllCallbacks();
    EXPECT_FALSE(node->isScheduled("b"));
    EXPECT_FALSE(node->isScheduled("c"));
    // "c" was due in frame 30 and only 4 frames had passed, so these 60 would show it firing had
    // it survived.
    h().step(60);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(scheduler()->timerCount(), 0u);
}

TEST_F(SchedulerTest, PausedTargetKeepsItsTimerWithoutAdvancingIt) {
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 0.5f, "half");
    h().step(15);
    node->pause();
    h().step(100);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(node->isScheduled("half"));
    node->resume();
    // 15 of the 30 frames passed before the pause and the 100 paused ones do not count, so 14 more
    // end one frame short.
    h().step(14);
    EXPECT_EQ(fired, 0);
    h().step(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, CallbackThatUnschedulesItself) {
    int fired = 0;
    node->schedule(
        [&](float) {
            // The timer is removed while its own callback is running. Calls come every 6 frames,
            // so 120 frames would otherwise allow 20.
            if (++fired == 3) node->unschedule("self");
        },
        0.1f, "self");
    h().step(120);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(node->isScheduled("self"));
}

TEST_F(SchedulerTest, OneShotThatSchedulesItselfAgainRunsEveryPeriod) {
    // The pattern of a repeating effect built from one-shot calls.
    int fired = 0;
    // A named std::function is needed because the lambda has to refer to itself to schedule the
    // next call.
    std::function<void(float)> again = [&](float) {
        ++fired;
        // The key is taken again while its one-shot is still firing; cleaning up the finished call
        // must not remove the new timer.
        node->scheduleOnce(again, 1.0f, "again");
    };
    node->scheduleOnce(again, 1.0f, "again");
    EXPECT_EQ(framesWhereCountGrows(fired, 300), (std::vector<int>{60, 120, 180, 240, 300}));
    EXPECT_EQ(scheduler()->timerCount(), 1u);
}

TEST_F(SchedulerTest, CallbackThatSchedulesAnotherStartsItNextFrame) {
    std::vector<std::string> calls;
    node->scheduleOnce(
        [&](float) {
            calls.push_back("first");
            // A timer added during a callback waits for the next frame, even with zero delay;
            // otherwise "follow-up" would be logged in frame 1.
            node->scheduleOnce([&](float) { calls.push_back("follow-up"); }, 0, "follow-up");
            node->scheduleOnce([&](float) { calls.push_back("later"); }, 0.1f, "later");
        },
        0, "first");
    h().step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    h().step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "follow-up"}));
    h().step(4);  // 0.1 s after the first call is frame 7
    EXPECT_EQ(calls.size(), 2u);
    h().step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "follow-up", "later"}));
}

TEST_F(SchedulerTest, CallbackThatCancelsATimerDueInTheSameFrame) {
    int other = 0;
    // Both timers fall due in frame 30. The canceller was scheduled first and runs first, and
    // "other" must then be skipped although its time has come.
    node->scheduleOnce([&](float) { node->unschedule("other"); }, 0.5f, "canceller");
    node->scheduleOnce([&](float) { ++other; }, 0.5f, "other");
    h().step(60);
    EXPECT_EQ(other, 0);
}

TEST_F(SchedulerTest, CallbackThatCancelsEverythingOfItsNode) {
    int a = 0, b = 0;
    node->schedule(
        [&](float) {
            ++a;
            // This clears the node's timers while they are being run. "b" was due in the same
            // frame after "a", so it never gets a call.
            node->unscheduleAllCallbacks();
        },
        0, "a");
    node->schedule([&](float) { ++b; }, 0, "b");
    h().step(5);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

class Ticker : public Node {
public:
    static Ticker* create(std::vector<std::string>* log) {
        auto* t = new Ticker();
        t->init();
        // The log is borrowed, not owned: it must be set before the first update() and outlive the
        // last one.
        t->log_ = log;
        t->autorelease();
        return t;
    }
    void update(float dt) override {
        log_->push_back("update");
        lastDt = dt;
    }
    float lastDt = 0;

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(SchedulerTest, PerFrameUpdateRunsBeforeTimers) {
    std::vector<std::string> log;
    Ticker* ticker = Ticker::create(&log);
    scene->addChild(ticker);
    ticker->schedule([&](float) { log.push_back("timer"); }, 0, "t");
    // Scheduled after the timer on purpose: "update" still comes first, so the order does not
    // depend on which was registered earlier.
    ticker->scheduleUpdate();
    h().step();
    EXPECT_EQ(log, (std::vector<std::string>{"update", "timer"}));
    EXPECT_FLOAT_EQ(ticker->lastDt, harness::Harness::kFrame);
    // Stopping the per-frame update leaves the keyed timer "t" running, so only "timer" is logged
    // next.
    ticker->unscheduleUpdate();
    log.clear();
    h().step();
    EXPECT_EQ(log, (std::vector<std::string>{"timer"}));
}

}  // namespace
