/*
 * Drives the level select with taps and simulated time, and checks the eight food trucks on its
 * strip. Each truck has a slot 768 wide, so truck n is on screen when the strip's x is 768 - 768 *
 * n. The globals isComeFromMS, isComeFromLevel and WhichLevel carry the way in and the chosen
 * level between screens: a test sets them, builds the screen and then checks what became of them.
 * Which taps count depends on the time since the last one and on whether the strip is moving, so
 * the run() lengths between taps matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "shell/FoodTruck.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/LoadingScreen.h"
#include "shell/MainScreen.h"
#include "shell/ShellConfig.h"
#include "tests/shell/ShellScreens.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;
using shelltest::running;
using shelltest::runningActions;

namespace {

struct LevelSelect : ::testing::Test {
    GameBoot boot;
    // Must be declared after boot, since members are initialised in order and this reference is
    // taken from it.
    harness::Harness& h = boot.harness();
    // Points into the running scene, so it holds only until the next scene change; open() renews
    // it.
    LevelScreen* select = nullptr;

    // Waits for the main menu, so that the start-up's own scene changes are over before a test
    // puts its scene in place.
    void SetUp() override { ASSERT_NE(shelltest::waitFor<MainScreen>(h, 7), nullptr); }

    // Builds the level select as the loading screen does, with the entry flags given.
    LevelScreen* open(bool fromMenu, bool fromLevel, int level = 1) {
        // Set before createScene(), because the screen picks its starting position from these
        // flags while it is being built.
        isComeFromMS = fromMenu;
        isComeFromLevel = fromLevel;
        WhichLevel = level;
        Director::getInstance()->replaceScene(LevelScreen::createScene());
        h.step();
        select = running<LevelScreen>(h);
        // ASSERT_NE would not compile here: it needs a function returning void.
        EXPECT_NE(select, nullptr);
        return select;
    }

    // Looked up again on each call, because open() builds new sprites.
    Sprite* next() { return h.findSprite("LS_Next_Btn.png"); }
    Sprite* previous() { return h.findSprite("LS_Prev_Btn.png"); }
    // For example 0 for truck 1, -1536 for truck 3 and -5376 for truck 8.
    float stripX() { return select->getTruckStrip()->getPositionX(); }
    Sprite* cabin(int n) { return select->getTruck(n).cabin; }

    // One arrow press and the whole 4 s step.
    void step(Sprite* arrow) {
        h.tapNode(arrow);
        h.run(4.1f);
    }
};

}  // namespace

TEST(FoodTrucks, EachIsBuiltFromItsListWithItsTyresCabinAndCargo) {
    GameBoot boot;
    struct Case {
        int truck;
        std::size_t sprites, tyres, cargo;
        const char* cabin;
    };
    // Expected counts per truck, with the image that serves as the cabin. Truck 7 is the one whose
    // cabin image has no "_Back" in its name.
    const Case cases[] = {
        {1, 11, 3, 3, "LS_Lvl_1_Cabin_Back.png"}, {2, 8, 3, 1, "LS_Lvl_2_Cabin_Back.png"},
        {3, 6, 2, 1, "LS_Lvl_3_Cabin_Back.png"},  {4, 10, 4, 1, "LS_Lvl_4_Cabin_Back.png"},
        {5, 8, 3, 1, "LS_Lvl_5_Cabin_Back.png"},  {6, 8, 3, 1, "LS_Lvl_6_Cabin_Back.png"},
        {7, 14, 6, 1, "LS_Lvl_7_Cabin.png"},      {8, 13, 5, 1, "LS_Lvl_8_Cabin_Back.png"},
    };
    std::size_t allTyres = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("truck " + std::to_string(c.truck));
        // A new layer for each truck, so that its child count is that truck's sprites alone. The
        // RefPtr keeps it alive without a parent.
        RefPtr<Node> layer(Layer::create());
        FoodTruck truck;
        ASSERT_TRUE(FoodTruck::Assemble(c.truck, layer.get(), truck));
        EXPECT_EQ(truck.sprites.size(), c.sprites);
        EXPECT_EQ(FoodTruck::ImageList(c.truck).size(), c.sprites);
        EXPECT_EQ(truck.tyres.size(), c.tyres);
        EXPECT_EQ(truck.cargo.size(), c.cargo);
        ASSERT_NE(truck.cabin, nullptr);
        EXPECT_EQ(truck.cabin->getResourceName(), c.cabin);
        EXPECT_EQ(layer->getChildrenCount(), c.sprites);
        // The sprites must keep the order of the image list, not merely match it in number.
        for (std::size_t i = 0; i < truck.sprites.size(); ++i)
            EXPECT_EQ(truck.sprites[i]->getResourceName(), FoodTruck::ImageList(c.truck)[i]);
        // The cabin is the tap target: it must stay inside its own 768-wide slot of the strip.
        Rect box = truck.cabin->getBoundingBox();
        EXPECT_GE(box.getMinX(), 0);
        EXPECT_LE(box.getMaxX(), 768);
        // Cargo is already animated when Assemble returns, without any call from the screen.
        for (Sprite* cargo : truck.cargo) EXPECT_GT(cargo->getNumberOfRunningActions(), 0u);
        allTyres += truck.tyres.size();
    }
    // 3 + 3 + 2 + 4 + 3 + 3 + 6 + 5.
    EXPECT_EQ(allTyres, 29u);

    FoodTruck none;
    RefPtr<Node> layer(Layer::create());
    // Trucks are numbered 1 to 8. A number past the end or a null parent makes Assemble return
    // false, and an unknown number gives an empty list.
    EXPECT_FALSE(FoodTruck::Assemble(9, layer.get(), none));
    EXPECT_FALSE(FoodTruck::Assemble(1, nullptr, none));
    EXPECT_TRUE(FoodTruck::ImageList(0).empty());
}

// Home and more apps are tested before the arrows and the trucks, and more apps lets the tap
// go on to them: no box of the scene's tap targets may meet another's, on any truck.
TEST_F(LevelSelect, NoTwoTapTargetsShareATouchPoint) {
    for (int level = 1; level <= 8; ++level) {
        SCOPED_TRACE("truck " + std::to_string(level));
        // Entering as if from a level puts the wanted truck on screen at once, with the strip at
        // rest, so the boxes are in their final places.
        open(false, true, level);
        // Everything in the layer's space; the cabin through the world, as the tap test does.
        Node* truckLayer = select->getTruckLayer(level);
        Rect cabinBox = cabin(level)->getBoundingBox();
        // The cabin's box is in its truck layer's space, so two opposite corners are taken through
        // world space into the screen's space, and the box is rebuilt from them.
        Vec2 low = select->convertToNodeSpace(truckLayer->convertToWorldSpace(cabinBox.origin));
        Vec2 high = select->convertToNodeSpace(
            truckLayer->convertToWorldSpace(Vec2(cabinBox.getMaxX(), cabinBox.getMaxY())));
        // The arrows are included even on trucks 1 and 8, where one of them is hidden.
        const std::pair<const char*, Rect> targets[] = {
            {"home", h.findSprite("Setting_Home.png")->getBoundingBox()},
            {"more apps", h.findSprite("mainscreen_moreapp.png")->getBoundingBox()},
            {"next", next()->getBoundingBox()},
            {"previous", previous()->getBoundingBox()},
            {"cabin", Rect(low.x, low.y, high.x - low.x, high.y - low.y)},
        };
        // Starting j at i + 1 checks each of the ten pairs once and never compares a box with
        // itself.
        for (std::size_t i = 0; i < std::size(targets); ++i)
            for (std::size_t j = i + 1; j < std::size(targets); ++j)
                EXPECT_FALSE(targets[i].second.intersectsRect(targets[j].second))
                    << targets[i].first << " meets " << targets[j].first;
    }
}

TEST_F(LevelSelect, BuildingResetsThePhaseAndTheFruitCounters) {
    // Seeds values that differ from the ones expected afterwards, so a missing reset shows up.
    CandyViewNum = 3;
    CountNoOfFruitSelected = 4;
    V2_CountFruitCutting = 2;
    CountNoofFruitJuiceDone = 1;
    V2_SelectedFruit[1] = 7;
    V2_WhichGlassSelect = 3;
    open(false, true, 2);
    EXPECT_EQ(CandyViewNum, 1);
    EXPECT_EQ(CountNoOfFruitSelected, 0);
    EXPECT_EQ(V2_CountFruitCutting, 0);
    EXPECT_EQ(CountNoofFruitJuiceDone, 0);
    EXPECT_EQ(V2_SelectedFruit[1], 7) << "the chosen fruits are left alone";
    EXPECT_EQ(V2_WhichGlassSelect, 3);
    EXPECT_FLOAT_EQ(select->getScaleY(), 0.8f);
}

TEST_F(LevelSelect, DriveInFromTheMenuBringsTruckOneWithOnlyTheNextArrow) {
    open(true, false);
    EXPECT_FLOAT_EQ(stripX(), -5376) << "truck 8 on screen first";
    // The flag is used up while the screen is built, so it cannot affect a later entry.
    EXPECT_FALSE(isComeFromMS);
    EXPECT_FALSE(next()->isVisible());
    EXPECT_FALSE(previous()->isVisible());
    // Truck 3 is off screen at this point; the tyres turn on trucks that cannot be seen too.
    Sprite* tyre = select->getTruck(3).tyres[0];
    float before = tyre->getRotation();
    h.run(0.5f);
    // Half a turn in 0.5 s, so a full turn per second; the tolerance of 2 degrees allows for frame
    // steps.
    EXPECT_NEAR(tyre->getRotation() - before, 180, 2) << "tyres turn forwards while driving in";

    h.run(1.5f);
    h.tapNode(cabin(8));  // whatever is on screen cannot be entered while the strip moves
    EXPECT_EQ(h.plays("PARTICLE1.mp3"), 0);

    // 0.5 + 1.5 + 3.1 makes 5.1 s since the screen was built, by which time the drive-in must be
    // over.
    h.run(3.1f);
    EXPECT_FLOAT_EQ(stripX(), 0);
    EXPECT_TRUE(next()->isVisible());
    EXPECT_FALSE(previous()->isVisible());
    EXPECT_EQ(runningActions(tyre), 0);
    EXPECT_TRUE(h.audio().empty() || h.plays("Cycle_Ring.mp3") == 0) << "the drive-in is silent";
}

TEST_F(LevelSelect, ReturnFromALevelShowsItsTruckAtOnce) {
    struct Case {
        int level;
        bool previousShown, nextShown;
    };
    // The first, a middle and the last truck: the arrow that would lead off the strip is hidden at
    // either end. Level 4 puts the strip at 768 - 3072 = -2304.
    for (Case c : {Case{1, false, true}, Case{4, true, true}, Case{8, true, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        open(false, true, c.level);
        EXPECT_FLOAT_EQ(stripX(), 768 - 768 * c.level);
        EXPECT_FALSE(isComeFromLevel);
        EXPECT_EQ(previous()->isVisible(), c.previousShown);
        EXPECT_EQ(next()->isVisible(), c.nextShown);
        // Unlike the drive-in and the arrow steps, this entry starts no movement, and so no ring
        // either.
        EXPECT_EQ(runningActions(select->getTruckStrip()), 0);
        EXPECT_EQ(h.plays("Cycle_Ring.mp3"), 0);
    }
}

TEST_F(LevelSelect, ArrowsStepOneTruckWithTheRingAndStopAtBothEnds) {
    open(false, true, 1);
    h.tapNode(previous());  // hidden at level 1: no step
    h.run(0.1f);
    EXPECT_EQ(WhichLevel, 1);
    EXPECT_EQ(h.plays("Cycle_Ring.mp3"), 0);

    for (int level = 2; level <= 8; ++level) {
        h.tapNode(next());
        // The level changes with the tap itself, while the strip still needs 4 s to get there.
        EXPECT_EQ(WhichLevel, level);
        EXPECT_EQ(Audio::getInstance()->activeLoops().size(), 1u) << "the ring loops while driving";
        EXPECT_EQ(runningActions(select->getTruckLayer(level)), 1) << "arriving truck bounces";
        EXPECT_EQ(runningActions(select->getTruckLayer(level - 1)), 1) << "leaving truck bounces";
        // Just past the 4 s step, so the code that ends it has run: the ring, the bounce and the
        // tyres must have stopped by now.
        h.run(4.1f);
        EXPECT_FLOAT_EQ(stripX(), 768 - 768 * level);
        EXPECT_TRUE(Audio::getInstance()->activeLoops().empty()) << "the ring stops with the step";
        EXPECT_EQ(runningActions(select->getTruckLayer(level)), 0);
        EXPECT_EQ(runningActions(select->getTruck(level).tyres[0]), 0);
    }
    EXPECT_FALSE(next()->isVisible());
    EXPECT_TRUE(previous()->isVisible());
    h.tapNode(next());
    h.run(0.1f);
    EXPECT_EQ(WhichLevel, 8) << "stepped past the last level";

    for (int level = 7; level >= 1; --level) {
        step(previous());
        EXPECT_EQ(WhichLevel, level);
        EXPECT_FLOAT_EQ(stripX(), 768 - 768 * level);
    }
    EXPECT_FALSE(previous()->isVisible());
    EXPECT_TRUE(next()->isVisible());
}

TEST_F(LevelSelect, DuringAStepTheFirstSecondIgnoresEveryTouchAndTheTrucksWait) {
    open(false, true, 3);
    h.tapNode(next());
    ASSERT_EQ(WhichLevel, 4);
    Sprite* home = h.findSprite("Setting_Home.png");
    h.tapNode(home);
    // An accepted home tap leaves the sprite at opacity 254, so any other value means the tap was
    // ignored.
    EXPECT_NE(home->getOpacity(), 254) << "home accepted in the first second of a step";
    // Past the first second, yet well inside the 4 s step: general touches work again, but a truck
    // stays closed until the strip stands still.
    h.run(1.2f);
    EXPECT_FALSE(next()->isVisible()) << "the arrows hide while the strip drives";
    h.tapNode(cabin(4));
    EXPECT_EQ(h.plays("PARTICLE1.mp3"), 0) << "a truck was entered while the strip moved";
    // 1.2 + 3 makes 4.2 s, so the step has ended and the arrows are back.
    h.run(3);
    EXPECT_TRUE(next()->isVisible());
}

TEST_F(LevelSelect, TyresTurnBackwardsForThePreviousArrow) {
    open(false, true, 5);
    Sprite* tyre = select->getTruck(5).tyres[0];
    float before = tyre->getRotation();
    h.tapNode(previous());
    h.run(0.5f);
    // The angle grows for the previous arrow, as in the drive-in, where the strip's x also rises,
    // and falls for the next one. The limit of 150 stays under the half turn due in 0.5 s.
    EXPECT_GT(tyre->getRotation() - before, 150);
    // Brings the total to 4.5 s, so the step is over and the next tap is accepted. The angle is
    // then read again, as the tyre has turned meanwhile.
    h.run(4);
    before = tyre->getRotation();
    h.tapNode(next());
    h.run(0.5f);
    EXPECT_LT(tyre->getRotation() - before, -150);
}

TEST_F(LevelSelect, TappingTheTruckOnScreenEntersItsLevelOnce) {
    open(false, true, 2);
    h.tapNode(cabin(2));
    EXPECT_EQ(h.plays("PARTICLE1.mp3"), 1);
    EXPECT_EQ(h.plays("main panel tap.mp3"), 1);
    h.tapNode(cabin(2));
    EXPECT_EQ(h.plays("PARTICLE1.mp3"), 1) << "a second tap within 2 s entered again";
    // 0.85 s and then 0.2 s more put the scene change between 0.85 and 1.05 s after the tap.
    h.run(0.85f);
    EXPECT_NE(running<LevelScreen>(h), nullptr);
    h.run(0.2f);
    ASSERT_NE(running<LoadingScreen>(h), nullptr) << "the loading screen 1 s after the tap";
    EXPECT_FALSE(isComeFromMS);
    EXPECT_FALSE(isComeFromLevel);
    EXPECT_EQ(WhichLevel, 2);

    // Into the level: it is marked as left for, and a level not in the game yet keeps the
    // loading screen up instead of failing.
    h.run(2.5f);
    EXPECT_TRUE(isComeFromLevel);
    // Holds either way: if level 2 is in the game the loading screen must have given way to it,
    // otherwise it must still be up.
    EXPECT_EQ(running<LoadingScreen>(h) != nullptr, !LoadingScreen::HasLevel(2));
}

TEST_F(LevelSelect, ATapBesideTheCabinEntersNothing) {
    open(false, true, 1);
    Sprite* c = cabin(1);
    Size size = c->getContentSize();
    // The points are in the cabin's own space: 40 to the right of its edge, then 60 below it. The
    // 1.5 s run outlasts the 1 s delay that an accepted tap would need.
    h.tap(c, Vec2(size.width + 40, size.height / 2));
    h.tap(c, Vec2(size.width / 2, -60));
    h.run(1.5f);
    EXPECT_EQ(h.plays("PARTICLE1.mp3"), 0);
    EXPECT_NE(running<LevelScreen>(h), nullptr);
}

TEST_F(LevelSelect, HomeGoesBackToTheMenuAndStopsTheRing) {
    open(false, true, 3);
    h.tapNode(next());
    h.run(1.5f);  // past the first second: home works again
    ASSERT_FALSE(Audio::getInstance()->activeLoops().empty());
    h.tapNode(h.findSprite("Setting_Home.png"));
    // The ring stops with the tap, before the scene changes about half a second later.
    EXPECT_TRUE(Audio::getInstance()->activeLoops().empty());
    EXPECT_TRUE(isComeFromMS);
    EXPECT_FALSE(isComeFromLevel);
    h.run(0.45f);
    EXPECT_NE(running<LevelScreen>(h), nullptr);
    h.run(0.1f);
    EXPECT_NE(running<MainScreen>(h), nullptr);
}

TEST_F(LevelSelect, MoreAppsCancelsAPendingHomeAndOpensTheStore) {
    ShellConfig::SetMoreAppsAddress("https://example.test/more");
    open(false, true, 1);
    h.clearObserved();
    // Home schedules its change about half a second ahead. The tap on more apps is still accepted
    // right after it and cancels that change, which the 1 s run would otherwise reveal.
    h.tapNode(h.findSprite("Setting_Home.png"));
    h.tapNode(h.findSprite("mainscreen_moreapp.png"));
    h.run(1);
    EXPECT_NE(running<LevelScreen>(h), nullptr) << "the home change survived the more-apps tap";
    EXPECT_EQ(h.observedTexts("url"), std::vector<std::string>{"https://example.test/more"});
    // Home works again once the guard's 0.6 s are over.
    h.tapNode(h.findSprite("Setting_Home.png"));
    h.run(0.6f);
    EXPECT_NE(running<MainScreen>(h), nullptr);
}

TEST_F(LevelSelect, IgnoresKeys) {
    shelltest::HostRecorder host;
    open(false, true, 1);
    h.pressBack();
    h.run(0.5f);
    // The back key must neither ask the host for a dialog nor leave the screen.
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_NE(running<LevelScreen>(h), nullptr);
}
