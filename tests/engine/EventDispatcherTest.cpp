// Touch and key delivery: scene-graph priority, claiming, swallowing, the input lock, paused
// and detached nodes, and listeners removed while a touch is being delivered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;
using Names = std::vector<std::string>;

// Each test starts with an empty running scene, hangs nodes and logging listeners on it, plays
// input through the harness and compares the log. The order of the entries is the order of
// delivery, so whole logs are compared rather than counts.
class Events : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The harness has to exist first, because runNewScene goes through the director that the
        // base SetUp prepares.
        scene = runNewScene();
    }

    // A listener on `node` that logs "NAME began|moved|ended|cancelled".
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim = true) {
        // The listener is returned so that a test can change it after registration: set
        // swallowing, disable it or swap one of its callbacks. `claim` is the answer given to the
        // began phase, which decides whether the later phases arrive at all.
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + " began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // Siblings with equal z are drawn in the order they were added, so with the default z the
    // child made last is on top and is asked first.
    Node* child(Node* parent, int z = 0) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    void touchAndDrag() {
        // The final 1 asks for a single move, so a listener that takes the touch logs three
        // entries: began, moved, ended.
        h().drag(nullptr, {100, 100}, {120, 100}, 1);
    }

    Scene* scene = nullptr;
    Names log;
};

TEST_F(Events, TopmostDrawnIsAskedFirstAndNothingSwallows) {
    Node* back = child(scene);
    Node* front = child(scene);
    Node* frontChild = child(front);
    // A negative z draws the child before its own parent, so it is asked after the parent, while a
    // child with z 0, such as frontChild, is asked before it.
    Node* behindBack = child(back, -1);
    Node* onTop = child(scene, 5);
    // Registered in an order unlike the draw order.
    listen(back, "back");
    listen(onTop, "top");
    listen(behindBack, "behind back");
    listen(frontChild, "front child");
    listen(front, "front");
    listen(scene, "scene");
    touchAndDrag();
    // The draw order read backwards. Drawing goes scene, behind back, back, front, front child,
    // top.
    const Names order = {"top", "front child", "front", "back", "behind back", "scene"};
    Names expected;
    // A phase reaches all six listeners before the next one begins, which makes 18 entries;
    // claiming a touch does not keep it from the others.
    for (const char* phase : {"began", "moved", "ended"})
        for (const std::string& name : order) expected.push_back(name + " " + phase);
    EXPECT_EQ(log, expected);
}

TEST_F(Events, ReorderingChangesWhoIsAskedFirst) {
    Node* a = child(scene);
    Node* b = child(scene);
    listen(a, "a");
    listen(b, "b");
    h().tapView({1, 1});
    // Both nodes had z 0, where b won by being added later. With z 3 a is drawn last, so the
    // second tap asks a first although the listeners were never registered again.
    scene->reorderChild(a, 3);
    h().tapView({1, 1});
    EXPECT_EQ(log, (Names{"b began", "a began", "b ended", "a ended", "a began", "b began", "a ended", "b ended"}));
}

TEST_F(Events, ListenerThatDeclinesTheBeganGetsNoMovesOrEnd) {
    listen(child(scene), "declines", false);
    listen(child(scene), "takes");  // drawn later, asked first
    touchAndDrag();
    // Declining affects that listener alone: "takes" had already claimed the touch and keeps
    // getting it.
    EXPECT_EQ(log, (Names{"takes began", "declines began", "takes moved", "takes ended"}));
}

TEST_F(Events, SwallowingListenerStopsTheRest) {
    Node* below = child(scene);
    Node* above = child(scene);
    listen(below, "below");
    // Swallowing takes effect when the began is claimed, and it holds for the whole touch: "below"
    // sees neither the began nor the move and end that follow.
    listen(above, "above")->setSwallowTouches(true);
    touchAndDrag();
    EXPECT_EQ(log, (Names{"above began", "above moved", "above ended"}));

    // A swallowing listener that declines lets the touch go on.
    log.clear();
    // Added last with the same z, so it is asked before "above".
    auto* declining = listen(child(scene), "declining", false);
    declining->setSwallowTouches(true);
    h().tapView({1, 1});
    // The touch passes the declining listener and is then swallowed by "above", so "below" still
    // hears nothing.
    EXPECT_EQ(log, (Names{"declining began", "above began", "above ended"}));
}

TEST_F(Events, InputLockDropsTouchesAndKeys) {
    listen(child(scene), "node");
    Names keys;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode code, Event*) { keys.push_back("released " + std::to_string(int(code))); };
    dispatcher()->addEventListenerWithSceneGraphPriority(k, scene);

    dispatcher()->setEnabled(false);
    EXPECT_FALSE(dispatcher()->isEnabled());
    h().tapView({1, 1});
    h().pressBack();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(keys.empty());

    // Dropped, not postponed: unlocking delivers only what comes after.
    dispatcher()->setEnabled(true);
    // A frame with no new input: anything held back during the lock would show up here.
    h().step();
    EXPECT_TRUE(log.empty());
    h().tapView({1, 1});
    h().pressBack();
    EXPECT_EQ(log, (Names{"node began", "node ended"}));
    EXPECT_EQ(keys, (Names{"released 6"}));
}

TEST_F(Events, LockSetByAHandlerDropsTheRestOfThatInput) {
    Node* node = child(scene);
    auto* l = listen(node, "node");
    // Swaps the callback on a listener that is already registered; the dispatcher calls whatever
    // the listener holds at the time of delivery.
    l->onTouchEnded = [this](Touch*, Event*) {
        log.push_back("node ended");
        dispatcher()->setEnabled(false);
    };
    h().tapView({1, 1});
    h().tapView({1, 1});
    // The lock set in the first tap's end is still on, so the second tap leaves no trace, not even
    // a began.
    EXPECT_EQ(log, (Names{"node began", "node ended"}));
}

TEST_F(Events, PausedAndDetachedNodesGetNothing) {
    Node* paused = child(scene);
    Node* pausedChild = child(paused);
    Node* loose = Node::create();
    // It has no parent, so without this the pool would free it at the end of the first frame and
    // the release at the end of the test would hit a dead node.
    loose->retain();
    Node* removed = child(scene);
    removed->retain();
    Node* plain = child(scene);
    listen(paused, "paused");
    listen(pausedChild, "paused child");
    listen(loose, "loose");
    listen(removed, "removed");
    listen(plain, "plain");
    paused->pause();
    // False leaves the node's listener registered, which is why it can hear touches again once the
    // node is back in the scene. The retain above keeps the node alive in between.
    removed->removeFromParentAndCleanup(false);

    h().tapView({1, 1});
    // Pausing a node freezes its own listener only.
    EXPECT_EQ(log, (Names{"plain began", "paused child began", "plain ended", "paused child ended"}));

    log.clear();
    paused->resume();
    // Added again, the node goes behind its siblings in the list, so it is drawn last and asked
    // first in the next tap.
    scene->addChild(removed);
    h().tapView({1, 1});
    EXPECT_EQ(log, (Names{"removed began", "plain began", "paused child began", "paused began", "removed ended",
                          "plain ended", "paused child ended", "paused ended"}));
    loose->release();
    removed->release();
}

TEST_F(Events, DisabledListenerIsSkipped) {
    // This switches off one listener, unlike setEnabled on the dispatcher, which locks all input.
    // The node itself stays active.
    listen(child(scene), "off")->setEnabled(false);
    listen(child(scene), "on", true);
    h().tapView({1, 1});
    EXPECT_EQ(log, (Names{"on began", "on ended"}));
}

TEST_F(Events, ListenerRemovedDuringDispatchIsSafe) {
    Node* low = child(scene);
    Node* mid = child(scene);
    Node* high = child(scene);
    auto* lowListener = listen(low, "low");
    auto* midListener = listen(mid, "mid");
    auto* highListener = listen(high, "high");
    // The first one asked removes itself and the next one, then a node with a listener.
    highListener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("high began");
        dispatcher()->removeEventListener(highListener);
        dispatcher()->removeEventListener(midListener);
        // Removing null is allowed and changes nothing.
        dispatcher()->removeEventListener(nullptr);
        return true;
    };
    lowListener->onTouchMoved = [&](Touch*, Event*) {
        log.push_back("low moved");
        // Removal with cleanup takes the listener along with the node, in the middle of the touch
        // that the node had claimed.
        low->removeFromParent();
    };
    touchAndDrag();
    // "high" claimed the touch but was gone before the move, "mid" was removed before its turn,
    // and "low" lost its listener during the move, so nobody is left to get the end.
    EXPECT_EQ(log, (Names{"high began", "low began", "low moved"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
    h().tapView({1, 1});
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(Events, NodeRemovedWithoutCleanupDuringDispatchGetsNoMore) {
    Node* first = child(scene, 1);
    Node* second = child(scene, 0);
    // Keeps the node alive after it is detached, so the test covers a living node outside the
    // scene and not a freed one.
    second->retain();
    auto* l = listen(first, "first");
    listen(second, "second");
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("first began");
        // The listener is still registered and next in line for this same began. Being in the
        // running scene is therefore checked at the moment of delivery, not just when the order is
        // built.
        second->removeFromParentAndCleanup(false);
        return true;
    };
    h().tapView({1, 1});
    EXPECT_EQ(log, (Names{"first began", "first ended"}));
    second->release();
}

TEST_F(Events, FreeingANodeDropsItsListeners) {
    Node* node = child(scene);
    listen(node, "node");
    // Without this frame the pool would still hold a reference, the removal below would not free
    // the node, and the listener count would stay at 1.
    h().step();  // out of the pool: the scene holds the only reference
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);
    // No cleanup: only the node's end takes its listener away.
    node->removeFromParentAndCleanup(false);
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
    h().tapView({1, 1});
    EXPECT_TRUE(log.empty());
}

TEST_F(Events, TouchCarriesGLAndViewLocations) {
    Node* node = child(scene);
    std::vector<Vec2> gl, view, deltas;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        gl.push_back(t->getLocation());
        view.push_back(t->getLocationInView());
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) {
        deltas.push_back(t->getDelta());
        // The start stays at the began position while the touch moves. It is in GL space: with a
        // height of 1024, view y 100 becomes 1024 - 100 = 924.
        EXPECT_EQ(t->getStartLocation(), Vec2(100, 924));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    dispatcher()->queueTouch(TouchPhase::Began, {100, 100});
    dispatcher()->queueTouch(TouchPhase::Moved, {110, 90});
    dispatcher()->queueTouch(TouchPhase::Ended, {110, 90});
    // One frame delivers the whole queue, in order.
    h().step();
    // An assertion that stops the test, because the next lines index into the vectors.
    ASSERT_EQ(gl.size(), 1u);
    EXPECT_EQ(gl[0], Vec2(100, 924));  // y up in GL space
    EXPECT_EQ(view[0], Vec2(100, 100));
    // The finger goes from view (100, 100) to (110, 90), in GL space from (100, 924) to (110,
    // 934). The view y falls by 10, so the GL delta is +10.
    EXPECT_EQ(deltas, (std::vector<Vec2>{{10, 10}}));
    EXPECT_FALSE(dispatcher()->isTouchDown());
}

TEST_F(Events, NewTouchCancelsAnUnfinishedOne) {
    listen(child(scene), "node");
    h().touchDown(nullptr, {5, 5});
    // Only one touch is tracked at a time. A second began while the first is open closes the first
    // with a cancel, so the listener never has two open touches and can undo what the first one
    // started.
    h().touchDown(nullptr, {6, 6});
    h().touchUp(nullptr, {6, 6});
    EXPECT_EQ(log, (Names{"node began", "node cancelled", "node began", "node ended"}));
}

TEST_F(Events, StrayMovesAndEndsWithoutABeganAreIgnored) {
    listen(child(scene), "node");
    // With no open touch there is no listener that has claimed one, so a move or an end has
    // nowhere to go.
    h().touchMove(nullptr, {5, 5});
    h().touchUp(nullptr, {5, 5});
    EXPECT_TRUE(log.empty());
}

TEST_F(Events, KeyReleaseWithTheBackKey) {
    Names keys;
    auto* k = EventListenerKeyboard::create();
    k->onKeyPressed = [&](KeyCode code, Event*) { keys.push_back("pressed " + std::to_string(int(code))); };
    k->onKeyReleased = [&](KeyCode code, Event*) { keys.push_back("released " + std::to_string(int(code))); };
    dispatcher()->addEventListenerWithSceneGraphPriority(k, child(scene));
    h().pressBack();
    EXPECT_EQ(keys, (Names{"pressed 6", "released 6"}));
    // Pins the number itself, since the expected texts here and in the input lock test spell it
    // out.
    EXPECT_EQ(static_cast<int>(KeyCode::KEY_BACK), 6);
}

TEST_F(Events, KeyListenersOfPausedNodesAndTouchListenersIgnoreKeys) {
    Node* node = child(scene);
    listen(node, "touch");
    Names keys;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode, Event*) { keys.push_back("key"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(k, node);
    // One pause on the node silences its keyboard listener. The touch listener sits on the same
    // node to show that keys are not passed to it even after the resume.
    node->pause();
    h().pressBack();
    EXPECT_TRUE(keys.empty());
    node->resume();
    h().pressBack();
    // A single entry, although back was pressed twice: the key sent during the pause was dropped,
    // not saved up.
    EXPECT_EQ(keys, (Names{"key"}));
    EXPECT_TRUE(log.empty());
}

TEST_F(Events, FixedPriorityListenersComeBeforeOrAfterTheSceneGraph) {
    listen(child(scene), "graph");
    auto fixed = [this](const std::string& name, int priority) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name);
            // Declines, so a fixed listener logs once and does not hold the touch.
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
    };
    // Registered out of order on purpose. Lower numbers come first, and the scene graph sits
    // between the negative and the positive ones: -10, -5, graph, 5.
    fixed("after", 5);
    fixed("before", -5);
    fixed("first", -10);
    // Just the down, so the log holds one entry for each listener asked.
    h().touchDown(nullptr, {1, 1});
    EXPECT_EQ(log, (Names{"first", "before", "graph began", "after"}));
}

TEST_F(Events, ListenerCannotBeRegisteredTwice) {
    Node* node = child(scene);
    auto* l = listen(node, "node");
    // The second call is ignored. If it were stored, the count would be 2 and the tap below would
    // log its phases twice.
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);
    h().tapView({1, 1});
    EXPECT_EQ(log, (Names{"node began", "node ended"}));
}

// A plain TEST, because the fixture gives one harness per test and this one needs two in a row.
// The inner block ends the first harness before the second is built.
TEST(EventsAcrossHarnesses, QueuedInputDoesNotLeakIntoTheNextTest) {
    {
        harness::Harness first;
        Director::getInstance()->getEventDispatcher()->queueTouch(TouchPhase::Began, {1, 1});
        // Leaves two kinds of leftovers: the line above puts a touch in the queue, and this one
        // bypasses the queue and opens a touch at once.
        Director::getInstance()->getEventDispatcher()->dispatchTouch(TouchPhase::Began, {2, 2});
    }
    harness::Harness second;
    Scene* scene = runNewScene();
    Names log;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("began");
        return true;
    };
    l->onTouchCancelled = [&](Touch*, Event*) { log.push_back("cancelled"); };
    l->onTouchEnded = [&](Touch*, Event*) { log.push_back("ended"); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->hasQueued());
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isTouchDown());
    second.step();
    // A leaked queue would have given the new listener a began in the step above and an end here.
    // With clean state this is a stray end, and the log stays empty.
    second.touchUp(nullptr, {1, 1});
    EXPECT_TRUE(log.empty());
}

}  // namespace
