// The renderer's caches on levels 2 to 8: each level's stages opened as the game opens them and
// played a little (a tool dragged by fractions of a pixel, a pour or a fill started, the
// snapshots and canvases the level captures), every frame drawn with caching on and a sample
// of them compared with a whole redraw.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/ui/ScrollView.h"
#include "shell/AdNetwork.h"
#include "shell/GameGlobals.h"
#include "tests/engine/RenderCacheGame.h"
#include "tests/levels/level2/Level2Player.h"
#include "tests/levels/level3/Level3Player.h"
#include "tests/levels/level4/Level4Player.h"
#include "tests/levels/level5/Level5Player.h"
#include "tests/levels/level6/Level6Player.h"
#include "tests/levels/level7/Level7Player.h"
#include "tests/levels/level8/Level8Player.h"
#include "tests/support/GameBoot.h"
#include "tests/support/LevelKit.h"

namespace {

using namespace engine;
using harness::GameBoot;
using harness::Harness;
using rendercache::Comparer;

constexpr int kSample = 3;

// Opens a stage of a level as the loading screen or the previous phase's rebuild opens it.
template <class Level>
Level* OpenStage(Harness& h, Comparer& compare, int level, int phase, const std::string& where) {
    compare.where = where;
    WhichLevel = level;
    CandyViewNum = phase;
    return harness::OpenLevel<Level>(h);
}

// The run compared enough frames, most of them drawn only in part, and none differed.
void ExpectSame(const Comparer& compare, const Harness& h, int atLeast) {
    EXPECT_GE(compare.compared, atLeast) << "the script ran its course";
    EXPECT_GT(compare.partial, compare.frames / 2) << "most frames were drawn only in part";
    EXPECT_EQ(compare.differing, 0) << compare.report();
    EXPECT_TRUE(h.missingResources().empty());
}

// A drag of `steps` moves that ends off the whole-pixel grid: every move lands between pixels.
void SubPixelDrag(Harness& h, const Node* layer, Vec2 from, Vec2 to, int steps = 13) {
    h.touchDown(layer, from);
    const Vec2 off(0.37f, 0.61f);
    for (int i = 1; i <= steps; ++i) h.touchMove(layer, from + (to - from) * (float(i) / float(steps)) + off);
    h.touchUp(layer, to + off);
}

TEST(RenderCacheGameLevels, LevelTwoMatchesWholeRedraws) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    Harness& h = boot.harness();
    Comparer compare(kSample, "level2");
    level2::Player player(h);

    // The choice: the mould table slides in, fruits squash as they are ticked, the next press
    // rebuilds the scene.
    View2_MakeCandy* level = OpenStage<View2_MakeCandy>(h, compare, 2, 1, "level 2 choice");
    ASSERT_NE(level, nullptr);
    player.choose(1, {2, 3});
    ASSERT_EQ(CountNoOfFruitSelected, 2);
    player.pressNext(player.nextButton());
    compare.where = "level 2 cutting";
    level = level2::WaitForScene(h, 2, level);
    ASSERT_NE(level, nullptr);

    // The knife dragged through the first cut.
    h.run(1.0f);
    SubPixelDrag(h, level, level2::kKnifeHome, level2::kCutPoints[2][0], 10);
    h.run(1.5f);
    EXPECT_EQ(h.plays("knife_cut.mp3"), 1);

    // The blender: the lid, the bowl carried over, the pieces dropping, the switch.
    level = OpenStage<View2_MakeCandy>(h, compare, 2, 3, "level 2 blending");
    ASSERT_NE(level, nullptr);
    player.fillMixer();
    player.tap(Vec2(375, 464));
    h.run(2.0f);
    EXPECT_TRUE(harness::LoopRunning(h, "machine.mp3"));

    // The moulds: a jug carried over a cavity pours until it is full, and the full cavity is
    // captured into its candy file.
    level = OpenStage<View2_MakeCandy>(h, compare, 2, 4, "level 2 moulds");
    ASSERT_NE(level, nullptr);
    h.run(1.1f);
    player.pour(2, 1, 1, 1, 3.1f);
    EXPECT_TRUE(h.fileExists("Candy1.png"));

    // The decoration: the panel slides in, a cream is brushed onto the canvas, a second cream
    // photographs the candy.
    level = OpenStage<View2_MakeCandy>(h, compare, 2, 5, "level 2 decoration");
    ASSERT_NE(level, nullptr);
    h.run(2.5f);
    auto item = [&](int tab, int n) { return dynamic_cast<Sprite*>(h.findByTag(1000 * tab + n)); };
    ASSERT_NE(item(1, 3), nullptr);
    h.tapNode(item(1, 3));
    h.run(1.05f);
    harness::Brush(h, level, 700.4f, 320.3f, 440.6f, 13);
    h.tapNode(item(1, 2));
    EXPECT_TRUE(h.fileExists("V2_DoneCandy.png"));
    h.run(1.05f);
    harness::Brush(h, level, 600.5f, 320.2f, 440.7f, 13);
    h.run(0.5f);

    ExpectSame(compare, h, 450);
}

TEST(RenderCacheGameLevels, LevelThreeUpToTheMachineMatchesWholeRedraws) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    Harness& h = boot.harness();
    Comparer compare(kSample, "level3");
    level3::Player player(h);

    // Fruits fly into the glass; the next press captures them and rebuilds the scene.
    View3_MakeCandy* level = OpenStage<View3_MakeCandy>(h, compare, 3, 1, "level 3 fruits");
    ASSERT_NE(level, nullptr);
    player.waitForBoxes();
    for (int box : {1, 4}) player.tapBox(box);
    h.run(0.4f);
    player.pressNext();
    compare.where = "level 3 shelf";
    level = harness::WaitForPhase(h, 2, level);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(h.fileExists(View3_MakeCandy::kFruitSnapshot));

    // A switch starts a pour, the shelf is scrolled by fractions of a pixel, a second bottle
    // pours until the glass is full and captured.
    player.waitForShelf();
    player.tapSwitchAt(430);
    h.run(2.0f);
    player.tapSwitchAt(430);
    SubPixelDrag(h, level, Vec2(600, 820), Vec2(450, 820), 11);
    player.tapSwitchAt(430);
    h.run(5.2f);
    EXPECT_TRUE(h.fileExists(View3_MakeCandy::kJuiceSnapshot));
    player.pressNext();

    // The stick carried into the glass.
    compare.where = "level 3 stick";
    level = harness::WaitForPhase(h, 3, level);
    ASSERT_NE(level, nullptr);
    player.putStick();
    player.pressNext();

    // The machine: the masked glass carried in, the door shut, the freezing.
    compare.where = "level 3 machine";
    level = harness::WaitForPhase(h, 4, level);
    ASSERT_NE(level, nullptr);
    h.run(0.6f);
    player.tap(level3::kDoorTap);
    h.run(1.1f);
    SubPixelDrag(h, level, level3::kGlassHome, Vec2(338, 520));
    h.run(0.4f);
    player.tap(level3::kDoorTap);
    h.run(3.0f);
    EXPECT_EQ(h.plays("fridge_Door.mp3"), 2);

    ExpectSame(compare, h, 300);
}

TEST(RenderCacheGameLevels, LevelThreeDecorationAndEatingMatchWholeRedraws) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    Harness& h = boot.harness();
    Comparer compare(kSample, "level3-decoration");

    // A colour brushed, a second colour over the photo of the first.
    View3_MakeCandy* level = OpenStage<View3_MakeCandy>(h, compare, 3, 5, "level 3 decoration");
    ASSERT_NE(level, nullptr);
    h.run(2.4f);
    auto item = [&](int row, int n) { return dynamic_cast<Sprite*>(h.findByTag(1000 * row + n)); };
    ASSERT_NE(item(1, 3), nullptr);
    h.tapNode(item(1, 3));
    h.run(1.05f);
    harness::Brush(h, level, 700.4f, 320.3f, 440.6f, 13);
    h.tapNode(item(1, 2));
    EXPECT_TRUE(h.fileExists(View3_MakeCandy::kDoneSnapshot));
    h.run(1.05f);
    harness::Brush(h, level, 600.5f, 320.2f, 440.7f, 13);
    h.run(0.5f);

    // Sprinkles, a stick decoration, then eat mode: the canvas takes the dish, and each bite
    // changes the canvas alone, with nothing else moving over it.
    Sprite* phaseNext = h.findSprites("Btn_next.png").back();
    h.tapNode(phaseNext);
    h.run(2.9f);
    h.tapNode(item(2, 1));
    for (Vec2 p : {Vec2(330, 760), Vec2(420.5f, 560.3f)}) h.tap(level, p);
    h.run(0.6f);
    h.tapNode(phaseNext);
    h.run(2.9f);
    h.tapNode(item(3, 2));
    h.run(0.5f);
    compare.where = "level 3 eating";
    h.tapNode(phaseNext);
    h.run(0.6f);
    EXPECT_EQ(h.plays("tap to eat.mp3"), 1);
    for (Vec2 bite : {Vec2(370.4f, 650.7f), Vec2(330, 520)}) {
        h.tap(level, bite);
        h.run(0.4f);
    }
    EXPECT_EQ(h.plays("eat_cake.mp3"), 2);

    ExpectSame(compare, h, 250);
}

TEST(RenderCacheGameLevels, LevelFourMatchesWholeRedraws) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    Harness& h = boot.harness();
    Comparer compare(kSample, "level4");
    level4::Player player(h);

    // The cones scroll in; one is picked; the next press rebuilds the scene.
    ASSERT_NE(OpenStage<View4_ClassicIceCreamCorn>(h, compare, 4, 1, "level 4 cone"), nullptr);
    h.run(1.5f);
    player.tap(level4::Player::conePoint(3));
    h.run(1.4f);
    View4_ClassicIceCreamCorn* cone = player.cone();
    player.pressNext();
    compare.where = "level 4 flavour";
    ASSERT_TRUE(h.runUntil([&] { return player.cone() && player.cone() != cone; }, 2));

    // A scoop carried onto the cone, the row scrolled, a locked flavour pushes the cream maker.
    cone = player.cone();
    h.run(1.5f);
    SubPixelDrag(h, cone, player.boxPoint(2), Vec2(390, 260), 14);
    EXPECT_TRUE(cone->scoop()->isVisible());
    player.scrollRow(-400);
    compare.where = "level 4 cream maker";
    player.tap(player.boxPoint(6));
    ASSERT_TRUE(h.runUntil([&] { return player.maker() != nullptr; }, 1));

    // The milk poured into the bowl; then back to the cone as the maker's pop goes.
    h.run(1.1f);
    SubPixelDrag(h, player.maker(), Vec2(677, 557), Vec2(360, 480), 12);
    h.run(3.0f);
    EXPECT_TRUE(harness::LoopStarted(h, "pour_milk.mp3"));
    compare.where = "level 4 back to the flavour";
    Director::getInstance()->popScene();
    h.run(1.0f);
    ASSERT_EQ(player.cone(), cone);
    player.pressNext();
    compare.where = "level 4 decoration";
    ASSERT_TRUE(h.runUntil([&] { return player.cone() && player.cone() != cone; }, 2));

    // Toppings placed from two tabs, a sauce, then eat mode captures the dish and bites it.
    cone = player.cone();
    h.run(2.5f);
    const auto itemPoint = [](int j) { return Vec2(176.0f + 100.0f * float(j - 1), 235); };
    player.tap(itemPoint(1));
    for (Vec2 at : {Vec2(330.3f, 650.6f), Vec2(430, 690)}) player.tap(at);
    player.tap(Vec2(288, 313));
    h.run(1.5f);
    player.tap(itemPoint(4));
    player.tap(Vec2(380, 610));
    player.tap(Vec2(603, 313));
    h.run(1.5f);
    player.tap(itemPoint(2));
    h.run(0.8f);
    h.tapNode(cone->panel().DoneButton());
    h.run(0.6f);
    EXPECT_TRUE(cone->panel().EatMode());
    for (Vec2 bite : {Vec2(386, 649), Vec2(386, 420)}) player.tap(bite);
    h.run(0.5f);
    EXPECT_EQ(h.plays("eat_cake.mp3"), 2);

    ExpectSame(compare, h, 400);
}

TEST(RenderCacheGameLevels, LevelFiveMatchesWholeRedraws) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    Harness& h = boot.harness();
    Comparer compare(kSample, "level5");
    level5::Player player(h);
    using P = View5Peek;

    // The jar tapped open, the spoon carried over the bowl pours the sugar, the eggs cracked.
    View5_FishIceCream* level = OpenStage<View5_FishIceCream>(h, compare, 5, 1, "level 5 sugar");
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(player.waitArmed(player.tool(1), 3));
    player.tap(level5::Player::at(player.tool(1)));
    ASSERT_TRUE(player.waitArmed(P::spoon(level), 1));
    SubPixelDrag(h, level, level5::Player::at(P::spoon(level)), Vec2(360, 398), 12);
    ASSERT_TRUE(player.waitArmed(player.tool(2), 5));
    EXPECT_TRUE(harness::LoopStarted(h, "maker_pouring_sugar.mp3"));
    compare.where = "level 5 eggs";
    player.eggs();

    // The flour scooped into the sifter, which shakes it into the bowl in a cloud of flour.
    compare.where = "level 5 flour";
    player.flour();
    EXPECT_TRUE(harness::LoopStarted(h, "pour_flour.mp3"));
    h.run(0.5f);

    ExpectSame(compare, h, 300);
}

TEST(RenderCacheGameLevels, LevelSixMatchesWholeRedraws) {
    // A slow network: the banner asked for at the start arrives while the sugar pours, and the
    // running scene shrinks to leave it room.
    harness::BootOptions options;
    options.ads.placements["home"].delay = 2.5f;
    GameBoot boot(options);
    ASSERT_TRUE(boot.launched());
    Harness& h = boot.harness();
    Comparer compare(kSample, "level6");
    level6::Player player(h);

    // The sugar pack carried over the bowl pours; the tub opened and a spoon of butter carried.
    View6_MakeIceCream* level = OpenStage<View6_MakeIceCream>(h, compare, 6, 1, "level 6 sugar");
    ASSERT_NE(level, nullptr);
    AdNetwork::getInstance()->initMorvik();
    AdNetwork::getInstance()->loadMorvik();
    h.run(1.1f);
    SubPixelDrag(h, level, level6::kSugarPack, level6::kPourDropCentre, 12);
    h.run(4.0f);
    EXPECT_TRUE(harness::LoopStarted(h, "pour_flour.mp3"));
    EXPECT_LT(h.scene()->getScaleY(), 1.0f) << "the banner came";
    compare.where = "level 6 butter";
    player.tap(level6::kTub);
    h.run(0.7f);
    SubPixelDrag(h, level, level6::kButterSpoon, level6::kSpoonDropCentre, 12);
    h.run(1.7f);
    EXPECT_EQ(level->mixingNodes().bowlLayers[1]->getOpacity(), 255);

    ExpectSame(compare, h, 150);
}

TEST(RenderCacheGameLevels, LevelSevenMatchesWholeRedraws) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    Harness& h = boot.harness();
    Comparer compare(kSample, "level7");
    level7::Player player(h);
    using Level = View7_RoseIceCream;

    // The jar tapped open, the spoon carried over the bowl pours the sugar, the eggs cracked.
    Level* level = OpenStage<Level>(h, compare, 7, 1, "level 7 sugar");
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(player.waitReady(player.tool(Level::SugarJar)));
    player.tap(player.tool(Level::SugarJar)->getPosition());
    Sprite* spoon = level->BatterNodes().sugarSpoon;
    ASSERT_TRUE(player.waitReady(spoon));
    SubPixelDrag(h, level, spoon->getPosition(), level7::Player::kBowlMouth, 12);
    compare.where = "level 7 eggs";
    player.eggs();
    EXPECT_TRUE(harness::LoopStarted(h, "maker_pouring_sugar.mp3"));
    h.run(1.5f);

    ExpectSame(compare, h, 150);
}

// The rose's group brought in at the start, as the level's own group tests bring it (the batter
// tools still stand): the shelf scrolled by fractions of a pixel, the spoon dipped and carried
// to the petals, each petal filling in.
TEST(RenderCacheGameLevels, LevelSevenRoseMatchesWholeRedraws) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    Harness& h = boot.harness();
    Comparer compare(kSample, "level7-rose");
    level7::Player player(h);
    using Level = View7_RoseIceCream;

    Level* level = OpenStage<Level>(h, compare, 7, 1, "level 7 rose");
    ASSERT_NE(level, nullptr);
    level->ToolCome(8);
    player.waitSpoon();
    ScrollView* shelf = level->RoseNodes().flavourScroll;
    ASSERT_TRUE(h.runUntil([&] { return shelf->isTouchEnabled(); }, 4));
    SubPixelDrag(h, level, Vec2(600, 800), Vec2(450, 800), 9);
    SubPixelDrag(h, level, Vec2(450, 800), Vec2(600, 800), 9);
    h.run(0.5f);
    player.rose({2, 1, 3});
    ASSERT_TRUE(h.runUntil([&] { return level->NextPetal() == 4; }, 3));
    h.run(1.0f);

    ExpectSame(compare, h, 150);
}

// The decoration's group brought in the same way: toppings placed from two tabs, then eat mode
// takes the dish into the canvas and bites it.
TEST(RenderCacheGameLevels, LevelSevenDecorationAndEatingMatchWholeRedraws) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    Harness& h = boot.harness();
    Comparer compare(kSample, "level7-decoration");
    level7::Player player(h);
    using Level = View7_RoseIceCream;

    Level* level = OpenStage<Level>(h, compare, 7, 1, "level 7 decoration");
    ASSERT_NE(level, nullptr);
    level->ToolCome(9);
    const TabbedDecorationPanel& deco = level->Decoration();
    ASSERT_TRUE(h.runUntil([&] { return deco.View() && deco.View()->isTouchEnabled(); }, 6));
    h.tapNode(deco.Item(1, 2));
    for (Vec2 p : {Vec2(300.3f, 760.6f), Vec2(420, 700)}) player.tap(p);
    h.tapNode(deco.Tab(2));
    h.run(1.5f);
    h.tapNode(deco.Item(2, 3));
    player.tap(Vec2(360, 820));
    h.run(0.5f);
    EXPECT_EQ(deco.PlacedCount(), 3);

    compare.where = "level 7 eating";
    h.tapNode(deco.DoneButton());
    h.run(0.6f);
    EXPECT_TRUE(deco.EatMode());
    const Vec2 onRose = level->RoseNodes().petals[1]->getParent()->convertToWorldSpace(
        level->RoseNodes().petals[1]->getPosition());
    for (Vec2 bite : {onRose, onRose + Vec2(0, -150)}) {
        player.tap(bite);
        h.run(0.4f);
    }
    EXPECT_EQ(h.plays("eat_cake.mp3"), 2);

    ExpectSame(compare, h, 100);
}

TEST(RenderCacheGameLevels, LevelEightMatchesWholeRedraws) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    Harness& h = boot.harness();
    Comparer compare(kSample, "level8");
    level8::Player player(h);

    // The freezer opened, the melon cut three times, the slice scooped.
    View8_WaterMelonDeco* level = OpenStage<View8_WaterMelonDeco>(h, compare, 8, 1, "level 8 freezer");
    ASSERT_NE(level, nullptr);
    player.openFreezer();
    compare.where = "level 8 cutting";
    for (int k = 1; k <= 3; ++k) {
        SubPixelDrag(h, level, level8::kKnifeHome, level8::kArrows[k - 1], 10);
        h.run(1.5f);
    }
    EXPECT_EQ(h.plays("knife_cut.mp3"), 3);
    h.run(2.7f);
    compare.where = "level 8 scoop";
    player.scoop(150);
    h.run(0.5f);
    EXPECT_GT(level8::ScoopBar(level)->getPercentage(), 40);
    player.scoop(170);
    h.run(1.1f);

    // The seeds carried onto the slice, a machine fills the cream.
    compare.where = "level 8 seeds";
    player.seedAll();
    h.run(2.5f);
    compare.where = "level 8 cream";
    player.tapMachineAt(430);
    h.run(4.1f);
    EXPECT_EQ(h.plays("cream.mp3"), 1);

    // Toppings from two tabs, then eat mode takes the slice into the canvas and bites it.
    compare.where = "level 8 decoration";
    player.press(player.nextButton());
    h.run(2.0f);
    player.chooseItem(1);
    for (Vec2 p : {Vec2(300.4f, 560.7f), Vec2(460, 560)}) player.tap(p);
    player.chooseTab(2);
    player.chooseItem(3);
    player.tap(Vec2(380, 450));
    h.run(0.5f);
    compare.where = "level 8 eating";
    player.press(player.doneButton());
    h.run(0.6f);
    EXPECT_EQ(h.plays("tap to eat.mp3"), 1);
    for (Vec2 bite : {Vec2(300, 560), Vec2(380, 420)}) {
        player.tap(bite);
        h.run(0.4f);
    }
    EXPECT_EQ(h.plays("eat_cake.mp3"), 2);

    ExpectSame(compare, h, 600);
}

}  // namespace
