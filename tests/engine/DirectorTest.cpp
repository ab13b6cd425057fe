// The scene stack and the frame: when scene changes apply, what a pushed-over scene does, the
// frame loop switch and the autorelease pool.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;
using Names = std::vector<std::string>;

// A scene with a probe child named after it, a per-frame timer, an action that counts its
// frames, and touch and key listeners that log what reaches them.
struct Watched {
    // These pointers own nothing: create() hands out autoreleased objects, so a scene that the
    // director does not yet hold lasts until the end of the frame it was made in, unless a test
    // retains it.
    Scene* scene = nullptr;
    Probe* probe = nullptr;
    // Counted here rather than read off the action, so the number can still be checked after the
    // scene and its action are gone.
    int actionSteps = 0;
    int ticks = 0;
    Names* log = nullptr;
};

class DirectorTest : public EngineTest {
protected:
    // The callbacks capture w by reference and name by copy, so w must stay in place for as long
    // as frames are stepped. Nothing ticks or logs until the director runs the scene, which lets a
    // test prepare several scenes before choosing one.
    void watch(Watched& w, const std::string& name) {
        w.scene = Scene::create();
        w.probe = Probe::create(name, &journal);
        w.scene->addChild(w.probe);
        w.log = &inputLog;
        // Interval 0 fires once per frame, so ticks equals the number of frames in which the probe
        // was live.
        w.probe->schedule([&w](float) { ++w.ticks; }, 0, "tick");
        w.probe->runAction(CountingAction::create(&w.actionSteps));
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [&w, name](Touch*, Event*) {
            w.log->push_back(name + " began");
            // Claims the touch; a listener that returned false here would never be told of the
            // end, and "ended" would be missing from the log.
            return true;
        };
        touch->onTouchEnded = [&w, name](Touch*, Event*) { w.log->push_back(name + " ended"); };
        // Tying the listener to the probe, not to a fixed priority, makes it follow the probe's
        // state: it goes quiet when the scene is pushed over or left.
        dispatcher()->addEventListenerWithSceneGraphPriority(touch, w.probe);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [&w, name](KeyCode, Event*) { w.log->push_back(name + " key"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(keys, w.probe);
    }

    Names inputLog;
};

TEST_F(DirectorTest, RunWithSceneStartsAtOnce) {
    Watched a;
    watch(a, "a");
    // With no scene running there is nothing to wait for, so the change applies inside the call:
    // "enter a" is in the journal before any frame is stepped.
    director()->runWithScene(a.scene);
    EXPECT_EQ(director()->getRunningScene(), a.scene);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_TRUE(a.scene->isRunning());
    EXPECT_EQ(entries(journal, "enter"), (Names{"a"}));
    EXPECT_FALSE(director()->hasPendingSceneChange());
    h().step();
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(a.actionSteps, 1);
}

TEST_F(DirectorTest, ReplaceAppliesAfterTheFramesActionsAndTimers) {
    Watched a, b;
    watch(a, "a");
    watch(b, "b");
    director()->runWithScene(a.scene);
    // Delay 0 comes due in the next frame, the same one that ends with the replacement, so its
    // journal entry shows on which side of the swap timers run.
    a.probe->scheduleOnce([&](float) { journal.push_back("timer a"); }, 0, "last words");

    director()->replaceScene(b.scene);
    EXPECT_TRUE(director()->hasPendingSceneChange());
    EXPECT_EQ(director()->getRunningScene(), a.scene);
    h().step();
    // The old scene still had its whole frame; the new one entered after it.
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(a.actionSteps, 1);
    // "free a" comes last because the probe was made since the last frame end, so the autorelease
    // pool still holds it. The pool is drained after the swap, when b has already entered.
    EXPECT_EQ(journal, (Names{"enter a", "timer a", "exit a", "enter b", "free a"}));
    EXPECT_EQ(director()->getRunningScene(), b.scene);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    // b entered after this frame's timers had run, so its first tick belongs to the next frame.
    EXPECT_EQ(b.ticks, 0);
    h().step();
    EXPECT_EQ(b.ticks, 1);
}

TEST_F(DirectorTest, ReplaceFromATimerAppliesInThatFrame) {
    Watched a, b;
    watch(a, "a");
    watch(b, "b");
    // Nothing else refers to b until the timer fires 30 frames later; without this the pool would
    // free it at the end of the first frame and the timer would pass on a dead pointer.
    b.scene->retain();
    director()->runWithScene(a.scene);
    a.probe->scheduleOnce([&](float) { director()->replaceScene(b.scene); }, 0.5f, "go");
    // The timer comes due on the 30th step, as fits frames of 1/60 s: 29 of them make about 0.483
    // s, one more makes 0.5 s.
    h().step(29);
    EXPECT_EQ(director()->getRunningScene(), a.scene);
    h().step();
    EXPECT_EQ(director()->getRunningScene(), b.scene);
    b.scene->release();
}

TEST_F(DirectorTest, TouchQueuedWithAReplaceNeverReachesTheOldScene) {
    Watched a, b;
    watch(a, "a");
    watch(b, "b");
    director()->runWithScene(a.scene);
    director()->replaceScene(b.scene);
    // Queued while a is still the running scene. The pending change holds the input back, so the
    // touch goes to b once it has entered, although a still gets its timers and actions in that
    // frame.
    dispatcher()->queueTouch(TouchPhase::Began, {100, 100});
    dispatcher()->queueTouch(TouchPhase::Ended, {100, 100});
    h().step(3);
    EXPECT_EQ(inputLog, (Names{"b began", "b ended"}));
}

TEST_F(DirectorTest, InputAfterAReplaceRequestedByInputWaitsForTheNewScene) {
    Watched a, b;
    watch(a, "a");
    watch(b, "b");
    director()->runWithScene(a.scene);
    b.scene->retain();
    auto* replacer = EventListenerKeyboard::create();
    // The request comes in the middle of handling queued input, so what follows in the same queue
    // must be held as well, not just input that arrives in later frames.
    replacer->onKeyPressed = [&](KeyCode, Event*) { director()->replaceScene(b.scene); };
    dispatcher()->addEventListenerWithSceneGraphPriority(replacer, a.probe);
    // One frame's worth of input: a key that replaces the scene, then a tap and a key release.
    dispatcher()->queueKey(KeyCode::KEY_SPACE, true);
    dispatcher()->queueTouch(TouchPhase::Began, {10, 10});
    dispatcher()->queueTouch(TouchPhase::Ended, {10, 10});
    dispatcher()->queueKey(KeyCode::KEY_BACK, false);
    h().step(3);
    // The order within the queue survives the wait. The space key leaves no entry because the
    // watched listeners log releases and it was only pressed.
    EXPECT_EQ(inputLog, (Names{"b began", "b ended", "b key"}));
    b.scene->release();
}

TEST_F(DirectorTest, PushPausesTheSceneBelowUntilPopped) {
    Watched a, b;
    watch(a, "a");
    watch(b, "b");
    director()->runWithScene(a.scene);
    director()->pushScene(b.scene);
    h().step();  // the push applies at the end of this frame
    EXPECT_EQ(director()->getRunningScene(), b.scene);
    EXPECT_EQ(director()->getSceneCount(), 2u);
    // One tick from the frame that ended with the push; from here on the count must stand still.
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(a.actionSteps, 1);
    // Paused, not exited: the scene below stays in the graph.
    EXPECT_TRUE(a.scene->isRunning());
    EXPECT_TRUE(entries(journal, "exit").empty());

    // Timers and actions pushed-over wait, even ones added now, and so do new nodes.
    int lateTicks = 0;
    a.probe->schedule([&](float) { ++lateTicks; }, 0, "late");
    // No sink this time: the count is read from the action itself, which never finishes and so
    // stays with its node while the test looks at it.
    auto* lateAction = CountingAction::create();
    a.probe->runAction(lateAction);
    Node* lateNode = Node::create();
    a.scene->addChild(lateNode);
    auto* lateNodeAction = CountingAction::create();
    lateNode->runAction(lateNodeAction);
    // A node added under a pushed-over scene takes on the frozen state when it is attached;
    // otherwise its action would run beneath the scene on top.
    EXPECT_TRUE(lateNode->isFrozen());
    h().step(10);
    h().tapView({50, 50});
    h().pressBack();
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(a.actionSteps, 1);
    EXPECT_EQ(lateTicks, 0);
    EXPECT_EQ(lateAction->steps, 0);
    EXPECT_EQ(lateNodeAction->steps, 0);
    EXPECT_EQ(inputLog, (Names{"b began", "b ended", "b key"}));
    // tapView and pressBack step frames too: 10 from the explicit steps and 3 from those two calls
    // together.
    EXPECT_EQ(b.ticks, 13);

    inputLog.clear();
    director()->popScene();
    h().step();  // the pop applies at the end of this frame
    EXPECT_EQ(director()->getRunningScene(), a.scene);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(entries(journal, "free"), (Names{"b"}));
    h().step(2);
    // 1 from before the push plus 2 now. The frame that applied the pop adds nothing, since a was
    // still frozen while its timers ran.
    EXPECT_EQ(a.ticks, 3);
    EXPECT_EQ(a.actionSteps, 3);
    EXPECT_EQ(lateTicks, 2);
    EXPECT_EQ(lateAction->steps, 2);
    EXPECT_EQ(lateNodeAction->steps, 2);
    h().tapView({50, 50});
    EXPECT_EQ(inputLog, (Names{"a began", "a ended"}));
}

TEST_F(DirectorTest, PopKeepsANodePausedOnItsOwnPaused) {
    Watched a, b;
    watch(a, "a");
    watch(b, "b");
    director()->runWithScene(a.scene);
    // The node's own pause and the freeze from a push are separate states. If the pop simply
    // resumed all nodes below, this probe would start ticking without anybody asking for it.
    a.probe->pause();
    director()->pushScene(b.scene);
    h().step();
    director()->popScene();
    // The first of these frames applies the pop; in the other two a is running again, and the
    // probe must still not tick.
    h().step(3);
    EXPECT_EQ(a.ticks, 0);
    a.probe->resume();
    h().step();
    EXPECT_EQ(a.ticks, 1);
}

TEST_F(DirectorTest, ReplaceFromAPushedSceneLeavesNoPausedSceneBehind) {
    Watched a, b, c;
    watch(a, "a");
    watch(b, "b");
    director()->runWithScene(a.scene);
    director()->pushScene(b.scene);
    h().step();
    // Made after the step on purpose: the pool would have freed an unretained c at the end of that
    // frame, before replaceScene could take it.
    watch(c, "c");
    director()->replaceScene(c.scene);
    h().step();
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(director()->getRunningScene(), c.scene);
    // Replacing clears the whole stack, not just its top, and the scenes leave from the top down:
    // b first, then a, which had been waiting below.
    EXPECT_EQ(entries(journal, "exit"), (Names{"b", "a"}));
    EXPECT_EQ(entries(journal, "free"), (Names{"b", "a"}));
    // Nothing pushed is left to pop back to.
    director()->popScene();
    h().step();
    EXPECT_EQ(director()->getRunningScene(), c.scene);
    h().tapView({1, 1});
    EXPECT_EQ(inputLog, (Names{"c began", "c ended"}));
}

TEST_F(DirectorTest, ReplacingAPushedOverSceneWithItselfKeepsItRunning) {
    Watched a, b;
    watch(a, "a");
    watch(b, "b");
    director()->runWithScene(a.scene);
    director()->pushScene(b.scene);
    h().step();
    // The new scene is also one of those being cleared from the stack, so it has to be kept alive
    // while the stack lets go of it and unfrozen afterwards.
    director()->replaceScene(a.scene);
    h().step();
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(director()->getRunningScene(), a.scene);
    EXPECT_EQ(entries(journal, "free"), (Names{"b"}));
    // The pool let go of a in an earlier frame, so the director's reference is the one left. A
    // count of 2 would mean that the old stack entry was never released.
    EXPECT_EQ(a.scene->getReferenceCount(), 1u);
    int before = a.ticks;
    h().step();
    EXPECT_EQ(a.ticks, before + 1);
}

TEST_F(DirectorTest, PopOfTheLastSceneIsIgnored) {
    Watched a;
    watch(a, "a");
    director()->runWithScene(a.scene);
    director()->popScene();
    // The refusal happens in the call itself; no change is left pending for the end of the frame.
    EXPECT_FALSE(director()->hasPendingSceneChange());
    h().step();
    EXPECT_EQ(director()->getRunningScene(), a.scene);
    EXPECT_TRUE(h().saw("enginelog", "popScene: only one scene left; ignored"));
}

TEST_F(DirectorTest, ReplacingWithNothingIsIgnored) {
    Watched a;
    watch(a, "a");
    director()->runWithScene(a.scene);
    // Both calls must leave the stack as it is; a null scene taken as a real change would end the
    // frame with nothing running.
    director()->replaceScene(nullptr);
    director()->pushScene(nullptr);
    h().step();
    EXPECT_EQ(director()->getRunningScene(), a.scene);
}

TEST_F(DirectorTest, StoppedAnimationMakesTheLoopDoNothing) {
    Watched a;
    watch(a, "a");
    director()->runWithScene(a.scene);
    h().step();
    director()->stopAnimation();
    // The pointer is dropped, so the pool has the sole reference and "free loose" marks the moment
    // the pool is drained. Its absence below shows that a stopped loop skips that too.
    Probe::create("loose", &journal);
    uint64_t frames = director()->getTotalFrames();
    dispatcher()->queueTouch(TouchPhase::Began, {5, 5});
    h().step(30);
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(a.actionSteps, 1);
    EXPECT_TRUE(inputLog.empty());
    EXPECT_TRUE(entries(journal, "free").empty());

    director()->startAnimation();
    h().step();
    // 1 before the stop and 1 now: the 30 skipped steps are not caught up.
    EXPECT_EQ(a.ticks, 2);
    EXPECT_EQ(entries(journal, "free"), (Names{"loose"}));
}

TEST_F(DirectorTest, AutoreleasePoolFreesUnretainedNodesAtFrameEnd) {
    Scene* scene = runNewScene();
    Probe* kept = Probe::create("kept", &journal);
    scene->addChild(kept);
    Probe::create("dropped", &journal);
    Probe* held = Probe::create("held", &journal);
    held->retain();
    EXPECT_TRUE(entries(journal, "free").empty());
    // All three probes leave the pool here. "kept" lives on through its parent and "held" through
    // the retain; "dropped" had nothing but the pool.
    h().step();
    EXPECT_EQ(entries(journal, "free"), (Names{"dropped"}));
    // This is the last reference, so the probe is freed within the call, without waiting for
    // another frame.
    held->release();
    EXPECT_EQ(entries(journal, "free"), (Names{"dropped", "held"}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
}

TEST_F(DirectorTest, RenderHookRunsOnlyWhenAFrameIsWanted) {
    Scene* scene = runNewScene();
    std::vector<Scene*> rendered;
    director()->setRenderHook([&](Scene* s) { rendered.push_back(s); });
    h().step(2);
    EXPECT_TRUE(rendered.empty());
    director()->requestRender();
    // One request is worth one rendered frame: the first step uses it up and the second renders
    // nothing.
    h().step(2);
    EXPECT_EQ(rendered, (std::vector<Scene*>{scene}));
    director()->setRenderEveryFrame(true);
    h().step(3);
    // The 1 requested frame plus 3 from rendering every frame.
    EXPECT_EQ(rendered.size(), 4u);
}

}  // namespace
