// The level devices every level shares: hint kinds, praise, step feedback, tool entry, the
// level frame's input and scene factory, and the paged decoration panel's item tap.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "common/DecorationCanvas.h"
#include "common/HintHand.h"
#include "common/LevelEnd.h"
#include "common/LevelFrame.h"
#include "common/PagedDecorationPanel.h"
#include "common/PraiseVoice.h"
#include "common/ScrollIntro.h"
#include "common/StepFeedback.h"
#include "common/ToolEntry.h"
#include "engine/actions/Actions.h"
#include "engine/engine.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/ui/ScrollView.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"
#include "tests/support/GameBoot.h"
#include "tests/support/LevelKit.h"

using namespace engine;
using harness::GameBoot;

namespace {

// A bare level layer, squeezed to 0.8 like every level, running as the only scene.
class Devices : public harness::Stage {
protected:
    Devices() : Stage(0.8f) {}
};

// One frame past a moment, where a loop has just started over.
constexpr float kJustAfter(float seconds) { return seconds + 1.0f / 60.0f; }

// Compares the axes one at a time, so a failure tells which coordinate is off. The checks are not
// fatal, and the remaining samples still run.
void ExpectNear(Vec2 actual, Vec2 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// --- hint hand --------------------------------------------------------------------------------

struct HandSample {
    float at;  // seconds after the hint started
    Vec2 position;
    float scale;
    int opacity;  // -1: not checked
};
// The samples of a case must be in rising order of time, because the test runs the difference from
// one to the next. flippedAfter is the vertical flip expected once the last sample has been taken.
struct HintCase {
    const char* name;
    Hint hint;
    bool flippedAfter;
    std::vector<HandSample> samples;
};

// The parameter is an index into HintCases(), not the case itself.
class HintKinds : public Devices, public testing::WithParamInterface<int> {};

const std::vector<HintCase>& HintCases() {
    // The times follow the course of each hint. A drag takes 1 s, so at 0.5 s it is halfway from
    // (100, 200) to (300, 600), at (200, 400); it rests at 1.1 s and starts over after 1.2 s. The
    // tap pulse repeats every 0.5 s, so 0.8 s shows the same 0.8 scale as 0.3 s.
    static const std::vector<HintCase> cases = {
        {"drag",
         Hint::drag(Vec2(100, 200), Vec2(300, 600)),
         false,
         {{0.5f, Vec2(200, 400), 1, 255}, {1.1f, Vec2(300, 600), 1, 255}, {kJustAfter(1.2f), Vec2(100, 200), 1, 255}}},
        {"drag that turns the flip on", Hint::drag(Vec2(401, 800), Vec2(401, 700), true), true,
         {{1.1f, Vec2(401, 700), 1, 255}}},
        {"tap pulse",
         Hint::tapPulse(Vec2(380, 714)),
         false,
         {{0.3f, Vec2(380, 714), 0.8f, 255}, {0.5f, Vec2(380, 714), 1, 255}, {0.8f, Vec2(380, 714), 0.8f, 255}}},
        {"slow tap pulse", Hint::slowTapPulse(Vec2(200, 300)), false,
         {{0.5f, Vec2(200, 300), 0.9f, 255}, {1.0f, Vec2(200, 300), 1, 255}}},
        {"jump",
         Hint::jump(Vec2(285, 514)),
         false,
         {{1.0f, Vec2(285, 514), 1, 255}, {1.3f, Vec2(285, 514), 1, 0}, {1.55f, Vec2(285, 514), 1, 255}}},
        {"brush gesture",
         Hint::brush(),
         false,
         {{1.0f, Vec2(436, 736), 1, 255},
          {2.0f, Vec2(326, 663), 1, 255},
          {3.1f, Vec2(438, 639), 1, 255},
          {kJustAfter(3.2f), Vec2(331, 729), 1, 255}}},
        {"stir zigzag", Hint::stirZigzag(716), true,
         {{1.0f, Vec2(466, 716), 1, 255}, {2.0f, Vec2(267, 716), 1, 255}}},
    };
    return cases;
}

TEST_P(HintKinds, RunAsTheirTableSays) {
    const HintCase& c = HintCases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    Sprite* hand = HintHand::AddHand(stage, 50);
    ASSERT_NE(hand, nullptr);
    HintHand::Show(hand, c.hint);
    float now = 0;
    for (const HandSample& s : c.samples) {
        // Sample times count from the start of the hint, so only the part not yet run is added:
        // samples at 0.5 s and 1.1 s run 0.5 s and then 0.6 s.
        h->run(s.at - now);
        now = s.at;
        const std::string when = std::string(c.name) + " at " + std::to_string(s.at) + " s";
        // The tolerance has to absorb about a frame of movement. The longest drag covers 400 units
        // in y in 1 s, which is 6.7 per frame at 60 frames a second, just under 8.
        ExpectNear(hand->getPosition(), s.position, 8, when);
        EXPECT_NEAR(hand->getScale(), s.scale, 0.03f) << when;
        if (s.opacity >= 0) {
            EXPECT_NEAR(hand->getOpacity(), s.opacity, 20) << when;
        }
    }
    EXPECT_EQ(hand->isFlippedY(), c.flippedAfter);
    EXPECT_GT(hand->getNumberOfRunningActions(), 0u) << "a hint repeats until it is replaced";
}

// Range leaves out its end, so the indices run from 0 to size() - 1. The table is built on its
// first call and is therefore ready whenever this line asks for its size.
INSTANTIATE_TEST_SUITE_P(Kinds, HintKinds, testing::Range(0, static_cast<int>(HintCases().size())));

TEST_F(Devices, HintFlipCarriesOverUntilAJumpClearsIt) {
    Sprite* hand = HintHand::AddHand(stage, 50);
    // The zigzag turns the flip on, and the flip stays on the hand sprite. A plain drag does not
    // reset it, while a jump sets it from its style: off by default, on for the cone scene.
    HintHand::Show(hand, Hint::stirZigzag(579));
    h->run(0.5f);
    HintHand::Show(hand, Hint::drag(Vec2(663, 760), Vec2(396, 472)));
    EXPECT_TRUE(hand->isFlippedY()) << "the drag after a zigzag shows the flipped hand";
    HintHand::Show(hand, Hint::jump(Vec2(285, 514)));
    EXPECT_FALSE(hand->isFlippedY());
    HintHand::Show(hand, Hint::jump(Vec2(285, 514)), HintStyle::coneScene());
    EXPECT_TRUE(hand->isFlippedY()) << "the cone scene's jump flips the hand";
}

TEST_F(Devices, AnInterruptedJumpLeavesItsOpacityUnlessTheStyleRestoresIt) {
    Sprite* hand = HintHand::AddHand(stage, 50);
    HintHand::Show(hand, Hint::jump(Vec2(285, 514)));
    // The jump fades out between 1.0 s and 1.3 s, so 1.15 s leaves roughly half of 255. The wide
    // limits 20 and 230 only make sure that the hand is caught in the middle of the fade.
    h->run(1.15f);  // halfway through the fade-out
    const int faded = hand->getOpacity();
    ASSERT_LT(faded, 230);
    ASSERT_GT(faded, 20);
    HintHand::Show(hand, Hint::drag(Vec2(100, 100), Vec2(200, 200)));
    h->run(0.5f);
    // Starting the drag stops the fade but does not touch the opacity, so the hand goes on half
    // transparent.
    EXPECT_EQ(hand->getOpacity(), faded);

    HintHand::Show(hand, Hint::drag(Vec2(100, 100), Vec2(200, 200)), HintStyle::coneScene());
    // No frame runs after Show, so the style has to restore the opacity at once and not through an
    // action.
    EXPECT_EQ(hand->getOpacity(), 255);
}

TEST_F(Devices, HintSourceIsReadWhenTheHintStarts) {
    Sprite* hand = HintHand::AddHand(stage, 50);
    Sprite* tool = Sprite::create("Dummy.png");
    tool->setPosition(500, 500);
    stage->addChild(tool);
    // The drag receives the position as a value and keeps nothing of the tool. Moving the tool
    // afterwards cannot change where the loop starts over.
    HintHand::Show(hand, Hint::drag(tool->getPosition(), Vec2(300, 300)));
    tool->setPosition(900, 900);
    h->run(kJustAfter(1.2f));
    // One frame after the restart the hand has already moved by 200 / 60, or 3.3, on each axis,
    // which the tolerance of 4 allows for.
    ExpectNear(hand->getPosition(), Vec2(500, 500), 4, "back at the old source");
}

TEST_F(Devices, UnlistedHintStopsTheHandWhereItIs) {
    Sprite* hand = HintHand::AddHand(stage, 50);
    HintHand::Show(hand, Hint::drag(Vec2(100, 100), Vec2(300, 100)));
    h->run(0.5f);
    const Vec2 stopped = hand->getPosition();
    // An empty hint stops the hand's actions without parking it, unlike HideIndication. The
    // position is therefore compared exactly, after a further second in which it could have
    // drifted.
    HintHand::Show(hand, Hint::none());
    h->run(1.0f);
    EXPECT_EQ(hand->getPosition(), stopped);
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
}

TEST_F(Devices, RingHintShowsTheRingAndLeavesTheHandStopped) {
    Sprite* hand = HintHand::AddHand(stage, 50);
    Sprite* ring = HintHand::AddRing(stage, 30, LevelFrame::RingPulse::Wide, Vec2(381, 458));
    ASSERT_FALSE(ring->isVisible());
    HintHand::Show(hand, Hint::tapPulse(Vec2(200, 200)));
    h->run(0.1f);  // the ring has pulsed for 0.1 s
    // Without a point, ringAt shows the ring where it stands; with one, as below, it moves the
    // ring there first. Either way the hand's own hint stops.
    HintHand::Show(hand, Hint::ringAt(ring));
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->getPosition(), Vec2(381, 458)) << "the phase block placed it";
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    HintHand::Show(hand, Hint::ringAt(ring, Vec2(386, 790)));
    EXPECT_EQ(ring->getPosition(), Vec2(386, 790));

    // The pulse starts when the ring is added, even while it is hidden. With the 0.1 s already run
    // this makes 1.0 s, the moment at which the wide pulse is at 1.1.
    h->run(0.9f);
    EXPECT_NEAR(ring->getScale(), 1.1f, 0.02f) << "the wide pulse";
}

TEST_F(Devices, HideIndicationParksHandAndEveryRingEvenWhenHidden) {
    Sprite* hand = HintHand::AddHand(stage, 50);
    Sprite* ring = HintHand::AddRing(stage, 30, LevelFrame::RingPulse::Narrow, Vec2(381, 458));
    Sprite* ring2 = HintHand::AddRing(stage, 30, LevelFrame::RingPulse::Narrow, Vec2(655, 528));
    ring2->setVisible(true);
    HintHand::Show(hand, Hint::brush());
    h->run(0.3f);
    // The first ring is still hidden here and the second is visible. Both have to be parked, so
    // the call cannot pass over a ring because it is not showing.
    HintHand::HideIndication(hand, ring, ring2);
    for (Sprite* s : {hand, ring, ring2}) EXPECT_EQ(s->getPosition(), LevelFrame::kParkingPosition);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FALSE(ring2->isVisible());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    // The pulse has run for 0.3 + 0.7 = 1.0 s. Hiding stops the hand's actions but not those of
    // the rings, so a ring shown again later already pulses.
    h->run(0.7f);
    EXPECT_NEAR(ring->getScale(), 0.8f, 0.02f) << "the narrow pulse goes on while hidden";
}

// --- praise voice -------------------------------------------------------------------------------

TEST_F(Devices, PraiseCutsOffOnlyTheClipItPlayedLast) {
    Audio* audio = Audio::getInstance();
    // This effect starts before the first praise and is checked at the end. It would be silenced
    // if praise stopped more than its own last clip.
    const unsigned other = audio->playEffect("main panel tap.mp3");
    audio->clearCalls();

    PraiseVoice praise;
    std::set<std::string> heard;
    unsigned previous = 0;
    // The number of rounds is far above the number of clips, so that the set gathered here can be
    // expected to hold all five.
    for (int i = 0; i < 40; ++i) {
        const std::size_t before = audio->calls().size();
        praise.Speak();
        // Takes just the calls added by this Speak. The first round adds a play; each later one
        // adds a stop of the previous clip and then a play, in that order.
        std::vector<AudioCall> calls(audio->calls().begin() + static_cast<long>(before), audio->calls().end());
        if (previous == 0) {
            ASSERT_EQ(calls.size(), 1u) << "the first praise of a scene stops nothing";
        } else {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[0].kind, AudioCall::Kind::StopEffect);
            EXPECT_EQ(calls[0].id, previous);
        }
        const AudioCall& play = calls.back();
        ASSERT_EQ(play.kind, AudioCall::Kind::PlayEffect);
        EXPECT_FALSE(play.loop);
        EXPECT_NE(play.id, previous) << "a new clip gets a new id";
        EXPECT_EQ(praise.praiseClipId(), play.id);
        heard.insert(play.file);
        previous = play.id;
    }
    EXPECT_EQ(heard, (std::set<std::string>{"amzing.mp3", "GOOD_JOB.mp3", "owsome.mp3", "perfect.mp3", "Well_Done.mp3"}));
    EXPECT_TRUE(audio->isEffectActive(other)) << "praise never stops another effect";
    // 0 and 6 are the numbers just outside the five clips, so these lines test both ends of the
    // range.
    EXPECT_STREQ(PraiseVoice::clip(0), "");
    EXPECT_STREQ(PraiseVoice::clip(6), "");
}

// --- step feedback ------------------------------------------------------------------------------

struct FeedbackCase {
    // The first five fields are what goes in and which sound is due; the last three tell which
    // particles must be running afterwards.
    const char* name;
    bool celebrate;
    bool sparkle;
    const char* sound;
    bool successAtPoint, confetti, sparklePair;
};

class FeedbackForms : public Devices, public testing::WithParamInterface<FeedbackCase> {};

TEST_P(FeedbackForms, PlayTheirSoundAndParticles) {
    const FeedbackCase& c = GetParam();
    FeedbackParticles p{StepFeedback::AddSuccessParticle(stage), StepFeedback::AddConfetti(stage),
                        StepFeedback::AddSparkleParticle(stage), StepFeedback::AddStarParticle(stage)};
    ASSERT_TRUE(p.success && p.confetti && p.sparkle && p.star);
    for (ParticleSystemQuad* q : {p.success, p.confetti, p.sparkle, p.star}) EXPECT_FALSE(q->isActive());
    const Vec2 confettiHome = p.confetti->getPosition();
    EXPECT_EQ(confettiHome, Vec2(384, 512 + 500));

    const Vec2 point(303, 632);
    StepFeedback::Give(p, point, c.celebrate, c.sparkle);
    EXPECT_EQ(h->plays(c.sound), 1);
    // The sum over the three possible sounds is 1, so besides the expected sound neither of the
    // others may have played.
    EXPECT_EQ(h->plays("PARTICLE1.mp3") + h->plays("cheer.mp3") + h->plays("Object sparkle 2.mp3"), 1);
    EXPECT_EQ(p.success->isActive(), c.successAtPoint);
    // Compares two truths: a form that bursts at the point must move the success particle there,
    // and a celebration must leave it where it was parked.
    EXPECT_EQ(p.success->getPosition() == point, c.successAtPoint);
    EXPECT_EQ(p.confetti->isActive(), c.confetti);
    EXPECT_EQ(p.confetti->getPosition(), confettiHome) << "the confetti bursts where it stands";
    EXPECT_EQ(p.sparkle->isActive(), c.sparklePair);
    EXPECT_EQ(p.star->isActive(), c.sparklePair);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FeedbackForms,
    testing::Values(FeedbackCase{"success", false, false, "PARTICLE1.mp3", true, false, false},
                    FeedbackCase{"sparkle", false, true, "Object sparkle 2.mp3", true, false, true},
                    FeedbackCase{"celebration", true, false, "cheer.mp3", false, true, false},
                    FeedbackCase{"celebration wins", true, true, "cheer.mp3", false, true, false}),
    [](const testing::TestParamInfo<FeedbackCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
        // "celebration wins" becomes "celebration_wins".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(Devices, FeedbackAtANewPointMovesTheBurstThere) {
    FeedbackParticles p;
    p.success = StepFeedback::AddSuccessParticle(stage);
    EXPECT_EQ(p.success->getPosition(), LevelFrame::kParkingPosition);
    StepFeedback::Give(p, Vec2(100, 100), false, false);
    h->step(5);
    // The second call comes while the first burst may still be running. It has to move the
    // particle and start it again instead of waiting for the old burst.
    StepFeedback::Give(p, Vec2(500, 700), false, false);
    EXPECT_EQ(p.success->getPosition(), Vec2(500, 700));
    EXPECT_TRUE(p.success->isActive());
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 2);
}

// --- tool entry --------------------------------------------------------------------------------

TEST_F(Devices, ToolEntryBringsEveryToolOfTheStepAndCallsEachArrival) {
    // The tools start outside the picture; stickA, for example, begins at y 1727, 800 above the
    // place where it has to arrive.
    Sprite* stickA = LevelFrame::AddSprite(stage, "Dummy.png", Vec2(494, 1727), 0);
    Sprite* stickB = LevelFrame::AddSprite(stage, "Dummy.png", Vec2(400, 1714), 0);
    Sprite* bowl = LevelFrame::AddSprite(stage, "Dummy.png", Vec2(1390, 817), 0);
    int arrivals = 0;
    // A row holds the phase, the step, the node, its target and what to call on arrival. Enter
    // plays the rows whose first two values match and returns how many there were, here the two
    // sticks of phase 3, step 2.
    const std::vector<ToolEntryRow> table = {
        {3, 1, bowl, Vec2(590, 817), [&] { ++arrivals; }},
        {3, 2, stickA, Vec2(494, 927), [&] { ++arrivals; }},
        {3, 2, stickB, Vec2(400, 914), [&] { ++arrivals; }},
    };
    EXPECT_EQ(ToolEntry::Enter(table, 3, 2), 2);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 1);
    // The entry takes about 0.5 s: at 0.45 s no tool has arrived, and at 0.55 s both have
    // reported. The bowl belongs to step 1 and must not have moved.
    h->run(0.45f);
    EXPECT_EQ(arrivals, 0);
    h->run(0.1f);
    EXPECT_EQ(arrivals, 2);
    EXPECT_EQ(stickA->getPosition(), Vec2(494, 927));
    EXPECT_EQ(stickB->getPosition(), Vec2(400, 914));
    EXPECT_EQ(bowl->getPosition(), Vec2(1390, 817));

    EXPECT_EQ(ToolEntry::Enter(table, 4, 1), 0) << "phase 4 brings nothing";
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 2) << "but the sound still plays";
}

// --- level frame ------------------------------------------------------------------------------

TEST_F(Devices, NextButtonSitsTopRightAndCountsOnlyWhenVisibleAndIdle) {
    // AddNextButton hands back the button and fills this pointer with its glow, which is already
    // active although the button is still hidden.
    ParticleSystemQuad* glow = nullptr;
    Sprite* button = LevelFrame::AddNextButton(stage, 10, &glow);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->isActive());
    EXPECT_EQ(button->getPosition(), Vec2(711, 967 + 2.5f * static_cast<float>(I5_Height)));
    const Vec2 centre = button->getPosition();
    EXPECT_FALSE(LevelFrame::NextButtonPressable(button, centre)) << "hidden";
    button->setVisible(true);
    EXPECT_TRUE(LevelFrame::NextButtonPressable(button, centre));
    EXPECT_FALSE(LevelFrame::NextButtonPressable(button, centre + Vec2(200, 0)));
    int pressed = 0;
    // The button counts as busy while its squash runs, so a second tap in that time cannot call
    // the handler twice. The handler comes at the end of the squash, hence the wait.
    LevelFrame::PressNextButton(button, [&] { ++pressed; });
    EXPECT_FALSE(LevelFrame::NextButtonPressable(button, centre)) << "a second tap during the squash";
    h->run(0.55f);
    EXPECT_EQ(pressed, 1);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(Devices, CancelledTouchIsHandledAsAnEndedOne) {
    int began = 0, ended = 0;
    // The handlers are given in the order began, moved, ended and key. The first returns true to
    // claim the touch, because a listener that refuses the beginning does not get its later
    // events.
    LevelFrame::BindInput(stage, {[&](Touch*, Event*) { return ++began, true; }, [](Touch*, Event*) {},
                                  [&](Touch*, Event*) { ++ended; }, nullptr});
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled()) << "the input lock is released";
    h->touchDown(stage, Vec2(300, 300));
    h->touchCancel(stage, Vec2(300, 300));
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
    // The key handler was given as null, so the back key must pass without calling it.
    h->pressBack();  // the key listener does nothing
}

TEST_F(Devices, DragClampKeepsTouchesAboveTheFloor) {
    // Only y is limited, with 150 as the lowest value: 20 is raised to it, 150 itself and 400
    // stay, and x passes unchanged.
    EXPECT_EQ(LevelFrame::ClampDrag(Vec2(10, 20)), Vec2(10, 150));
    EXPECT_EQ(LevelFrame::ClampDrag(Vec2(10, 150)), Vec2(10, 150));
    EXPECT_EQ(LevelFrame::ClampDrag(Vec2(10, 400)), Vec2(10, 400));
}

// A level whose initialisation fails, as one whose resources or memory ran out would.
class BrokenLevel : public Layer {
public:
    static BrokenLevel* create() {
        auto* level = new (std::nothrow) BrokenLevel();
        // The layer goes to the autorelease pool only once init has succeeded. Until then nobody
        // else holds it, so the failing path has to delete it. Deleting null is allowed, which
        // covers a failed allocation too.
        if (level && level->init()) {
            level->autorelease();
            return level;
        }
        delete level;
        return nullptr;
    }
    bool init() override { return false; }

protected:
    // The constructor is protected so that the class is made through create(), which does not hand
    // out a layer whose init failed.
    BrokenLevel() = default;
};

TEST_F(Devices, APhaseThatCannotBeBuiltLeavesTheRunningSceneAndTheCounter) {
    EXPECT_EQ(LevelFrame::MakeScene<BrokenLevel>("BrokenLevel"), nullptr) << "never a scene without its layer";
    Scene* running = h->scene();
    CandyViewNum = 2;
    EXPECT_FALSE(LevelFrame::RebuildPhase<BrokenLevel>("BrokenLevel"));
    EXPECT_EQ(CandyViewNum, 2);
    // The frames give a scene change that was merely queued the time to take effect before the
    // running scene is compared.
    h->step(2);
    EXPECT_EQ(h->scene(), running);
}

// --- a level without its overlay ---------------------------------------------------------------

TEST_F(Devices, LevelEndWithoutAnOverlayStillCelebrates) {
    ParticleSystemQuad* confetti = StepFeedback::AddConfetti(stage);
    PraiseVoice praise;
    // Finish takes the flag by reference and clears it, even when there is no overlay to open.
    bool eatMode = true;
    LevelEnd::Finish(nullptr, eatMode, confetti, praise);
    EXPECT_FALSE(eatMode);
    EXPECT_EQ(h->plays("cheer.mp3"), 1);
    EXPECT_TRUE(confetti->isActive());
    EXPECT_NE(praise.praiseClipId(), 0u);
}

TEST_F(Devices, PhotoWithoutAnOverlayIsStillTakenAndEveryNodeComesBack) {
    Sprite* candy = LevelFrame::AddSprite(stage, "V1_Candy_Made_Kulfi.png", Vec2(383, 621), 1);
    Sprite* hidden = LevelFrame::AddSprite(stage, "V1_Candy_Background.png", Vec2(384, 512), 0);
    hidden->setVisible(false);
    Layer* panelLayer = Layer::create();
    stage->addChild(panelLayer);
    // Nodes in the first list are hidden for the capture and then shown. That is unconditional, so
    // a node hidden beforehand comes back visible.
    ASSERT_TRUE(DecorationCanvas::TakePhoto(stage, nullptr, {hidden}, panelLayer, "photo.png"));
    EXPECT_TRUE(h->fileExists("photo.png"));
    EXPECT_TRUE(hidden->isVisible()) << "shown after the capture, also when hidden before";
    EXPECT_EQ(panelLayer->getPositionY(), 0);
    // The layer is squeezed to 0.8 on screen but has to be captured at full height, so the scale
    // is changed for the photo and must be put back afterwards.
    EXPECT_FLOAT_EQ(stage->getScaleY(), 0.8f) << "the capture scale reset put the layer back";
    Image photo;
    ASSERT_TRUE(loadPNG(h->writablePath() + "photo.png", photo));
    // Image rows count from the top and node positions from the bottom, so the candy's y of 621 is
    // row 1023 - 621 = 402.
    EXPECT_GT(alphaOf(photo.at(383, 1023 - 621)), 200) << "the candy is in it";
    EXPECT_EQ(alphaOf(photo.at(50, 1023 - 50)), 0) << "the background was hidden";

    Sprite* nextButton = LevelFrame::AddSprite(stage, "Btn_next.png", Vec2(600, 300), 10);
    // The last list is optional and differs from the first: its nodes are hidden for the capture
    // and stay so.
    ASSERT_TRUE(DecorationCanvas::TakePhoto(stage, nullptr, {hidden}, panelLayer, "photo2.png", {nextButton}));
    EXPECT_FALSE(nextButton->isVisible()) << "left hidden after the capture, as level 2 keeps its buttons";
    EXPECT_TRUE(hidden->isVisible());
    Image second;
    ASSERT_TRUE(loadPNG(h->writablePath() + "photo2.png", second));
    const Vec2 buttonAt = nextButton->getPosition();
    EXPECT_EQ(alphaOf(second.at(int(buttonAt.x), 1023 - int(buttonAt.y))), 0) << "and out of the picture";

    // A file that cannot be loaded gives false and leaves the sprite with its old picture, so a
    // caller may go on using it.
    EXPECT_FALSE(DecorationCanvas::LoadPhoto(candy, "no-such-photo.png", Vec2(384, 512)));
    EXPECT_EQ(candy->getResourceName(), "V1_Candy_Made_Kulfi.png");
    ASSERT_TRUE(DecorationCanvas::LoadPhoto(candy, "photo.png", Vec2(384, 512)));
    EXPECT_EQ(candy->getContentSize(), Size(768, 1024));
}

// --- paged decoration panel -------------------------------------------------------------------

class Panel : public Devices {
protected:
    void SetUp() override {
        Devices::SetUp();
        // An empty sprite that draws nothing: the panel runs its waiting times on it, and it
        // counts as busy while it has running actions.
        guard = Sprite::create();
        stage->addChild(guard);
        panelLayer = Layer::create();
        stage->addChild(panelLayer);
        ASSERT_TRUE(panel.Build(panelLayer, guard));
    }

    // An item's centre in the stage's space.
    Vec2 centreOf(int row, int item) const {
        const Sprite* s = panel.Item(row, item);
        return stage->convertToNodeSpace(s->getParent()->convertToWorldSpace(s->getPosition()));
    }
    // Passes where the touch began and where it ended; without a slide both are the same point.
    // The result is the number of the item tapped, or 0 for no tap.
    int tap(int row, int item, int counter, Vec2 slide = Vec2::ZERO) {
        const Vec2 at = centreOf(row, item);
        return panel.TapItem(stage, at, at + slide, counter);
    }

    Sprite* guard = nullptr;
    Layer* panelLayer = nullptr;
    PagedDecorationPanel panel;
};

TEST_F(Panel, OpensAtItsFarEndAndSlidesBackWithTouchOff) {
    ScrollView* view = panel.View();
    EXPECT_FALSE(view->isTouchEnabled());
    // The far end is the view's width less the content's: 583 - 2300 = -1717.
    EXPECT_EQ(view->getContentOffset(), Vec2(-1717, 0));
    EXPECT_EQ(view->getViewSize().width, 583);
    EXPECT_EQ(view->getContentSize().width, 2300);
    EXPECT_EQ(panel.Item(1, 3)->getTag(), 1003);
    EXPECT_EQ(panel.Item(6, 15)->getTag(), 6015);
    EXPECT_FLOAT_EQ(panel.Item(1, 1)->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(panel.Item(2, 1)->getScale(), 0.0f);
    EXPECT_EQ(tap(1, 2, 1), 0) << "the intro keeps the guard busy";
    // The checks on both sides of the intro's 2.35 s, at 2.3 s and 2.4 s, pin down when the guard
    // is released.
    h->run(2.3f);
    EXPECT_GT(guard->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(tap(1, 2, 1), 0);
    h->run(0.1f);
    EXPECT_EQ(guard->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);
    EXPECT_EQ(tap(1, 2, 1), 2);
}

struct TapCase {
    const char* name;
    int row, item, counter;
    Vec2 slide;
    int expected;
};

class PanelTaps : public Panel, public testing::WithParamInterface<TapCase> {};

TEST_P(PanelTaps, CountOnlyShortTapsOnTheRowOnShow) {
    const TapCase& c = GetParam();
    h->run(2.4f);
    // The intro has to be over first; otherwise the cases that expect 0 would pass merely because
    // the guard was busy.
    EXPECT_EQ(tap(c.row, c.item, c.counter, c.slide), c.expected) << c.name;
}

// The limit is on the straight distance and excludes 10 itself: (6, 7.99) is about 9.99 long and
// counts as a tap, while (6, 8) is exactly 10 and does not.
INSTANTIATE_TEST_SUITE_P(
    Limits, PanelTaps,
    testing::Values(TapCase{"still", 1, 1, 1, {0, 0}, 1}, TapCase{"moved just under 10", 1, 3, 1, {6, 7.99f}, 3},
                    TapCase{"moved 10", 1, 3, 1, {6, 8}, 0}, TapCase{"a swipe", 1, 2, 1, {-80, 0}, 0},
                    // After the sixth press the counter is 7 while the panel still slides away.
                    TapCase{"counter past the last row", 6, 2, 7, {0, 0}, 0}, TapCase{"counter 0", 1, 2, 0, {0, 0}, 0}),
    [](const testing::TestParamInfo<TapCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(Panel, EndingOutsideTheViewIsNoTap) {
    h->run(2.4f);
    // Item 4 sits past the view's right edge (x 88 + 583 on the board).
    EXPECT_EQ(tap(1, 4, 1), 0);
    // 100 below the first item is outside the view, although x still lies within the item's
    // column.
    const Vec2 below = centreOf(1, 1) - Vec2(0, 100);
    EXPECT_EQ(panel.TapItem(stage, below, below, 1), 0);
}

TEST_F(Panel, PageTurnShowsTheNextRowAfterItsSlide) {
    h->run(2.4f);
    // The offset avoids the exact centre, the one point that an item shrunk to scale 0 might still
    // be found to contain.
    const Vec2 nearRow2 = centreOf(2, 1) + Vec2(5, 5);
    EXPECT_EQ(panel.TapItem(stage, nearRow2, nearRow2, 2), 0) << "a row not turned to is at scale 0";
    panel.TurnPage(2);
    EXPECT_FLOAT_EQ(panel.Item(1, 1)->getScale(), 0.0f) << "every item goes at once";
    h->run(0.6f);
    EXPECT_FALSE(panel.View()->isTouchEnabled());
    // After the old row is gone the content jumps to its far end again, so that the next row
    // slides in as the first one did.
    EXPECT_EQ(panel.View()->getContentOffset(), Vec2(-1717, 0));
    // This makes 2.8 s since the turn began, just short of its 2.85 s; the 0.1 s below goes past
    // it.
    h->run(2.2f);
    EXPECT_GT(guard->getNumberOfRunningActions(), 0u) << "2.85 s of page turn";
    EXPECT_EQ(tap(2, 1, 2), 0);
    h->run(0.1f);
    // A row brought in by a page turn grows to FitScale(), not to the fixed 1.0 at which row 1
    // opens.
    EXPECT_FLOAT_EQ(panel.Item(2, 1)->getScale(), FitScale());
    EXPECT_EQ(tap(2, 1, 2), 1);
    EXPECT_FLOAT_EQ(panel.Item(1, 1)->getScale(), 0.0f) << "the old row stays gone";
}

TEST_F(Panel, TapStopsTheFirstOfTheFirstTenItemsStillSquashing) {
    h->run(2.4f);
    PagedDecorationPanel::PickSquash(panel.Item(1, 1));
    // One step below full opacity serves as a marker. It is back at 255 only if the tap on the
    // other item restored it as well as stopping the squash.
    panel.Item(1, 1)->setOpacity(254);
    h->step(3);
    EXPECT_EQ(tap(1, 2, 1), 2);
    EXPECT_EQ(panel.Item(1, 1)->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(panel.Item(1, 1)->getOpacity(), 255);
}

TEST_F(Panel, ToppingFliesIntoItsSlotThenRemovesItself) {
    Sprite* slot = LevelFrame::AddSprite(stage, "CandyDeco_Use_itm_3_13.png", Vec2(385, 843), 50);
    Sprite* arrivedWith = nullptr;
    Sprite* flying =
        PagedDecorationPanel::FlyTopping(stage, "CandyDeco_Use_itm_3_4.png", Vec2(300, 250), slot,
                                         [&](Sprite* s) { arrivedWith = s; });
    ASSERT_NE(flying, nullptr);
    EXPECT_FLOAT_EQ(flying->getScale(), 0.0f);
    h->run(0.35f);
    // Only the two addresses are compared. The sprite has removed itself by now, so neither
    // pointer may be used to reach it.
    EXPECT_EQ(arrivedWith, flying);
    EXPECT_EQ(h->findSprite("CandyDeco_Use_itm_3_4.png"), nullptr) << "it removed itself";

    // The place has to be noted inside the callback, because the flying sprite is gone once the
    // run is over.
    Vec2 landedAt;
    PagedDecorationPanel::FlyTopping(stage, "CandyDeco_Use_itm_3_5.png", Vec2(300, 250), Vec2(381, 483),
                                     [&](Sprite* s) { landedAt = s->getPosition(); });
    h->run(0.35f);
    EXPECT_EQ(landedAt, Vec2(381, 483)) << "a flight to a fixed place";
}

}  // namespace
