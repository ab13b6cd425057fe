// The renderer's caches on the game's own scenes: a scripted run from the splash through the
// menu and the level select into level 1's four phases, every frame drawn with caching on and
// a sample of them compared with a whole redraw. And what a headless run decodes.

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/render/SoftwareRenderer.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/engine/RenderCacheGame.h"
#include "tests/support/GameBoot.h"
#include "tests/support/LevelKit.h"

namespace {

using namespace engine;
using harness::GameBoot;
using harness::Running;
using rendercache::Comparer;

TEST(RenderCacheGame, MenuLevelSelectAndLevelOneMatchWholeRedraws) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    harness::Harness& h = boot.harness();
    Comparer compare(3, "menu-select-level1");

    compare.where = "splash and loading";
    ASSERT_TRUE(h.runUntil([&] { return Running<MainScreen>(h) != nullptr; }, 8));
    compare.where = "main menu";
    h.run(1.5f);
    h.tapNode(h.findSprite("MS_Play.png"));
    compare.where = "level select";
    ASSERT_TRUE(h.runUntil([&] { return Running<LevelScreen>(h) != nullptr; }, 5));
    ASSERT_TRUE(h.runUntil([&] { return h.findSprite("LS_Next_Btn.png")->isVisible(); }, 8));
    h.run(0.5f);

    for (int phase = 1; phase <= 4; ++phase) {
        compare.where = "level 1 phase " + std::to_string(phase);
        WhichLevel = 1;
        CandyViewNum = phase;
        Director::getInstance()->replaceScene(View1_MakeCandy::createScene());
        h.run(3.0f);
        Node* layer = h.scene()->getChildren().front();
        // A drag across the middle of the table: a tool taken (phase 1's milk bottle, ...) or a
        // touch that finds nothing, and what follows it.
        h.touchDown(layer, Vec2(559, 812));
        for (int i = 1; i <= 12; ++i) h.touchMove(layer, Vec2(559 - 14.3f * float(i), 812 - 17.8f * float(i)));
        h.touchUp(layer, Vec2(387, 598));
        h.run(2.5f);
    }
    EXPECT_GT(compare.compared, 300);
    EXPECT_EQ(compare.differing, 0) << compare.report();
}

// A headless run draws nothing, so it decodes no picture; the first frame drawn decodes what
// it shows.
TEST(RenderCacheGame, AHeadlessRunDecodesNothingUntilAFrameIsDrawn) {
    GameBoot boot;
    ASSERT_TRUE(boot.launched());
    harness::Harness& h = boot.harness();
    const uint64_t before = Texture2D::decodeCount();
    ASSERT_TRUE(h.runUntil([&] { return Running<MainScreen>(h) != nullptr; }, 8));
    h.run(2);
    EXPECT_EQ(Texture2D::decodeCount(), before);
    ASSERT_TRUE(h.screenshot("decoded-on-first-frame.png"));
    EXPECT_GT(Texture2D::decodeCount(), before);
}

}  // namespace
