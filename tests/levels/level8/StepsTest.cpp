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
#include "shell/GameGlobals.h"
#include "tests/levels/level8/Level8Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;
using level8::Player;

namespace {

class Level8 : public testing::Test {
protected:
    void SetUp() override {
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        WhichLevel = 8;
        // The scene change that brings a level in comes with the input locked.
        Director::getInstance()->getEventDispatcher()->setEnabled(false);
        Scene* scene = View8_WaterMelonDeco::createScene();
        ASSERT_NE(scene, nullptr);
        Director::getInstance()->replaceScene(scene);
        h->step();
        level = level8::RunningLevel(*h);
        ASSERT_NE(level, nullptr);
        player = std::make_unique<Player>(*h);
    }
    [[nodiscard]] Sprite* sprite(const std::string& image) const { return h->findSprite(image); }
    [[nodiscard]] Sprite* hand() const { return sprite("Common_hand.png"); }
    [[nodiscard]] Vec2 handAt() const { return hand()->getPosition(); }
    // Hint 4 runs: the hand somewhere on its way from the dish to the slice.
    [[nodiscard]] testing::AssertionResult seedHintRuns() const {
        const Vec2 from{652, 494}, to{392, 458};
        const Vec2 at = handAt();
        auto dot = [](Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; };
        const float along = dot(at - from, to - from) / dot(to - from, to - from);
        const Vec2 nearest = from + (to - from) * along;
        if (hand()->getNumberOfRunningActions() == 0) return testing::AssertionFailure() << "the hand stands still";
        if (along < -0.01f || along > 1.01f || at.distance(nearest) > 0.5f)
            return testing::AssertionFailure() << "the hand is at " << toString(at);
        return testing::AssertionSuccess();
    }

    std::unique_ptr<GameBoot> boot;
    harness::Harness* h = nullptr;
    View8_WaterMelonDeco* level = nullptr;
    std::unique_ptr<Player> player;
};

TEST_F(Level8, StartsWithTheEntrySoundAndTheDoorHintWhileTheDoorWaits) {
    EXPECT_EQ(h->plays("Tool Entry & Exit 1.mp3"), 1);
    EXPECT_EQ(handAt(), Vec2(348, 502));
    EXPECT_EQ(sprite("V4_Freez_2.png")->getOpacity(), DragTool::kUsed);
    h->run(1.05f);
    EXPECT_EQ(sprite("V4_Freez_2.png")->getOpacity(), DragTool::kArmed);
    // Both rings are built and stay hidden.
    EXPECT_EQ(h->findSprites("RoundIndication.png").size(), 2u);
    for (Sprite* ring : h->findSprites("RoundIndication.png"))
        EXPECT_FALSE(ring->isVisible());
}

TEST_F(Level8, TheDoorTakesOneTapAfterItsFirstSecond) {
    player->tap(level8::kDoor);
    h->run(0.5f);
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 0) << "too early";
    h->run(0.6f);
    player->tap(level8::kDoor);
    h->step();
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 1);
    EXPECT_EQ(hand()->getPosition(), Vec2(100000, 100000));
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

// --- step 3: the scoop ------------------------------------------------------------------------

class Scoop : public Level8 {
protected:
    void SetUp() override {
        Level8::SetUp();
        player->openFreezer();
        player->cutAll();
        spoon = sprite("V8_spoon.png");
        ASSERT_EQ(spoon->getOpacity(), DragTool::kArmed);
        bar = level8::ScoopBar(level);
        Audio::getInstance()->clearCalls();
    }
    [[nodiscard]] ParticleSystemQuad* juice() const {
        for (Node* child : spoon->getChildren())
            if (auto* p = dynamic_cast<ParticleSystemQuad*>(child)) return p;
        return nullptr;
    }
    Sprite* spoon = nullptr;
    ProgressTimer* bar = nullptr;
};

TEST_F(Scoop, ArrivesArmedWithHintThree) {
    EXPECT_EQ(spoon->getPosition(), level8::kSpoonHome);
    EXPECT_EQ(handAt(), level8::kSpoonHome + Vec2(0, -15));
    EXPECT_EQ(sprite("V8_SingleCut_WaterMelon_Back.png")->getPosition(), Vec2(380, 485));
    EXPECT_EQ(sprite("V8_SingleCut_WaterMelon_Front.png")->getPosition(), Vec2(380, 485));
}

TEST_F(Scoop, NeedsThreeHundredSeventeenCountedMovesAndShowsAFullBarAtOnce) {
    player->down(level8::kSpoonHome);
    EXPECT_TRUE(sprite("V8_WaterMelon_line.png")->isVisible());
    EXPECT_EQ(sprite("common_progressbarBack.png")->getOpacity(), 255);
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1);
    for (int i = 0; i < 316; ++i)
        player->move(level8::kOverTarget + Vec2(float(i % 2) * 40, 0));
    h->step();
    EXPECT_LT(bar->getPercentage(), 95);
    EXPECT_NEAR(bar->getPercentage(), 94.8f, 0.01f);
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

TEST_F(Scoop, ScrapesAtMostEveryOneSeventeenSecondsAndCountsOnlyOverTheTarget) {
    player->down(level8::kSpoonHome);
    for (int i = 0; i < 30; ++i)
        player->move(level8::kOverTarget + Vec2(float(i % 2) * 40, 0));
    h->step();
    EXPECT_EQ(h->plays("brush.mp3"), 1);
    EXPECT_TRUE(juice()->isActive()) << "the juice runs over the target";
    const float reached = bar->getPercentage();
    EXPECT_NEAR(reached, 9, 0.01f);
    player->move(level8::kOffTarget);
    h->step();
    EXPECT_FALSE(juice()->isActive()) << "and stops off it";
    EXPECT_FLOAT_EQ(bar->getPercentage(), reached);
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
    player->scoop(290);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100) << "the next grip goes on from there";
}

TEST_F(Scoop, ACancelledTouchSendsTheSpoonHome) {
    player->down(level8::kSpoonHome);
    player->move(level8::kOverTarget);
    h->touchCancel(level, level8::kOverTarget);
    h->step();
    EXPECT_EQ(spoon->getPosition(), level8::kSpoonHome);
    EXPECT_FALSE(DragTool::IsDragged(spoon));
    EXPECT_EQ(handAt(), level8::kSpoonHome + Vec2(0, -15));
}

// --- step 4: the seeds ------------------------------------------------------------------------

class Seeds : public Scoop {
protected:
    void SetUp() override {
        Scoop::SetUp();
        player->scoop(317);
        h->run(1.1f);
        dish = sprite("V8_WaterMelon_Dish.png");
        ASSERT_EQ(dish->getOpacity(), DragTool::kArmed);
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

TEST_F(Seeds, SlotKShowsSliceSeedKWhicheverDishSeedWasCarried) {
    struct Case {
        int dishSeed, slot;
    };
    int placed = 0;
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

TEST_F(Seeds, ASeedLandsAsSoonAsItTouchesASlot) {
    player->down(level8::DishSeed(1));
    player->move(level8::kSlots[0] - level8::kSeedGrip);
    h->step();
    EXPECT_TRUE(sliceSeeds[0]->isVisible()) << "before the finger lifts";
    player->move(level8::kSlots[1] - level8::kSeedGrip);
    player->up(level8::kSlots[1] - level8::kSeedGrip);
    h->step();
    EXPECT_FALSE(sliceSeeds[1]->isVisible()) << "the rest of the drag carries nothing";
}

TEST_F(Seeds, ASeedReleasedOffEverySlotOrCancelledGoesBackToTheDish) {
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

TEST_F(Seeds, TheFifthSeedBringsTheMachines) {
    player->seedAll();
    EXPECT_FALSE(sprite("V8_Indication_Bee.png")->isVisible());
    EXPECT_FALSE(sprite("V8_plate.png")->isVisible());
    h->run(0.55f);
    EXPECT_EQ(sprite("V8_SingleCut_WaterMelon_Back.png")->getPosition(), Vec2(380, 335));
    EXPECT_EQ(sprite("V8_SingleCut_WaterMelon_Front.png")->getPosition(), Vec2(380, 335));
    EXPECT_EQ(sprite("V5_Cone_Machine_penal.png")->getPosition(), Vec2(384, 736));
    EXPECT_GT(dish->getPositionX(), 1000);
}

}  // namespace
