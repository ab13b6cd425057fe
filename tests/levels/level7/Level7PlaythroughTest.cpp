// Level 7 played from the level select to its end and back, through input and time only, as a
// player would; it asserts on what a player would see or hear and leaves a screenshot of each
// group in the test output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/ScrollView.h"
#include "levels/level7_rose/View7_RoseIceCream.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/levels/level7/Level7Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::AlphaAt;
using harness::GameBoot;
using harness::Running;
using level7::Level;

namespace {

// Ids of the effects started from `file`, in order.
std::vector<unsigned> Ids(const std::string& file) {
    // The ids come in the order the effects were started since the log was last cleared, so the
    // size tells how often a file was started and an id can be matched to its own stop.
    std::vector<unsigned> ids;
    for (const AudioCall& call : Audio::getInstance()->calls())
        if (call.kind == AudioCall::Kind::PlayEffect && call.file == file) ids.push_back(call.id);
    return ids;
}
// A stop is matched by id and not by file name, so stopping some other effect cannot pass for
// stopping this one.
bool Stopped(unsigned id) {
    for (const AudioCall& call : Audio::getInstance()->calls())
        if (call.kind == AudioCall::Kind::StopEffect && call.id == id) return true;
    return false;
}
// Only the first start of the file in the log is judged. A file that was never started gives
// false, so a missing sound fails the expectation just as an unlooped one does.
bool Looped(const std::string& file) {
    for (const AudioCall& call : Audio::getInstance()->calls())
        if (call.kind == AudioCall::Kind::PlayEffect && call.file == file) return call.loop;
    return false;
}

TEST(Level7Playthrough, FromTheLevelSelectToTheEndAndBack) {
    GameBoot boot;
    harness::Harness& h = boot.harness();

    // --- the level select, six steps of the next arrow to level 7 -------------------------------
    LevelScreen* select = harness::OpenLevelSelect(h);
    ASSERT_NE(select, nullptr);
    // Each tap waits until the strip has no running action, plus 0.1 s, before the next one, so
    // six taps make six whole steps and WhichLevel reaches 7.
    for (int step = 1; step <= 6; ++step) {
        h.tapNode(h.findSprite("LS_Next_Btn.png"));
        ASSERT_TRUE(h.runUntil([&] { return select->getTruckStrip()->getNumberOfRunningActions() == 0; }, 5));
        h.run(0.1f);
    }
    ASSERT_EQ(WhichLevel, 7);
    h.tapNode(select->getTruck(7).cabin);
    // The tap only begins the change of scene. RunningLevel gives null until the level itself is
    // running, so the pointer is fetched only after this wait.
    ASSERT_TRUE(h.runUntil([&] { return level7::RunningLevel(h) != nullptr; }, 5)) << "the loading screen led in";
    Level* level = level7::RunningLevel(h);
    level7::Player player(h);
    // Drops the sounds of the level select, so that the exact counts below belong to the level
    // alone.
    Audio::getInstance()->clearCalls();

    // --- groups 1 to 4: the batter ------------------------------------------------------------------
    player.sugar();
    player.eggs();
    level7::Screenshot(h, "level7-1-sugar-eggs.png");
    player.flour();
    player.water();
    player.butter();
    level7::Screenshot(h, "level7-2-butter.png");
    player.salt();
    // The beater being ready marks the end of the salt step. Reading the log earlier could miss
    // the salt's stop.
    ASSERT_TRUE(h.runUntil([&] { return level7::Player::Ready(player.tool(Level::Beater)); }, 10));
    {
        // One start each is asserted before the ids are indexed: with an empty list, sugar[0] or
        // salt[0] would read past the end of the vector.
        const std::vector<unsigned> sugar = Ids("maker_pouring_sugar.mp3");
        const std::vector<unsigned> salt = Ids("salt.mp3");
        ASSERT_EQ(sugar.size(), 1u);
        ASSERT_EQ(salt.size(), 1u);
        EXPECT_TRUE(Looped("maker_pouring_sugar.mp3") && Looped("salt.mp3"));
        EXPECT_TRUE(Stopped(sugar[0])) << "the sugar pour stopped by its id";
        EXPECT_TRUE(Stopped(salt[0])) << "the salt stopped by its id";
        EXPECT_EQ(h.plays("egg_crack.mp3"), 2);
        EXPECT_EQ(h.plays("pour_flour.mp3"), 2) << "the scoop and the sifter";
        EXPECT_EQ(h.plays("pour_water.mp3"), 1);
        // The sum is 8: the eggs give two praises, the scoop and the sifter one each, and sugar,
        // water, butter and salt one each.
        EXPECT_EQ(level7::Praises(h), 1 + 2 + 2 + 1 + 1 + 1) << "sugar, eggs, scoop, sifter, water, butter, salt";
    }
    // Cleared again only after the checks above have read the log, so the mixing sound is counted
    // from zero.
    Audio::getInstance()->clearCalls();
    player.mix(Level::Beater);
    EXPECT_EQ(level->MixCount(), 160);
    // 160 moves at one a frame take 2.7 s: the throttled sound plays every 2 s.
    EXPECT_EQ(h.plays("spa_steam machine.mp3"), 2);
    level7::Screenshot(h, "level7-3-mixed.png");

    // --- groups 5 to 7: greasing, the batter, baking, the sleeve --------------------------------------
    player.spray();
    EXPECT_EQ(level->WaferNodes().greaseCoat->getOpacity(), 255);
    h.run(0.3f);
    level7::Screenshot(h, "level7-4-greased.png");
    player.pourBatter();
    h.run(0.6f);
    EXPECT_EQ(h.plays("Liquid_Pouring.mp3"), 1);
    player.bake();
    h.run(0.1f);
    {
        // The count must be exactly 1: zero would mean silence, and 2 a second loop started on top
        // of the first. The short run before it lets the baking get under way.
        const std::vector<std::string> loops = level7::PlayingLoops();
        EXPECT_EQ(std::count(loops.begin(), loops.end(), "spa_steam machine.mp3"), 1) << "the steam loops while baking";
    }
    level7::Screenshot(h, "level7-5-baking.png");
    // With the 0.1 s above this makes 5.05 s since bake() returned, just past the 5 s the steam is
    // meant to last. Lengthening either run would weaken the check on when it stops.
    h.run(4.95f);
    EXPECT_TRUE(level7::PlayingLoops().empty()) << "the steam stops after 5 s";
    player.dropFormer();
    h.run(0.4f);
    level7::Screenshot(h, "level7-6-sleeve.png");
    // The former is checked by its opacity, because the node is still reachable through
    // WaferNodes() after it has gone from view.
    EXPECT_EQ(level->WaferNodes().coneTool->getOpacity(), 0) << "the former is in the sleeve";
    player.swipe();
    EXPECT_EQ(h.plays("Candy Wrapper Sound Effect.mp3"), 1);
    player.tapStand();
    level7::Screenshot(h, "level7-7-cone.png");

    // --- group 8: nine petals in three flavours --------------------------------------------------
    const std::vector<int> flavours{1, 2, 3, 3, 2, 1, 4, 1, 2};
    player.rose(flavours);
    // NextPetal() counts from 1, so 10 means that all nine petals have been taken.
    ASSERT_TRUE(h.runUntil([&] { return level->NextPetal() == 10; }, 3));
    // Petals are numbered from 1 while the flavours are indexed from 0. Petal 7, for example,
    // takes flavours[6], which is 4, and must show V7_Cone_Cream_add_Part_7_4.png.
    for (int p = 1; p <= 9; ++p)
        EXPECT_EQ(level->RoseNodes().petals[p]->getResourceName(),
                  "V7_Cone_Cream_add_Part_" + std::to_string(p) + "_" + std::to_string(flavours[size_t(p - 1)]) + ".png")
            << "petal " << p;
    h.run(1.0f);
    level7::Screenshot(h, "level7-8-rose.png");

    // --- group 9: decoration and eating ----------------------------------------------------------
    const TabbedDecorationPanel& deco = level->Decoration();
    // View() is tested for null first, since this wait starts before the decoration group is known
    // to have come in. Touch being enabled is the sign that the panel can be used.
    ASSERT_TRUE(h.runUntil([&] { return deco.View() && deco.View()->isTouchEnabled(); }, 6));
    h.tapNode(deco.Item(1, 2));
    // One pick serves both taps: the item stays chosen after the first placement. With the topping
    // from tab 2 this gives the 3 expected below.
    for (Vec2 p : {Vec2(300, 760), Vec2(420, 700)}) player.tap(p);
    h.tapNode(deco.Tab(2));
    h.run(1.5f);
    h.tapNode(deco.Item(2, 3));
    player.tap(Vec2(360, 820));
    h.run(0.5f);
    EXPECT_EQ(deco.PlacedCount(), 3);
    level7::Screenshot(h, "level7-9-decorated.png");

    h.tapNode(deco.DoneButton());  // eat mode
    h.run(0.6f);
    EXPECT_EQ(h.plays("tap to eat.mp3"), 1);
    EXPECT_FALSE(level->RoseNodes().roseLayer->isVisible()) << "the canvas holds the rose now";
    // A petal's position is in its parent's space, so it is converted to world space. The result
    // then serves both as a tap point and as a pixel of the canvas.
    const Vec2 onRose = level->RoseNodes().petals[1]->getParent()->convertToWorldSpace(
        level->RoseNodes().petals[1]->getPosition());
    // Read before the first bite: if nothing were drawn here, an alpha of 0 afterwards would prove
    // nothing.
    const Image& dish = level->Canvas()->getTexture()->getImage();
    EXPECT_GT(AlphaAt(dish, onRose), 200);
    // The bites lie 150 apart, and the point halfway, 75 from each, must stay opaque. So the test
    // also fails if a bite reaches that far up or down.
    const std::vector<Vec2> bites{onRose, onRose + Vec2(0, -150)};
    for (Vec2 p : bites) player.tap(p);
    EXPECT_EQ(h.plays("eat_cake.mp3"), 2);
    const Image& eaten = level->Canvas()->getTexture()->getImage();
    for (Vec2 p : bites) EXPECT_EQ(AlphaAt(eaten, p), 0) << "a hole at " << toString(p);
    EXPECT_GT(AlphaAt(eaten, onRose + Vec2(0, -75)), 200) << "the rose is left between the bites";
    level7::Screenshot(h, "level7-10-eaten.png");

    h.run(0.5f);
    // The same button has two meanings: its first press began the eating, and this one, in eat
    // mode, ends the level.
    h.tapNode(deco.DoneButton());  // the level end
    EXPECT_EQ(h.plays("cheer.mp3"), 1);
    Sprite* home = harness::EndOverlayHome(h);
    ASSERT_NE(home, nullptr);
    level7::Screenshot(h, "level7-11-end.png");

    ASSERT_TRUE(harness::GoHome(h, home));
    // Asked last, after the way home, so that pictures and sounds wanted anywhere along the run
    // are covered.
    EXPECT_TRUE(h.missingResources().empty());
}

}  // namespace
