// Level 8's steps, each reached through input and time from the level's start: the freezer,
// the cuts, the scoop, the seeds, the cream machines, the decoration and eating.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "engine/engine.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/RenderTexture.h"
#include "shell/GameGlobals.h"
#include "tests/levels/level8/Level8Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;
using level8::Player;

namespace {

// Boots the game afresh for each test and opens level 8 at its first step. The fixtures below
// derive from it, directly or through one another, and each SetUp plays the level on to its own
// step. A change in an early step's timing therefore shows up in the later fixtures too.
class Level8Start : public testing::Test {
protected:
    void SetUp() override {
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        // WhichLevel is a global, so it is set for every test, and before the level is opened,
        // instead of relying on what ran earlier.
        WhichLevel = 8;
        level = harness::OpenLevel<View8_WaterMelonDeco>(*h);
        ASSERT_NE(level, nullptr);
        player = std::make_unique<Player>(*h);
    }
    [[nodiscard]] Sprite* sprite(const std::string& image) const { return h->findSprite(image); }
    [[nodiscard]] Sprite* hand() const { return sprite("Common_hand.png"); }
    // Returns a copy, so a test can keep the value and compare it after the hand has moved on. The
    // hand sprite must exist, as it is dereferenced unchecked.
    [[nodiscard]] Vec2 handAt() const { return hand()->getPosition(); }
    [[nodiscard]] ParticleSystemQuad* successBurst() const {
        return harness::ParticleOn(level, "tool_complete.plist");
    }
    // Hint 4 runs: the hand somewhere on its way from the dish to the slice.
    [[nodiscard]] testing::AssertionResult seedHintRuns() const {
        // The hand is projected onto the line from dish to slice, so the check holds at whatever
        // moment of the loop it is made. `along` is 0 at the dish and 1 at the slice. At (522,
        // 476) the dot products give 34448 / 68896 = 0.5, and the nearest point is the hand
        // itself. At (522, 480) the hand is almost 4 points off the line and fails.
        const Vec2 from{652, 494}, to{392, 458};
        const Vec2 at = handAt();
        auto dot = [](Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; };
        const float along = dot(at - from, to - from) / dot(to - from, to - from);
        const Vec2 nearest = from + (to - from) * along;
        // Needed besides the geometry: a hand parked at the start of the path would pass the
        // distance test although no hint is running.
        if (hand()->getNumberOfRunningActions() == 0) return testing::AssertionFailure() << "the hand stands still";
        // The path is about 262 points long, so the slack is some 2.6 points past either end and
        // half a point sideways.
        if (along < -0.01f || along > 1.01f || at.distance(nearest) > 0.5f)
            return testing::AssertionFailure() << "the hand is at " << toString(at);
        return testing::AssertionSuccess();
    }

    // Members are destroyed in reverse order, so the player goes before the boot whose harness it
    // was built on. `h` and `level` are plain pointers that this fixture does not delete; they are
    // of use only while `boot` lives.
    std::unique_ptr<GameBoot> boot;
    harness::Harness* h = nullptr;
    View8_WaterMelonDeco* level = nullptr;
    std::unique_ptr<Player> player;
};

TEST_F(Level8Start, StartsWithTheEntrySoundAndTheDoorHintWhileTheDoorWaits) {
    EXPECT_EQ(h->plays("Tool Entry & Exit 1.mp3"), 1);
    EXPECT_EQ(handAt(), Vec2(348, 502));
    // The tests read a tool's state from its opacity: kUsed while it takes no touch, kArmed once
    // it can be used. The door changes over within the 1.05 seconds run below.
    EXPECT_EQ(sprite("V4_Freez_2.png")->getOpacity(), DragTool::kUsed);
    h->run(1.05f);
    EXPECT_EQ(sprite("V4_Freez_2.png")->getOpacity(), DragTool::kArmed);
    // Both rings are built and stay hidden.
    EXPECT_EQ(h->findSprites("RoundIndication.png").size(), 2u);
    for (Sprite* ring : h->findSprites("RoundIndication.png"))
        EXPECT_FALSE(ring->isVisible());
}

// Calls the hints directly, out of the level's own order, so each call must put the hand at its
// start whatever the previous hint left behind. A quarter of a second is enough to tell the two
// kinds apart: a drag has left its start, a tap pulse has only shrunk in place.
TEST_F(Level8Start, HintTableStartsEachHintWhereItsGestureBegins) {
    struct Case {
        int n;
        Vec2 start;
        bool drags;  // else a tap pulse
    };
    // Hints 2 and 3 point 15 points below the resting place of the knife and the spoon, so they
    // are written relative to it and follow if a tool's home is changed.
    const Case cases[] = {
        {1, {348, 502}, true},
        {2, level8::kKnifeHome + Vec2(0, -15), false},
        {3, level8::kSpoonHome + Vec2(0, -15), false},
        {4, {652, 494}, true},
        {5, {380, 467}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hint " << c.n);
        level->CallHandIndication(c.n);
        EXPECT_EQ(handAt(), c.start);
        h->run(0.25f);
        if (c.drags) {
            EXPECT_NE(handAt(), c.start);
        } else {
            EXPECT_EQ(handAt(), c.start);
            EXPECT_LT(hand()->getScale(), 1);
        }
        for (Sprite* ring : h->findSprites("RoundIndication.png"))
            EXPECT_FALSE(ring->isVisible()) << "no hint of this level shows a ring";
    }
    // A number the table does not list only stops the hand where it is.
    const Vec2 at = handAt();
    // Hint 5 is still pulsing from the last case. Since a pulse never leaves its place, the
    // unchanged position alone would prove little; the count of running actions shows that the
    // hand was really stopped.
    level->CallHandIndication(6);
    h->run(0.3f);
    EXPECT_EQ(handAt(), at);
    EXPECT_EQ(hand()->getNumberOfRunningActions(), 0u);
}

TEST_F(Level8Start, TheDoorTakesOneTapAfterItsFirstSecond) {
    player->tap(level8::kDoor);
    h->run(0.5f);
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 0) << "too early";
    // Together with the 0.5 seconds before, this makes 1.1 seconds, just past the moment the door
    // becomes armed. The early tap must not have been stored either, or the sound count below
    // would be off.
    h->run(0.6f);
    player->tap(level8::kDoor);
    h->step();
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 1);
    // This far-off point is where the hand is put when no hint is showing; later tests check for
    // the same position.
    EXPECT_EQ(hand()->getPosition(), Vec2(100000, 100000));
    // Aims at the sprite's current position instead of kDoor, so that the tap still hits the door
    // once it has begun to move.
    player->tap(sprite("V4_Freez_2.png")->getPosition());
    h->run(1.2f);
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 1) << "a second tap while it moves does nothing";
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 1);
    EXPECT_FALSE(sprite("V8_Freez_WaterMelon.png")->isVisible());
    for (Sprite* frame : {sprite("V8_FullWaterMelon_1.png"), sprite("V8_FullWaterMelon_4.png")}) {
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FLOAT_EQ(frame->getScale(), 1);
    }
    EXPECT_EQ(sprite("V8_plate.png")->getPosition(), Vec2(384, 343));
    Sprite* knife = sprite("V2_Knife.png");
    EXPECT_EQ(knife->getPosition(), level8::kKnifeHome);
    EXPECT_EQ(knife->getOpacity(), DragTool::kArmed);
    EXPECT_EQ(handAt(), level8::kKnifeHome + Vec2(0, -15)) << "hint 2";
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);
    EXPECT_EQ(level8::Praises(*h), 1);
    EXPECT_LT(sprite("V4_Freez_1.png")->getPositionX(), 0) << "the freezer left to the left";
}

// --- step 2: the knife cuts --------------------------------------------------------------------

class Level8Cuts : public Level8Start {
protected:
    void SetUp() override {
        Level8Start::SetUp();
        player->openFreezer();
        knife = sprite("V2_Knife.png");
        ASSERT_EQ(knife->getOpacity(), DragTool::kArmed);
        // arrows[k] is taken to belong to kArrows[k], so this relies on findSprites returning the
        // three sprites in that order.
        arrows = h->findSprites("Arrow_Indication.png");
        ASSERT_EQ(arrows.size(), 3u);
        // Drops the sounds of the steps already played, so the counts in the tests start from
        // zero. The other fixtures that play ahead do the same at the end of their SetUp.
        Audio::getInstance()->clearCalls();
    }
    Sprite* knife = nullptr;
    std::vector<Sprite*> arrows;
};

TEST_F(Level8Cuts, TheKnifeCutsAsSoonAsItMeetsItsArrowMirroredAmongTheMelonPieces) {
    player->down(level8::kKnifeHome);
    h->step();
    EXPECT_TRUE(arrows[0]->isVisible()) << "the first arrow shows on the pick-up";
    EXPECT_FALSE(arrows[1]->isVisible());
    EXPECT_EQ(knife->getLocalZOrder(), 10);
    // Goes to the third arrow first. Were any arrow accepted, the cut would start here and the
    // knife would no longer be dragged or sit exactly under the finger.
    player->move(level8::kArrows[2]);
    h->step();
    EXPECT_TRUE(DragTool::IsDragged(knife)) << "only the current arrow counts";
    EXPECT_EQ(knife->getPosition(), level8::kArrows[2]);
    player->move(level8::kArrows[0]);
    h->step();
    EXPECT_FALSE(arrows[0]->isVisible());
    EXPECT_TRUE(knife->isFlippedX());
    EXPECT_EQ(knife->getLocalZOrder(), 1) << "between melon frames 1 and 2";
    EXPECT_EQ(knife->getPosition(), level8::kArrows[0] + Vec2(-50, 100));
    // The finger is still down after the cut has begun. The knife now belongs to the cut
    // animation, so the leftover move and release must neither pull it away nor send it home
    // early.
    player->move(Vec2(600, 600));
    player->up(Vec2(600, 600));
    h->step();
    EXPECT_EQ(knife->getPosition(), level8::kArrows[0] + Vec2(-50, 100)) << "the rest of the drag moves nothing";
    h->run(1.0f);
    EXPECT_EQ(h->plays("knife_cut.mp3"), 1);
    EXPECT_FALSE(sprite("V8_FullWaterMelon_1.png")->isVisible());
    EXPECT_TRUE(sprite("V8_CuttingWaterMelon_1.png")->isVisible());
    EXPECT_FALSE(knife->isFlippedX());
    h->run(0.35f);
    EXPECT_EQ(sprite("V8_CuttingWaterMelon_1.png")->getPosition(), Vec2(376, 416)) << "moved aside by 5";
    EXPECT_EQ(knife->getPosition(), level8::kKnifeHome);
    EXPECT_EQ(knife->getOpacity(), DragTool::kArmed) << "armed again for the next cut";
    EXPECT_EQ(hand()->getPosition(), Vec2(100000, 100000)) << "with no hint";
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);
}

TEST_F(Level8Cuts, AKnifeLetGoOrCancelledOffItsArrowGoesHomeWithHintTwo) {
    // Both ways of ending a touch run on the same level, one after the other, so the second pass
    // also shows that the first left the knife fit to be picked up again.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "let go");
        player->down(level8::kKnifeHome);
        player->move(Vec2(600, 700));
        if (cancel)
            h->touchCancel(level, Vec2(600, 700));
        else
            player->up(Vec2(600, 700));
        h->step();
        EXPECT_EQ(knife->getPosition(), level8::kKnifeHome);
        EXPECT_FALSE(DragTool::IsDragged(knife));
        EXPECT_EQ(handAt(), level8::kKnifeHome + Vec2(0, -15));
        EXPECT_TRUE(arrows[0]->isVisible()) << "the arrow stays";
    }
    // Cutting at arrow 1 works only if the two failed drags did not advance the arrow count.
    player->cut(1);
    EXPECT_EQ(h->plays("knife_cut.mp3"), 1) << "the next pick-up needs the same arrow";
}

TEST_F(Level8Cuts, TheThirdCutSendsThePiecesAwayAndBringsTheSliceAndTheSpoon) {
    for (int k = 1; k <= 3; ++k)
        player->cut(k);
    EXPECT_EQ(h->plays("knife_cut.mp3"), 3);
    EXPECT_FALSE(sprite("V8_FullWaterMelon_4.png")->isVisible());
    EXPECT_TRUE(sprite("V8_CuttingWaterMelon_4.png")->isVisible());
    // Tries the knife where it is at this moment, straight after the last cut. A further pick-up
    // must not start another cut or hold up the change to the next step.
    player->down(knife->getPosition());
    player->up(knife->getPosition());
    h->run(2.7f);
    EXPECT_EQ(h->plays("knife_cut.mp3"), 3) << "no fourth cut";
    EXPECT_EQ(knife->getOpacity(), DragTool::kUsed);
    // Used up, the knife rests 500 points to the right of its home, while the four cut pieces
    // leave on the other side, at a negative x.
    EXPECT_EQ(knife->getPosition(), level8::kKnifeHome + Vec2(500, 0));
    for (int k = 1; k <= 4; ++k)
        EXPECT_LT(sprite("V8_CuttingWaterMelon_" + std::to_string(k) + ".png")->getPositionX(), 0) << k;
    EXPECT_EQ(sprite("V8_spoon.png")->getPosition(), level8::kSpoonHome);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 2) << "the slice and the spoon";
}

// --- step 3: the scoop ------------------------------------------------------------------------

class Level8Scoop : public Level8Start {
protected:
    void SetUp() override {
        Level8Start::SetUp();
        player->openFreezer();
        player->cutAll();
        spoon = sprite("V8_spoon.png");
        ASSERT_EQ(spoon->getOpacity(), DragTool::kArmed);
        bar = level8::ScoopBar(level);
        Audio::getInstance()->clearCalls();
    }
    // Looks among the spoon's own children, as the emitter travels with the spoon. Returns the
    // first particle system found, or null if there is none; the tests dereference it without a
    // check.
    [[nodiscard]] ParticleSystemQuad* juice() const {
        for (Node* child : spoon->getChildren())
            if (auto* p = dynamic_cast<ParticleSystemQuad*>(child)) return p;
        return nullptr;
    }
    Sprite* spoon = nullptr;
    ProgressTimer* bar = nullptr;
};

TEST_F(Level8Scoop, ArrivesArmedWithHintThree) {
    EXPECT_EQ(spoon->getPosition(), level8::kSpoonHome);
    EXPECT_EQ(handAt(), level8::kSpoonHome + Vec2(0, -15));
    EXPECT_EQ(sprite("V8_SingleCut_WaterMelon_Back.png")->getPosition(), Vec2(380, 485));
    EXPECT_EQ(sprite("V8_SingleCut_WaterMelon_Front.png")->getPosition(), Vec2(380, 485));
}

TEST_F(Level8Scoop, NeedsThreeHundredSeventeenCountedMovesAndShowsAFullBarAtOnce) {
    player->down(level8::kSpoonHome);
    EXPECT_TRUE(sprite("V8_WaterMelon_line.png")->isVisible());
    EXPECT_EQ(sprite("common_progressbarBack.png")->getOpacity(), 255);
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);
    // The moves swing 40 points to and fro, so each is a real change of position. No frame is run
    // between them, which shows that progress goes by move events and not by time: 316 * 0.3 =
    // 94.8, just short of 95.
    for (int i = 0; i < 316; ++i)
        player->move(level8::kOverTarget + Vec2(float(i % 2) * 40, 0));
    h->step();
    EXPECT_LT(bar->getPercentage(), 95);
    EXPECT_NEAR(bar->getPercentage(), 94.8f, 0.01f);
    // Move 317 would bring the bar to 95.1. Passing 95 finishes the step, so the bar reads 100
    // instead, and the spoon is used up while the finger is still down.
    player->move(level8::kOverTarget);
    h->step();
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
    EXPECT_EQ(spoon->getOpacity(), DragTool::kUsed);
    EXPECT_FALSE(sprite("V8_WaterMelon_line.png")->isVisible());
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 1);
    player->up(level8::kOverTarget);
    h->run(0.55f);
    EXPECT_GT(spoon->getPositionX(), 1000) << "the spoon leaves at once";
    EXPECT_TRUE(juice()->isActive()) << "its juice keeps running as it leaves";
    h->run(0.5f);
    EXPECT_EQ(bar->getOpacity(), 0);
    EXPECT_EQ(sprite("common_progressbarBack.png")->getOpacity(), 0);
    EXPECT_EQ(sprite("V8_WaterMelon_Dish.png")->getPosition(), Vec2(654, 501));
    EXPECT_EQ(sprite("V8_WaterMelon_Dish.png")->getOpacity(), DragTool::kArmed);
    EXPECT_TRUE(seedHintRuns());
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 2);
}

TEST_F(Level8Scoop, ScrapesAtMostEveryOneSeventeenSecondsAndCountsOnlyOverTheTarget) {
    player->down(level8::kSpoonHome);
    // Thirty counted moves give 30 * 0.3 = 9 percent. They all arrive before any time passes, so
    // the throttle lets just one scrape sound through.
    for (int i = 0; i < 30; ++i)
        player->move(level8::kOverTarget + Vec2(float(i % 2) * 40, 0));
    h->step();
    EXPECT_EQ(h->plays("brush.mp3"), 1);
    EXPECT_TRUE(juice()->isActive()) << "the juice runs over the target";
    const float reached = bar->getPercentage();
    EXPECT_NEAR(reached, 9, 0.01f);
    // One move off the target must stop the juice and leave the bar as it was, though the spoon is
    // still held.
    player->move(level8::kOffTarget);
    h->step();
    EXPECT_FALSE(juice()->isActive()) << "and stops off it";
    EXPECT_FLOAT_EQ(bar->getPercentage(), reached);
    // Longer than the 1.17 second throttle, so the next move over the target may sound again. That
    // move also counts, which is where the extra 0.3 further down comes from.
    h->run(1.2f);
    player->move(level8::kOverTarget);
    h->step();
    EXPECT_EQ(h->plays("brush.mp3"), 2) << "the throttle has run out";

    // Let go: the spoon goes home with hint 3, the bar stays on show with what was reached.
    player->up(level8::kOverTarget);
    h->step();
    EXPECT_EQ(spoon->getPosition(), level8::kSpoonHome);
    EXPECT_EQ(handAt(), level8::kSpoonHome + Vec2(0, -15));
    EXPECT_FALSE(juice()->isActive());
    EXPECT_EQ(sprite("common_progressbarBack.png")->getOpacity(), 255);
    EXPECT_NEAR(bar->getPercentage(), reached + 0.3f, 0.01f);
    // From 9.3 percent, 290 more moves give 9.3 + 87 = 96.3, past 95. Starting from zero they
    // would reach only 87, so a full bar proves that the earlier progress was kept.
    player->scoop(290);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100) << "the next grip goes on from there";
}

TEST_F(Level8Scoop, ACancelledTouchSendsTheSpoonHome) {
    player->down(level8::kSpoonHome);
    player->move(level8::kOverTarget);
    h->touchCancel(level, level8::kOverTarget);
    h->step();
    EXPECT_EQ(spoon->getPosition(), level8::kSpoonHome);
    EXPECT_FALSE(DragTool::IsDragged(spoon));
    EXPECT_EQ(handAt(), level8::kSpoonHome + Vec2(0, -15));
}

// --- step 4: the seeds ------------------------------------------------------------------------

class Level8Seeds : public Level8Scoop {
protected:
    void SetUp() override {
        Level8Scoop::SetUp();
        player->scoop(317);
        h->run(1.1f);
        dish = sprite("V8_WaterMelon_Dish.png");
        ASSERT_EQ(dish->getOpacity(), DragTool::kArmed);
        // The image alone is not enough to pick out the slots' seeds, so only sprites attached to
        // the front of the slice are kept. Index k - 1 then stands for slot k.
        for (Sprite* s : h->findSprites("V8_WaterMelon_bee.png"))
            if (s->getParent() == sprite("V8_SingleCut_WaterMelon_Front.png")) sliceSeeds.push_back(s);
        ASSERT_EQ(sliceSeeds.size(), 5u);
        for (Sprite* s : h->findSprites("V8_Plat_Bee.png"))
            dishSeeds.push_back(s);
        ASSERT_EQ(dishSeeds.size(), 5u);
        Audio::getInstance()->clearCalls();
    }
    [[nodiscard]] int shownSliceSeeds() const {
        int n = 0;
        for (Sprite* s : sliceSeeds)
            n += s->isVisible() ? 1 : 0;
        return n;
    }
    Sprite* dish = nullptr;
    std::vector<Sprite*> sliceSeeds;
    std::vector<Sprite*> dishSeeds;
};

TEST_F(Level8Seeds, SlotKShowsSliceSeedKWhicheverDishSeedWasCarried) {
    struct Case {
        int dishSeed, slot;
    };
    int placed = 0;
    // No pair joins a dish seed to the slot of the same number, so code that showed the slice seed
    // by the dish seed's number would fail in the first case, where seed 3 goes to slot 1.
    for (Case c : {Case{3, 1}, Case{1, 4}, Case{5, 2}}) {
        SCOPED_TRACE(testing::Message() << "dish seed " << c.dishSeed << " onto slot " << c.slot);
        player->seed(c.dishSeed, c.slot);
        ++placed;
        EXPECT_FALSE(dishSeeds[c.dishSeed - 1]->isVisible());
        EXPECT_TRUE(sliceSeeds[c.slot - 1]->isVisible());
        EXPECT_EQ(shownSliceSeeds(), placed);
        EXPECT_EQ(h->plays("PARTICLE1.mp3"), placed);
        EXPECT_TRUE(seedHintRuns()) << "hint 4 again";
    }
    // A used slot takes no second seed: dropped there, dish seed 2 comes back to the dish.
    player->seed(2, 1);
    EXPECT_TRUE(dishSeeds[1]->isVisible());
    EXPECT_EQ(shownSliceSeeds(), placed);
}

TEST_F(Level8Seeds, ASeedLandsAsSoonAsItTouchesASlot) {
    player->down(level8::DishSeed(1));
    // The carried seed sits at kSeedGrip from the finger. To bring the seed onto the slot, the
    // finger has to stop that much short of it, hence the subtraction.
    player->move(level8::kSlots[0] - level8::kSeedGrip);
    h->step();
    EXPECT_TRUE(sliceSeeds[0]->isVisible()) << "before the finger lifts";
    player->move(level8::kSlots[1] - level8::kSeedGrip);
    player->up(level8::kSlots[1] - level8::kSeedGrip);
    h->step();
    EXPECT_FALSE(sliceSeeds[1]->isVisible()) << "the rest of the drag carries nothing";
}

TEST_F(Level8Seeds, ASeedReleasedOffEverySlotOrCancelledGoesBackToTheDish) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "released");
        player->down(level8::DishSeed(2));
        player->move(Vec2(200, 800));
        h->step();
        EXPECT_FALSE(dishSeeds[1]->isVisible());
        if (cancel)
            h->touchCancel(level, Vec2(200, 800));
        else
            player->up(Vec2(200, 800));
        h->step();
        EXPECT_TRUE(dishSeeds[1]->isVisible());
        EXPECT_TRUE(seedHintRuns());
        EXPECT_EQ(shownSliceSeeds(), 0);
    }
    // Nothing was lost: five seeds still fill the five slots.
    player->seedAll();
    EXPECT_EQ(shownSliceSeeds(), 5);
}

TEST_F(Level8Seeds, TheFifthSeedBringsTheMachines) {
    player->seedAll();
    EXPECT_FALSE(sprite("V8_Indication_Bee.png")->isVisible());
    EXPECT_FALSE(sprite("V8_plate.png")->isVisible());
    // In this time the slice moves down 150 points, from y 485 to 335, and the machine panel
    // arrives above it.
    h->run(0.55f);
    EXPECT_EQ(sprite("V8_SingleCut_WaterMelon_Back.png")->getPosition(), Vec2(380, 335));
    EXPECT_EQ(sprite("V8_SingleCut_WaterMelon_Front.png")->getPosition(), Vec2(380, 335));
    EXPECT_EQ(sprite("V5_Cone_Machine_penal.png")->getPosition(), Vec2(384, 736));
    EXPECT_GT(dish->getPositionX(), 1000);
}

// --- step 5: the cream machines ----------------------------------------------------------------

class Level8Cream : public Level8Seeds {
protected:
    void SetUp() override {
        Level8Seeds::SetUp();
        player->seedAll();
        h->run(0.6f);
        Audio::getInstance()->clearCalls();
    }
    // The cream is the first sprite child of the slice's back, or null before any was added. The
    // slot seeds hang on the front, so they cannot be mistaken for it.
    [[nodiscard]] Sprite* cream() const {
        return creamOn(sprite("V8_SingleCut_WaterMelon_Back.png"));
    }
    static Sprite* creamOn(Node* back) {
        for (Node* child : back->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(child)) return s;
        return nullptr;
    }
    // Active loops are known only by id, so the file name is looked up in the recorded calls. A
    // loop started before clearCalls can no longer be matched, so do not clear the calls during a
    // fill and then ask this.
    [[nodiscard]] bool creamLoops() const {
        for (unsigned id : Audio::getInstance()->activeLoops())
            for (const AudioCall& call : Audio::getInstance()->calls())
                if (call.id == id && call.file == "cream.mp3") return true;
        return false;
    }
    void waitForIntro() { h->run(1.8f); }
};

TEST_F(Level8Cream, NoMachineTakesATapWhileTheRowSlidesIn) {
    player->tapMachineAt(430);
    h->step();
    EXPECT_EQ(h->plays("main panel tap.mp3"), 0);
    EXPECT_EQ(h->plays("cream.mp3"), 0);
}

TEST_F(Level8Cream, AFillFadesTheCreamInAndTheNextButtonComesFourSecondsLater) {
    waitForIntro();
    player->tapMachineAt(430);
    h->step();
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);
    EXPECT_TRUE(creamLoops());
    EXPECT_EQ(cream()->getResourceName(), "V8_watermelon_Use_Cream_1.png");
    EXPECT_EQ(h->findSprite("V5_Cone_Machine_On.png")->getTag(), 2001);
    h->run(1.0f);
    EXPECT_EQ(cream()->getOpacity(), 255);
    EXPECT_FALSE(player->nextButton()->isVisible());
    // Presses the button while it is still hidden. The press must be ignored: the machines stay,
    // and the button appears at its normal time, 1 + 3 = 4 seconds after the tap.
    player->press(player->nextButton());
    h->run(3.0f);
    EXPECT_TRUE(player->nextButton()->isVisible());
    EXPECT_FALSE(creamLoops());
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);
    EXPECT_EQ(level8::Praises(*h), 1);
    EXPECT_EQ(successBurst()->getPosition(), Vec2(390, 182)) << "the fill's feedback";
    EXPECT_EQ(h->findSprite("V5_Cone_Machine_On.png"), nullptr);

    // The same machine again does nothing, not even the tap sound.
    player->tapMachineAt(430);
    h->step();
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);
    EXPECT_EQ(h->plays("cream.mp3"), 1);

    // Another machine scrolled into the middle refills the slice with its cream at once.
    player->scrollMachines(level8::Player::kMachinePitch);
    player->tapMachineAt(430);
    h->step();
    EXPECT_EQ(cream()->getResourceName(), "V8_watermelon_Use_Cream_2.png");
    EXPECT_TRUE(creamLoops());
    player->press(player->nextButton());
    h->step();
    EXPECT_EQ(h->plays("Tool Entry & Exit 1.mp3"), 0) << "no next press while the machine runs";
    h->run(4.0f);
    EXPECT_FALSE(creamLoops());
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 2);
}

TEST_F(Level8Cream, TapsThatChooseNothing) {
    waitForIntro();
    struct Case {
        const char* what;
        Vec2 down, up;
    };
    // Each case fails for a different reason: the wrong place across, a finger that travelled too
    // far to count as a tap, and two wrong heights.
    const Case cases[] = {
        {"a machine outside the middle window", {660, 521}, {660, 521}},
        {"a scroll of 10 points", {430, 521}, {440, 521}},
        {"the panel beside the switches", {430, 700}, {430, 700}},
        {"the slice below the panel", {380, 300}, {380, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->down(c.down);
        player->up(c.up);
        // Waits instead of checking at once, so that a fill started with a delay would be caught
        // as well.
        h->run(0.6f);
        EXPECT_EQ(h->plays("main panel tap.mp3"), 0);
        EXPECT_EQ(h->plays("cream.mp3"), 0);
    }
}

TEST_F(Level8Cream, TheNextButtonTakesTheMachinesAwayAndBringsTheDecoration) {
    waitForIntro();
    player->tapMachineAt(430);
    // Just past the four seconds of a fill; before that the next button is not accepted.
    h->run(4.1f);
    Audio::getInstance()->clearCalls();
    player->press(player->nextButton());
    h->step();
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);
    EXPECT_EQ(h->plays("Tool Entry & Exit 1.mp3"), 1);
    h->run(0.7f);
    // The panel has left upwards by 1500 points, from y 736 to 2236, and the slice is back at y
    // 485, where it was before the machines came.
    EXPECT_EQ(sprite("V5_Cone_Machine_penal.png")->getPosition(), Vec2(384, 2236));
    EXPECT_FALSE(player->nextButton()->isVisible());
    EXPECT_TRUE(sprite("V8_plate.png")->isVisible()) << "the plate is back for the decoration";
    EXPECT_EQ(sprite("V8_SingleCut_WaterMelon_Back.png")->getPosition(), Vec2(380, 485));
    EXPECT_EQ(sprite("V4_Corn_Decoration_Panel_1.png")->getParent()->getPosition(), Vec2(0, 0));
    // Machines take no taps any more, even scrolled into the window.
    player->tapMachineAt(430);
    h->step();
    EXPECT_EQ(h->plays("cream.mp3"), 0);
}

// --- steps 7 and 8: decoration and eating -----------------------------------------------------

class Level8Decoration : public Level8Cream {
protected:
    void SetUp() override {
        Level8Cream::SetUp();
        waitForIntro();
        player->tapMachineAt(430);
        h->run(4.1f);
        player->press(player->nextButton());
        h->run(2.0f);  // the panel rises and its row slides in
        Audio::getInstance()->clearCalls();
    }
    // Decorations are tagged 4001, 4002 and so on in the order they are placed. Null means that
    // the nth tap placed nothing, which the tests use as their check.
    [[nodiscard]] Node* placed(int n) const { return level->getChildByTag(4000 + n); }
    // Walks the whole tree and keeps the last render texture it meets, so it expects the level to
    // have just one. Null if there is none.
    [[nodiscard]] RenderTexture* canvas() const {
        RenderTexture* found = nullptr;
        level->forEachInTree([&](Node* n) {
            if (auto* rt = dynamic_cast<RenderTexture*>(n)) found = rt;
        });
        return found;
    }
};

TEST_F(Level8Decoration, AChosenItemIsPlacedAgainAndAgainInsideTheRectangleOnly) {
    player->tap(Vec2(380, 500));
    h->step();
    EXPECT_EQ(placed(1), nullptr) << "no item chosen yet";
    player->chooseItem(2);
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);
    EXPECT_EQ(handAt(), Vec2(380, 467)) << "hint 5";
    player->tap(Vec2(600, 500));
    h->step();
    EXPECT_EQ(placed(1), nullptr) << "outside (225, 385, 290, 250)";
    // The first two points are opposite corners of the rectangle, 225 + 290 = 515 and 385 + 250 =
    // 635, so the edges themselves count as inside.
    for (Vec2 p : {Vec2(225, 385), Vec2(515, 635), Vec2(380, 500)})
        player->tap(p);
    h->run(0.4f);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(placed(n), nullptr) << n;
        EXPECT_EQ(placed(n)->getLocalZOrder(), 50);
        EXPECT_EQ(dynamic_cast<Sprite*>(placed(n))->getResourceName(), "V4_Corn_Deco_Use_Itm_1_2.png");
    }
    EXPECT_TRUE(player->doneButton()->isVisible());
    EXPECT_EQ(hand()->getPosition(), Vec2(100000, 100000));

    // Tab 2's items land with a glitter; the switch needs a new choice first.
    player->chooseTab(2);
    player->tap(Vec2(400, 450));
    h->step();
    EXPECT_EQ(placed(4), nullptr);
    player->chooseItem(1);
    player->tap(Vec2(400, 450));
    h->run(0.4f);
    ASSERT_NE(placed(4), nullptr);
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 1);
    EXPECT_NEAR(placed(4)->getScale(), 0.6f, 0.01f);
    EXPECT_EQ(placed(4)->getPosition(), Vec2(400, 450));
}

// Choosing an item and changing tabs is not enough; the button waits for something to be placed on
// the slice.
TEST_F(Level8Decoration, NoDecorationNoDoneButton) {
    player->chooseItem(1);
    player->chooseTab(3);
    EXPECT_FALSE(player->doneButton()->isVisible());
}

TEST_F(Level8Decoration, TheFirstDonePressDrawsTheSliceForEatingAndNothingMoreCanBeChosen) {
    player->chooseItem(3);
    player->tap(Vec2(300, 600));
    h->run(0.4f);
    player->press(player->doneButton());
    h->step();
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);
    EXPECT_EQ(handAt(), Vec2(380, 467)) << "hint 5, the eat hint";
    EXPECT_FALSE(sprite("V8_SingleCut_WaterMelon_Back.png")->isVisible());
    EXPECT_FALSE(sprite("V8_SingleCut_WaterMelon_Front.png")->isVisible());
    EXPECT_FALSE(placed(1)->isVisible());
    EXPECT_TRUE(sprite("V8_plate.png")->isVisible()) << "the plate is not drawn into the canvas";
    // Alpha is read at one point on the slice and one that only the plate covers, so the test can
    // tell what was drawn into the canvas and what stayed a sprite of its own.
    const Image& dish = canvas()->getTexture()->getImage();
    EXPECT_GT(level8::AlphaAt(dish, Vec2(380, 420)), 200) << "the slice is in the canvas";
    EXPECT_EQ(level8::AlphaAt(dish, Vec2(140, 343)), 0) << "the plate is not";

    // While the panel leaves, a late choice, tab or placement changes nothing.
    const int taps = h->plays("main panel tap.mp3");
    player->tap(level8::Player::itemPoint(2));
    player->tap(level8::Player::tabPoint(2));
    player->tap(Vec2(400, 500));
    h->step();
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps);
    EXPECT_EQ(placed(2), nullptr);
    h->run(0.6f);
    EXPECT_EQ(h->plays("tap to eat.mp3"), 1);
}

TEST_F(Level8Decoration, BitesMakeHolesUntilTheSecondPressEndsTheLevel) {
    player->chooseItem(1);
    player->tap(Vec2(300, 600));
    h->run(0.4f);
    player->press(player->doneButton());
    h->run(0.6f);
    // The bites lie apart from each other, and the point checked later, (450, 420), is 70 points
    // from the first and about 180 from the second. It stays opaque only while a hole's radius is
    // below 70.
    const std::vector<Vec2> bites{Vec2(380, 420), Vec2(300, 520)};
    for (Vec2 p : bites)
        player->tap(p);
    h->step();
    EXPECT_EQ(h->plays("eat_cake.mp3"), 2);
    EXPECT_EQ(hand()->getPosition(), Vec2(100000, 100000));
    EXPECT_TRUE(player->doneButton()->isVisible());
    const Image& eaten = canvas()->getTexture()->getImage();
    for (Vec2 p : bites)
        EXPECT_EQ(level8::AlphaAt(eaten, p), 0) << toString(p);
    EXPECT_GT(level8::AlphaAt(eaten, Vec2(450, 420)), 200) << "the slice is left between the bites";

    player->press(player->doneButton());
    h->step();
    EXPECT_EQ(h->plays("cheer.mp3"), 1);
    h->run(0.6f);
    Sprite* home = sprite("SettingItem2.png");
    EXPECT_GT(home->getNumberOfRunningActions(), 0u) << "the home button pulses";
    // The point lies within the slice's area, where a tap took a bite before, so the unchanged
    // count comes from the level being over and not from a miss.
    player->tap(Vec2(380, 500));
    h->step();
    EXPECT_EQ(h->plays("eat_cake.mp3"), 2) << "no bites after the level end";
    EXPECT_FALSE(player->doneButton()->isVisible());
}

}  // namespace
