// Level 2 played from the level select to its end and back, through input and time only, as a
// player would; it asserts on what a player or a file would show and leaves a screenshot of
// each phase and cutting way in the test output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/RenderTexture.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/levels/level2/Level2Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;

namespace {

template <class T>
T* Running(harness::Harness& h) {
    if (!h.scene()) return nullptr;
    for (Node* child : h.scene()->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

int Praises(harness::Harness& h) {
    int n = 0;
    for (const char* clip : {"amzing.mp3", "GOOD_JOB.mp3", "owsome.mp3", "perfect.mp3", "Well_Done.mp3"})
        n += h.plays(clip);
    return n;
}

int Loops(harness::Harness& h, const std::string& file) {
    int n = 0;
    for (const AudioCall& call : h.audio())
        if (call.kind == AudioCall::Kind::PlayEffect && call.file == file && call.loop) ++n;
    return n;
}

// Whether a loop of `file` started since the log was last cleared is still playing.
bool Looping(harness::Harness& h, const std::string& file) {
    for (unsigned id : Audio::getInstance()->activeLoops())
        for (const AudioCall& call : h.audio())
            if (call.kind == AudioCall::Kind::PlayEffect && call.id == id && call.file == file) return true;
    return false;
}


TEST(Level2Playthrough, FromTheLevelSelectToTheEndAndBack) {
    GameBoot boot;
    harness::Harness& h = boot.harness();
    Random::seed(7);

    // --- the level select: one arrow step to truck 2 ----------------------------------------------
    ASSERT_TRUE(h.runUntil([&] { return Running<MainScreen>(h) != nullptr; }, 7));
    h.run(1.5f);
    h.tapNode(h.findSprite("MS_Play.png"));
    ASSERT_TRUE(h.runUntil([&] { return Running<LevelScreen>(h) != nullptr; }, 5));
    LevelScreen* select = Running<LevelScreen>(h);
    ASSERT_TRUE(h.runUntil([&] { return h.findSprite("LS_Next_Btn.png")->isVisible(); }, 8));
    h.run(0.5f);
    h.tapNode(h.findSprite("LS_Next_Btn.png"));
    h.run(4.1f);  // the strip drives one truck along
    ASSERT_EQ(WhichLevel, 2);
    h.tapNode(select->getTruck(2).cabin);

    // --- phase 1: mould 1 and fruits 2, 3 and 6 ------------------------------------------------------
    ASSERT_TRUE(h.runUntil([&] { return level2::RunningLevel(h) != nullptr; }, 5)) << "the loading screen led in";
    View2_MakeCandy* level = level2::RunningLevel(h);
    EXPECT_EQ(CandyViewNum, 1);
    level2::Player player(h);
    h.clearObserved();
    Audio::getInstance()->clearCalls();
    player.choose(1, {6, 2, 3});
    EXPECT_EQ(CountNoOfFruitSelected, 3);
    level2::Screenshot(h, "level2-phase1-choice.png");
    player.pressNext(player.nextButton());

    // --- phase 2: one cutting scene per fruit, in box order --------------------------------------------
    const int fruits[3] = {2, 3, 6};
    const char* ways[3] = {"knife", "spoon", "taps"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(std::string("cutting ") + ways[k]);
        level = level2::WaitForScene(h, 2, level);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(V2_SelectedFruit[k + 1], fruits[k]);
        Audio::getInstance()->clearCalls();
        h.run(1.2f);
        level2::Screenshot(h, std::string("level2-phase2-") + ways[k] + ".png");
        player.prepare(fruits[k]);
        if (k == 0) {
            EXPECT_EQ(h.plays("knife_cut.mp3"), 3) << "fruit 2 takes three cuts";
            EXPECT_EQ(h.plays("common put.mp3"), 4) << "four pieces into the bowl";
        }
    }

    // --- phase 3: one blending scene per fruit ----------------------------------------------------------
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("blending fruit " + std::to_string(fruits[k]));
        level = level2::WaitForScene(h, 3, level);
        ASSERT_NE(level, nullptr);
        Audio::getInstance()->clearCalls();
        player.fillMixer();
        EXPECT_GE(h.plays("Drop.mp3"), 3);
        player.tap(Vec2(375, 464));  // the switch
        h.run(5);
        EXPECT_TRUE(Looping(h, "machine.mp3"));
        if (k == 0) level2::Screenshot(h, "level2-phase3-blending.png");
        h.run(5.7f);
        EXPECT_FALSE(Looping(h, "machine.mp3")) << "the switch-off ends the machine";
        EXPECT_EQ(Loops(h, "machine.mp3"), 1);
        EXPECT_GE(h.plays("spa_glitter.mp3"), 6) << "a glitter tick every 1.5 s";
        const std::vector<Sprite*> nexts = player.nextButtons();
        ASSERT_GE(nexts.size(), 2u);
        EXPECT_FALSE(nexts[0]->isVisible());
        player.pressNext(nexts[1]);
    }

    // --- phase 4: pours, sticks, freezer, candy choice --------------------------------------------------
    level = level2::WaitForScene(h, 4, level);
    ASSERT_NE(level, nullptr);
    Audio::getInstance()->clearCalls();
    h.run(1.1f);
    player.pour(3, 1, 1, 1, 1.2f);  // fruit 2, stopped at 40 %
    EXPECT_FALSE(Looping(h, "pour_water.mp3"));
    player.pour(3, 1, 2, 1, 3.1f);  // fruit 3 on top, to the brim
    player.pour(3, 1, 3, 2, 3.1f);
    player.pour(3, 1, 1, 3, 3.1f);
    level2::Screenshot(h, "level2-phase4-poured.png");
    EXPECT_EQ(Loops(h, "pour_water.mp3"), 4);
    for (int a = 1; a <= 3; ++a) EXPECT_TRUE(h.fileExists("Candy" + std::to_string(a) + ".png")) << a;
    player.tapCap();
    player.placeSticks(1);
    level2::Screenshot(h, "level2-phase4-freezer.png");
    player.freeze();
    level2::Screenshot(h, "level2-phase4-candies.png");
    EXPECT_EQ(h.plays("fridge_Door.mp3"), 3);
    EXPECT_GE(h.plays("spa_glitter.mp3"), 5);
    player.chooseCandy(1);
    EXPECT_EQ(h.plays("cheer.mp3"), 1);
    EXPECT_EQ(V2_WhichDoneCandySelect, 1);
    player.pressNext(player.nextButton());

    // --- phase 5 ---------------------------------------------------------------------------------------
    level = level2::WaitForScene(h, 5, level);
    ASSERT_NE(level, nullptr);
    h.run(2.5f);
    level2::Screenshot(h, "level2-phase5-panel.png");
    EXPECT_GT(Praises(h), 0);
    EXPECT_TRUE(h.missingResources().empty());
}

}  // namespace
