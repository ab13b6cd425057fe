#pragma once

// Plays level 6 as a person would: drags and taps in the level layer's own coordinates at the
// places the tools stand, and lets time pass. Shared by the playthrough and the edge cases.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "levels/level6_icecreambox/View6_MakeIceCream.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelKit.h"

namespace level6 {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

inline View6_MakeIceCream* RunningLevel(harness::Harness& h) { return harness::Running<View6_MakeIceCream>(h); }

using harness::Praises;

// Where things stand once their group has entered (layer points).
inline constexpr Vec2 kSugarPack{223, 585};
inline constexpr Vec2 kTub{573, 569};
inline constexpr Vec2 kButterSpoon{594, 682};
inline constexpr Vec2 kMilkBottle{224, 584};
inline constexpr Vec2 kCreamSpoon{600, 617};
inline constexpr Vec2 kBeater{189, 572};
inline constexpr Vec2 kWhisk{590, 521};
inline constexpr Vec2 kPourDropCentre{382, 359};
inline constexpr Vec2 kSpoonDropCentre{413, 429};
inline constexpr Vec2 kMachineTools[5] = {{546, 293}, {645, 359}, {120, 343}, {104, 531}, {638, 547}};
inline constexpr Vec2 kMachineParts[5] = {{366, 413}, {364, 517}, {364, 552}, {366, 555}, {362, 576}};
inline constexpr Vec2 kSmallBowl{633, 542};
inline constexpr Vec2 kSmallBowlDropCentre{362, 683};
inline constexpr Vec2 kCups[3] = {{645, 514}, {607, 495}, {679, 495}};
inline constexpr Vec2 kCupDropCentre{361, 680};
inline constexpr Vec2 kPouringCup{354, 774};
inline constexpr Vec2 kSwitch{370, 385};
inline constexpr Vec2 kSpatula{692, 789};
// The box row at (0, 430), scrolled to its start: thumbnail k (150 wide) at x 130 + 160 (k - 1).
inline Vec2 BoxThumb(int k) { return {130.0f + 160.0f * float(k - 1), 580}; }
// The decoration tabs above the panel's top edge, and item j of the row on show.
inline Vec2 Tab(int k) { return {183.0f + 105.0f * float(k - 1), 335}; }
inline Vec2 DecoItem(int j) { return {176.0f + 100.0f * float(j - 1), 235}; }

class Player {
public:
    explicit Player(harness::Harness& h) : h(h) {}

    [[nodiscard]] View6_MakeIceCream* level() const { return RunningLevel(h); }

    // Down on `from`, `steps` moves to `to`, up.
    void drag(Vec2 from, Vec2 to, int steps = 12) {
        press(from);
        moveTo(from, to, steps);
        h.touchUp(level(), to);
    }
    void press(Vec2 at) { h.touchDown(level(), at); }
    void moveTo(Vec2 from, Vec2 to, int steps = 12) {
        for (int i = 1; i <= steps; ++i) h.touchMove(level(), from + (to - from) * (float(i) / float(steps)));
    }
    void release(Vec2 at) { h.touchUp(level(), at); }
    void tap(Vec2 point) { h.tap(level(), point); }

    // Moves the held mixer `moves` times through the bowl, left and right; with the beater's
    // probe 75 left and 120 below the finger every one of these counts.
    void rub(int moves, float y = 490) {
        for (int i = 0; i < moves; ++i) h.touchMove(level(), Vec2(i % 2 == 0 ? 400.0f : 500.0f, y));
    }

    // --- groups 1 to 3 ----------------------------------------------------------------------
    void pourSugar() {
        drag(kSugarPack, kPourDropCentre);
        h.run(4.0f);
    }
    void spoonButter() {
        tap(kTub);
        h.run(0.7f);
        drag(kButterSpoon, kSpoonDropCentre);
        h.run(1.7f);
    }
    void pourMilk() {
        drag(kMilkBottle, kPourDropCentre);
        h.run(5.5f);
    }
    void spoonCream() {
        tap(kCreamSpoon);
        h.run(1.1f);
        drag(kCreamSpoon, kSpoonDropCentre);
        h.run(2.3f);
    }
    void mix(Vec2 mixer = kBeater, int moves = View6_MakeIceCream::kMixEnd) {
        press(mixer);
        rub(moves);
        release(Vec2(450, 490));
        h.run(1.2f);
    }
    void playBowl() {
        h.run(1.1f);
        pourSugar();
        spoonButter();
        spoonButter();
        h.run(1.6f);  // the tub leaves, the milk and the cream bowl come
        pourMilk();
        spoonCream();
        h.run(1.0f);  // the mixers come
        mix();
    }

    // --- group 4 ------------------------------------------------------------------------------
    void fixPart(int k) {
        drag(kMachineTools[k - 1], kMachineParts[k - 1]);
        h.run(0.6f);
    }
    void pourSmallBowl() {
        drag(kSmallBowl, kSmallBowlDropCentre);
        h.run(2.7f);
    }
    void pourCup(int k) {
        drag(kCups[k - 1], kCupDropCentre);
        tap(kPouringCup);
        h.run(0.4f);
        tap(kPouringCup);
        h.run(0.7f);
    }
    void playMachine() {
        for (int k = 1; k <= 5; ++k) fixPart(k);
        pourSmallBowl();
        for (int k = 1; k <= 3; ++k) pourCup(k);
        h.run(0.6f);
        tap(kSwitch);
        h.run(13.7f);  // the run, the pause and the machine leaving
    }

    // --- groups 5 and 6 ---------------------------------------------------------------------------
    void pressNext() {
        Sprite* next = level()->nextButtonSprite();
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(next->isVisible());
        h.tapNode(next);
    }
    void chooseBox(int k) {
        tap(BoxThumb(k));
        h.run(1.1f);
    }
    void scoop() {
        tap(kSpatula);
        h.run(3.4f);
    }

    harness::Harness& h;
};

}  // namespace level6
