/*
 * Boots the game for each test, opens level 7 in it and supplies a player that acts on the running
 * level. The boot owns the harness, and `h` only points into it. The audio log is cleared last, so
 * counts start with the test's own actions.
 */
#pragma once

// Level 7 opened as the loading screen opens it, for the group tests.

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "levels/level7_rose/View7_RoseIceCream.h"
#include "shell/GameGlobals.h"
#include "tests/levels/level7/Level7Player.h"
#include "tests/support/GameBoot.h"

namespace level7 {

class Level7Test : public testing::Test {
protected:
    void SetUp() override {
        boot = std::make_unique<harness::GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        WhichLevel = 7;
        level = harness::OpenLevel<View7_RoseIceCream>(*h);
        ASSERT_NE(level, nullptr);
        player = std::make_unique<Player>(*h);
        engine::Audio::getInstance()->clearCalls();
    }
    void TearDown() override {
        EXPECT_TRUE(h->missingResources().empty());
        // The player holds a reference to the boot's harness, so it goes first.
        player.reset();
        boot.reset();
    }

    [[nodiscard]] Sprite* tool(int n) const { return level->PanelTool(n); }
    [[nodiscard]] int plays(const char* file) const { return h->plays(file); }

    std::unique_ptr<harness::GameBoot> boot;
    harness::Harness* h = nullptr;
    Level* level = nullptr;
    std::unique_ptr<Player> player;
};

}  // namespace level7
