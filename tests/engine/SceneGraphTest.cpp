// Draw order, opacity, visibility, the running state and ownership of the scene graph.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;
using Names = std::vector<std::string>;

// Builds small node trees out of probes, which write what happens to them into one shared journal,
// and compares the journal with the expected sequence of names. Draw order is read by visiting a
// root directly with a recording renderer, so those tests need no running scene. The tests on the
// running state, timers and touches go through the director and advance frames by hand, since
// nodes only enter, tick and act under a running scene. Ownership tests read the journal's free
// entries, which makes the moment of each retain, release and pool drain matter.
class SceneGraph : public EngineTest {
protected:
    // All probes get the same journal pointer, so entries from different nodes land in one
    // sequence and their relative order can be compared.
    Probe* probe(const std::string& name) { return Probe::create(name, &journal); }
    // Clears the journal first, so one test can ask for the order repeatedly after each change.
    // Entries of other kinds are lost as well: read any enter, exit or free entries before calling
    // this.
    Names drawOrder(Node* root) {
        journal.clear();
        RecordingRenderer renderer;
        root->visit(renderer, AffineTransform::IDENTITY);
        return entries(journal, "draw");
    }
};

// --- draw order ------------------------------------------------------------------------------

TEST_F(SceneGraph, EqualZDrawsInTheOrderOfAdding) {
    Probe* root = probe("root");
    for (const char* name : {"a", "b", "c", "d"}) root->addChild(probe(name));
    EXPECT_EQ(drawOrder(root), (Names{"root", "a", "b", "c", "d"}));
}

// Children with a negative z come before the parent, the rest after it. Here the sequence is -5,
// -1, the root itself, 0, 0, 1, 2, and the two zeros keep the order in which they were added.
TEST_F(SceneGraph, LocalZThenOrderOfAdding) {
    Probe* root = probe("root");
    root->addChild(probe("z2"), 2);
    root->addChild(probe("z0 first"), 0);
    root->addChild(probe("z1"), 1);
    root->addChild(probe("z0 second"), 0);
    root->addChild(probe("z-1"), -1);
    root->addChild(probe("z-5"), -5);
    EXPECT_EQ(drawOrder(root), (Names{"z-5", "z-1", "root", "z0 first", "z0 second", "z1", "z2"}));
}

TEST_F(SceneGraph, NegativeZDrawsBehindItsParentOnly) {
    Probe* root = probe("root");
    Probe* parent = probe("parent");
    root->addChild(probe("before"));
    root->addChild(parent);
    // The -1 is compared only with siblings under the same parent. It cannot move the node out of
    // the parent's slot in the root's own order.
    parent->addChild(probe("behind parent"), -1);
    parent->addChild(probe("over parent"), 0);
    root->addChild(probe("after"));
    // Behind its parent, yet still over the parent's earlier siblings.
    EXPECT_EQ(drawOrder(root), (Names{"root", "before", "behind parent", "parent", "over parent", "after"}));
}

// Adding without a z argument must not reset the child to 0: the -3 set beforehand survives and
// puts the node behind its new parent.
TEST_F(SceneGraph, AddChildKeepsAZSetBefore) {
    Probe* root = probe("root");
    Probe* low = probe("low");
    low->setLocalZOrder(-3);
    root->addChild(probe("plain"));
    root->addChild(low);
    EXPECT_EQ(drawOrder(root), (Names{"low", "root", "plain"}));
    EXPECT_EQ(low->getLocalZOrder(), -3);
}

TEST_F(SceneGraph, ReorderChildMovesBehindOrAfterItsNewPeers) {
    Probe* root = probe("root");
    Probe* a = probe("a");
    Probe* b = probe("b");
    Probe* c = probe("c");
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    // Raising a to 1 leaves b and c at 0 in their old order, so a moves from first to last.
    root->reorderChild(a, 1);
    EXPECT_EQ(drawOrder(root), (Names{"root", "b", "c", "a"}));
    root->reorderChild(c, -1);
    EXPECT_EQ(drawOrder(root), (Names{"c", "root", "b", "a"}));
    // Back to z 0 after b: the reordered node comes after peers already there.
    c->setLocalZOrder(0);
    // The node now ties with b at 0 and follows it, but still precedes a, which has stayed at 1
    // since the first reorder.
    EXPECT_EQ(drawOrder(root), (Names{"root", "b", "c", "a"}));
    EXPECT_EQ(c->getLocalZOrder(), 0);
}

TEST_F(SceneGraph, GetChildByTagAndName) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    b->setName("bee");
    // The third argument is the tag. Tag and z are independent, which is why the z of b is checked
    // separately below.
    root->addChild(a, 0, 7);
    root->addChild(b, 3, 8);
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByTag(8), b);
    EXPECT_EQ(b->getLocalZOrder(), 3);
    EXPECT_EQ(root->getChildByTag(9), nullptr);
    EXPECT_EQ(root->getChildByName("bee"), b);
    EXPECT_EQ(root->getChildByName("wasp"), nullptr);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

// The front node is added first but has the higher z, so a walk in plain insertion order would
// fail here. The root is visited between its negative and non-negative children, and a subtree is
// finished before the walk moves on.
TEST_F(SceneGraph, ForEachInTreeWalksInDrawOrder) {
    Node* root = Node::create();
    root->setName("root");
    Node* back = Node::create();
    back->setName("back");
    Node* front = Node::create();
    front->setName("front");
    Node* frontChild = Node::create();
    frontChild->setName("front child");
    root->addChild(front, 1);
    root->addChild(back, -1);
    front->addChild(frontChild);
    Names walked;
    root->forEachInTree([&](Node* n) { walked.push_back(n->getName()); });
    EXPECT_EQ(walked, (Names{"root", "back", "front", "front child"}));
}

TEST_F(SceneGraph, AChildCannotHaveTwoParents) {
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child);
    // The second add is refused rather than treated as a move: the child stays with its first
    // parent. To move a node, remove it from the old parent first.
    second->addChild(child);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    // Adding null is ignored and leaves the child count as it was.
    first->addChild(nullptr);
    EXPECT_EQ(first->getChildrenCount(), 1u);
}

// --- drawing: transforms, opacity, visibility --------------------------------------------------

TEST_F(SceneGraph, ChildrenDrawWithTheParentsTransform) {
    Probe* root = probe("root");
    root->setPosition(100, 50);
    root->setScale(2);
    Probe* child = probe("child");
    child->setPosition(10, 10);
    root->addChild(child);
    RecordingRenderer renderer;
    // The transform passed in applies outside the root's own: the root's origin lands at (100, 50
    // + 7). The child's point (1, 0) becomes (11, 10) in the root, doubles to (22, 20), and moves
    // by (100, 57) to (122, 77).
    root->visit(renderer, AffineTransform::translation(0, 7));
    expectNear(root->lastDrawTransform.apply({0, 0}), {100, 57});
    expectNear(child->lastDrawTransform.apply({1, 0}), {122, 77});
}

TEST_F(SceneGraph, SpritesReachTheRendererInDrawOrder) {
    std::vector<Texture2D*> textures;
    // One texture per sprite, because the recorded quads carry no name: the texture pointer is
    // what tells which sprite was drawn.
    for (int i = 0; i < 4; ++i) textures.push_back(Texture2D::createWithImage(solidImage(2, 2, 0, 0, 0)));
    Sprite* parent = Sprite::createWithTexture(textures[0]);
    Sprite* front = Sprite::createWithTexture(textures[1]);
    Sprite* back = Sprite::createWithTexture(textures[2]);
    Sprite* hidden = Sprite::createWithTexture(textures[3]);
    parent->addChild(front, 2);
    parent->addChild(back, -2);
    parent->addChild(hidden, 1);
    hidden->setVisible(false);
    RecordingRenderer renderer;
    parent->visit(renderer, AffineTransform::IDENTITY);
    std::vector<const Texture2D*> drawn;
    for (const DrawQuad& q : renderer.quads) drawn.push_back(q.texture);
    EXPECT_EQ(drawn, (std::vector<const Texture2D*>{textures[2], textures[0], textures[1]}));
}

TEST_F(SceneGraph, OpacityIsAnExactByteAndNotPassedToChildren) {
    Texture2D* texture = Texture2D::createWithImage(solidImage(4, 4, 255, 255, 255));
    Sprite* parent = Sprite::createWithTexture(texture);
    Sprite* child = Sprite::createWithTexture(texture);
    Sprite* grandchild = Sprite::createWithTexture(texture);
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(254);  // the game marks disarmed buttons this way
    child->setOpacity(0);
    grandchild->setColor({10, 20, 30});

    RecordingRenderer renderer;
    parent->visit(renderer, AffineTransform::IDENTITY);
    // Even the sprite with opacity 0 submits a quad. Full transparency does not skip the node or
    // its children, unlike setVisible(false).
    ASSERT_EQ(renderer.quads.size(), 3u);
    EXPECT_EQ(renderer.quads[0].opacity, 254);
    EXPECT_EQ(renderer.quads[1].opacity, 0);
    // The grandchild keeps its default 255 under a parent of 0, so fading a whole subtree means
    // setting each node.
    EXPECT_EQ(renderer.quads[2].opacity, 255);
    EXPECT_EQ(renderer.quads[2].color, (Color3B{10, 20, 30}));
    EXPECT_EQ(renderer.quads[0].color, Color3B::WHITE);
    EXPECT_EQ(parent->getOpacity(), 254);
}

TEST_F(SceneGraph, HiddenNodesDrawNothingButKeepTheirGeometry) {
    Probe* root = probe("root");
    Probe* hidden = probe("hidden");
    hidden->setContentSize({10, 10});
    hidden->setPosition(5, 5);
    // This child's own visible flag stays on; it is skipped because the visit stops at its hidden
    // parent.
    hidden->addChild(probe("hidden child"));
    root->addChild(hidden);
    root->addChild(probe("shown"));
    hidden->setVisible(false);
    EXPECT_EQ(drawOrder(root), (Names{"root", "shown"}));
    expectNear(hidden->getBoundingBox(), Rect(5, 5, 10, 10));
    hidden->setVisible(true);
    EXPECT_EQ(drawOrder(root), (Names{"root", "hidden", "hidden child", "shown"}));
}

TEST_F(SceneGraph, HiddenNodesStillGetTouches) {
    Scene* scene = runNewScene();
    Node* hidden = Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden);
    int began = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    // Counts the call and returns true, so the listener claims the touch.
    listener->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, hidden);
    h().tapView({100, 100});
    EXPECT_EQ(began, 1);
}

// --- running state -----------------------------------------------------------------------------

TEST_F(SceneGraph, EnterAndExitReachTheWholeSubtree) {
    Scene* scene = Scene::create();
    Probe* parent = probe("parent");
    parent->addChild(probe("child"));
    scene->addChild(parent);
    EXPECT_FALSE(parent->isRunning());
    // Being added to a scene that is not running triggers no enter; that waits until the director
    // runs the scene.
    EXPECT_TRUE(entries(journal, "enter").empty());

    director()->runWithScene(scene);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(parent->getChildren()[0]->isRunning());
    EXPECT_EQ(entries(journal, "enter"), (Names{"parent", "child"}));

    // Added to a running node: enters at once, with its own children.
    Probe* late = probe("late");
    late->addChild(probe("late child"));
    parent->addChild(late);
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(entries(journal, "enter"), (Names{"parent", "child", "late", "late child"}));

    journal.clear();
    // Removal drops the parent's reference, so this one keeps the node valid for the checks that
    // follow.
    late->retain();
    late->removeFromParentAndCleanup(false);
    EXPECT_FALSE(late->isRunning());
    EXPECT_EQ(entries(journal, "exit"), (Names{"late", "late child"}));
    late->release();
}

TEST_F(SceneGraph, ANodeOutsideTheRunningSceneIsNotRunning) {
    runNewScene();
    Node* loose = Node::create();
    Node* child = Node::create();
    loose->addChild(child);
    EXPECT_FALSE(loose->isRunning());
    EXPECT_FALSE(child->isRunning());
    // Never having entered a running scene is enough to count as frozen, with no call to pause().
    EXPECT_TRUE(child->isFrozen());
}

TEST_F(SceneGraph, TimersAndActionsAddedBeforeTheSceneRunsStartWhenItEnters) {
    Scene* scene = Scene::create();
    scene->retain();  // frames pass before it runs
    Node* node = Node::create();
    scene->addChild(node);
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 0.1f, "once");
    auto* action = CountingAction::create();
    node->runAction(action);

    // These frames must not count towards the 0.1 s delay, or the timer would fire as soon as the
    // scene starts.
    h().step(30);  // no scene runs yet: nothing moves
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(action->steps, 0);

    director()->runWithScene(scene);
    // Five frames are too short for the 0.1 s delay and the sixth completes it, which fits 60
    // frames a second: 5/60 is about 0.083 s, 6/60 is 0.1 s. The action has no delay and steps on
    // each of the five.
    h().step(5);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(action->steps, 5);
    h().step(1);
    EXPECT_EQ(fired, 1);
    scene->release();
}

TEST_F(SceneGraph, TimersAndActionsOfALateChildStartWhenItIsAdded) {
    Scene* scene = runNewScene();
    Node* node = Node::create();
    // The node spends frames outside any parent, both before it is added and between removals, so
    // the test holds its own reference until the end.
    node->retain();
    int fired = 0;
    // An interval of 0 fires once per frame, so the count equals the number of frames stepped
    // while the node is running.
    node->schedule([&](float) { ++fired; }, 0, "every frame");
    auto* action = CountingAction::create();
    node->runAction(action);
    h().step(10);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(action->steps, 0);

    scene->addChild(node);
    h().step(3);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(action->steps, 3);

    // Taken out without cleanup: frozen, then resumed when it returns.
    node->removeFromParentAndCleanup(false);
    h().step(3);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(action->steps, 3);
    scene->addChild(node);
    // Counting continues from 3 to 5: the three frames spent outside the scene are neither counted
    // nor made up for.
    h().step(2);
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(action->steps, 5);

    // Removed with cleanup: its timers and actions are gone for good.
    node->removeFromParent();
    // Returning to the scene does not bring back what cleanup removed, so both counters stay at 5.
    // A node that should resume must be taken out with cleanup set to false.
    scene->addChild(node);
    h().step(3);
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(node->isScheduled("every frame"));
    node->release();
}

TEST_F(SceneGraph, PausedNodeFreezesOnlyItself) {
    Scene* scene = runNewScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    auto* parentAction = CountingAction::create();
    auto* childAction = CountingAction::create();
    parent->runAction(parentAction);
    child->runAction(childAction);
    int parentTicks = 0;
    parent->schedule([&](float) { ++parentTicks; }, 0, "tick");

    parent->pause();
    EXPECT_TRUE(parent->isPaused());
    h().step(4);
    EXPECT_EQ(parentAction->steps, 0);
    EXPECT_EQ(parentTicks, 0);
    // The child has its own paused state and ran through all four frames; pausing a subtree means
    // pausing each node in it.
    EXPECT_EQ(childAction->steps, 4);

    // Actions and timers added while paused wait as well.
    int laterTicks = 0;
    parent->schedule([&](float) { ++laterTicks; }, 0, "later");
    h().step(2);
    EXPECT_EQ(laterTicks, 0);

    parent->resume();
    // Six frames passed while paused, yet each counter reads 2 afterwards: resuming starts from
    // the next frame without catching up.
    h().step(2);
    EXPECT_EQ(parentAction->steps, 2);
    EXPECT_EQ(parentTicks, 2);
    EXPECT_EQ(laterTicks, 2);
}

// --- ownership ---------------------------------------------------------------------------------

TEST_F(SceneGraph, ParentsRetainChildrenAndRemovalFreesThem) {
    Probe* root = probe("root");
    root->retain();
    root->addChild(probe("kept"));
    Probe* removed = probe("removed");
    root->addChild(removed);
    // Drops the references held by the pool since creation. From here the root lives on the test's
    // retain and its children on the root's reference alone, so a removal frees at once.
    AutoreleasePool::drain();
    EXPECT_TRUE(entries(journal, "free").empty());

    root->removeChild(removed);
    EXPECT_EQ(entries(journal, "free"), (Names{"removed"}));
    root->release();
    // The journal was not cleared, so the earlier removal is still listed. The root is logged
    // before its child, because it lets go of its children only while being destroyed itself.
    EXPECT_EQ(entries(journal, "free"), (Names{"removed", "root", "kept"}));
}

TEST_F(SceneGraph, RemovingANodeFromItsOwnTimerIsSafe) {
    Scene* scene = runNewScene();
    Probe* doomed = probe("doomed");
    scene->addChild(doomed);
    // The callback removes the node that owns the running timer, and with cleanup, so both must
    // outlive the call. The captured pointer is not used after the removal, and the test does not
    // touch it after stepping, since the node is freed by then.
    doomed->scheduleOnce([doomed](float) { doomed->removeFromParent(); }, 0, "bye");
    doomed->addChild(probe("doomed child"));
    h().step(2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(entries(journal, "free"), (Names{"doomed", "doomed child"}));
}

}  // namespace
