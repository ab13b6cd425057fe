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

// Drives the cone scene and the cream maker it pushes into situations that ordinary play seldom
// reaches: repeated picks, misses, early taps and a quick return. Each test boots its own game at
// a chosen phase; those about the cream maker scroll the flavour row and tap a locked box to get
// in. The cone scene stays alive beneath the cream maker, so scene counts and both layers matter.
// Input goes through the player, except where a test calls the scene stack or a tool group
// directly to force a state.
class Level4 : public testing::Test {
protected:
    // Call it once per test: a second call would build a new game while the old one is still
    // alive. The phase and level globals are set before the scene opens, so that the scene is
    // built for that phase.
    void start(int phase) {
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        CandyViewNum = phase;
        WhichLevel = 4;
        ASSERT_NE(harness::OpenLevel<View4_ClassicIceCreamCorn>(*h), nullptr);
        player = std::make_unique<Player>(*h);
        ASSERT_NE(player->cone(), nullptr);
        h->run(1.5f);  // the scroll intro
    }

    // Owns the game. h points into it and the player holds a reference to the same harness, so
    // boot is declared first: members are destroyed in reverse order and the player goes before
    // the game.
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
    // Cone 2's first pick has already sounded, so the repeat is judged against this count and not
    // against zero.
    const int taps = h->plays("main panel tap.mp3");
    player->tap(Player::conePoint(2));
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps) << "cone 2 is on show";

    // Down on cone 4, up 10 points further: a scroll, not a pick.
    h->touchDown(cone, Player::conePoint(4));
    h->touchUp(cone, Player::conePoint(4) + Vec2(10, 0));
    h->run(0.1f);
    EXPECT_EQ(V4_ClassicSelectedCorn, 2);
    // The same cone without the 10 point shift is picked, which shows that the movement blocked
    // the pick before and not the cone.
    player->tap(Player::conePoint(4));
    EXPECT_EQ(V4_ClassicSelectedCorn, 4);
    EXPECT_EQ(cone->cone(2)->getOpacity(), 255) << "the old cone can be picked again";
}

TEST_F(Level4, TheFlavourPickedLastIsTheOneThePhaseAfterShows) {
    start(2);
    View4_ClassicIceCreamCorn* cone = player->cone();
    player->scoopOnto(3);
    ASSERT_TRUE(cone->scoop()->isVisible());
    // Flavour 2 becomes the selected flavour as soon as it is picked up, although its scoop never
    // reaches the cone. Selection and the scoop on show can therefore differ, and the next phase
    // follows the selection.
    player->drag(player->boxPoint(2), Vec2(650, 880));  // released off the cone
    EXPECT_EQ(V4_ClassicSelectedCornFlavour, 2);
    EXPECT_NE(cone->scoop()->getTexture(), cone->dragged()->getTexture()) << "the cone keeps flavour 3";
    h->run(0.6f);
    EXPECT_FLOAT_EQ(cone->dragged()->getPositionY(), -500) << "the released scoop fell";
    EXPECT_EQ(cone->dragged()->getOpacity(), 255);

    h->run(0.5f);
    player->pressNext();
    // The next phase uses the same class, so finding a cone scene is not enough; it has to be a
    // different object from the old one.
    ASSERT_TRUE(h->runUntil([&] { return player->cone() && player->cone() != cone; }, 2));
    EXPECT_EQ(player->cone()->scoop()->getResourceName(), "V4_UseCorn_IceCream_2.png");
}

TEST_F(Level4, LockedFlavoursPushOneCreamMakerAndOnlyWhenOneCanBeBuilt) {
    start(2);
    View4_ClassicIceCreamCorn* cone = player->cone();
    V4_WhichColorCornCreamOpn = 4;
    EXPECT_EQ(View4_ClassicCreamMaker::createScene(), nullptr) << "no cream for an unlocked flavour";

    // Brings the locked boxes into reach. boxPoint() converts through the row's current scroll, so
    // it is called after this and never stored across a scroll.
    player->scrollRow(-400);
    player->tap(player->boxPoint(5));
    ASSERT_TRUE(h->runUntil([&] { return player->maker() != nullptr; }, 1));
    // The cream maker is pushed on top of the cone scene, which waits below: two scenes.
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 2u);
    // Back at once (as if popped), within the plus's 0.2 s: the waiting box pushes nothing.
    Director::getInstance()->popScene();
    // A scene change takes effect with the next frame, so one step is needed before the cone scene
    // counts as running.
    h->step();
    ASSERT_EQ(player->cone(), cone);
    player->tap(player->boxPoint(5));
    h->step();
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u) << "box 5 waits for its unlock";
    // Another locked box within the same 0.2 s pushes its own cream maker.
    player->tap(player->boxPoint(6));
    ASSERT_TRUE(h->runUntil([&] { return player->maker() != nullptr; }, 1));
    EXPECT_EQ(V4_WhichColorCornCreamOpn, 6);
    Director::getInstance()->popScene();
    // Outlasts both 0.2 s delays. Box 5's unlock completes only after the global has moved on to
    // 6, so each box must remember its own number; reading the global late would leave box 5
    // locked.
    h->run(0.6f);
    for (int k : {5, 6}) {
        EXPECT_FALSE(cone->plusButton(k)->isVisible()) << k;
        // Full red means that the locked box's dark tint is gone.
        EXPECT_EQ(cone->flavourBox(k)->getColor().r, 255) << "box " << k << " unlocked its own box";
    }
    // Box 7 was not tapped and must still be locked, so the unlocking does not spread to its
    // neighbours.
    EXPECT_TRUE(cone->plusButton(7)->isVisible());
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
    // The rub ran at height 800, while mix() rubs at 470, inside the bowl. Only moves there are
    // counted.
    EXPECT_EQ(maker->mixCount(), 0) << "moves outside the bowl do not count";
    h->run(0.6f);
    // Picking up the whisk decides the tool, even though the rub missed: the beater slides 800 to
    // the left, from 224 to -576.
    EXPECT_NEAR(beater->getPositionX(), 224 - 800, 1) << "the beater left to the left, not frozen";
    EXPECT_EQ(whisk->getPosition(), Vec2(555, 519));
    player->mix(false, 100);
    EXPECT_EQ(maker->mixCount(), 100);
    player->mix(false, 100);
    // 100 and 100 moves would make 200, but the count is capped at 180.
    EXPECT_EQ(maker->mixCount(), 180) << "the count resumes and ends at 180";
    EXPECT_GT(h->plays("spa_glitter.mp3"), 0);
    // This sound must stay silent when the whisk does the mixing.
    EXPECT_EQ(h->plays("spa_steam machine.mp3"), 0);
}

TEST_F(Level4, TheCreamMakerArmsTheMilkOnlyOnceTheBowlIsInAndNoGroupRunsTwice) {
    start(2);
    player->scrollRow(-400);
    player->tap(player->boxPoint(5));
    ASSERT_TRUE(h->runUntil([&] { return player->maker() != nullptr; }, 1));
    View4_ClassicCreamMaker* maker = player->maker();
    Sprite* milk = maker->panelTool(View4_ClassicCreamMaker::Milk);
    // Half a second is too early: the milk is already in the panel, but the bowl has not arrived.
    // The 0.6 s after the failed grip complete the entry, and the milk is armed.
    h->run(0.5f);
    h->touchDown(maker, milk->getPosition());
    h->step();
    EXPECT_FALSE(DragTool::IsDragged(milk)) << "the bowl is still coming";
    h->touchUp(maker, milk->getPosition());
    h->run(0.6f);
    EXPECT_TRUE(DragTool::IsArmed(milk));
    EXPECT_GT(maker->hintHand()->getNumberOfRunningActions(), 0u) << "hint 1";

    // Group 1 has already sounded on entry, so the calls below are measured from here.
    const int entries = h->plays("Panel Entry.mp3");
    // Three calls add one sound: group 1 has run and is refused silently, the first 9 starts, the
    // second 9 is refused like group 1.
    maker->ToolCome(1);
    maker->ToolCome(9);
    maker->ToolCome(9);
    EXPECT_EQ(maker->groupsStarted(), 2) << "group 1 again is refused; 9 once";
    EXPECT_EQ(h->plays("Panel Entry.mp3"), entries + 1);
    maker->ToolCome(12);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), entries + 2) << "a number with no group only sounds";
    EXPECT_EQ(maker->groupsStarted(), 2);
}

TEST_F(Level4, ThePhase3PanelWaitsForItsIntroAndASecondSauceReplacesTheFirst) {
    start(3);  // 1.5 s in: the 2 s intro still runs
    View4_ClassicIceCreamCorn* cone = player->cone();
    TabbedDecorationPanel& panel = cone->panel();
    EXPECT_EQ(panel.Tab(1)->getOpacity(), 254) << "tab 1 opens chosen";
    EXPECT_EQ(panel.Tab(1)->getColor().r, 180);
    const Vec2 firstItem(176, 235);
    player->tap(firstItem);
    EXPECT_FALSE(panel.ItemPicked()) << "items wait for the intro";
    player->tap(Vec2(603, 313));
    EXPECT_EQ(panel.CurrentTab(), 1) << "tabs too";
    // 1.5 s and 0.9 s make 2.4 s, past the 2 s intro, so the same tap on the tab now works.
    h->run(0.9f);
    player->tap(Vec2(603, 313));
    ASSERT_EQ(panel.CurrentTab(), 5);
    h->run(1.4f);
    player->tap(firstItem);
    EXPECT_FALSE(panel.ItemPicked()) << "a sauce is poured, not placed";
    h->run(0.3f);
    // Comes 0.3 s after the first pick, inside the 0.7 s lock, and is dropped. With the 0.5 s that
    // follow, 0.8 s have passed and the third item is accepted.
    player->tap(firstItem + Vec2(100, 0));
    h->run(0.5f);
    EXPECT_EQ(cone->sauce()->getResourceName(), "V4_Corn_Deco_Use_Itm_5_1.png") << "a pick within 0.7 s is ignored";
    player->tap(firstItem + Vec2(200, 0));
    h->run(0.8f);
    EXPECT_EQ(cone->sauce()->getResourceName(), "V4_Corn_Deco_Use_Itm_5_3.png");
    EXPECT_EQ(panel.PlacedCount(), 0) << "a sauce is part of the cone";
    // Three taps but two sounds, since the ignored one is silent.
    EXPECT_EQ(h->plays("Object sparkle 2.mp3"), 2);
    EXPECT_TRUE(panel.DoneButton()->isVisible());
}

TEST_F(Level4, TheLadleRestsBesideItsPlaceAfterAMissAndTheFreezerRunsAtLeastFiveSeconds) {
    start(2);
    player->scrollRow(-400);
    player->tap(player->boxPoint(5));
    ASSERT_TRUE(h->runUntil([&] { return player->maker() != nullptr; }, 1));
    View4_ClassicCreamMaker* maker = player->maker();
    player->milkSugarEggs();
    player->butterAndSalt();
    player->mix(true);
    // The reverse of the whisk test: choosing the beater sends the whisk from 555 to 1355, off to
    // the other side.
    EXPECT_NEAR(maker->panelTool(View4_ClassicCreamMaker::Whisk)->getPositionX(), 555 + 800, 1)
        << "the beater sent the whisk right";
    h->run(1.1f);
    // A tap fills the ladle and must finish before it can be carried, hence the 0.7 s wait.
    player->tap(Vec2(590, 692));
    h->run(0.7f);
    player->drag(Vec2(590, 692), Vec2(700, 900));
    EXPECT_EQ(maker->ladleNode()->getPosition(), Vec2(598, 692));
    // The grip starts at 598, where the miss left the ladle, 8 points right of its place.
    player->drag(Vec2(598, 692), Vec2(276, 530));
    h->run(1.4f);
    EXPECT_EQ(maker->ladleNode()->getPosition(), Vec2(590, 692)) << "after a pour it comes back to its place";

    h->run(0.6f);
    // The first bowl was filled above, so only the other three remain; ladleIntoBowls() would
    // begin again with all four.
    for (Vec2 t : {Vec2(489, 530), Vec2(186, 433), Vec2(597, 438)}) {
        player->tap(Vec2(590, 692));
        h->run(0.7f);
        player->drag(Vec2(590, 692), t);
        h->run(1.4f);
    }
    h->run(0.6f);
    player->colourBowls();
    player->pourOntoPlate();
    player->stirPlate();
    player->shakeToppings();
    player->openFreezerAndLoad();
    // runFreezer() is not used here because it waits the full time, and this test needs a tap that
    // comes too early.
    player->tap(Vec2(332, 485));
    h->run(4.0f);
    player->tap(Vec2(332, 485));
    EXPECT_EQ(maker->freezerSwitchNode()->getResourceName(), "V4_Freez_On.png") << "not before 5 s";
    // Brings the freezer's running time to about 5.2 s, just past the minimum, so the next tap is
    // accepted.
    h->run(1.2f);
    player->tap(Vec2(332, 485));
    EXPECT_EQ(maker->freezerSwitchNode()->getResourceName(), "V4_Freez_Off.png");
    // Switching off ends the cream maker by itself: its scene must be gone within 4 s with no
    // further input.
    ASSERT_TRUE(h->runUntil([&] { return player->maker() == nullptr; }, 4.0f));
}

TEST_F(Level4, HomeInsideTheCreamMakerLeavesNothingPaused) {
    start(2);
    player->scrollRow(-400);
    player->tap(player->boxPoint(6));
    ASSERT_TRUE(h->runUntil([&] { return player->maker() != nullptr; }, 1));
    h->run(2.0f);
    View4_ClassicCreamMaker* maker = player->maker();
    // The search is given the cream maker's layer, since the cone scene is still alive below. The
    // first tap opens the settings, and after 0.6 s the second button can be tapped.
    h->tapNode(h->findSprite("SettingItem1.png", maker));
    h->run(0.6f);
    h->tapNode(h->findSprite("SettingItem2.png", maker));
    ASSERT_TRUE(h->runUntil([&] { return level4::Running<LevelScreen>(*h) != nullptr; }, 6));
    // Leaving from a pushed scene has to clear the whole stack. A count of 2 would mean that the
    // cone scene was still waiting, paused, under the level select.
    EXPECT_EQ(Director::getInstance()->getSceneCount(), 1u) << "the cone scene below went too";
}

}  // namespace
