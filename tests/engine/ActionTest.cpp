/*
 * Runs actions on nodes of a live scene, frame by frame, and checks where the nodes end up, on
 * which frame, and in what order callbacks fire. The fixture supplies one node at (10, 20) and a
 * journal that callbacks write to; h().step(n) runs n frames of 1/60 s, while advance() runs one
 * frame of a chosen length. Ends are compared exactly, since an action must land on its target and
 * not merely near it. Two parameterised suites cover the end state of many kinds of action, and
 * stopping or removing a node from inside its own callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/actions/Actions.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace engine;
using enginetest::expectNear;
using enginetest::Probe;

// Everything an action can change on a node, compared exactly.
struct State {
    Vec2 position;
    float scaleX = 1, scaleY = 1;
    float rotationX = 0, rotationY = 0;
    uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
    bool visible = true;

    // Floats are compared without tolerance, and a field added later takes part by itself.
    bool operator==(const State&) const = default;
};

// The values must stand in the order of State's fields; nothing but that order ties them together.
State read(const Node* node) {
    return {node->getPosition(), node->getScaleX(),      node->getScaleY(), node->getRotationSkewX(),
            node->getRotationSkewY(), node->getOpacity(), node->getColor(),  node->isVisible()};
}

// The test framework calls this to print a State in a failure. The byte values are cast to int
// because they would print as characters otherwise.
void PrintTo(const State& s, std::ostream* os) {
    *os << "pos (" << s.position.x << ", " << s.position.y << ") scale (" << s.scaleX << ", " << s.scaleY
        << ") rot (" << s.rotationX << ", " << s.rotationY << ") opacity " << int(s.opacity) << " colour ("
        << int(s.color.r) << ", " << int(s.color.g) << ", " << int(s.color.b) << ") "
        << (s.visible ? "visible" : "hidden");
}

// A running scene with one plain node at (10, 20), and a journal for callbacks.
class ActionTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = enginetest::runNewScene();
        node = Node::create();
        node->setPosition(10, 20);
        scene->addChild(node);
    }

    // Steps one frame of any length.
    static void advance(float dt) { Director::getInstance()->mainLoop(dt); }

    // The text is copied into the callback, which runs long after the caller's string may be gone.
    CallFunc* note(const std::string& text) {
        return CallFunc::create([this, text] { journal.push_back(text); });
    }
    // Appends the director's frame count. Expectations such as "faded@60" after 60 steps rely on
    // that count being zero when the test starts.
    CallFunc* noteWithFrame(const std::string& text) {
        return CallFunc::create([this, text] {
            journal.push_back(text + "@" + std::to_string(Director::getInstance()->getTotalFrames()));
        });
    }

    // Plain pointers: the running scene keeps the node alive, so a test that removes it must not
    // use `node` afterwards.
    Scene* scene = nullptr;
    Node* node = nullptr;
};

// --- exact ends --------------------------------------------------------------------------------

struct EndCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    // May be empty, which leaves the node as the fixture made it.
    std::function<void(Node*)> setup;  // the start state, before the action
    // A function rather than an action, because the table is built before the engine has been set
    // up for a test.
    std::function<Action*()> make;
    // The duration times 60: 0.7 s gives 42. An action without length still needs one frame.
    int frames;                          // the frame on which it must end
    std::function<void(State&)> expect;  // the end state, as a change of the start state
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ActionEnds : public ActionTest, public ::testing::WithParamInterface<EndCase> {};

// The expected end is worked out from the start state, so a field the case does not name must come
// through unchanged.
TEST_P(ActionEnds, EndsExactlyOnItsLastFrame) {
    const EndCase& c = GetParam();
    if (c.setup) c.setup(node);
    State expected = read(node);
    c.expect(expected);
    node->runAction(c.make());
    // Checks the frame before the last; an action that ends on frame 1 has none.
    if (c.frames > 1) {
        h().step(c.frames - 1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "ended early";
    }
    h().step();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "did not end on frame " << c.frames;
    EXPECT_EQ(read(node), expected);
    // A few frames more, to catch an action that goes on writing to the node after its end.
    h().step(5);
    EXPECT_EQ(read(node), expected) << "changed after its end";
}

// A row's numbers follow from the start state: MoveBy takes (10, 20) by (30, -20) to (40, 0).
// TintBy is held to the byte range: 200 + 100 gives 255, 100 - 300 gives 0 and 50 + 7 gives 57.
const EndCase kEndCases[] = {
    // Start and end chosen so that start + (end - start) · 1 misses the end in float.
    {"MoveTo", [](Node* n) { n->setPosition(10.1f, 10.3f); }, [] { return MoveTo::create(0.5f, {0.3f, -0.7f}); },
     30, [](State& s) { s.position = {0.3f, -0.7f}; }},
    {"MoveBy", {}, [] { return MoveBy::create(0.7f, {30, -20}); }, 42, [](State& s) { s.position = {40, 0}; }},
    {"MoveToZeroDuration", {}, [] { return MoveTo::create(0, {-5, 7}); }, 1, [](State& s) { s.position = {-5, 7}; }},
    {"ScaleTo", {}, [] { return ScaleTo::create(0.3f, 1.1f); }, 18,
     [](State& s) { s.scaleX = s.scaleY = 1.1f; }},
    {"ScaleToXY", {}, [] { return ScaleTo::create(0.5f, 1.1f, 0.9f); }, 30,
     [](State& s) { s.scaleX = 1.1f, s.scaleY = 0.9f; }},
    {"ScaleToZero", {}, [] { return ScaleTo::create(0, 0); }, 1, [](State& s) { s.scaleX = s.scaleY = 0; }},
    {"ScaleBy", [](Node* n) { n->setScale(0.5f, 2); }, [] { return ScaleBy::create(0.3f, 3, 0.25f); }, 18,
     [](State& s) { s.scaleX = 1.5f, s.scaleY = 0.5f; }},
    {"RotateBy", {}, [] { return RotateBy::create(0.25f, 2160); }, 15,
     [](State& s) { s.rotationX = s.rotationY = 2160; }},
    {"RotateByXY", {}, [] { return RotateBy::create(0.5f, 10, -20); }, 30,
     [](State& s) { s.rotationX = 10, s.rotationY = -20; }},
    {"RotateTo", [](Node* n) { n->setRotation(350); }, [] { return RotateTo::create(0.3f, 10); }, 18,
     [](State& s) { s.rotationX = s.rotationY = 10; }},
    {"RotateToXY", {}, [] { return RotateTo::create(0.3f, 65, -45); }, 18,
     [](State& s) { s.rotationX = 65, s.rotationY = -45; }},
    {"FadeTo255", [](Node* n) { n->setOpacity(0); }, [] { return FadeTo::create(0.7f, 255); }, 42,
     [](State& s) { s.opacity = 255; }},
    {"FadeTo", {}, [] { return FadeTo::create(12, 200); }, 720, [](State& s) { s.opacity = 200; }},
    {"FadeIn", [](Node* n) { n->setOpacity(3); }, [] { return FadeIn::create(0.5f); }, 30,
     [](State& s) { s.opacity = 255; }},
    {"FadeOut", {}, [] { return FadeOut::create(0.1f); }, 6, [](State& s) { s.opacity = 0; }},
    {"TintTo", {}, [] { return TintTo::create(0.6f, 254, 254, 254); }, 36,
     [](State& s) { s.color = {254, 254, 254}; }},
    {"TintBy", [](Node* n) { n->setColor({200, 100, 50}); }, [] { return TintBy::create(0.5f, 100, -300, 7); }, 30,
     [](State& s) { s.color = {255, 0, 57}; }},
    {"JumpTo", {}, [] { return JumpTo::create(0.5f, {300.5f, 40.25f}, 50, 3); }, 30,
     [](State& s) { s.position = {300.5f, 40.25f}; }},
    {"JumpByInPlace", {}, [] { return JumpBy::create(0.2f, {0, 0}, 30, 1); }, 12, [](State&) {}},
    {"DelayTime", {}, [] { return DelayTime::create(1); }, 60, [](State&) {}},
    {"Place", {}, [] { return Place::create({3, 4}); }, 1, [](State& s) { s.position = {3, 4}; }},
    {"Hide", {}, [] { return Hide::create(); }, 1, [](State& s) { s.visible = false; }},
    {"Show", [](Node* n) { n->setVisible(false); }, [] { return Show::create(); }, 1,
     [](State& s) { s.visible = true; }},
    {"EaseBackOutScale", {}, [] { return EaseBackOut::create(ScaleTo::create(0.3f, 1.1f)); }, 18,
     [](State& s) { s.scaleX = s.scaleY = 1.1f; }},
    {"EaseBackInMove", {}, [] { return EaseBackIn::create(MoveTo::create(0.5f, {65, 965.5f})); }, 30,
     [](State& s) { s.position = {65, 965.5f}; }},
    {"SequenceOfMoves", {},
     [] { return Sequence::create(MoveTo::create(0.1f, {50, 50}), MoveBy::create(0.2f, {10, 0})); }, 18,
     [](State& s) { s.position = {60, 50}; }},
    {"SequenceStartsEachPartWhenReached", {},
     [] {
         // A relative part must read its start when its turn comes. The scale goes to 2 and then
         // times 1.5 to 3; had ScaleBy read its start at the beginning, it would have worked from
         // 1. Four parts of 0.1 s make 24 frames.
         return Sequence::create(ScaleTo::create(0.1f, 2), ScaleBy::create(0.1f, 1.5f), RotateTo::create(0.1f, 90),
                                 RotateBy::create(0.1f, 45));
     },
     24,
     [](State& s) {
         s.scaleX = s.scaleY = 3;
         // 90 from the absolute turn plus 45 from the relative one.
         s.rotationX = s.rotationY = 135;
     }},
    {"LongSequenceEndsExactly", [](Node* n) { n->setPosition(10.1f, 10.3f); },
     [] { return Sequence::create(DelayTime::create(10), MoveTo::create(0.1f, {0.3f, -0.7f})); }, 606,
     [](State& s) { s.position = {0.3f, -0.7f}; }},
    {"SpawnHoldsItsShorterParts", {},
     [] { return Spawn::create(MoveBy::create(0.1f, {10, 0}), ScaleTo::create(0.5f, 2)); }, 30,
     [](State& s) {
         // The move is over on frame 6 and must hold its end while the scale goes on to frame 30.
         s.position = {20, 20};
         s.scaleX = s.scaleY = 2;
     }},
    {"SpawnGroup", {},
     [] {
         // The ease runs past the end on its way, and still the three parts must land exactly on
         // frame 15.
         return EaseBackOut::create(Spawn::create(ScaleTo::create(0.25f, 0.8f), MoveTo::create(0.25f, {500, 600}),
                                                  RotateBy::create(0.25f, 2160)));
     },
     15,
     [](State& s) {
         s.scaleX = s.scaleY = 0.8f;
         s.position = {500, 600};
         s.rotationX = s.rotationY = 2160;
     }},
    {"SpawnOfUnequalParts", {},
     [] { return Spawn::create(FadeTo::create(0.1f, 0), MoveTo::create(0.5f, {1, 2})); }, 30,
     [](State& s) {
         // Faded out by frame 6, the node has to stay at 0 for the 24 frames the move still needs.
         s.opacity = 0;
         s.position = {1, 2};
     }},
    {"Repeat", {}, [] { return Repeat::create(MoveBy::create(0.1f, {10, 0}), 3); }, 18,
     [](State& s) { s.position = {40, 20}; }},
    {"RepeatOfPulse", {},
     [] { return Repeat::create(Sequence::create(ScaleTo::create(0.5f, 0.9f), ScaleTo::create(0.5f, 1)), 2); },
     120, [](State&) {}},
};

// Uses the case's name instead of its index, so a failure or a filter names the kind of action.
INSTANTIATE_TEST_SUITE_P(Kinds, ActionEnds, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- one running action ------------------------------------------------------------------------

TEST_F(ActionTest, SequenceCountsAsOneRunningActionEvenDuringItsLastCallback) {
    std::vector<std::size_t> seen;
    // Lasts 0.3 s, which is 18 frames. The callback is the last part, so what it sees is the
    // moment just before the sequence is taken off the node.
    node->runAction(Sequence::create(MoveBy::create(0.2f, {5, 0}), DelayTime::create(0.1f),
                                     CallFunc::create([&] { seen.push_back(node->getNumberOfRunningActions()); })));
    node->runAction(Spawn::create(FadeOut::create(0.1f), Sequence::create(DelayTime::create(0.1f), note("spawn"))));
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    h().step(6);
    EXPECT_EQ(journal, std::vector<std::string>{"spawn"});
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "the group ended with its callback";
    // Makes 18 frames in all, the end of the first sequence.
    h().step(12);
    EXPECT_EQ(seen, std::vector<std::size_t>{1u});
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverCallbackSeesItselfRunning) {
    std::vector<std::size_t> seen;
    node->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([&] { seen.push_back(node->getNumberOfRunningActions()); }))));
    // Two loops of six frames, and the callback sees one running action in both.
    h().step(12);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1u, 1u}));
}

// --- time -------------------------------------------------------------------------------------

TEST_F(ActionTest, SequenceStepCrossingSeveralPartsCarriesLeftoverTime) {
    node->runAction(Sequence::create(MoveBy::create(0.1f, {10, 0}), note("a"), MoveBy::create(0.1f, {0, 10}),
                                     note("b"), MoveBy::create(0.2f, {0, 100}), note("c")));
    advance(0.25f);  // first move done, second done, third a quarter in
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    // x is 10 + 10. y is 20 + 10 from the second move, plus 25 because the third has used the
    // remaining 0.05 s of its 0.2 s.
    expectNear(node->getPosition(), {20, 55});
    advance(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c"}));
    // However long the step, the last part stops at its own end: 30 + 100 is 130.
    EXPECT_EQ(node->getPosition(), Vec2(20, 130));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SequenceOfInstantsCompletesInOneStep) {
    // Instant parts and parts of zero duration are passed in order within one step, so the Show
    // undoes the Hide that came before it.
    node->runAction(Sequence::create(Place::create({1, 2}), Hide::create(), note("a"), Show::create(),
                                     MoveTo::create(0, {7, 8}), ScaleTo::create(0, 0), DelayTime::create(0), note("b")));
    h().step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_EQ(node->getScale(), 0);
    EXPECT_TRUE(node->isVisible());
}

// With no length there is no time to use up. A counted repeat can finish in one step, but an
// endless one has to stop after one round or the frame would never end.
TEST_F(ActionTest, ZeroLengthRepeatsRunEveryTimeWithoutHanging) {
    node->runAction(Repeat::create(note("r"), 3));
    int loops = 0;
    node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++loops; }), Place::create({0, 0}))));
    h().step();
    EXPECT_EQ(journal, (std::vector<std::string>{"r", "r", "r"}));
    EXPECT_EQ(loops, 1);
    h().step(4);
    EXPECT_EQ(loops, 5) << "a loop of no length runs once a frame";
}

TEST_F(ActionTest, CallbackChainsEndOnTheFrameTheirTimesAddUpTo) {
    // An action started from a callback starts counting on the next frame, so the times of
    // a chain of chains add up as a person reads them: 0.5 s + 0.5 s ends on frame 60.
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                         // Runs from the callback on frame 30. If the new sequence
                                         // also counted that frame, the note would come on frame
                                         // 59.
                                         node->runAction(Sequence::create(FadeTo::create(0.5f, 0), noteWithFrame("faded")));
                                     })));
    h().step(60);
    EXPECT_EQ(journal, std::vector<std::string>{"faded@60"});
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTest, RepeatForeverCallsItsCallbackOncePerLoop) {
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }))));
    h().step(60);
    EXPECT_EQ(calls, 10);
    // 0.35 s is three loops of 0.1 s with 0.05 s to spare.
    advance(0.35f);  // one long frame crosses three more loop ends
    EXPECT_EQ(calls, 13);
    // The spare 0.05 s and two frames make about 0.083 s, short of a loop; the third frame
    // completes it.
    h().step(2);
    EXPECT_EQ(calls, 13) << "the leftover 0.05 s went into the next loop";
    h().step(1);
    EXPECT_EQ(calls, 14);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RepeatsRestartTheirInnerActionFromWhereTheTargetIs) {
    int calls = 0;
    // Four moves of 10 only add up to 40 if each loop starts from where the one before ended.
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++calls; })), 4));
    Node* other = Node::create();
    scene->addChild(other);
    // The title wobble: each loop scales away and back, and every loop starts from scale 1.
    other->runAction(RepeatForever::create(
        Sequence::create(EaseBackIn::create(ScaleTo::create(0.5f, 1.1f, 0.9f)), ScaleTo::create(0.5f, 1))));
    // Four loops of six frames.
    h().step(24);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(node->getPosition(), Vec2(50, 20));
    for (int loop = 1; loop <= 3; ++loop) {
        // The other node's loop takes 60 frames, and 24 of the first have already been run.
        h().step(loop == 1 ? 36 : 60);
        // Exact, so that no error can pile up from loop to loop.
        EXPECT_EQ(other->getScaleX(), 1) << "loop " << loop;
        EXPECT_EQ(other->getScaleY(), 1) << "loop " << loop;
    }
}

TEST_F(ActionTest, NestedCompositesRunTheirPartsInOrderAndOnTime) {
    node->runAction(Sequence::create(
        Spawn::create(MoveBy::create(0.2f, {10, 0}), Sequence::create(DelayTime::create(0.1f), noteWithFrame("half"))),
        noteWithFrame("spawned"),
        Repeat::create(Sequence::create(MoveBy::create(0.1f, {0, 5}), noteWithFrame("hop")), 2),
        EaseBackOut::create(Sequence::create(ScaleTo::create(0.25f, 2), noteWithFrame("big"), ScaleTo::create(0.25f, 1))),
        noteWithFrame("end")));
    h().step(60);
    // The spawn takes 12 frames and the two hops six each. "big" marks half of the eased part, yet
    // comes four frames into its thirty: the ease is at about 0.41 after three frames and 0.52
    // after four. The part still ends on time, at 24 + 30.
    EXPECT_EQ(journal, (std::vector<std::string>{"half@6", "spawned@12", "hop@18", "hop@24", "big@28", "end@54"}));
    EXPECT_EQ(node->getPosition(), Vec2(20, 30));
    EXPECT_EQ(node->getScale(), 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// --- stopping and removing from inside a callback ----------------------------------------------

enum class Stopper { StopAll, StopAction, RemoveFromParent, RemoveSelf };

// A shape of action to be stopped from within, used with each way of stopping.
struct StopCase {
    const char* name;
    // Builds the action around `stopper`, with `after` placed where it would run later in the
    // same step if nothing stopped.
    std::function<Action*(FiniteTimeAction* stopper, FiniteTimeAction* after)> wrap;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// A step of one second would reach `after` in each of these shapes, so its absence shows that the
// stop took hold at once and not on the next frame.
const StopCase kStopCases[] = {
    {"Sequence", [](auto* s, auto* a) { return Sequence::create(DelayTime::create(0.05f), s, a); }},
    {"NestedSequence", [](auto* s, auto* a) { return Sequence::create(Sequence::create(s, DelayTime::create(0)), a); }},
    {"Spawn", [](auto* s, auto* a) { return Spawn::create(Sequence::create(s, a), DelayTime::create(1)); }},
    {"Repeat", [](auto* s, auto* a) { return Repeat::create(Sequence::create(s, a), 3); }},
    {"RepeatForever", [](auto* s, auto* a) { return RepeatForever::create(Sequence::create(s, a)); }},
    {"Eased", [](auto* s, auto* a) { return EaseBackOut::create(Sequence::create(DelayTime::create(0.1f), s, a)); }},
};

// Supplies the second half of the test names below.
const char* stopperName(Stopper stopper) {
    switch (stopper) {
        case Stopper::StopAll: return "StopAll";
        case Stopper::StopAction: return "StopAction";
        case Stopper::RemoveFromParent: return "RemoveFromParent";
        case Stopper::RemoveSelf: return "RemoveSelf";
    }
    // Reached by no listed value; a function that returns a pointer still needs it.
    return "";
}

class ActionStop : public ActionTest,
                   public ::testing::WithParamInterface<std::tuple<StopCase, Stopper>> {};

TEST_P(ActionStop, InsideOwnCallbackIsSafeAndEndsTheRest) {
    const auto& [shape, stopper] = GetParam();
    // The probe writes its entering, leaving and freeing into the journal, next to the notes of
    // the actions.
    Probe* probe = Probe::create("probe", &journal);
    scene->addChild(probe);
    // Empty until the action has been built around the callback. The callback captures it by
    // reference and so finds the finished action when it runs.
    Action* top = nullptr;
    FiniteTimeAction* stop = nullptr;
    switch (stopper) {
        case Stopper::StopAll: stop = CallFunc::create([probe] { probe->stopAllActions(); }); break;
        case Stopper::StopAction: stop = CallFunc::create([probe, &top] { probe->stopAction(top); }); break;
        case Stopper::RemoveFromParent: stop = CallFunc::create([probe] { probe->removeFromParent(); }); break;
        case Stopper::RemoveSelf: stop = RemoveSelf::create(); break;
    }
    // Started with no target, this part would crash; run, it would move the probe far away.
    top = shape.wrap(stop, MoveBy::create(0, {1000, 0}));
    probe->runAction(top);
    // A second action on the same node, later in the list, must not run after removal either.
    probe->runAction(Sequence::create(DelayTime::create(0.5f), note("later")));
    advance(1.0f);  // one long step: everything would run in it if nothing stopped
    // Later frames would show an action that had only been put off.
    h().step(60);
    // A removed node is freed once the frame lets go of it.
    switch (stopper) {
        case Stopper::StopAll:
            // Stopping everything takes the second action too, hence no "later".
            EXPECT_EQ(journal, std::vector<std::string>{"enter probe"});
            break;
        case Stopper::StopAction:
            // Only the one action was stopped; the other one goes on and leaves its note.
            EXPECT_EQ(journal, (std::vector<std::string>{"enter probe", "later"}));
            break;
        case Stopper::RemoveFromParent:
        case Stopper::RemoveSelf:
            EXPECT_EQ(journal, (std::vector<std::string>{"enter probe", "exit probe", "free probe"}));
            // The probe has been freed, so the checks below the switch must not touch it.
            return;
    }
    EXPECT_EQ(probe->getNumberOfRunningActions(), 0u);
    // The part after the stop would have moved the probe by 1000.
    EXPECT_NE(probe->getPositionX(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ActionStop,
                         ::testing::Combine(::testing::ValuesIn(kStopCases),
                                            ::testing::Values(Stopper::StopAll, Stopper::StopAction,
                                                              Stopper::RemoveFromParent, Stopper::RemoveSelf)),
                         [](const auto& info) {
                             // Gives names such as SequenceStopAll, one for each pair of shape and
                             // way of stopping.
                             return std::string(std::get<0>(info.param).name) + stopperName(std::get<1>(info.param));
                         });

TEST_F(ActionTest, CallbackMayStopAndRestartItsOwnSequence) {
    // The same sequence is run again from its own callback: it must start over on the next
    // frame, not loop inside the step that restarted it.
    int calls = 0;
    // Declared before it is assigned, because the callback inside the sequence refers to the
    // sequence itself.
    Sequence* again = nullptr;
    again = Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                 ++calls;
                                 // The sequence is still running at this point, so it is taken off
                                 // the node before it is run again.
                                 node->stopAllActions();
                                 node->runAction(again);
                             }),
                             DelayTime::create(0.1f));
    node->runAction(again);
    h().step(60);
    // One call every six frames. The last delay is never begun, as the restart comes before it.
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // The callback refers to local variables of this test, so the sequence must not outlive them.
    node->stopAllActions();
}

TEST_F(ActionTest, CallbackMayRemoveAnotherNodeWithRunningActions) {
    Probe* victim = Probe::create("victim", &journal);
    scene->addChild(victim);
    victim->runAction(RepeatForever::create(RotateBy::create(0.1f, 90)));
    // Due at 0.2 s, after the removal at 0.1 s, so its note must never appear.
    victim->runAction(Sequence::create(DelayTime::create(0.2f), note("victim ran")));
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([victim] { victim->removeFromParent(); })));
    h().step(30);
    // The victim is really freed, which shows that its endless action does not keep it alive after
    // the removal.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter victim", "exit victim", "free victim"}));
}

TEST_F(ActionTest, ActionsMayBeAddedAndStoppedFromCallbacksOfOtherActions) {
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                                         // Stops an action that is halfway through its 0.2 s, and
                                         // the next line adds one, both while the node's actions
                                         // are being stepped.
                                         node->stopActionByTag(7);
                                         node->runAction(Sequence::create(MoveTo::create(0.1f, {0, 0}), note("new")));
                                     })));
    Action* tagged = node->runAction(Sequence::create(DelayTime::create(0.2f), note("tagged")));
    tagged->setTag(7);
    // The tag is set after the action has started, and the lookup must find it all the same.
    EXPECT_EQ(node->getActionByTag(7), tagged);
    h().step(30);
    EXPECT_EQ(journal, std::vector<std::string>{"new"});
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    // The added move ran to its end, so neither change upset the other.
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

// --- running state -----------------------------------------------------------------------------

TEST_F(ActionTest, ActionsOnANodeNotYetRunningStartWhenItEnters) {
    Node* loose = Node::create();
    // Running an action on a node outside the scene is allowed; the action is kept and waits.
    loose->runAction(MoveTo::create(0.5f, {100, 0}));
    // Held here: nothing in a running scene owns these yet.
    RefPtr<Node> parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    child->runAction(Sequence::create(DelayTime::create(0.5f), note("child")));
    RefPtr<Scene> next = Scene::create();
    Node* inNext = Node::create();
    next->addChild(inNext);
    inNext->runAction(Sequence::create(DelayTime::create(0.5f), note("next scene")));

    // Twice the length of these actions, so one that did count time would be over by now.
    h().step(60);
    EXPECT_EQ(loose->getPosition(), Vec2(0, 0));
    // A waiting action still counts as running.
    EXPECT_EQ(loose->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(journal.empty());

    scene->addChild(loose);
    scene->addChild(parent.get());  // the child enters with its parent
    h().step(29);
    // 29 of 30 frames done: the second spent waiting has not been counted.
    expectNear(loose->getPosition(), {100 * 29 / 30.0f, 0});
    EXPECT_TRUE(journal.empty());
    h().step();
    EXPECT_EQ(loose->getPosition(), Vec2(100, 0));
    EXPECT_EQ(journal, std::vector<std::string>{"child"});

    Director::getInstance()->replaceScene(next.get());  // lands at the end of the next frame
    // The first of these frames still belongs to the old scene, so the new one has had 29 of its
    // 30.
    h().step(30);
    EXPECT_EQ(journal, std::vector<std::string>{"child"});
    h().step();
    EXPECT_EQ(journal, (std::vector<std::string>{"child", "next scene"}));
}

TEST_F(ActionTest, PausedNodeIsFrozenUntilResumed) {
    // One unit per frame, which makes the positions below easy to follow.
    node->runAction(MoveBy::create(1, {60, 0}));
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), note("tick"))));
    h().step(30);
    node->pause();
    Vec2 frozen = node->getPosition();
    node->runAction(FadeOut::create(0.1f));  // added while paused: waits too
    h().step(120);
    EXPECT_EQ(node->getPosition(), frozen);
    EXPECT_EQ(node->getOpacity(), 255);
    // The 30 frames before the pause gave five ticks, one every six.
    EXPECT_EQ(journal.size(), 5u) << "ticks while paused";
    node->resume();
    h().step(29);
    // The move and the ticking remain; the fade, which began to count at the resume, ended after
    // six frames.
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    h().step();
    // 30 frames before the pause and 30 after it make up the full second.
    EXPECT_EQ(node->getPosition(), Vec2(70, 20));
    EXPECT_EQ(node->getOpacity(), 0);
    // Five more ticks since the resume, and none from the pause.
    EXPECT_EQ(journal.size(), 10u);
}

TEST_F(ActionTest, PushedOverSceneIsFrozenUntilPopped) {
    node->runAction(MoveBy::create(1, {60, 0}));
    h().step(30);
    Director::getInstance()->pushScene(Scene::create());
    h().step();  // the push lands at the end of this frame
    // Read after the push has landed, since the node still moves in that frame: it has had 31 by
    // now.
    Vec2 frozen = node->getPosition();
    h().step(90);
    EXPECT_EQ(node->getPosition(), frozen);
    Director::getInstance()->popScene();
    // One frame for the pop to land, then the 29 that the move still needs after its 31.
    h().step(1 + 29);
    EXPECT_EQ(node->getPosition(), Vec2(70, 20));
}

// --- curves ------------------------------------------------------------------------------------

TEST_F(ActionTest, BackEasesOvershootAndLandExactly) {
    // The inner action does nothing, as these two are asked for their curve directly and are never
    // run.
    EaseBackIn* in = EaseBackIn::create(DelayTime::create(1));
    EaseBackOut* out = EaseBackOut::create(DelayTime::create(1));
    struct Point {
        float t, in, out;
    };
    // The curves mirror each other: out at t is 1 minus in at 1 - t. So -0.0641366 at 0.25 goes
    // with 1.0641366 at 0.75.
    for (Point p : {Point{0, 0, 0}, Point{0.25f, -0.0641366f, 0.8174097f}, Point{0.5f, -0.0876975f, 1.0876975f},
                    Point{0.75f, 0.1825903f, 1.0641366f}, Point{1, 1, 1}}) {
        EXPECT_NEAR(in->ease(p.t), p.in, 1e-5) << "in at " << p.t;
        EXPECT_NEAR(out->ease(p.t), p.out, 1e-5) << "out at " << p.t;
    }
    // These two ends must be exact; a value merely close to 1 would leave an action beside its
    // target.
    EXPECT_EQ(in->ease(1), 1.0f);
    EXPECT_EQ(out->ease(0), 0.0f);

    // Through actions: the move in pulls back behind its start; the move out runs past its end.
    Node* other = Node::create();
    scene->addChild(other);
    node->setPosition(0, 0);
    node->runAction(EaseBackIn::create(MoveTo::create(1, {100, 0})));
    other->runAction(EaseBackOut::create(MoveBy::create(1, {100, 0})));
    // Both start from the resting value, so they change only if a move leaves the range from 0 to
    // 100.
    float least = 0, most = 0;
    for (int i = 0; i < 60; ++i) {
        h().step();
        least = std::min(least, node->getPositionX());
        most = std::max(most, other->getPositionX());
    }
    // The curve overshoots by about a tenth of the way, which is 10 of 100.
    EXPECT_NEAR(least, -10.0, 0.1);
    EXPECT_NEAR(most, 110.0, 0.1);
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(other->getPositionX(), 100);
}

TEST_F(ActionTest, EasedGroupsCallTheirCallbacksOnce) {
    // Past the end an ease keeps feeding the last part fractions above 1, then 1 again.
    node->runAction(EaseBackOut::create(Sequence::create(ScaleTo::create(0.25f, 2), note("last"))));
    // The callback has no length and fires on the first frame, though its group goes on for half a
    // second.
    node->runAction(EaseBackOut::create(Spawn::create(MoveBy::create(0.5f, {10, 0}), note("together"))));
    // This ease starts with fractions below 0 and later rises through 0 again; the callback at the
    // start must not fire a second time.
    node->runAction(EaseBackIn::create(Sequence::create(note("first"), MoveBy::create(0.5f, {0, 10}))));
    h().step(60);
    // The first two fire on the same frame, in the order their actions were added.
    EXPECT_EQ(journal, (std::vector<std::string>{"together", "first", "last"}));
}

TEST_F(ActionTest, EasedFadesAndTintsStayInsideTheByteRange) {
    node->setOpacity(200);
    // The overshoot asks for about 260 at its peak, more than a byte holds; wrapped, that would be
    // near 4.
    node->runAction(EaseBackOut::create(FadeTo::create(0.5f, 255)));
    Node* dark = Node::create();
    scene->addChild(dark);
    dark->runAction(EaseBackOut::create(FadeOut::create(0.5f)));
    // Red and blue fall while green stays at 255, so green has to read 255 on every frame despite
    // the overshoot.
    dark->runAction(EaseBackOut::create(TintTo::create(0.5f, 0, 255, 128)));
    for (int i = 0; i < 30; ++i) {
        h().step();
        // A wrapped byte would jump to the far end of the range.
        EXPECT_GE(node->getOpacity(), 200) << "frame " << i;
        EXPECT_EQ(dark->getColor().g, 255) << "frame " << i;
        // By now the ease has passed its end and asks for values below 0. Wrapped, they would be
        // far above 60.
        if (i > 15) {
            EXPECT_LE(dark->getOpacity(), 60) << "frame " << i;
            EXPECT_LE(dark->getColor().r, 60) << "frame " << i;
        }
    }
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(dark->getOpacity(), 0);
    EXPECT_EQ(dark->getColor(), (Color3B{0, 255, 128}));
}

TEST_F(ActionTest, RotateToTakesTheShortWay) {
    struct Turn {
        // `midway` tells which way round the turn goes, since both ways end at the same angle.
        float from, to, midway;
    };
    // From 350 to 10 is 20 forward, so half way is 360. From -90 to 180 it is 90 back rather than
    // 270 forward, so half way is -135.
    for (Turn turn : {Turn{350, 10, 360}, Turn{10, 350, 0}, Turn{0, 270, -45}, Turn{720, 90, 765},
                      Turn{-90, 180, -135}}) {
        node->stopAllActions();
        node->setRotation(turn.from);
        node->runAction(RotateTo::create(1, turn.to));
        h().step(30);
        EXPECT_NEAR(node->getRotation(), turn.midway, 1e-3) << turn.from << " to " << turn.to;
        h().step(30);
        // The node ends with the angle that was asked for, 10 and not 370.
        EXPECT_EQ(node->getRotation(), turn.to);
        EXPECT_EQ(node->getRotationSkewY(), turn.to);
    }
}

TEST_F(ActionTest, JumpPeaksAtMidHopAndStacksWithAMove) {
    node->setPosition(0, 0);
    node->runAction(JumpBy::create(1, {0, 0}, 50, 1));
    Node* truck = Node::create();
    scene->addChild(truck);
    truck->setPosition(0, 100);
    // Two actions work on one position here. Each must add its own change; if either wrote an
    // absolute position, the other's part would be lost.
    truck->runAction(RepeatForever::create(JumpBy::create(0.2f, {0, 0}, 2, 1)));
    truck->runAction(MoveTo::create(1, {-300, 100}));
    Node* hopper = Node::create();
    scene->addChild(hopper);
    hopper->runAction(JumpTo::create(1, {100, 0}, 40, 2));

    // Frame 6 is a tenth of the move, so -30, and half of the 0.2 s bounce.
    h().step(6);
    expectNear(truck->getPosition(), {-30, 100 + 2}, 1e-2f);  // moving and at the top of a bounce
    h().step(9);
    expectNear(node->getPosition(), {0, 37.5f});  // a quarter in: 4·h·¼·¾
    expectNear(hopper->getPosition(), {25, 40});  // the top of its first of two hops
    // Half way: the single jump is at its top, while the double one is on the ground between its
    // hops.
    h().step(15);
    expectNear(node->getPosition(), {0, 50});
    expectNear(hopper->getPosition(), {50, 0});
    h().step(30);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(hopper->getPosition(), Vec2(100, 0));
    // The second holds five whole bounces, so the truck is back on its line.
    expectNear(truck->getPosition(), {-300, 100}, 1e-2f);
    // The move is over; the endless bounce remains.
    EXPECT_EQ(truck->getNumberOfRunningActions(), 1u);
}

// --- frame animations --------------------------------------------------------------------------

TEST_F(ActionTest, FrameAnimationStepsThroughFilesAndStaysOnTheLast) {
    std::vector<std::string> files;
    for (int i = 1; i <= 3; ++i) {
        files.push_back(h().writablePath() + "frame_" + std::to_string(i) + ".png");
        // The widths 10, 20 and 30 differ, so the sprite's size also tells which image it took.
        enginetest::writeFixture(files.back(), 10 * i, 5);
    }
    Sprite* sprite = Sprite::create(files[0]);
    scene->addChild(sprite);
    Sprite* looping = Sprite::create(files[0]);
    scene->addChild(looping);
    sprite->runAction(Animate::create(Animation::createWithSpriteFiles(files, 0.1f)));
    // Takes the files in reverse to show that the list's order counts, not the names.
    looping->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFiles({files[2], files[1]}, 0.3f))));

    struct Frame {
        int frames;
        // Indexes into `files` for the two sprites, expected after `frames` more steps.
        std::size_t shown, looped;
    };
    // The loop shows files 3 and 2 for 0.3 s each, then starts over.
    const Frame kFrames[] = {{1, 0, 2}, {4, 0, 2}, {1, 1, 2}, {6, 2, 2}, {5, 2, 2},
                             {1, 2, 1}, {17, 2, 1}, {1, 2, 2}, {60, 2, 1}};
    int total = 0;
    // The first sprite changes on frames 6 and 12. The other has a loop of 36 frames and changes
    // half way, on frame 18; the last row, frame 96, is 24 into its third loop and so in the
    // second half.
    for (const Frame& f : kFrames) {
        h().step(f.frames);
        total += f.frames;
        EXPECT_EQ(sprite->getResourceName(), files[f.shown]) << "after " << total << " frames";
        EXPECT_EQ(looping->getResourceName(), files[f.looped]) << "after " << total << " frames";
    }
    EXPECT_EQ(sprite->getContentSize(), Size(30, 5)) << "the last image sets the size";
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, FrameAnimationOnANodeThatIsNoSpriteDoesNothing) {
    std::string file = h().writablePath() + "frame.png";
    enginetest::writeFixture(file, 4, 4);
    // The animation still takes its 0.1 s on such a node, and the sequence goes on to its next
    // part.
    node->runAction(Sequence::create(Animate::create(Animation::createWithSpriteFiles({file}, 0.1f)), note("done")));
    h().step(6);
    EXPECT_EQ(journal, std::vector<std::string>{"done"});
    EXPECT_TRUE(h().saw("enginelog", "Animate: the target is not a sprite; nothing to animate"));
}

// --- bad input ---------------------------------------------------------------------------------

TEST_F(ActionTest, BadInputIsLoggedAndGivesASafeResult) {
    struct Bad {
        const char* what;
        std::function<Action*()> make;
        const char* log;
    };
    const Bad kBad[] = {
        {"empty sequence", [] { return Sequence::create(std::vector<FiniteTimeAction*>{}); }, "Sequence: no actions"},
        {"sequence of nulls", [] { return Sequence::create(std::vector<FiniteTimeAction*>{nullptr, nullptr}); },
         "Sequence: no actions"},
        {"empty spawn", [] { return Spawn::create(std::vector<FiniteTimeAction*>{nullptr}); }, "Spawn: no actions"},
        {"repeat of null", [] { return Repeat::create(nullptr, 3); }, "Repeat: no action"},
        {"forever of null", [] { return RepeatForever::create(nullptr); }, "RepeatForever: no action"},
        {"ease of null", [] { return EaseBackOut::create(nullptr); }, "EaseBackOut: no action"},
        {"empty callback", [] { return CallFunc::create(nullptr); }, "CallFunc: no function given"},
        {"animation without frames",
         [] { return Animate::create(Animation::createWithSpriteFiles({}, 0.1f)); }, "Animation: no frames"},
    };
    for (const Bad& bad : kBad) {
        // Clears earlier messages, as several rows expect the same text.
        h().clearObserved();
        Action* action = bad.make();
        EXPECT_EQ(action, nullptr) << bad.what;
        EXPECT_TRUE(h().saw("enginelog", bad.log)) << bad.what;
        // A null action may be handed straight to a node, so callers can chain create and run
        // without a check.
        EXPECT_EQ(node->runAction(action), nullptr) << bad.what;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Out-of-range numbers: logged, then the nearest sensible action.
    h().clearObserved();
    // With both durations taken as 0, the sequence is over in one frame.
    node->runAction(Sequence::create(MoveTo::create(-1, {1, 1}), DelayTime::create(NAN), note("now")));
    node->runAction(JumpBy::create(0.1f, {10, 0}, 30, -2));
    // One usable action is enough for a sequence; the null in front of it is left out.
    EXPECT_NE(node->runAction(Sequence::create(std::vector<FiniteTimeAction*>{nullptr, note("kept")})), nullptr);
    EXPECT_TRUE(h().saw("enginelog", "MoveTo: duration -1 is not a time; using 0"));
    EXPECT_TRUE(h().saw("enginelog", "JumpBy: -2 jumps; using 0"));
    EXPECT_TRUE(h().saw("enginelog", "Sequence: action 0 is null; skipped"));
    h().step();
    EXPECT_EQ(journal, (std::vector<std::string>{"now", "kept"}));
    h().step(2);
    // Half way through the 0.1 s, a real jump would be near its height of 30. The 1 comes from the
    // earlier MoveTo.
    EXPECT_EQ(node->getPositionY(), 1) << "no jumps is a plain move";
}

}  // namespace
