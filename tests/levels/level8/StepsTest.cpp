// Level 8's steps, each reached through input and time from the level's start: the freezer,
// the cuts, the scoop, the seeds, the cream machines, the decoration and eating.
#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace
