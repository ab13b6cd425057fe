// Level 1 played from the level select to its end and back, through input and time only, as a
// player would; it asserts on what a player or a file would show and leaves a screenshot of
// each phase in the test output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/RenderTexture.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/levels/level1/Level1Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::AlphaAt;
using harness::GameBoot;
using harness::Praises;
using harness::Running;
using harness::WaitForPhase;

namespace {

// Every sound the game started, in order.
std::vector<std::string> Played(harness::Harness& h) {
    // The harness log holds other kinds of audio call too, so only the PlayEffect entries are
    // copied. The returned list is a snapshot, which later calls don't change.
    std::vector<std::string> files;
    for (const AudioCall& call : h.audio())
        if (call.kind == AudioCall::Kind::PlayEffect) files.push_back(call.file);
    return files;
}

// A point in the level layer's coordinates. It serves both to sample the alpha of saved pictures
// and to place the first bite, so the pictures must use the same coordinates as the touches.
constexpr Vec2 kCandyCentre{383, 621};

// The phases run as one chain: each starts from what the press before it built, so a failed step
// stops the test through an ASSERT. Sound counts are cleared at the start of each of the first
// three phases and then run on to the end.
TEST(Level1Playthrough, FromTheLevelSelectToTheEndAndBack) {
    GameBoot boot;
    harness::Harness& h = boot.harness();

    // --- the level select, as the menu leads there ---------------------------------------------
    LevelScreen* select = harness::OpenLevelSelect(h);
    ASSERT_NE(select, nullptr);
    h.run(0.5f);
    ASSERT_EQ(WhichLevel, 1);
    h.tapNode(select->getTruck(1).cabin);

    // --- phase 1: the stove ----------------------------------------------------------------------
    ASSERT_TRUE(h.runUntil([&] { return level1::RunningLevel(h) != nullptr; }, 5)) << "the loading screen led in";
    // This pointer is good for one phase only, because a next press rebuilds the scene. It is
    // assigned again after each of the first three presses, while the player looks the running
    // level up on every call.
    View1_MakeCandy* level = level1::RunningLevel(h);
    EXPECT_EQ(CandyViewNum, 1);
    level1::Player player(h);
    ASSERT_NE(h.findSprite("V1_Candy_Stove.png"), nullptr);
    // The menu and the loading screen have made sounds by now. Clearing here makes the exact
    // counts below start with phase 1's first pour.
    h.clearObserved();
    Audio::getInstance()->clearCalls();

    player.pourBottles();
    player.carryPowder();
    level1::Screenshot(h, "level1-phase1-powder.png");
    player.lightStove();
    // One percent takes four counted moves, so 200 moves give 50. The second 200 are more than
    // enough, as the bar is full at 392 counted moves in all. Splitting the stir also forces a
    // second pick-up of the spoon.
    player.stir(Vec2(401, 850), 780, 200);
    EXPECT_FLOAT_EQ(level1::StirBar(level)->getPercentage(), 50) << "the bar fills as the wok is stirred";
    player.stirWok(200);
    EXPECT_FLOAT_EQ(level1::StirBar(level)->getPercentage(), 100);
    h.run(1.2f);
    level1::Screenshot(h, "level1-phase1-stirred.png");
    {
        const std::vector<std::string> played = Played(h);
        EXPECT_EQ(std::count(played.begin(), played.end(), "pour_milk.mp3"), 2) << "milk and heavy milk poured";
        // One play when the spoon is filled at the chocolate bowl and one when it is emptied into
        // the wok.
        EXPECT_EQ(std::count(played.begin(), played.end(), "Powder drag.mp3"), 2);
        EXPECT_EQ(std::count(played.begin(), played.end(), "Powder sponge.mp3"), 2) << "stirred in two grips";
        EXPECT_EQ(h.plays("oven_turn_on.mp3"), 1);
        EXPECT_EQ(Praises(h), 4) << "two bottles, the powder and the stirring";
    }
    player.pressNext();

    // --- phase 2: the bowl -------------------------------------------------------------------------
    level = WaitForPhase(h, 2, level);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(h.findSprite("V1_Candy_Stove.png"), nullptr);
    EXPECT_TRUE(Audio::getInstance()->activeLoops().empty()) << "the stove stopped with the press";
    // Without this, phase 1's two plays of pour_milk.mp3 would be added to the two that the
    // vanilla and the wok make here, and the count below would be 4.
    Audio::getInstance()->clearCalls();
    player.tapPieces();
    EXPECT_EQ(h.plays("Drop.mp3"), 18);
    player.pourVanillaAndWok();
    level1::Screenshot(h, "level1-phase2-poured.png");
    EXPECT_EQ(h.plays("pour_milk.mp3"), 2) << "vanilla and the melted chocolate";
    player.stirBowl();
    EXPECT_FLOAT_EQ(level1::StirBar(level)->getPercentage(), 100);
    // The last cross-fade in the bowl is still running when the bar is full, so the picture is
    // taken only after about two seconds more.
    h.run(2.2f);
    level1::Screenshot(h, "level1-phase2-stirred.png");
    EXPECT_EQ(h.plays("Powder sponge.mp3"), 1);
    EXPECT_EQ(Praises(h), 4) << "pieces, vanilla, wok and stirring";
    player.pressNext();

    // --- phase 3: moulds and freezer -----------------------------------------------------------------
    level = WaitForPhase(h, 3, level);
    ASSERT_NE(level, nullptr);
    Audio::getInstance()->clearCalls();
    player.openLidsAndPour();
    EXPECT_EQ(h.plays("V1_pour_water.mp3"), 1);
    player.shutLids();
    player.placeSticks();
    level1::Screenshot(h, "level1-phase3-freezer.png");
    player.freeze();
    level1::Screenshot(h, "level1-phase3-kulfi.png");
    // The door sounds when it opens for the tray, when it closes on it and when it opens again for
    // the kulfi.
    EXPECT_EQ(h.plays("fridge_Door.mp3"), 3);
    EXPECT_GE(h.plays("spa_glitter.mp3"), 5);
    EXPECT_EQ(Praises(h), 3 + 1 + 3 + 1) << "three pours, the lids, three sticks, the tray";
    player.pressNext();

    // --- phase 4: decoration and eating ----------------------------------------------------------------
    level = WaitForPhase(h, 4, level);
    ASSERT_NE(level, nullptr);
    // Panel items are found by tag: row 1, item 3 is 1003. The canvas below has tag 3000, which
    // would be item 0 of row 3, so it can't clash with the items picked here, whose numbers run
    // from 1 to 3.
    auto item = [&](int row, int n) { return dynamic_cast<Sprite*>(h.findByTag(1000 * row + n)); };
    // The last match is taken, where Player::nextButton takes the first. The presses in this phase
    // go to this button, except that of the home overlay.
    Sprite* phaseNext = h.findSprites("Btn_next.png").back();
    Sprite* candyBase = h.findSprite("V1_Candy_Made_Kulfi.png");
    auto* canvas = dynamic_cast<RenderTexture*>(h.findByTag(3000));
    ASSERT_NE(canvas, nullptr);
    auto brush = [&](float y) { harness::Brush(h, level, y); };

    h.run(2.4f);  // the panel slides in
    h.tapNode(item(1, 3));
    h.run(1.05f);
    brush(700);
    EXPECT_TRUE(phaseNext->isVisible());
    h.tapNode(item(1, 2));  // a second coat: the candy is photographed and becomes the cover
    // No time has run since the tap, so the photo has to be on disk by the end of the tap itself.
    // The swap of the candy's picture is checked only after the next second.
    ASSERT_TRUE(h.fileExists("V1_Candy.png"));
    Image photo;
    ASSERT_TRUE(loadPNG(h.writablePath() + "V1_Candy.png", photo));
    EXPECT_GT(AlphaAt(photo, kCandyCentre), 200) << "the candy is in the photo";
    EXPECT_EQ(AlphaAt(photo, Vec2(700, 300)), 0);
    h.run(1.05f);
    EXPECT_EQ(candyBase->getResourceName(), h.writablePath() + "V1_Candy.png") << "reloaded as the cover";
    brush(600);
    level1::Screenshot(h, "level1-phase4-coats.png");

    // Each press brings the next row, and the item is picked from it: presses 1 to 4 take item 2
    // of row 2, item 3 of row 3, item 1 of row 4 and item 2 of row 5. The fifth press brings row
    // 6, which is handled after the loop.
    for (int press = 1; press <= 5; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        h.tapNode(phaseNext);
        h.run(2.9f);  // the next row pops in and slides
        if (press < 5) {
            h.tapNode(item(press + 1, 1 + press % 3));  // items 1 to 3 are in view
            h.run(0.5f);
            ASSERT_TRUE(phaseNext->isVisible()) << "a topping shows the button again";
        }
    }
    h.tapNode(item(6, 2));
    for (Vec2 p : {Vec2(350, 760), Vec2(420, 520), Vec2(380, 650)})
        h.tap(level, p);
    h.run(0.6f);
    level1::Screenshot(h, "level1-phase4-decorated.png");
    EXPECT_GE(h.plays("Object sparkle 2.mp3"), 4);

    h.tapNode(phaseNext);  // the sixth press: eat mode
    h.run(0.6f);
    EXPECT_EQ(h.plays("tap to eat.mp3"), 1);
    EXPECT_FALSE(candyBase->isVisible()) << "the canvas holds the dish now";
    const Image& dish = canvas->getTexture()->getImage();
    EXPECT_GT(AlphaAt(dish, kCandyCentre), 200);
    const std::vector<Vec2> bites{kCandyCentre, Vec2(383, 740), Vec2(383, 520)};
    for (Vec2 p : bites)
        h.tap(level, p);
    EXPECT_EQ(h.plays("eat_cake.mp3"), 3);
    // The image is fetched again after the bites, so that the holes are looked for in the canvas
    // as it is now.
    const Image& eaten = canvas->getTexture()->getImage();
    for (Vec2 p : bites)
        EXPECT_EQ(AlphaAt(eaten, p), 0) << "a hole at " << toString(p);
    // This point lies between the bites at y 621 and y 740, about 60 from each. It stays opaque
    // only if a bite's hole reaches less far than that.
    EXPECT_GT(AlphaAt(eaten, Vec2(383, 680)), 200) << "the dish is left between the bites";
    level1::Screenshot(h, "level1-phase4-eaten.png");

    h.run(0.5f);
    h.tapNode(phaseNext);  // the seventh press: the level end
    EXPECT_EQ(h.plays("cheer.mp3"), 1);
    Sprite* home = harness::EndOverlayHome(h);
    ASSERT_NE(home, nullptr);
    level1::Screenshot(h, "level1-end.png");
    // The end overlay leaves the phase number at 4. It goes back to 1 only on the way home, which
    // is checked below.
    EXPECT_EQ(CandyViewNum, 4);

    // --- home, through the loading screen, to the level select -------------------------------------------
    ASSERT_TRUE(harness::GoHome(h, home));
    EXPECT_EQ(CandyViewNum, 1);
    EXPECT_EQ(WhichLevel, 1);
    EXPECT_TRUE(h.missingResources().empty());
}

}  // namespace
