// Level 3 played from the level select to its end and back, through input and time only, as a
// player would; it asserts on what a player or a file would show and leaves a screenshot of
// each phase in the test output folder.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/render/RenderTexture.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/levels/level3/Level3Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;
using harness::Running;
using harness::WaitForPhase;
using level3::AlphaAt;
using level3::PixelAt;

namespace {


// Plays the whole level in one running game, so each phase starts from what the one before it left
// behind, snapshot files included. Each phase opens a new scene: the level pointer is fetched
// again after the next button, and the sound log is cleared so that counts belong to that phase
// alone. Waits are sized to the animations they follow, and shortening one can make the next tap
// miss. Colours are judged by which channel dominates, in snapshot files and in the live canvas,
// so exact shades do not matter.
bool RedDominant(uint32_t p) { return redOf(p) > greenOf(p) + 60 && redOf(p) > blueOf(p) + 60; }
// The margin over red is only 30, against 60 over blue, so a yellowish green still passes: (150,
// 190, 100) does, (170, 190, 100) does not.
bool GreenDominant(uint32_t p) { return greenOf(p) > redOf(p) + 30 && greenOf(p) > blueOf(p) + 60; }

TEST(Level3Playthrough, FromTheLevelSelectToTheEndAndBack) {
    GameBoot boot;
    harness::Harness& h = boot.harness();

    // --- the level select, two arrow steps to truck 3 --------------------------------------------
    LevelScreen* select = harness::OpenLevelSelect(h);
    ASSERT_NE(select, nullptr);
    h.run(0.5f);
    harness::DriveTrucks(h, 2);
    ASSERT_EQ(WhichLevel, 3);
    h.tapNode(select->getTruck(3).cabin);

    // --- phase 1: four fruits into the glass --------------------------------------------------------
    ASSERT_TRUE(h.runUntil([&] { return level3::RunningLevel(h) != nullptr; }, 5)) << "the loading screen led in";
    View3_MakeCandy* level = level3::RunningLevel(h);
    level3::Player player(h);
    EXPECT_EQ(CandyViewNum, 1);
    // Cleared before the boxes come in, so that the eight entry sounds are counted from zero.
    Audio::getInstance()->clearCalls();
    player.waitForBoxes();
    EXPECT_EQ(h.plays("Tool Entry & Exit 1.mp3"), 8) << "eight boxes popped in";
    // Four different boxes in mixed order. tapBox waits out each squash before the next tap.
    for (int box : {1, 4, 6, 2}) player.tapBox(box);
    h.run(0.4f);
    EXPECT_EQ(level3::Praises(h), 4);
    auto* fourth = level->getChildByTag(1004);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->getPosition(), Vec2(392, 413)) << "the fourth fruit went to slot 1";
    level3::Screenshot(h, "level3-phase1-fruits.png");
    player.pressNext();

    // --- phase 2: the juice shelf -------------------------------------------------------------------
    level = WaitForPhase(h, 2, level);
    // Stops the test if phase 2 never came; the steps below would otherwise use a null level.
    ASSERT_NE(level, nullptr);
    {
        Image fruits;
        // Read back from disk, not from the scene, because the file is what carries the fruits
        // from phase 1 into later phases.
        ASSERT_TRUE(loadPNG(h.writablePath() + View3_MakeCandy::kFruitSnapshot, fruits));
        EXPECT_EQ(fruits.width, 768);
        EXPECT_GT(AlphaAt(fruits, Vec2(392, 413)), 100) << "the fruits are in the snapshot";
        // A point away from the fruits must be fully transparent. Any alpha here would mean that
        // background was drawn into the snapshot too.
        EXPECT_EQ(AlphaAt(fruits, Vec2(600, 200)), 0) << "and nothing else";
    }
    Audio::getInstance()->clearCalls();
    player.waitForShelf();
    player.tapSwitchAt(430);  // bottle 1 stands over the glass
    h.run(2.0f);
    EXPECT_EQ(Audio::getInstance()->activeLoops().size(), 1u) << "pour_water loops while it pours";
    // The same switch turns the pour off. Stopping part way leaves room for a second colour on
    // top, which the pixel checks below rely on.
    player.tapSwitchAt(430);  // stopped near 40 %
    EXPECT_TRUE(Audio::getInstance()->activeLoops().empty());
    level3::Screenshot(h, "level3-phase2-first-layer.png");
    player.scrollShelf(-150);  // bottle 3 comes over the glass
    // The tap point stays at x 430: the shelf moved, so another bottle's switch is now under it.
    player.tapSwitchAt(430);
    h.run(3.0f);
    level3::Screenshot(h, "level3-phase2-pouring.png");
    // No tap ends this pour. After 5.2 s in all the glass must have filled and silenced the loop
    // by itself.
    h.run(2.2f);
    EXPECT_EQ(h.plays("pour_water.mp3"), 2);
    EXPECT_TRUE(Audio::getInstance()->activeLoops().empty()) << "the full glass stops the pour";
    ASSERT_TRUE(h.fileExists(View3_MakeCandy::kJuiceSnapshot)) << "written when the glass is full";
    {
        Image juice;
        ASSERT_TRUE(loadPNG(h.writablePath() + View3_MakeCandy::kJuiceSnapshot, juice));
        // Drawn in the glass's own coordinates: bottle 1's red at the bottom, bottle 3's
        // green above the 40 % it stopped at.
        EXPECT_TRUE(RedDominant(PixelAt(juice, Vec2(20, 40)))) << std::hex << PixelAt(juice, Vec2(20, 40));
        EXPECT_TRUE(GreenDominant(PixelAt(juice, Vec2(20, 170)))) << std::hex << PixelAt(juice, Vec2(20, 170));
        EXPECT_EQ(AlphaAt(juice, Vec2(400, 600)), 0);
    }
    level3::Screenshot(h, "level3-phase2-full.png");
    player.pressNext();

    // --- phase 3: the stick ---------------------------------------------------------------------------
    level = WaitForPhase(h, 3, level);
    ASSERT_NE(level, nullptr);
    Audio::getInstance()->clearCalls();
    player.putStick();
    EXPECT_EQ(level3::Praises(h), 1);
    level3::Screenshot(h, "level3-phase3-stick.png");
    player.pressNext();

    // --- phase 4: the candy machine ---------------------------------------------------------------------
    level = WaitForPhase(h, 4, level);
    ASSERT_NE(level, nullptr);
    Audio::getInstance()->clearCalls();
    h.run(0.6f);
    player.tap(level3::kDoorTap);
    h.run(1.1f);
    level3::Screenshot(h, "level3-phase4-open.png");
    player.drag(level3::kGlassHome, Vec2(338, 520));
    h.run(0.4f);
    player.tap(level3::kDoorTap);
    h.run(5.0f);
    level3::Screenshot(h, "level3-phase4-freezing.png");
    // Brings the freezing to about 10.1 s, past the fifth glitter at 9 s and short of 11 s. The
    // 1.1 s after the opening tap then pass 11 s, so a glitter that failed to stop would show up
    // as a sixth.
    h.run(5.1f);
    player.tap(level3::kDoorTap);
    h.run(1.1f);
    level3::Screenshot(h, "level3-phase4-candy.png");
    // One sound each for opening, shutting and opening again to unmould.
    EXPECT_EQ(h.plays("fridge_Door.mp3"), 3);
    EXPECT_EQ(h.plays("spa_glitter.mp3"), 5) << "every 2 s from 1 s after closing until it opened";
    EXPECT_EQ(h.plays("cheer.mp3"), 1);
    player.pressNext();

    // --- phase 5: decoration and eating ------------------------------------------------------------------
    level = WaitForPhase(h, 5, level);
    ASSERT_NE(level, nullptr);
    Audio::getInstance()->clearCalls();
    // Panel items are found by tag, 1000 times the row plus the number: item(2, 1) is tag 2001.
    // Numbers start at 1, which leaves 3000 free for the canvas below.
    auto item = [&](int row, int n) { return dynamic_cast<Sprite*>(h.findByTag(1000 * row + n)); };
    // Takes the last button found, whereas Player::nextButton() takes the first, so pressNext() is
    // not used in this phase. The same sprite then leads from colours to sprinkles, to the stick
    // decoration, to eating and to the level end.
    Sprite* phaseNext = h.findSprites("Btn_next.png").back();
    auto* canvas = dynamic_cast<RenderTexture*>(h.findByTag(3000));
    ASSERT_NE(canvas, nullptr);
    auto brush = [&](float y) { harness::Brush(h, level, y); };
    h.run(2.4f);  // the panel slides in
    h.tapNode(item(1, 3));
    h.run(1.05f);
    brush(700);
    EXPECT_TRUE(phaseNext->isVisible());
    // Choosing another colour is what writes the done snapshot, so the file is checked right after
    // the tap and before the second brushing.
    h.tapNode(item(1, 2));  // a second colour over the photo of the first
    ASSERT_TRUE(h.fileExists(View3_MakeCandy::kDoneSnapshot));
    h.run(1.05f);
    brush(600);
    EXPECT_GE(h.plays("brush.mp3"), 2);
    level3::Screenshot(h, "level3-phase5-colours.png");

    h.tapNode(phaseNext);
    h.run(2.9f);
    h.tapNode(item(2, 1));  // items 1 to 3 are in view
    for (Vec2 p : {Vec2(330, 760), Vec2(420, 560)}) h.tap(level, p);
    h.run(0.6f);
    // One glitter for each of the two sprinkle taps.
    EXPECT_EQ(h.plays("spa_glitter.mp3"), 2);
    h.tapNode(phaseNext);
    h.run(2.9f);
    h.tapNode(item(3, 2));
    h.run(0.5f);
    Sprite* stickDecoration = h.findSprite("V2_CandyDeco_Use_Itm_3_2.png");
    ASSERT_NE(stickDecoration, nullptr);
    EXPECT_TRUE(stickDecoration->isVisible()) << "the stick decoration took its place";
    EXPECT_FALSE(h.findSprite("V1_Candy_Stick.png")->isVisible());
    level3::Screenshot(h, "level3-phase5-decorated.png");

    h.tapNode(phaseNext);  // eat mode
    h.run(0.6f);
    EXPECT_EQ(h.plays("tap to eat.mp3"), 1);
    {
        const Image& dish = canvas->getTexture()->getImage();
        // Both samples are taken before the bites. Height 700 was brushed with the first colour
        // only and height 600 with the second, so the pair shows that the second did not repaint
        // the first.
        const uint32_t yellow = PixelAt(dish, Vec2(380, 700)), orange = PixelAt(dish, Vec2(380, 600));
        // 255 minus the blue channel must exceed 100, so blue is below 155. White fails this,
        // which rules out an unpainted dish.
        EXPECT_GT(blueOf(0xffffffffu) - blueOf(yellow), 100) << "the first colour, kept by the photo";
        EXPECT_GT(greenOf(yellow), greenOf(orange) + 30) << "the second colour where it was brushed";
        const uint32_t sprinkle = PixelAt(dish, Vec2(420, 540));
        EXPECT_TRUE(RedDominant(sprinkle)) << "a sprinkle is in the dish";
    }
    const Vec2 bites[] = {{370, 650}, {330, 520}};
    for (Vec2 p : bites) h.tap(level, p);
    EXPECT_EQ(h.plays("eat_cake.mp3"), 2);
    // The image is fetched again for each point because the bites changed the canvas after the
    // earlier samples.
    for (Vec2 p : bites) EXPECT_EQ(AlphaAt(canvas->getTexture()->getImage(), p), 0) << "a hole at " << toString(p);
    level3::Screenshot(h, "level3-phase5-eaten.png");

    h.run(0.5f);
    h.tapNode(phaseNext);  // the level end
    EXPECT_EQ(h.plays("cheer.mp3"), 1);
    Sprite* home = harness::EndOverlayHome(h);
    ASSERT_NE(home, nullptr);
    level3::Screenshot(h, "level3-end.png");

    ASSERT_TRUE(harness::GoHome(h, home));
    // Going home puts the phase back to 1 but keeps the level number, so the level select still
    // stands at level 3.
    EXPECT_EQ(CandyViewNum, 1);
    EXPECT_EQ(WhichLevel, 3);
    // Checked last, so it covers the pictures and sounds asked for during the whole run.
    EXPECT_TRUE(h.missingResources().empty());
}

}  // namespace
