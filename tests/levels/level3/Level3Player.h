#pragma once

// Plays level 3's phases as a person would: taps and drags in the level layer's own
// coordinates and lets time pass. Shared by the phase tests and the playthrough.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "levels/level3_juice/View3_MakeCandy.h"
#include "shell/GameGlobals.h"
#include "tests/support/GameBoot.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelKit.h"

namespace level3 {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

inline View3_MakeCandy* RunningLevel(harness::Harness& h) { return harness::Running<View3_MakeCandy>(h); }

using harness::AlphaAt;
using harness::PixelAt;
using harness::Praises;
using harness::Screenshot;

// Where things stand (level layer space).
inline constexpr Vec2 kBoxTops[8] = {{106, 815}, {294, 815}, {490, 815}, {675, 815},
                                     {120, 735}, {301, 735}, {484, 735}, {640, 735}};
inline Vec2 BoxCentre(int k) { return kBoxTops[k - 1] + Vec2(0, 37); }  // 96 high at 0.78, anchored at the foot
inline constexpr float kSwitchY = 695;   // the switches' layer y
inline constexpr Vec2 kStickHome{394, 806};
inline constexpr Vec2 kGlassHome{76, 509};
inline constexpr Vec2 kDoorTap{300, 530};

class Player {
public:
    explicit Player(harness::Harness& h) : h(h) {}

    [[nodiscard]] View3_MakeCandy* level() const { return RunningLevel(h); }
    [[nodiscard]] Sprite* nextButton() const {
        const std::vector<Sprite*> buttons = h.findSprites("Btn_next.png");
        return buttons.empty() ? nullptr : buttons.front();
    }
    void tap(Vec2 point) { h.tap(level(), point); }
    void drag(Vec2 from, Vec2 to, int steps = 12) { h.drag(level(), from, to, steps); }
    void pressNext() {
        Sprite* next = nextButton();
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(next->isVisible());
        h.tapNode(next);
    }

    // --- phase 1 ----------------------------------------------------------------------------
    void waitForBoxes() { h.run(1.4f); }
    void tapBox(int k) {
        tap(BoxCentre(k));
        h.run(0.35f);  // the squash ends
    }

    // --- phase 2 ----------------------------------------------------------------------------
    void waitForShelf() { h.run(2.45f); }
    void tapSwitchAt(float x) { tap(Vec2(x, kSwitchY)); }
    // The finger drags the shelf by `dx` along a line above the bottles' switches.
    void scrollShelf(float dx) { drag(Vec2(600, 820), Vec2(600 + dx, 820), 10); }

    // --- phase 3 ----------------------------------------------------------------------------
    void putStick() {
        h.run(1.1f);  // the glass and the stick come in
        drag(kStickHome, Vec2(394, 640));
        h.run(0.4f);
    }


    harness::Harness& h;
};

// One phase of level 3 opened as the previous phase's rebuild would open it, on a fresh game.
class Phase : public testing::Test {
protected:
    void open(int phase) {
        player.reset();
        boot.reset();  // one game at a time
        boot = std::make_unique<harness::GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        reopen(phase);
    }
    // The same game, a new scene of the phase (the files of earlier phases stay).
    void reopen(int phase) {
        WhichLevel = 3;
        CandyViewNum = phase;
        level = harness::OpenLevel<View3_MakeCandy>(*h);
        ASSERT_NE(level, nullptr);
        player = std::make_unique<Player>(*h);
        engine::Audio::getInstance()->clearCalls();
    }
    [[nodiscard]] Sprite* sprite(const std::string& image) const { return h->findSprite(image); }

    std::unique_ptr<harness::GameBoot> boot;
    harness::Harness* h = nullptr;
    View3_MakeCandy* level = nullptr;
    std::unique_ptr<Player> player;
};

}  // namespace level3
