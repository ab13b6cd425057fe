// Level 4's edge cases: the cone on show, a drag on a chooser, the flavour picked last, a box
// waiting for its unlock, a cream maker that cannot be built, the whisk path, home inside the
// cream maker.
#include <gtest/gtest.h>

#include <memory>

#include "common/DragTool.h"
#include "engine/engine.h"
#include "tests/levels/level4/Level4Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;
using level4::Player;

namespace {

class Level4 : public testing::Test {
protected:
    void start(int phase) {
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        CandyViewNum = phase;
        WhichLevel = 4;
        Director::getInstance()->replaceScene(View4_ClassicIceCreamCorn::createScene());
        h->step();
        player = std::make_unique<Player>(*h);
        ASSERT_NE(player->cone(), nullptr);
        h->run(1.5f);  // the scroll intro
    }

    std::unique_ptr<GameBoot> boot;
    harness::Harness* h = nullptr;
    std::unique_ptr<Player> player;
};

TEST_F(Level4, TheConeOnShowCannotBePickedAgainAndADragPicksNothing) {
    start(1);
    View4_ClassicIceCreamCorn* cone = player->cone();
    player->tap(Player::conePoint(2));
    ASSERT_EQ(V4_ClassicSelectedCorn, 2);
    h->run(1.4f);
    const int taps = h->plays("main panel tap.mp3");
    player->tap(Player::conePoint(2));
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps) << "cone 2 is on show";

    // Down on cone 4, up 10 points further: a scroll, not a pick.
    h->touchDown(cone, Player::conePoint(4));
    h->touchUp(cone, Player::conePoint(4) + Vec2(10, 0));
    h->run(0.1f);
    EXPECT_EQ(V4_ClassicSelectedCorn, 2);
    player->tap(Player::conePoint(4));
    EXPECT_EQ(V4_ClassicSelectedCorn, 4);
    EXPECT_EQ(cone->cone(2)->getOpacity(), 255) << "the old cone can be picked again";
}

TEST_F(Level4, TheFlavourPickedLastIsTheOneThePhaseAfterShows) {
    start(2);
    View4_ClassicIceCreamCorn* cone = player->cone();
    player->scoopOnto(3);
    ASSERT_TRUE(cone->scoop()->isVisible());
    player->drag(player->boxPoint(2), Vec2(650, 880));  // released off the cone
    EXPECT_EQ(V4_ClassicSelectedCornFlavour, 2);
    EXPECT_NE(cone->scoop()->getTexture(), cone->dragged()->getTexture()) << "the cone keeps flavour 3";
    h->run(0.6f);
    EXPECT_FLOAT_EQ(cone->dragged()->getPositionY(), -500) << "the released scoop fell";
    EXPECT_EQ(cone->dragged()->getOpacity(), 255);

    h->run(0.5f);
    player->pressNext();
    ASSERT_TRUE(h->runUntil([&] { return player->cone() && player->cone() != cone; }, 2));
    EXPECT_EQ(player->cone()->scoop()->getResourceName(), "V4_UseCorn_IceCream_2.png");
}

TEST_F(Level4, LockedFlavoursPushOneCreamMakerAndOnlyWhenOneCanBeBuilt) {
    start(2);
    View4_ClassicIceCreamCorn* cone = player->cone();
    V4_WhichColorCornCreamOpn = 4;
    EXPECT_EQ(View4_ClassicCreamMaker::createScene(), nullptr) << "no cream for an unlocked flavour";

    player->scrollRow(-400);
    player->tap(player->boxPoint(5));
    ASSERT_TRUE(h->runUntil([&] { return player->maker() != nullptr; }, 1));
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 2u);
    // Back at once (as if popped), within the plus's 0.2 s: the waiting box pushes nothing.
    Director::getInstance()->popScene();
    h->step();
    ASSERT_EQ(player->cone(), cone);
    player->tap(player->boxPoint(5));
    h->step();
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u) << "box 5 waits for its unlock";
    h->run(0.6f);
    EXPECT_FALSE(cone->plusButton(5)->isVisible());
    EXPECT_EQ(cone->flavourBox(5)->getColor().r, 255) << "box 5 unlocked its own box";
    EXPECT_TRUE(cone->plusButton(6)->isVisible());
}

TEST_F(Level4, TheWhiskSendsTheBeaterLeftAndMixesAlone) {
    start(2);
    player->scrollRow(-400);
    player->tap(player->boxPoint(7));
    ASSERT_TRUE(h->runUntil([&] { return player->maker() != nullptr; }, 1));
    View4_ClassicCreamMaker* maker = player->maker();
    player->milkSugarEggs();
    player->butterAndSalt();
    Sprite* beater = maker->panelTool(View4_ClassicCreamMaker::Beater);
    Sprite* whisk = maker->panelTool(View4_ClassicCreamMaker::Whisk);
    ASSERT_TRUE(DragTool::IsArmed(whisk));
    // Held, rubbed a little outside the bowl, then let go: a miss.
    player->rub(Vec2(555, 519), 800, 10, 350, 550);
    EXPECT_EQ(maker->mixCount(), 0) << "moves outside the bowl do not count";
    h->run(0.6f);
    EXPECT_NEAR(beater->getPositionX(), 224 - 800, 1) << "the beater left to the left, not frozen";
    EXPECT_EQ(whisk->getPosition(), Vec2(555, 519));
    player->mix(false, 100);
    EXPECT_EQ(maker->mixCount(), 100);
    player->mix(false, 100);
    EXPECT_EQ(maker->mixCount(), 180) << "the count resumes and ends at 180";
    EXPECT_GT(h->plays("spa_glitter.mp3"), 0);
    EXPECT_EQ(h->plays("spa_steam machine.mp3"), 0);
}

TEST_F(Level4, TheCreamMakerArmsTheMilkOnlyOnceTheBowlIsInAndNoGroupRunsTwice) {
    start(2);
    player->scrollRow(-400);
    player->tap(player->boxPoint(5));
    ASSERT_TRUE(h->runUntil([&] { return player->maker() != nullptr; }, 1));
    View4_ClassicCreamMaker* maker = player->maker();
    Sprite* milk = maker->panelTool(View4_ClassicCreamMaker::Milk);
    h->run(0.5f);
    h->touchDown(maker, milk->getPosition());
    h->step();
    EXPECT_FALSE(DragTool::IsDragged(milk)) << "the bowl is still coming";
    h->touchUp(maker, milk->getPosition());
    h->run(0.6f);
    EXPECT_TRUE(DragTool::IsArmed(milk));
    EXPECT_GT(maker->hintHand()->getNumberOfRunningActions(), 0u) << "hint 1";

    const int entries = h->plays("Panel Entry.mp3");
    maker->ToolCome(1);
    maker->ToolCome(9);
    maker->ToolCome(9);
    EXPECT_EQ(maker->groupsStarted(), 2) << "group 1 again is refused; 9 once";
    EXPECT_EQ(h->plays("Panel Entry.mp3"), entries + 1);
    maker->ToolCome(12);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), entries + 2) << "a number with no group only sounds";
    EXPECT_EQ(maker->groupsStarted(), 2);
}

TEST_F(Level4, HomeInsideTheCreamMakerLeavesNothingPaused) {
    start(2);
    player->scrollRow(-400);
    player->tap(player->boxPoint(6));
    ASSERT_TRUE(h->runUntil([&] { return player->maker() != nullptr; }, 1));
    h->run(2.0f);
    View4_ClassicCreamMaker* maker = player->maker();
    h->tapNode(h->findSprite("SettingItem1.png", maker));
    h->run(0.6f);
    h->tapNode(h->findSprite("SettingItem2.png", maker));
    ASSERT_TRUE(h->runUntil([&] { return level4::Running<LevelScreen>(*h) != nullptr; }, 6));
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u) << "the cone scene below went too";
}

}  // namespace
