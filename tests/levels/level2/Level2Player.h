#pragma once

// Plays level 2's phases as a person would: finds what is on screen, drags and taps it in the
// level layer's own coordinates, and lets time pass. Shared by the phase tests and the
// playthrough.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "levels/level2_fruitcandy/View2_MakeCandy.h"
#include "shell/GameGlobals.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelKit.h"

namespace level2 {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

inline View2_MakeCandy* RunningLevel(harness::Harness& h) { return harness::Running<View2_MakeCandy>(h); }

// Steps until a fresh level-2 scene runs in `phase`.
inline View2_MakeCandy* WaitForScene(harness::Harness& h, int phase, const View2_MakeCandy* previous, float seconds = 3) {
    return harness::WaitForPhase(h, phase, previous, seconds);
}

using harness::Screenshot;

// Where the tables put things, in the level layer's space.
inline constexpr Vec2 kMouldTaps[3] = {{257, 540}, {368, 545}, {486, 545}};
inline constexpr Vec2 kFruitBoxes[8] = {{236, 685}, {510, 686}, {293, 536}, {540, 536},
                                        {210, 376}, {504, 377}, {286, 222}, {519, 222}};
inline constexpr Vec2 kKnifeHome{625, 462};
inline constexpr Vec2 kSpoonHome{697, 576};
inline constexpr Vec2 kTapFruit{391, 700};
inline constexpr Vec2 kPieceHomes[9] = {{}, {376, 480}, {351, 445}, {376, 480}, {376, 465}, {}, {}, {376, 480}, {376, 465}};
inline const std::vector<Vec2> kCutPoints[9] = {
    {}, {{379, 478}, {312, 478}}, {{399, 435}, {345, 435}, {296, 435}}, {}, {{376, 461}, {336, 461}}, {}, {},
    {{382, 480}, {343, 480}, {303, 480}}, {{390, 456}, {318, 458}}};
inline constexpr Vec2 kProbes[4][3] = {
    {}, {{233, 615}, {383, 615}, {533, 615}}, {{259, 532}, {386, 532}, {511, 532}}, {{235, 612}, {386, 612}, {535, 612}}};
inline const std::vector<Vec2> kJugHomes[5] = {
    {}, {{395, 812}}, {{237, 797}, {524, 794}}, {{167, 802}, {387, 802}, {611, 802}},
    {{104, 802}, {295, 802}, {480, 802}, {666, 802}}};
inline constexpr Vec2 kStickHomes[3] = {{232, 830}, {381, 830}, {528, 830}};
inline constexpr Vec2 kDoor{200, 541};
inline constexpr Vec2 kCandyPlaces[3] = {{384, 765}, {187, 496}, {533, 500}};
// A finger here puts the pour probe onto cavity probe `probe`.
inline Vec2 PourPoint(Vec2 probe) { return probe + Vec2(70, 170); }

class Player {
public:
    explicit Player(harness::Harness& h) : h(h) {}

    [[nodiscard]] View2_MakeCandy* level() const { return RunningLevel(h); }
    [[nodiscard]] std::vector<Sprite*> nextButtons() const { return h.findSprites("Btn_next.png"); }
    [[nodiscard]] Sprite* nextButton() const {
        const std::vector<Sprite*> buttons = nextButtons();
        return buttons.empty() ? nullptr : buttons.front();
    }

    void drag(Vec2 from, Vec2 to, int steps = 12) { h.drag(level(), from, to, steps); }
    void down(Vec2 p) { h.touchDown(level(), p); }
    void move(Vec2 from, Vec2 to, int steps = 8) {
        for (int i = 1; i <= steps; ++i)
            h.touchMove(level(), from + (to - from) * (float(i) / float(steps)));
    }
    void up(Vec2 p) { h.touchUp(level(), p); }
    void tap(Vec2 point) { h.tap(level(), point); }

    void pressNext(Sprite* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        h.tapNode(button);
    }

    // --- phase 1 ----------------------------------------------------------------------------
    void chooseMould(int mould) {
        h.run(2.5f);  // the table slides in, the moulds pop up
        tap(kMouldTaps[mould - 1]);
        h.run(3.3f);  // the moulds shrink, the chooser drops in, the boxes pop in
    }
    void toggleFruit(int fruit) {
        tap(kFruitBoxes[fruit - 1]);
        h.run(0.35f);  // the squash
    }
    void choose(int mould, const std::vector<int>& fruits) {
        chooseMould(mould);
        for (int f : fruits) toggleFruit(f);
    }

    // --- phase 2 ----------------------------------------------------------------------------
    void cutWithKnife(int fruit) {
        h.run(1.0f);  // pieces, knife and markers come in
        for (Vec2 cut : kCutPoints[fruit]) {
            drag(kKnifeHome, cut, 10);
            h.run(1.45f);  // stroke, cut, back home
        }
        h.run(0.8f);  // the guard after the last cut; the bowl is in
        drag(kPieceHomes[fruit], Vec2(652, 487), 12);
        h.run(2.3f);  // poured, the bowl leaves, the next scene
    }
    void scoopWithSpoon() {
        h.run(0.8f);
        for (int k = 0; k < 3; ++k) {
            drag(kSpoonHome, Vec2(358, 499), 10);
            h.run(1.8f);
        }
        h.run(0.7f);
    }
    void tapIntoBowl() {
        h.run(0.9f);
        for (int k = 0; k < 6; ++k) {
            tap(kTapFruit);
            h.run(0.9f);
        }
        h.run(0.7f);
    }
    void prepare(int fruit) {
        if (fruit == 3)
            scoopWithSpoon();
        else if (fruit == 5 || fruit == 6)
            tapIntoBowl();
        else
            cutWithKnife(fruit);
    }

    // --- phase 3 ----------------------------------------------------------------------------
    void fillMixer() {
        h.run(0.6f);
        tap(Vec2(367, 797));  // the lid
        h.run(0.6f);
        drag(Vec2(630, 458), Vec2(368, 813), 12);
        h.run(3.3f);  // the pieces drop, the lid comes back
    }
    void blend() {
        tap(Vec2(375, 464));  // the switch
        h.run(10.7f);
    }

    // --- phase 4 ----------------------------------------------------------------------------
    // Picks jug `jug` (1-based) up, pours onto `cavity` for `seconds`, moves off and lets go.
    void pour(int fruits, int shape, int jug, int cavity, float seconds) {
        const Vec2 home = kJugHomes[fruits][std::size_t(jug - 1)];
        const Vec2 over = PourPoint(kProbes[shape][cavity - 1]);
        // Up and over, so no other cavity is passed on the way.
        const Vec2 high(home.x, 960), above(over.x, 960);
        down(home);
        move(home, high, 3);
        move(high, above, 6);
        move(above, over, 1);
        h.run(seconds);
        move(over, home);
        up(home);
        h.run(0.4f);
    }
    void tapCap() {
        h.run(1.1f);  // the cap comes back
        Sprite* cap = nullptr;
        for (int g = 1; g <= 3 && !cap; ++g) cap = h.findSprite("V2_GlassForLiqDrop_Cap_" + std::to_string(g) + ".png");
        ASSERT_NE(cap, nullptr);
        h.tapNode(cap);
        h.run(0.4f);
    }
    void placeSticks(int shape) {
        for (int k = 0; k < 3; ++k) {
            drag(kStickHomes[k], kProbes[shape][k], 12);
            h.run(0.6f);
        }
        h.run(1.7f);  // the mould leaves, the freezer comes
    }
    void freeze() {
        tap(kDoor);  // open: the mould comes to the door
        h.run(0.6f);
        drag(Vec2(150, 457), Vec2(286, 508), 10);
        h.run(0.4f);
        tap(kDoor);  // shut
        h.run(10.1f);
        tap(kDoor);  // open again: three candies
        h.run(1.0f);
    }
    void chooseCandy(int k) {
        tap(kCandyPlaces[k - 1]);
        h.run(0.7f);
    }

    harness::Harness& h;
};

}  // namespace level2
