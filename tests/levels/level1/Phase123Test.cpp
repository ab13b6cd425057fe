// Level 1's frame and its first three phases, each opened from its CandyViewNum and played
// through input and time; and the devices they are built from (drag tools, the stirring
// progress, the freezer).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/Freezer.h"
#include "common/StirProgress.h"
#include "engine/engine.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/SoftwareRenderer.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "shell/GameGlobals.h"
#include "shell/SettingPanel.h"
#include "tests/levels/level1/Level1Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;
using harness::ParticleOn;
using harness::PlayingLoops;
using harness::Praises;

namespace {

bool LoopPlaying(const std::string& file) {
    // Asks for loops that are sounding now, not for plays in the past; h->plays counts those. A
    // looped sound that was stopped still counts there but not here.
    const std::vector<std::string> loops = PlayingLoops();
    return std::count(loops.begin(), loops.end(), file) > 0;
}

// One phase of level 1 opened as the previous phase's rebuild would open it.
class Phase : public testing::Test {
protected:
    void open(int phase) {
        // The player holds a reference to the harness inside the boot, so it goes first. The old
        // boot is then destroyed before the new one is made, since a plain assignment would build
        // the second game while the first still lived.
        player.reset();
        boot.reset();  // one game at a time
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        // Both globals must be set before the level opens, because the level builds the phase that
        // CandyViewNum names at that moment.
        WhichLevel = 1;
        CandyViewNum = phase;
        level = harness::OpenLevel<View1_MakeCandy>(*h);
        ASSERT_NE(level, nullptr);
        player = std::make_unique<level1::Player>(*h);
    }
    [[nodiscard]] Sprite* sprite(const std::string& image) const { return h->findSprite(image); }
    // Takes only a sprite that is a direct child of the level. Some pictures are used twice, such
    // as the kulfi tray, which stands on the layer and also inside the freezer, and a search by
    // picture alone could give the wrong one.
    [[nodiscard]] Sprite* onLayer(const std::string& image) const { return level1::ChildSprite(*h, image, level); }
    [[nodiscard]] ProgressTimer* bar() const { return level1::StirBar(level); }
    [[nodiscard]] Sprite* barBack() const { return sprite("common_progressbarBack.png"); }

    // Members are destroyed in reverse order, so the player, declared last, goes before the boot
    // whose harness it refers to. The two raw pointers own nothing and are valid only until the
    // next open().
    std::unique_ptr<GameBoot> boot;
    harness::Harness* h = nullptr;
    View1_MakeCandy* level = nullptr;
    std::unique_ptr<level1::Player> player;
};

// --- the frame ---------------------------------------------------------------------------------

class Frame : public Phase, public testing::WithParamInterface<int> {};

// Runs for the four phases and for 0 and 5, so anything asserted here must hold whatever a phase
// adds. Nothing is played first: the values are those right after the level has opened.
TEST_P(Frame, EveryPhaseHasTheSameFrame) {
    open(GetParam());
    EXPECT_EQ(h->scene()->getChildrenCount(), 1u) << "the scene holds the layer alone";
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled()) << "the input lock is released";
    EXPECT_FLOAT_EQ(level->getScaleY(), 0.8f);
    Sprite* background = onLayer("V1_Candy_Background.png");
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->getScaleY(), 1.34f);
    Sprite* band = onLayer("DDBlack_Part.png");
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_LT(band->getPositionY(), 0) << "below the play area";
    bool overlay = false;
    // The z order is read from the panel found among the level's direct children. With no panel
    // there, the flag stays false and the check fails.
    for (Node* child : level->getChildren())
        if (dynamic_cast<SettingPanel*>(child)) overlay = child->getLocalZOrder() == 100;
    EXPECT_TRUE(overlay) << "its own settings overlay at z 100";
    Sprite* next = player->nextButton();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isVisible());
    EXPECT_EQ(next->getPosition(), Vec2(711, 967 + 2.5f * float(I5_Height)));
    Sprite* spoon = onLayer("V1_Candy_MixingSpoon_1.png");
    ASSERT_NE(spoon, nullptr);
    // The spoon waits 800 to the left of its working x, at -399. The phases that stir bring it in
    // by that same distance, and it leaves by 800 to the right.
    EXPECT_EQ(spoon->getPosition(), Vec2(401 - 800, 850)) << "waits off screen";
    EXPECT_EQ(barBack()->getOpacity(), 0);
    EXPECT_EQ(bar()->getPercentage(), 0);
    EXPECT_TRUE(h->missingResources().empty());

    // Where the frame's nodes stand and in which z they draw, whatever the phase built between.
    const Vec2 parked(100000, 100000);
    // One row type serves sprites and particles. The sprite loop doesn't read `running`, so false
    // there says nothing about the sprite.
    struct Placed {
        const char* file;
        int z;
        Vec2 position;
        bool running;  // particles only
    };
    const Placed sprites[] = {
        {"V1_Candy_Background.png", 0, {384, 512}, false}, {"Common_hand.png", 50, parked, false},
        {"Btn_next.png", 10, next->getPosition(), false},  {"common_progressbarBack.png", 0, {373, 879}, false},
        {"V1_Candy_MixingSpoon_1.png", 0, {401 - 800, 850}, false},
    };
    for (const Placed& p : sprites) {
        Sprite* node = onLayer(p.file);
        ASSERT_NE(node, nullptr) << p.file;
        EXPECT_EQ(node->getLocalZOrder(), p.z) << p.file;
        EXPECT_EQ(node->getPosition(), p.position) << p.file;
    }
    Sprite* ring = onLayer("RoundIndication.png");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getLocalZOrder(), 30);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_EQ(band->getLocalZOrder(), 50);
    // Other sprites may use Dummy.png too, so the probe is recognised by its parent and its z of
    // -100, and then by its parked place. One match is enough.
    bool probe = false;
    for (Sprite* dummy : h->findSprites("Dummy.png")) {
        if (dummy->getParent() == level && dummy->getLocalZOrder() == -100)
            probe = probe || dummy->getPosition() == parked;
    }
    EXPECT_TRUE(probe) << "the stirring probe, parked behind the layer";
    // Only the background particles run from the start. The three others wait stopped, and two of
    // them already stand at their place on screen; 1024 / 2 + 500 puts the confetti at y 1012.
    const Placed particles[] = {
        {"BGParticle.plist", 12, {384, 512}, true},
        {"tool_complete.plist", 30, parked, false},
        {"fullscreenconfeti.plist", 30, {384, 1024 / 2 + 500}, false},
        {"CandyStarRotateParticle.plist", 30, {385, 659}, false},
    };
    for (const Placed& p : particles) {
        ParticleSystemQuad* node = ParticleOn(level, p.file);
        ASSERT_NE(node, nullptr) << p.file;
        EXPECT_EQ(node->getLocalZOrder(), p.z) << p.file;
        EXPECT_EQ(node->getPosition(), p.position) << p.file;
        EXPECT_EQ(node->isActive(), p.running) << p.file;
    }
    ParticleSystemQuad* glow = ParticleOn(next, "NextBtnParticle.plist");
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->isActive());
    EXPECT_EQ(glow->getLocalZOrder(), 1);
    ParticleSystemQuad* spoonGlow = ParticleOn(spoon, "MixSpoonParticle.plist");
    ASSERT_NE(spoonGlow, nullptr);
    EXPECT_EQ(spoonGlow->getPosition(), Vec2(46, 29));
    EXPECT_FALSE(spoonGlow->isActive());
}

// 0 and 5 are no phase: the frame alone, and no touch does anything one could see or hear.
INSTANTIATE_TEST_SUITE_P(Phases, Frame, testing::Values(0, 1, 2, 3, 4, 5));

// --- the hint table of phases 1 to 3 -------------------------------------------------------------

struct HintRow {
    // The phase to open, as a value for CandyViewNum.
    int phase;
    float settle;  // seconds the phase runs first, so its tools stand where the hint reads them
    // The hint's number as CallHandIndication takes it. Numbers are counted per phase, so 1 means
    // another gesture in each.
    int n;
    Vec2 from;  // where the hand starts
    // Where the hand is one second after the call, allowing 1 unit of error on each axis because
    // the place comes from a running animation.
    Vec2 after1s;
    // Whether the hand's picture is turned upside down one second into the hint.
    bool flipped;
};
// Start points follow the tool and not a fixed place: the powder spoon still waits at x -140, the
// bowl 800 to the right of its home and the tray 500 to the left. With a longer settle time or
// more steps played, those rows would start elsewhere.
const HintRow kHintRows[] = {
    {1, 2.6f, 1, {559, 812}, {387, 628}, false},    // tool home to the wok
    {1, 2.6f, 2, {-140, 825}, {559, 812}, false},   // from the spoon, wherever it is, to the bowl
    {1, 2.6f, 3, {-140, 825}, {387, 628}, false},   // the spoon to the wok
    {1, 2.6f, 4, {267, 716}, {466, 716}, true},     // stir zigzag over the wok
    {2, 0.1f, 1, {663, 760}, {396, 472}, false},    // vanilla to the bowl
    {2, 0.1f, 2, {228, 785}, {382, 490}, false},    // the wok to the bowl
    {2, 0.1f, 3, {267, 579}, {466, 579}, true},     // stir zigzag over the bowl
    {3, 1.1f, 1, {401, 619}, {401, 670}, false},    // lift the lids
    {3, 1.1f, 2, {590 + 800, 817}, {309, 650}, false},  // from the bowl, still off screen
    {3, 1.1f, 3, {401, 800}, {401, 700}, true},     // close the lids
    {3, 1.1f, 4, {322, 906}, {325, 690}, false},    // a stick into a mould
    {3, 1.1f, 5, {285, 514}, {285, 514}, false},    // jump on the freezer door
    {3, 1.1f, 6, {114 - 500, 458}, {286, 508}, false},  // from the tray, still off screen
};

class HintTable : public Phase, public testing::WithParamInterface<HintRow> {};

// The start is compared before any time runs, so the hint has to put the hand in place within the
// call. The second look, after a second, shows that the gesture goes the right way.
TEST_P(HintTable, StartsWhereItsToolStandsAndShowsTheGesture) {
    const HintRow& row = GetParam();
    open(row.phase);
    h->run(row.settle);
    Sprite* hand = onLayer("Common_hand.png");
    level->CallHandIndication(row.n);
    EXPECT_EQ(hand->getPosition(), row.from);
    h->run(1.0f);
    EXPECT_NEAR(hand->getPositionX(), row.after1s.x, 1.0f);
    EXPECT_NEAR(hand->getPositionY(), row.after1s.y, 1.0f);
    EXPECT_EQ(hand->isFlippedY(), row.flipped);
}

// The name is built from phase and hint number, for example phase3_hint2. The pair must stay
// unique in the table, because gtest refuses duplicate test names.
INSTANTIATE_TEST_SUITE_P(Level1, HintTable, testing::ValuesIn(kHintRows), [](const auto& info) {
    return "phase" + std::to_string(info.param.phase) + "_hint" + std::to_string(info.param.n);
});

TEST_F(Phase, AnUnlistedHintStopsTheHandWhereItIs) {
    // Each pair is one past the last hint of its phase (4, 3 and 6 are the last ones), and 0 is
    // tried as well. Every round opens a fresh game, so `level` and the hand are fetched anew.
    for (const auto& [phase, n] : {std::pair{1, 5}, {2, 4}, {3, 7}, {3, 0}}) {
        SCOPED_TRACE("phase " + std::to_string(phase) + ", hint " + std::to_string(n));
        open(phase);
        h->run(phase == 3 ? 1.1f : 0.1f);  // past the stand's own first hint
        // A listed hint is started first, so there is a moving hand to stop. Half a second later
        // it is on its way, and the unknown number has to end that motion without moving the hand.
        level->CallHandIndication(1);
        h->run(0.5f);
        Sprite* hand = onLayer("Common_hand.png");
        const Vec2 stoppedAt = hand->getPosition();
        level->CallHandIndication(n);
        h->run(0.5f);
        EXPECT_EQ(hand->getPosition(), stoppedAt);
        // An unchanged place could also come from an action that happens to stand still, so the
        // count shows that nothing is left running.
        EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(Phase, TheLidHintFlipsTheHandForTheSticksUntilTheDoorJump) {
    open(3);
    h->run(1.1f);
    Sprite* hand = onLayer("Common_hand.png");
    // No time runs between the calls: the flip is set by the call itself and not by the animation.
    // Hint 4 doesn't touch it, so it shows what hint 3 left, while hint 5 resets it.
    level->CallHandIndication(3);
    level->CallHandIndication(4);
    EXPECT_TRUE(hand->isFlippedY()) << "the stick hint keeps the flip";
    level->CallHandIndication(5);
    EXPECT_FALSE(hand->isFlippedY());
    level->CallHandIndication(6);
    EXPECT_FALSE(hand->isFlippedY());
}

TEST_F(Phase, OutsideThePhasesOnlyTheFrameStands) {
    open(5);
    EXPECT_EQ(sprite("V1_Candy_Stove.png"), nullptr);
    EXPECT_EQ(sprite("V1_Candy_Choco_Cut.png"), nullptr);
    EXPECT_EQ(sprite("V1_Candy_Kulfi_Box_Stand_1.png"), nullptr);
    EXPECT_EQ(sprite("V1_CandyDecoration_Penal.png"), nullptr);
    // Taken after the level has opened, so its own sounds don't count. The log holds every kind of
    // audio call, so a stop or a loop made by a touch would fail the test as well as a play.
    const std::size_t calls = Audio::getInstance()->calls().size();
    for (Vec2 p : {Vec2(711, 967), Vec2(384, 512), Vec2(401, 850), Vec2(100, 200)})
        player->tap(p);
    player->drag(Vec2(384, 700), Vec2(300, 400));
    h->run(1);
    EXPECT_EQ(Audio::getInstance()->calls().size(), calls);
    EXPECT_EQ(CandyViewNum, 5);
}

TEST_F(Phase, TheHiddenNextButtonIgnoresTaps) {
    open(1);
    h->run(3);
    // Compared as a difference, since opening the level may already have played this sound.
    // tapNode aims at the button's place even though it is invisible, so the level itself must
    // turn the tap away.
    const int taps = h->plays("main panel tap.mp3");
    h->tapNode(player->nextButton());
    h->run(1);
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps);
    EXPECT_EQ(CandyViewNum, 1);
    EXPECT_EQ(level1::RunningLevel(*h), level);
}

TEST_F(Phase, NextButtonStopsTheStoveAndRebuildsOnceAsTheNextPhase) {
    open(1);
    player->playStove();
    Sprite* next = player->nextButton();
    ASSERT_TRUE(next->isVisible());
    ASSERT_TRUE(LoopPlaying("machine.mp3"));
    const int taps = h->plays("main panel tap.mp3");
    h->tapNode(next);
    EXPECT_FALSE(LoopPlaying("machine.mp3")) << "the press stops the stove";
    // The scene changes only when the squash is over, so the button is still there to be hit. A
    // second accepted tap would play the sound again and could advance the phase twice.
    h->tapNode(next);  // during its squash
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps + 1);
    h->run(0.4f);
    EXPECT_EQ(level1::RunningLevel(*h), level) << "the squash takes 0.5 s";
    // Brings the time since the press to 0.6 s, just past the 0.5 s squash. From here on `level`
    // names the old phase; it is compared as an address and not used.
    h->run(0.2f);
    View1_MakeCandy* phase2 = level1::RunningLevel(*h);
    ASSERT_NE(phase2, nullptr);
    EXPECT_NE(phase2, level);
    EXPECT_EQ(CandyViewNum, 2);
    EXPECT_NE(sprite("V1_Candy_Choco_Cut.png"), nullptr) << "a fresh scene of phase 2";
    EXPECT_EQ(sprite("V1_Candy_Stove.png"), nullptr);
    EXPECT_FALSE(player->nextButton()->isVisible());
    EXPECT_EQ(level1::StirBar(phase2)->getPercentage(), 0) << "nothing of the old phase survives";
}

// The limit applies to the touch's y, and the bottle is then held 30 above it: 20 and 149 both
// give 150 + 30 = 180, while 151 gives 181. The x follows the finger without such a limit.
TEST_F(Phase, DragsStopAtHeight150ButTheFingerMayGoLower) {
    open(1);
    h->run(2.6f);
    Sprite* milk = sprite("V1_Candy_Milk_Bottel.png");
    h->touchDown(level, Vec2(559, 812));
    h->touchMove(level, Vec2(600, 400));
    h->touchMove(level, Vec2(620, 20));
    EXPECT_EQ(milk->getPosition(), Vec2(620, 150 + 30)) << "the touch's y is raised to 150";
    h->touchMove(level, Vec2(630, 149));
    EXPECT_EQ(milk->getPosition(), Vec2(630, 180));
    h->touchMove(level, Vec2(640, 151));
    EXPECT_EQ(milk->getPosition(), Vec2(640, 181));
    // The release isn't over the wok, so the bottle goes home. No time runs before the check, so
    // this is a jump and not a flight.
    h->touchUp(level, Vec2(640, 20));
    EXPECT_EQ(milk->getPosition(), Vec2(559, 812)) << "missed: home at once";
}

// --- phase 1: stove, wok and powder ---------------------------------------------------------------

TEST_F(Phase, StoveBottlesPourWithALoopThatStopsAndPraise) {
    open(1);
    // 0.9 s and then 0.2 s more bracket the stove's entry at 1 s. The next 1.5 s bring the total
    // to 2.6 s, the wait that pourBottles uses before it takes the milk.
    h->run(0.9f);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 0);
    h->run(0.2f);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 1) << "the stove comes at 1 s";
    h->run(1.5f);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 2) << "then the milk bottle";
    Sprite* milk = sprite("V1_Candy_Milk_Bottel.png");
    EXPECT_EQ(milk->getPosition(), Vec2(559, 812));
    Sprite* wokMilk = sprite("V1_Candy_Kadai_Milk.png");

    player->drag(Vec2(559, 812), Vec2(387, 598));
    // 254 looks fully opaque but is not the armed value 255, so the bottle can't be picked up
    // again. Opacity thus carries the tool's state as well as its look.
    EXPECT_EQ(milk->getOpacity(), 254) << "disarmed while it pours";
    h->run(1.0f);
    EXPECT_TRUE(LoopPlaying("pour_milk.mp3"));
    EXPECT_GT(wokMilk->getOpacity(), 0);
    // 3.9 s after the drop the pour is over: its loop has ended, the milk in the wok is fully
    // shown and the praise has been given.
    h->run(2.9f);
    EXPECT_FALSE(LoopPlaying("pour_milk.mp3"));
    EXPECT_EQ(wokMilk->getOpacity(), 255);
    EXPECT_EQ(Praises(*h), 1);
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);

    // Taking the heavy milk lifts its cap; a miss puts it back.
    h->run(1.8f);
    // The heavy-milk bottle is made of several sprites. The cap is hidden from the moment it is
    // taken until it is put back, so it has to be restored on a miss too.
    Sprite* cap = sprite("V1_Candy_HeavyMilk_bottol_2.png");
    h->touchDown(level, Vec2(559, 812));
    EXPECT_FALSE(cap->isVisible());
    h->touchUp(level, Vec2(700, 600));
    EXPECT_TRUE(cap->isVisible());
    player->drag(Vec2(559, 812), Vec2(387, 598));
    h->run(5.3f);
    EXPECT_EQ(sprite("V1_Candy_HeavyMilk_bottol_0.png")->getOpacity(), 0) << "the bottle is empty";
    EXPECT_EQ(sprite("V1_Candy_Kadai_HeavyMilk.png")->getOpacity(), 255);
    EXPECT_EQ(Praises(*h), 2);
    EXPECT_EQ(sprite("V1_Candy_Spoon.png")->getPosition(), Vec2(360, 825)) << "the powder spoon came";
    EXPECT_EQ(sprite("V1_Candy_Chocolate_Bowl_2.png")->getPosition(), Vec2(559, 812));
    // No loop may outlive its pour, because nothing later in this step would stop it.
    EXPECT_TRUE(PlayingLoops().empty());
}

TEST_F(Phase, ThePowderSpoonTakesNoPartBeforeItsStep) {
    open(1);
    h->run(2.6f);
    Sprite* spoon = sprite("V1_Candy_Spoon.png");
    const Vec2 waiting = spoon->getPosition();
    // The whole box is left of x 0, not just its centre, so a finger on the screen can't reach any
    // part of the spoon.
    EXPECT_LT(spoon->getBoundingBox().getMaxX(), 0) << "out of reach off the left edge";
    // Touches ending while the bottles work do not fetch the spoon home, so it can never be
    // taken early and filled from the bowl.
    player->tap(Vec2(360, 825));
    player->drag(Vec2(360, 825), Vec2(599, 812));
    player->tap(Vec2(-140, 825));
    EXPECT_EQ(spoon->getPosition(), waiting);
    EXPECT_EQ(h->plays("Powder drag.mp3"), 0);
    EXPECT_EQ(h->plays("main panel tap.mp3"), 0);
}

TEST_F(Phase, PowderSpoonMissesTheWrongTargetAndTheBowlNeverReacts) {
    open(1);
    player->pourBottles();
    Sprite* spoon = sprite("V1_Candy_Spoon.png");
    const int taps = h->plays("main panel tap.mp3");
    player->tap(Vec2(600, 812));  // the chocolate bowl
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps);

    player->drag(Vec2(360, 825), Vec2(427, 640));  // empty, onto the wok
    EXPECT_EQ(h->plays("Powder drag.mp3"), 0);
    EXPECT_EQ(spoon->getPosition(), Vec2(360, 825)) << "a miss goes home";

    player->drag(Vec2(360, 825), Vec2(599, 812));  // onto the bowl: filled
    h->run(1.0f);
    EXPECT_EQ(h->plays("Powder drag.mp3"), 1);
    // The powder is a child sprite of the spoon, so it moves with it, and its opacity shows
    // whether the spoon is loaded.
    EXPECT_EQ(level1::ChildSprite(*h, "V1_Candy_Spoon_ChocoPowder.png", spoon)->getOpacity(), 255) << "loaded";
    player->drag(Vec2(360, 825), Vec2(599, 812));  // loaded, onto the bowl again
    EXPECT_EQ(h->plays("Powder drag.mp3"), 1);
    EXPECT_EQ(spoon->getPosition(), Vec2(360, 825));

    // A touch that never took the spoon leaves it where its own animation put it.
    player->drag(Vec2(360, 825), Vec2(427, 640));
    h->run(0.2f);
    // The spoon has landed in the wok and is 0.2 s into its tipping animation. Sending it home on
    // every touch end would tear it out of that animation, so only a spoon that was being dragged
    // may return.
    const Vec2 tipping = spoon->getPosition();
    player->tap(Vec2(100, 300));
    EXPECT_EQ(spoon->getPosition(), tipping);
    h->run(2.0f);
    EXPECT_EQ(h->plays("Powder drag.mp3"), 2);
    // The bottles gave two praises and the powder gives the third, once it is in the wok. Filling
    // the spoon gives none.
    EXPECT_EQ(Praises(*h), 3);
    EXPECT_TRUE(sprite("RoundIndication.png")->isVisible()) << "the knob is next";
}

TEST_F(Phase, TheKnobWorksOnlyOnceItsRingShows) {
    open(1);
    h->run(3);
    // The knob is on screen from the stove's entry on, but it must not work while the bottles and
    // the powder are still to come.
    player->tap(Vec2(381, 458));
    EXPECT_EQ(h->plays("oven_turn_on.mp3"), 0);
    player->pourBottles();
    player->carryPowder();
    Sprite* ring = sprite("RoundIndication.png");
    ASSERT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->getPosition(), Vec2(381, 458));
    player->lightStove();
    EXPECT_EQ(h->plays("oven_turn_on.mp3"), 1);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FLOAT_EQ(sprite("V1_Candy_Stove_Btn_Arrow.png")->getRotation(), 180);
    EXPECT_EQ(onLayer("V1_Candy_MixingSpoon_1.png")->getPosition(), Vec2(401, 850));
    EXPECT_TRUE(LoopPlaying("machine.mp3"));
    // The stove is already burning. A second accepted tap would play the switch sound again and
    // start another machine.mp3 loop.
    player->tap(Vec2(381, 458));
    EXPECT_EQ(h->plays("oven_turn_on.mp3"), 1);
}

TEST_F(Phase, TheLitStoveShowsItsFlameAroundTheWok) {
    open(1);
    h->run(3);
    player->pourBottles();
    player->carryPowder();
    player->lightStove();
    h->run(1.0f);
    ParticleSystemQuad* fire = ParticleOn(level, "GasFire.plist");
    ASSERT_NE(fire, nullptr);
    ASSERT_TRUE(fire->isActive());
    // The wok is opaque and drawn over the fire: what the fire adds to the frame is what shows.
    auto render = [&] {
        // Draws the running scene into a surface of its own, at the size of the window. No time
        // runs between the two renders, so the only difference between them is whether the fire is
        // visible.
        const Size size = Director::getInstance()->getWinSize();
        SoftwareRenderer renderer(int(size.width), int(size.height));
        renderer.renderScene(h->scene());
        return renderer.surface();
    };
    const Image lit = render();
    fire->setVisible(false);
    const Image unlit = render();
    fire->setVisible(true);
    int changed = 0;
    // Entries where the wok covers the fire are equal in both pictures and add nothing. The sum
    // therefore measures only the flame that shows around the wok.
    for (std::size_t i = 0; i < lit.pixels.size(); ++i) changed += lit.pixels[i] != unlit.pixels[i] ? 1 : 0;
    EXPECT_GT(changed, 1500) << "flame pixels outside the wok";
}

TEST_F(Phase, StirringFillsTheBarOnlyOverTheWokAndKeepsItsPlaceBetweenGrips) {
    open(1);
    player->pourBottles();
    player->carryPowder();
    player->lightStove();
    Sprite* spoon = onLayer("V1_Candy_MixingSpoon_1.png");

    // The spoon is held and rubbed just as in a real stir, only higher. The bar must stay at 0,
    // since a move counts only when the spoon's end is over the wok.
    player->stir(Vec2(401, 850), 950, 80);  // the spoon's end stays above the wok
    EXPECT_EQ(bar()->getPercentage(), 0);

    h->touchDown(level, Vec2(401, 850));
    EXPECT_TRUE(LoopPlaying("Powder sponge.mp3"));
    EXPECT_EQ(barBack()->getOpacity(), 255);
    // The x runs from 300 to 435 and starts over every ten moves, which keeps the spoon's end over
    // the wok. All 100 moves count, and 100 / 4 gives 25 percent.
    for (int i = 0; i < 100; ++i)
        h->touchMove(level, Vec2(300 + float(i % 10) * 15, 780));
    EXPECT_FLOAT_EQ(bar()->getPercentage(), 25) << "one percent per four counted moves";
    h->touchUp(level, Vec2(300, 780));
    EXPECT_FALSE(LoopPlaying("Powder sponge.mp3"));
    Sprite* hand = onLayer("Common_hand.png");
    EXPECT_EQ(hand->getPositionY(), 716) << "let go: the stir zigzag shows again";
    EXPECT_TRUE(hand->isFlippedY());
    EXPECT_EQ(barBack()->getOpacity(), 0);
    EXPECT_EQ(bar()->getOpacity(), 0);
    EXPECT_EQ(spoon->getPosition(), Vec2(401, 850));
    // Letting go hides the bar but keeps its count, so the next grip goes on from 25 percent.
    EXPECT_FLOAT_EQ(bar()->getPercentage(), 25);

    // 100 moves from the first grip and 292 here make 392. That is 98 percent at four moves each,
    // and at that point the bar is set to 100 and the stir is finished.
    player->stirWok(292);  // 392 counted moves in all fill it
    EXPECT_FLOAT_EQ(bar()->getPercentage(), 100);
    EXPECT_FALSE(LoopPlaying("Powder sponge.mp3"));
    EXPECT_EQ(spoon->getOpacity(), 254);
    // The finished chocolate comes up as the milk layers go down: 251 and 4 add up to 255. The
    // fade follows the stirring and is held at these values when the bar is full.
    EXPECT_EQ(sprite("V1_Candy_Kadai_Chocolate_Ready.png")->getOpacity(), 251);
    for (const char* layer : {"V1_Candy_Kadai_Milk.png", "V1_Candy_Kadai_HeavyMilk.png"})
        EXPECT_EQ(sprite(layer)->getOpacity(), 4) << layer;
    EXPECT_FALSE(player->nextButton()->isVisible());
    // The finished spoon doesn't go home first. It leaves from the place where the last counted
    // move held it, so that place has to be read before time runs.
    const Vec2 stirredAt = spoon->getPosition();
    h->run(1.05f);
    EXPECT_EQ(spoon->getPosition(), stirredAt + Vec2(800, 0)) << "the spoon leaves";
    EXPECT_EQ(barBack()->getOpacity(), 0);
    EXPECT_TRUE(player->nextButton()->isVisible());
    EXPECT_TRUE(LoopPlaying("machine.mp3")) << "the stove burns until the next button";
}

// The system can end a touch without an up, for instance on an interruption. Both a carried tool
// and the stirring spoon must then be put back as on a normal release, or they would stay in the
// hand and the loop would go on.
TEST_F(Phase, ACancelledTouchIsAnEndedOne) {
    open(1);
    h->run(2.6f);
    Sprite* milk = sprite("V1_Candy_Milk_Bottel.png");
    h->touchDown(level, Vec2(559, 812));
    h->touchMove(level, Vec2(600, 700));
    h->touchCancel(level, Vec2(600, 700));
    EXPECT_EQ(milk->getPosition(), Vec2(559, 812)) << "the bottle goes home";
    EXPECT_NE(milk->getTag(), DragTool::kDraggedTag);

    // The bottle dropped by the cancel can be taken again, as the whole phase is now played from
    // it up to the stirring.
    player->pourBottles();
    player->carryPowder();
    player->lightStove();
    h->touchDown(level, Vec2(401, 850));
    for (int i = 0; i < 20; ++i)
        h->touchMove(level, Vec2(300 + float(i) * 5, 780));
    ASSERT_TRUE(LoopPlaying("Powder sponge.mp3"));
    h->touchCancel(level, Vec2(400, 780));
    EXPECT_FALSE(LoopPlaying("Powder sponge.mp3"));
    EXPECT_EQ(onLayer("V1_Candy_MixingSpoon_1.png")->getPosition(), Vec2(401, 850));
    EXPECT_EQ(barBack()->getOpacity(), 0);
    // A move that comes after the cancel must find nothing held. If the spoon were still marked as
    // dragged, it would jump to the finger.
    h->touchMove(level, Vec2(350, 780));
    EXPECT_EQ(onLayer("V1_Candy_MixingSpoon_1.png")->getPosition(), Vec2(401, 850)) << "no longer held";
}

// --- phase 2: chocolate pieces, vanilla and the bowl ------------------------------------------------

TEST_F(Phase, PiecesWaitForTheRingThenFlyOnceEachIntoTheBowl) {
    open(2);
    // The pieces are armed at about 3 s. This tap comes at 2.5 s and must do nothing; the 0.6 s
    // that follow take it to 3.1 s, the wait that tapPieces uses.
    h->run(2.5f);
    const int entries = h->plays("Panel Entry.mp3");
    player->tap(level1::Player::piecePlace(0));
    EXPECT_EQ(h->plays("Panel Entry.mp3"), entries) << "still disarmed";
    h->run(0.6f);
    Sprite* ring = sprite("RoundIndication.png");
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->getPosition(), Vec2(386, 790));

    player->tap(level1::Player::piecePlace(0));
    EXPECT_FALSE(ring->isVisible());
    player->tap(level1::Player::piecePlace(0));
    // The piece is in flight or has left its place after the first tap, so the second one at the
    // same spot adds no sound. Otherwise one piece could count twice towards the eighteen.
    EXPECT_EQ(h->plays("Panel Entry.mp3"), entries + 1) << "a piece goes only once";
    h->run(1.05f);
    EXPECT_EQ(h->plays("Drop.mp3"), 1);
    std::vector<Sprite*> pieces = h->findSprites("V1_Candy_Choco_Cut.png");
    ASSERT_EQ(pieces.size(), 18u);
    EXPECT_EQ(pieces[0]->getPosition(), Vec2(280, 436));

    for (int k = 1; k < 18; ++k)
        player->tap(level1::Player::piecePlace(k));
    // The praise comes with the last tap, before that piece has landed. Drop.mp3 comes with each
    // landing, so the eighteenth is heard only after the flight below.
    EXPECT_EQ(Praises(*h), 1) << "the eighteenth piece finishes the step";
    h->run(1.1f);
    EXPECT_EQ(h->plays("Drop.mp3"), 18);
    EXPECT_EQ(pieces[17]->getPosition(), Vec2(517, 500));
    EXPECT_EQ(sprite("V1_Candy_Vanilla_Bottel_1.png")->getPosition(), Vec2(663, 760));
}

TEST_F(Phase, VanillaAndWokPourFromWhereverTheyWereDropped) {
    open(2);
    player->tapPieces();
    Sprite* vanilla = sprite("V1_Candy_Vanilla_Bottel_1.png");
    player->drag(Vec2(663, 760), Vec2(663, 400), 8);  // misses the bowl's mouth to its right
    EXPECT_EQ(vanilla->getPosition(), Vec2(663, 760));
    h->touchDown(level, Vec2(663, 760));
    // Each move goes 22 left and 25 down. The bottle lands on the eighth, at (487, 560), so the
    // two moves after it and the release at (443, 510) must not shift it.
    for (int i = 1; i <= 10; ++i)
        h->touchMove(level, Vec2(663 - 22.0f * float(i), 760 - 25.0f * float(i)));
    h->touchUp(level, Vec2(443, 510));
    const Vec2 dropped(663 - 22 * 8, 760 - 25 * 8);  // the first move that met the bowl's mouth
    EXPECT_EQ(vanilla->getOpacity(), 254);
    h->run(0.35f);
    EXPECT_EQ(vanilla->getPosition(), Vec2(549, 703)) << "to its pouring place first";
    h->run(4.1f);
    // After the pour the bottle goes back to where it was dropped and then leaves 1000 to the
    // right of that, at (1487, 560). The place therefore depends on the drag and is not a fixed
    // one.
    EXPECT_EQ(vanilla->getPosition(), dropped + Vec2(1000, 0));
    EXPECT_EQ(sprite("V1_Candy_Vanilla_Use_Liq.png")->getOpacity(), 255);
    EXPECT_EQ(h->plays("pour_milk.mp3"), 1);
    EXPECT_TRUE(PlayingLoops().empty()) << "the bowl's pours do not loop";

    h->run(0.6f);
    Sprite* wok = sprite("V1_Candy_Kadai_1.png");
    EXPECT_EQ(wok->getPosition(), Vec2(228, 785));
    player->drag(Vec2(228, 785), Vec2(382, 520));
    h->run(5.2f);
    // The chocolate has moved from the wok into the bowl: its layer in the wok is gone and the one
    // in the bowl is full.
    EXPECT_EQ(sprite("V1_Candy_Kadai_Chocolate_Ready.png")->getOpacity(), 0);
    EXPECT_EQ(sprite("V1_Candy_Choco_Anim_Down.png")->getOpacity(), 255);
    EXPECT_EQ(onLayer("V1_Candy_MixingSpoon_1.png")->getPosition(), Vec2(401, 700)) << "the spoon comes";
    EXPECT_EQ(Praises(*h), 3);
}

// The bowl's three smooth layers replace each other at 25 and 65 percent and at the end. A
// threshold stays passed while stirring goes on, so each fade needs to remember that it has run.
TEST_F(Phase, BowlCrossFadesEachRunOnce) {
    open(2);
    player->tapPieces();
    player->pourVanillaAndWok();
    Sprite* smooth1 = sprite("V1_Candy_Choco_Anim_1.png");
    Sprite* smooth2 = sprite("V1_Candy_Choco_Anim_2.png");
    Sprite* smooth3 = sprite("V1_Candy_Choco_Anim_3.png");

    // 264 moves at four per percent give 66, just past the second threshold. The wait after it
    // lets both fades come to their end before the layers are read.
    player->stirBowl(264);  // 66 %: the second fade starts
    ASSERT_FLOAT_EQ(bar()->getPercentage(), 66);
    h->run(2.1f);
    EXPECT_EQ(smooth1->getOpacity(), 0);
    EXPECT_EQ(smooth2->getOpacity(), 255);
    // Stirring on with the first layer faded out must not bring it back.
    player->stirBowl(8);
    // The 8 moves above bring the bar to 68 percent, so both thresholds are met again while the
    // first layer is already at 0. A repeated fade would show up in it within this second.
    h->run(1.1f);
    EXPECT_EQ(smooth1->getOpacity(), 0) << "the 25 % fade ran again";

    Sprite* spoon = onLayer("V1_Candy_MixingSpoon_1.png");
    // 272 moves are counted so far, so 120 more reach 392. The last 10 of the 130 come after the
    // end and must change nothing.
    player->stirBowl(130);
    ASSERT_FLOAT_EQ(bar()->getPercentage(), 100);
    const Vec2 stirredAt = spoon->getPosition();
    h->run(2.1f);
    EXPECT_EQ(smooth2->getOpacity(), 0) << "the 65 % fade ran again";
    EXPECT_EQ(smooth3->getOpacity(), 255);
    EXPECT_EQ(sprite("V1_Candy_Choco_BackPrt.png")->getOpacity(), 255);
    EXPECT_EQ(sprite("V1_Candy_Vanilla_Use_Liq.png")->getOpacity(), 0);
    for (Sprite* piece : h->findSprites("V1_Candy_Choco_Cut.png"))
        EXPECT_EQ(piece->getOpacity(), 0) << "melted";
    EXPECT_TRUE(player->nextButton()->isVisible());
    EXPECT_EQ(spoon->getPosition(), stirredAt + Vec2(800, 0));
}

TEST_F(Phase, BowlStirringLetGoReturnsTheSpoonOverTheBowl) {
    open(2);
    player->tapPieces();
    player->pourVanillaAndWok();
    player->stirBowl(40);
    EXPECT_EQ(onLayer("V1_Candy_MixingSpoon_1.png")->getPosition(), Vec2(401, 700));
    EXPECT_FALSE(LoopPlaying("Powder sponge.mp3"));
    // 40 moves at four per percent. The count has to survive the release, as in the wok.
    EXPECT_FLOAT_EQ(bar()->getPercentage(), 10);
    Sprite* hand = onLayer("Common_hand.png");
    EXPECT_EQ(hand->getPositionY(), 579) << "the bowl's stir zigzag shows again";
    EXPECT_TRUE(hand->isFlippedY());
}

TEST_F(Phase, TheMixingSpoonCanBeTakenWhileItComesIn) {
    open(2);
    player->tapPieces();
    player->drag(Vec2(663, 760), Vec2(396, 490));
    h->run(5.0f);
    player->drag(Vec2(228, 785), Vec2(382, 520));
    Sprite* spoon = onLayer("V1_Candy_MixingSpoon_1.png");
    // The spoon starts at x -399 and is on its way to 401. Past 100 it is well on screen but still
    // moving, and the next check makes sure that its entry hasn't ended.
    ASSERT_TRUE(h->runUntil([&] { return spoon->getPositionX() > 100; }, 6));
    ASSERT_GT(spoon->getNumberOfRunningActions(), 0u) << "still on its way";
    // Touches the spoon where it is at this moment and not at its home, because a pick-up needs
    // the finger inside its box.
    h->touchDown(level, spoon->getPosition());
    EXPECT_TRUE(LoopPlaying("Powder sponge.mp3")) << "armed during its entry";
    EXPECT_EQ(barBack()->getOpacity(), 255);
    h->touchUp(level, spoon->getPosition());
    EXPECT_FALSE(LoopPlaying("Powder sponge.mp3"));
    EXPECT_EQ(barBack()->getOpacity(), 0);
    // Wherever the entry then leaves it, the spoon still stirs the bowl.
    h->run(0.6f);
    // Taken at its present place, since the interrupted entry may have left it away from home. The
    // first grip had no moves, so the 8 moves here make exactly 2 percent.
    h->touchDown(level, spoon->getPosition());
    for (int i = 0; i < 8; ++i)
        h->touchMove(level, Vec2(300 + 10.0f * float(i), 660));
    h->touchUp(level, Vec2(380, 660));
    EXPECT_FLOAT_EQ(bar()->getPercentage(), 2);
}

// --- phase 3: moulds, sticks and the freezer -------------------------------------------------------

TEST_F(Phase, LidsOpenEvenDuringTheStandsEntrance) {
    open(3);
    // The stand needs about 1 s to come in; other tests wait 1.1 s before they touch it. This tap
    // at 0.3 s hits it on the way and must count already.
    h->run(0.3f);
    player->tap(Vec2(370, 680));
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);
    h->run(1.6f);
    Sprite* bowl = onLayer("V1_Candy_Choco_bowl_1.png");
    EXPECT_EQ(bowl->getPosition(), Vec2(590, 817)) << "the bowl came 1 s after the tap";
    EXPECT_EQ(bowl->getOpacity(), 255);
    player->tap(Vec2(370, 680));
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1) << "the lids open once";
}

TEST_F(Phase, BowlPoursIntoTheThreeMouldsThenTheLidsComeBackToBeShut) {
    open(3);
    player->openLidsAndPour();
    for (const char* liquid :
         {"V1_Candy_Kulfi_Box_Liq_1.png", "V1_Candy_Kulfi_Box_Liq_2.png", "V1_Candy_Kulfi_Box_Liq_3.png"})
        EXPECT_EQ(sprite(liquid)->getOpacity(), 255) << liquid;
    // One sound covers all three moulds, so it has to start once and be stopped after the last of
    // them, while praise is given per mould.
    EXPECT_EQ(h->plays("V1_pour_water.mp3"), 1);
    EXPECT_TRUE(PlayingLoops().empty()) << "the pouring sound stopped";
    EXPECT_EQ(Praises(*h), 3) << "once per mould";
    Sprite* bowl = onLayer("V1_Candy_Choco_bowl_1.png");
    EXPECT_GT(bowl->getPositionX(), 768) << "gone off the right edge";

    const int taps = h->plays("main panel tap.mp3");
    player->shutLids();
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps + 1);
    EXPECT_EQ(Praises(*h), 4);
    // The burst goes off where the bowl is now, beyond the right edge.
    ParticleSystemQuad* burst = harness::LastParticleIn(level, "tool_complete.plist");
    ASSERT_NE(burst, nullptr);
    // The burst is placed where the bowl sprite is and not on the lids. The bowl left earlier, so
    // nothing of the burst is seen here; giving the bowl another exit would move it.
    EXPECT_EQ(burst->getPosition(), bowl->getPosition());
    std::vector<Sprite*> sticks = h->findSprites("V1_Candy_Kulfi_Big_Strick.png");
    ASSERT_EQ(sticks.size(), 3u);
    // The picture search gives the sticks in the order of the home table, so index 2 is the third
    // stick, at (322, 906).
    EXPECT_EQ(sticks[2]->getPosition(), Vec2(322, 906)) << "the sticks came";
    player->tap(Vec2(375, 790));
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps + 1) << "the lids shut once";
}

TEST_F(Phase, BowlMissGoesHomeAtOnce) {
    open(3);
    h->run(1.1f);
    player->tap(Vec2(370, 680));
    // The bowl arrives within this wait. Before that a drag from its home would hold nothing, and
    // the test would pass without trying a miss.
    h->run(1.6f);
    player->drag(Vec2(590, 817), Vec2(650, 500));
    EXPECT_EQ(onLayer("V1_Candy_Choco_bowl_1.png")->getPosition(), Vec2(590, 817));
    EXPECT_EQ(h->plays("V1_pour_water.mp3"), 0);
}

TEST_F(Phase, SticksLandOnlyInTheirOwnMouldAndOneAtATime) {
    open(3);
    player->openLidsAndPour();
    player->shutLids();
    std::vector<Sprite*> sticks = h->findSprites("V1_Candy_Kulfi_Big_Strick.png");
    ASSERT_EQ(sticks.size(), 3u);
    const Vec2 homes[3] = {{494, 927}, {400, 914}, {322, 906}};

    // Stick 1 over mould 3's target: no landing, it flies home.
    player->drag(homes[0], Vec2(299, 677 + 60), 16);
    // Full opacity shows that the stick is not used up. Only its own mould may take it, even
    // though the finger let it go right over another target.
    EXPECT_EQ(sticks[0]->getOpacity(), 255);
    const int taps = h->plays("main panel tap.mp3");
    player->tap(homes[1]);  // while stick 1 is still flying home
    // No time has run since the release, so stick 1 has not reached its home and still counts as
    // held. Taking stick 2 now would leave two sticks in play at once.
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps) << "no second stick while one is held";
    // The flight home is over within 0.25 s. The sticks glide back, unlike the bowl, the bottles
    // and the tray, which jump.
    h->run(0.25f);
    EXPECT_EQ(sticks[0]->getPosition(), homes[0]);

    player->placeSticks();
    std::vector<Sprite*> halves = h->findSprites("V1_Candy_Kulfi_Half_Strick.png");
    // Sticks and half sticks are found in the same order, so one index names a stick and the half
    // that stands in its mould afterwards.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sticks[k]->getOpacity(), 0) << "stick " << k + 1;
        EXPECT_EQ(halves[k]->getOpacity(), 255) << "stick " << k + 1;
    }
    EXPECT_EQ(Praises(*h), 4 + 3);
    EXPECT_LT(onLayer("V1_Candy_Kulfi_Box_Stand_1.png")->getPositionX(), 0) << "the stand left";
    EXPECT_EQ(onLayer("V1_Candy_Machine.png")->getPosition(), Vec2(383, 550)) << "the freezer came";
}

TEST_F(Phase, NoStickOrTrayLandsOnItsFirstMoveFromAnyGrip) {
    open(3);
    player->openLidsAndPour();
    player->shutLids();
    std::vector<Sprite*> sticks = h->findSprites("V1_Candy_Kulfi_Big_Strick.png");
    ASSERT_EQ(sticks.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // The box is measured once, with the stick at home. That is why the stick has to be back
        // there after each round, or the second grip would miss it.
        const Rect box = sticks[k]->getBoundingBox();
        // The two grips are half a unit inside the lower and the upper edge, the furthest apart
        // that still hold the stick. When the stick is taken, the grip decides how far it jumps to
        // the finger, and that jump must not carry it into its mould.
        for (Vec2 grip : {Vec2(box.getMidX(), box.getMinY() + 0.5f), Vec2(box.getMidX(), box.getMaxY() - 0.5f)}) {
            SCOPED_TRACE("stick " + std::to_string(k + 1) + " held at y " + std::to_string(grip.y));
            h->touchDown(level, grip);
            // The smallest real move. The landing test runs on moves, so this one would already
            // drop the stick if its jump had reached the target.
            h->touchMove(level, grip + Vec2(0, 1));
            EXPECT_EQ(sticks[k]->getTag(), DragTool::kDraggedTag) << "still in the hand";
            EXPECT_EQ(sticks[k]->getOpacity(), 255);
            h->touchUp(level, grip + Vec2(0, 1));
            h->run(0.25f);
        }
    }
    EXPECT_EQ(Praises(*h), 4) << "no stick landed";

    player->placeSticks();
    player->tap(Vec2(260, 530));  // the door opens, the tray comes
    h->run(0.6f);
    Sprite* tray = onLayer("V1_Candy_Machine_Kulfi_Box.png");
    const Rect box = tray->getBoundingBox();
    const Vec2 rightEnd(box.getMaxX() - 0.5f, box.getMaxY() - 0.5f);  // nearest the freezer's mouth
    h->touchDown(level, rightEnd);
    h->touchMove(level, rightEnd + Vec2(0, 1));
    EXPECT_EQ(tray->getOpacity(), 255) << "not in the freezer yet";
    EXPECT_EQ(tray->getTag(), DragTool::kDraggedTag);
    h->touchUp(level, rightEnd);
    // The tray is home without any time having run, so it can be taken again at once.
    EXPECT_EQ(tray->getPosition(), Vec2(114, 458));
}

TEST_F(Phase, FreezerTakesTheTrayFreezesTenSecondsAndUnmoulds) {
    open(3);
    player->openLidsAndPour();
    player->shutLids();
    player->placeSticks();
    Sprite* tray = onLayer("V1_Candy_Machine_Kulfi_Box.png");
    // The same picture is used for the tray on the layer and for the one inside the machine. The
    // parent tells them apart; the inner one is shown when the outer one has been dropped in.
    Sprite* innerTray = level1::ChildSprite(*h, "V1_Candy_Machine_Kulfi_Box.png", onLayer("V1_Candy_Machine.png"));
    ASSERT_NE(innerTray, nullptr);

    player->tap(Vec2(260, 530));
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 1);
    EXPECT_NE(sprite("V1_Candy_Machine_Door_Open.png"), nullptr);
    h->run(0.6f);
    EXPECT_EQ(tray->getPosition(), Vec2(114, 458));
    // The door is open and the tray is still outside. Closing now would start a freeze with
    // nothing inside, so the tap is ignored until the tray has landed.
    player->tap(Vec2(260, 530));
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 1) << "the door stays open until the tray is in";

    player->drag(Vec2(114, 458), Vec2(114, 800), 6);  // a miss
    EXPECT_EQ(tray->getPosition(), Vec2(114, 458));
    player->drag(Vec2(114, 458), Vec2(300, 520));
    // The tray goes to 0 and not to the used value 254, because the one inside the freezer takes
    // over its picture. It isn't moved home either.
    EXPECT_EQ(tray->getOpacity(), 0) << "it vanishes where it was dropped";
    EXPECT_NE(tray->getPosition(), Vec2(114, 458));
    EXPECT_TRUE(innerTray->isVisible());

    player->tap(Vec2(260, 530));  // close: the freeze starts
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 2);
    EXPECT_NE(sprite("V1_Candy_Machine_Door_Close.png"), nullptr);
    Sprite* snow = sprite("Freez_snow.png");
    // 0.95 s and then 0.1 s bracket the start of the snow and the glitter, 1 s after the door has
    // closed.
    h->run(0.95f);
    EXPECT_FALSE(snow->isVisible());
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 0);
    h->run(0.1f);
    EXPECT_TRUE(snow->isVisible());
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 1);
    player->tap(Vec2(260, 530));
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 2) << "no opening during the freeze";
    h->run(8.0f);  // about 9.1 s after closing
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 5) << "at 1, 3, 5, 7 and 9 s";
    // This makes about 12 s since closing. The freeze ended at 10 s, and the glitter at 11 s is
    // the sixth; it goes on until the door is opened.
    h->run(3.0f);
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 6) << "the glitter goes on after the freeze";

    player->tap(Vec2(260, 530));  // open: the kulfi spins out
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 3);
    EXPECT_FALSE(innerTray->isVisible());
    h->run(1.05f);
    Sprite* kulfi = onLayer("V1_Candy_Made_Kulfi.png");
    EXPECT_FLOAT_EQ(kulfi->getScale(), 1);
    // Two full turns, which the rotation keeps as 720 and doesn't wrap to 0.
    EXPECT_FLOAT_EQ(kulfi->getRotation(), 720);
    EXPECT_FALSE(snow->isVisible());
    EXPECT_TRUE(player->nextButton()->isVisible());
    // Left alone, the glitter would have come at 13, 15 and 17 s in this time. The count stays at
    // 6, so opening the door has really stopped it.
    h->run(4);
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 6) << "opening ended the glitter";
    player->tap(Vec2(260, 530));
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 3) << "the door is done";

    player->pressNext();
    // Just longer than the 0.5 s squash of the button, after which the next phase is built.
    h->run(0.6f);
    EXPECT_EQ(CandyViewNum, 4);
    EXPECT_NE(sprite("V1_CandyDecoration_Penal.png"), nullptr);
}

// --- devices ---------------------------------------------------------------------------------------

// A bare layer with one tool, for the devices on their own.
class Tools : public harness::Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be asked
        // for here. Without the check the lines below could use a stage that was never made.
        if (HasFatalFailure()) return;
        tool = Sprite::create("V1_Candy_MixingSpoon_1.png");  // 70 x 300
        tool->setPosition(Vec2(400, 500));
        stage->addChild(tool);
        hand = Sprite::create("Common_hand.png");
        hand->setPosition(Vec2(10, 10));
        stage->addChild(hand);
    }
    // Both sprites are added to the stage, which keeps them alive; these are plain pointers for
    // the tests.
    Sprite* tool = nullptr;
    Sprite* hand = nullptr;
};

TEST_F(Tools, OnlyAnArmedToolUnderTheFingerIsPickedAndOnlyADraggedOneLands) {
    // The tool is 70 x 300 and centred on (400, 500), so its box runs from (365, 350) to (435,
    // 650). The second case is its upper right corner, which still counts, and the third is 5
    // beyond the right edge.
    struct Case {
        const char* name;
        int opacity;
        Vec2 touch;
        bool picked;
    };
    const Case cases[] = {
        {"armed, under the finger", 255, {400, 500}, true}, {"armed, on its edge", 255, {435, 650}, true},
        {"armed, beside it", 255, {440, 500}, false},       {"used", 254, {400, 500}, false},
        {"hidden by opacity 0", 0, {400, 500}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful pick marks the tool as dragged and sends the hand away, so tag, opacity and
        // hand are set back before each case. The sound is compared as a difference, because it
        // adds up over the cases.
        tool->setTag(DragTool::kIdleTag);
        tool->setOpacity(static_cast<uint8_t>(c.opacity));
        hand->setPosition(Vec2(10, 10));
        const int taps = h->plays("main panel tap.mp3");
        EXPECT_EQ(DragTool::PickUp(tool, c.touch, hand), c.picked);
        EXPECT_EQ(DragTool::IsDragged(tool), c.picked);
        EXPECT_EQ(h->plays("main panel tap.mp3"), taps + (c.picked ? 1 : 0));
        // A pick parks the hint hand far off screen, as the player has understood the gesture. A
        // refused touch must leave the hint where it is.
        EXPECT_EQ(hand->getPosition(), c.picked ? Vec2(100000, 100000) : Vec2(10, 10));
    }

    const Rect pot(200, 300, 50, 30);
    tool->setTag(DragTool::kIdleTag);
    // At this place the tool's box, x 205 to 275 and y 250 to 550, overlaps the pot. The refusal
    // below can only come from the missing dragged mark.
    tool->setPosition(Vec2(240, 400));  // its box reaches down to y 250
    EXPECT_FALSE(DragTool::Drop(tool, pot)) << "not dragged";
    tool->setTag(DragTool::kDraggedTag);
    Sprite* probe = Sprite::create("Dummy.png");
    // The probe is far from the pot while the tool still overlaps it. When a probe is given, its
    // box alone is tested.
    probe->setPosition(Vec2(600, 600));
    stage->addChild(probe);
    EXPECT_FALSE(DragTool::Drop(tool, pot, probe)) << "the probe decides, not the tool";
    probe->setPosition(Vec2(255, 335));  // touching the corner counts
    EXPECT_TRUE(DragTool::Drop(tool, pot, probe));
    EXPECT_FALSE(DragTool::IsDragged(tool));
    // Landing clears the dragged mark and leaves the tool at the used opacity. Both matter: the
    // first stops it from following the finger, the second stops a new pick-up.
    EXPECT_EQ(tool->getOpacity(), DragTool::kUsed);
    EXPECT_FALSE(DragTool::ReturnHome(tool, Vec2(1, 1))) << "a landed tool does not go home";
    EXPECT_EQ(tool->getPosition(), Vec2(240, 400));
}

TEST_F(Tools, SquashOvershootsUnlessToldNotTo) {
    Sprite* other = Sprite::create("Dummy.png");
    Sprite* box = Sprite::create("Dummy.png");
    stage->addChild(other);
    stage->addChild(box);
    DragTool::Squash(tool);
    DragTool::Squash(other, false);
    DragTool::Squash(box, false, 1.05f);
    // The squash lasts 0.5 s, so this is about its widest point. The first tool uses the default
    // easing, which runs past the target scale; the other two are told not to, and the last has a
    // target of 1.05.
    h->run(0.25f);
    EXPECT_GT(tool->getScale(), 1.1f) << "the eased grow runs past 1.1";
    EXPECT_LT(other->getScale(), 1.1f);
    EXPECT_GT(box->getScale(), 1.0f);
    EXPECT_LT(box->getScale(), 1.05f) << "a smaller swell";
    // After 0.55 s the squash is over, and each scale must be exactly 1 again, or repeated taps
    // would make the sprite grow.
    h->run(0.3f);
    EXPECT_FLOAT_EQ(tool->getScale(), 1);
    EXPECT_FLOAT_EQ(other->getScale(), 1);
    EXPECT_FLOAT_EQ(box->getScale(), 1);
}

class Stirring : public Tools {
protected:
    void SetUp() override {
        Tools::SetUp();
        probe = Sprite::create("Dummy.png");
        stage->addChild(probe);
        ProgressTimer* timer = nullptr;
        back = StirProgress::AddBar(stage, "common_progressbarBack.png", "common_progressbarFront.png", Vec2(384, 900),
                                    0, &timer);
        bar = timer;
        ASSERT_NE(bar, nullptr);
        StirRules rules;
        // The pot covers x 300 to 500 and y 300 to 350. A finger at y 455 puts the probe at 325,
        // inside it; a finger at y 700 puts it at 570, well above.
        rules.pot = Rect(300, 300, 200, 50);
        // The three callbacks only count. They tell apart a counted move, the moment the bar is
        // full and the end of the spoon's exit, which come at different times.
        stir.onCount = [this](float) { ++counted; };
        stir.onEnd = [this] { ++ended; };
        stir.onFinal = [this] { ++finals; };
        stir.Attach({tool, probe, back, bar, nullptr}, rules, &loopId, hand);
    }
    // One counted move: the probe 130 below the finger lands in the pot.
    void countedMove() { stir.Drag(Vec2(400, 455)); }

    Sprite* probe = nullptr;
    Sprite* back = nullptr;
    ProgressTimer* bar = nullptr;
    StirProgress stir;
    // The id of the loop now sounding, kept outside the stirrer, which gets its address. In the
    // level the pours use the same slot, and the first test here imitates that by putting a pour's
    // id into it.
    unsigned loopId = 0;
    int counted = 0, ended = 0, finals = 0;
};

TEST_F(Stirring, PickingTheSpoonUpStopsALoopStillHeldFirst) {
    // A pour left its loop in the shared id (nothing stopped it): the stir must not orphan it.
    loopId = Audio::getInstance()->playEffect("pour_milk.mp3", true);
    const unsigned pour = loopId;
    ASSERT_TRUE(stir.PickUp(Vec2(400, 500)));
    EXPECT_FALSE(Audio::getInstance()->isEffectActive(pour));
    // The pick-up stops what the slot names and then writes its own id into it. In the other order
    // the pour's id would be lost and its loop could no longer be stopped.
    EXPECT_NE(loopId, pour);
    EXPECT_EQ(PlayingLoops(), std::vector<std::string>{"Powder sponge.mp3"});
    EXPECT_EQ(back->getOpacity(), 255);
    EXPECT_EQ(bar->getOpacity(), 255);

    // Picked up again without a release in between (a lost end): still one loop.
    ASSERT_TRUE(stir.PickUp(Vec2(400, 500)));
    // The second pick-up stops the loop of the first before it starts its own, so exactly one is
    // left.
    EXPECT_EQ(PlayingLoops(), std::vector<std::string>{"Powder sponge.mp3"});
}

TEST_F(Stirring, CountsMovesOverThePotAndEndsOnceWhenFull) {
    EXPECT_FALSE(stir.PickUp(Vec2(100, 100)));
    ASSERT_TRUE(stir.PickUp(Vec2(400, 500)));
    // The spoon is held and follows the finger, but a move outside the pot isn't counted, and Drag
    // tells so by returning false. The probe is moved all the same.
    EXPECT_FALSE(stir.Drag(Vec2(400, 700))) << "the probe above the pot";
    EXPECT_EQ(probe->getPosition(), Vec2(400, 570));
    EXPECT_EQ(stir.StirCount(), 0);
    // Three moves are less than one percent, and the bar shows whole percents only. The fourth
    // takes it from 0 to 1.
    for (int i = 0; i < 3; ++i)
        countedMove();
    EXPECT_EQ(bar->getPercentage(), 0);
    countedMove();
    EXPECT_EQ(bar->getPercentage(), 1);
    EXPECT_EQ(counted, 4);

    EXPECT_TRUE(stir.Release(Vec2(50, 60)));
    EXPECT_EQ(tool->getPosition(), Vec2(50, 60));
    // The probe is parked again on release, so it can't rest in the pot while nobody stirs.
    EXPECT_EQ(probe->getPosition(), Vec2(100000, 100000));
    EXPECT_TRUE(PlayingLoops().empty());
    EXPECT_FALSE(stir.Release(Vec2(0, 0))) << "not held any more";
    EXPECT_FALSE(stir.Drag(Vec2(400, 455)));
    EXPECT_EQ(stir.StirCount(), 4);

    // The release put the spoon at (50, 60), out of reach of the next touch. It is set back under
    // the finger by hand.
    tool->setPosition(Vec2(400, 500));
    ASSERT_TRUE(stir.PickUp(Vec2(400, 500)));
    // Starts at 4 because those moves were kept over the release. 388 more make 392, where the
    // stir ends.
    for (int i = 4; i < 392; ++i)
        countedMove();
    EXPECT_TRUE(stir.Finished());
    EXPECT_EQ(bar->getPercentage(), 100);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(tool->getOpacity(), DragTool::kUsed);
    EXPECT_TRUE(PlayingLoops().empty());
    EXPECT_FALSE(stir.Drag(Vec2(400, 455))) << "no more counting";
    EXPECT_EQ(ended, 1);
    // The spoon still stands at (400, 455), right under this touch. It is refused for its used
    // opacity and not for its place.
    EXPECT_FALSE(stir.PickUp(Vec2(400, 455)));
    // onEnd comes with the last counted move, onFinal only after the spoon has left. Work that
    // needs the spoon gone, such as showing a button, belongs to the second.
    EXPECT_EQ(finals, 0);
    h->run(1.05f);
    EXPECT_EQ(finals, 1);
    // It leaves 800 to the right of the finger's last place, (400, 455), and keeps its height.
    EXPECT_EQ(tool->getPosition(), Vec2(400 + 800, 455));
    EXPECT_EQ(back->getOpacity(), 0);
}

TEST_F(Tools, FreezerCyclesThroughItsDoorCases) {
    Sprite* door = Sprite::create("V1_Candy_Machine_Door_Close.png");
    Sprite* star = Sprite::create("Freez_snow.png");
    star->setVisible(false);
    // The star is given an endless spin and both particle systems are stopped beforehand, so that
    // the checks below can tell what the freezer itself starts and ends.
    star->runAction(RepeatForever::create(RotateBy::create(0.5f, 90)));
    ParticleSystemQuad* snow = ParticleSystemQuad::create("FreezSnowParticle.plist");
    ParticleSystemQuad* stars = ParticleSystemQuad::create("FreeStarParticle.plist");
    snow->stopSystem();
    stars->stopSystem();
    Node* glitter = Node::create();
    for (Node* n : std::vector<Node*>{door, star, snow, stars, glitter})
        stage->addChild(n);
    Freezer freezer;
    freezer.Attach({door, star, snow, stars, glitter});
    // An attached freezer is still off. Enable has to be called once its step has come.
    EXPECT_FALSE(freezer.Enabled());
    freezer.Enable();
    EXPECT_EQ(freezer.NextCase(), Freezer::DoorCase::FirstOpening);
    freezer.OpenDoor();
    EXPECT_EQ(door->getResourceName(), "V1_Candy_Machine_Door_Open.png");
    EXPECT_EQ(freezer.NextCase(), Freezer::DoorCase::Closing);

    // The caller marks the door as used, and the freezer arms it again when the freeze is over.
    // This is what keeps taps out during the ten seconds.
    door->setOpacity(DragTool::kUsed);
    int frozenCalls = 0;
    freezer.CloseDoor([&] { ++frozenCalls; });
    EXPECT_EQ(door->getResourceName(), "V1_Candy_Machine_Door_Close.png");
    // The case follows from two facts, whether the door is open and whether the freeze is done.
    // During the freeze both are false, which gives FirstOpening again, so only the used door
    // keeps a tap from opening it.
    EXPECT_EQ(freezer.NextCase(), Freezer::DoorCase::FirstOpening) << "not frozen yet";
    h->run(1.05f);
    EXPECT_TRUE(snow->isActive());
    EXPECT_TRUE(stars->isActive());
    EXPECT_TRUE(star->isVisible());
    // Takes the time since closing to 10.05 s, just past the end of the freeze. The callback has
    // to have come once by then.
    h->run(9.0f);
    EXPECT_EQ(frozenCalls, 1);
    EXPECT_TRUE(freezer.Frozen());
    EXPECT_EQ(door->getOpacity(), DragTool::kArmed);
    EXPECT_EQ(freezer.NextCase(), Freezer::DoorCase::Unmoulding);

    freezer.Unmould();
    EXPECT_TRUE(freezer.DoorOpen());
    // The glitter's timer is stopped within the call, while the star and both particle systems are
    // ended during the second that follows.
    EXPECT_EQ(glitter->getNumberOfRunningActions(), 0u);
    h->run(1.05f);
    EXPECT_FALSE(star->isVisible());
    EXPECT_FALSE(snow->isActive());
    EXPECT_FALSE(stars->isActive());
    EXPECT_EQ(star->getNumberOfRunningActions(), 0u) << "its spin stopped too";
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 3);
    // By now 11.1 s have passed since closing, so a timer still running would have given a sixth
    // play at 11 s.
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 5) << "at 1, 3, 5, 7 and 9 s";
}

}  // namespace
