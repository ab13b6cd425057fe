#pragma once

// Plays level 7's tool groups as a person would: waits until the next tool is ready (armed and
// still), drags and taps it in the level layer's own coordinates, and lets time pass. Shared by
// the group tests and the playthrough.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/ScrollView.h"
#include "levels/level7_rose/View7_RoseIceCream.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelKit.h"

namespace level7 {

using engine::Node;
using engine::Sprite;
using engine::Vec2;
using Level = View7_RoseIceCream;

inline Level* RunningLevel(harness::Harness& h) { return harness::Running<Level>(h); }

using harness::PlayingLoops;
using harness::Praises;
using harness::Screenshot;

class Player {
public:
    // Finger points that reach each target (the probes trail the finger).
    static constexpr Vec2 kBowlMouth{360, 398};
    static constexpr Vec2 kSifterMouth{342, 496};
    static constexpr Vec2 kWaterDrop{382, 434};
    static constexpr Vec2 kButterDrop{384, 388};
    static constexpr Vec2 kSlice{371, 478};
    static constexpr Vec2 kJugOverMachine{387, 490};
    static constexpr Vec2 kBakeButton{386, 452};
    static constexpr Vec2 kFormerDrop{359, 329};
    static constexpr Vec2 kSwipeFrom{424, 390};
    static constexpr Vec2 kSwipeTo{321, 297};
    static constexpr Vec2 kStandTap{365, 701};
    static constexpr Vec2 kSpoonHome{652, 409};

    explicit Player(harness::Harness& h) : h(h) {}

    [[nodiscard]] Level* level() const { return RunningLevel(h); }
    [[nodiscard]] Sprite* tool(int n) const { return level()->PanelTool(n); }

    void tap(Vec2 point) { h.tap(level(), point); }
    void drag(Vec2 from, Vec2 to, int steps = 12) { h.drag(level(), from, to, steps); }
    // Down at `from`, then `moves` moves between x `left` and `right` at height `y`, then up.
    void rub(Vec2 from, float y, int moves, float left, float right) {
        harness::Rub(h, level(), from, y, moves, left, right);
    }

    static bool Ready(const Node* node) {
        return node && node->getOpacity() == 255 && node->getNumberOfRunningActions() == 0;
    }
    // Steps until `node` is armed and still.
    bool waitReady(const Node* node, float seconds = 15) {
        const bool ready = h.runUntil([&] { return Ready(node); }, seconds);
        EXPECT_TRUE(ready) << "a tool never became ready";
        return ready;
    }

    // --- groups 1 to 4: the batter ------------------------------------------------------------
    void sugar() {
        ASSERT_TRUE(waitReady(tool(Level::SugarJar)));
        tap(tool(Level::SugarJar)->getPosition());
        Sprite* spoon = level()->BatterNodes().sugarSpoon;
        ASSERT_TRUE(waitReady(spoon));
        drag(spoon->getPosition(), kBowlMouth);
    }
    void eggs() {
        for (int egg = 1; egg <= 2; ++egg) {
            ASSERT_TRUE(waitReady(tool(Level::EggTray)));
            tap(tool(Level::EggTray)->getPosition());
        }
    }
    void flour() {
        ASSERT_TRUE(waitReady(tool(Level::FlourBag)));
        tap(tool(Level::FlourBag)->getPosition());
        Sprite* scoop = level()->BatterNodes().flourScoop;
        ASSERT_TRUE(waitReady(scoop));
        drag(scoop->getPosition(), kSifterMouth);
        Sprite* sifter = level()->BatterNodes().sifter;
        ASSERT_TRUE(h.runUntil([&] { return sifter->getOpacity() == 255; }, 12));
        tap(sifter->getPosition());
    }
    void water() {
        ASSERT_TRUE(waitReady(tool(Level::WaterJug), 20));
        drag(tool(Level::WaterJug)->getPosition(), kWaterDrop);
    }
    void butter() {
        ASSERT_TRUE(waitReady(tool(Level::ButterDish), 10));
        drag(tool(Level::ButterDish)->getPosition(), kButterDrop);
        for (int slice = 1; slice <= 4; ++slice) {
            h.run(0.45f);  // the guard holds 0.4 s after each slice
            tap(kSlice);
        }
    }
    void salt() {
        ASSERT_TRUE(waitReady(tool(Level::SaltShaker), 5));
        drag(tool(Level::SaltShaker)->getPosition(), kBowlMouth);
    }
    // The beater's probe trails the finger by (-75, -120), the whisk's by (-50, -100): at y 490
    // and x 350 .. 500 either meets the bowl.
    void mix(int mixer, int moves = 160) {
        ASSERT_TRUE(waitReady(tool(mixer), 10));
        rub(tool(mixer)->getPosition(), 490, moves, 350, 500);
    }
    void batter(int mixer = Level::Beater) {
        sugar();
        eggs();
        flour();
        water();
        butter();
        salt();
        mix(mixer);
    }

    // --- groups 5 to 7: the wafer ---------------------------------------------------------------
    // The spray's probe leads the finger by (40, 80): at y 300 and x 230 .. 400 it is on the plate.
    void spray(int moves = 127) {
        ASSERT_TRUE(waitReady(tool(Level::ButterSpray), 10));
        rub(tool(Level::ButterSpray)->getPosition(), 300, moves, 230, 400);
    }
    void brush(int moves = 127) {
        ASSERT_TRUE(waitReady(tool(Level::ButterBrush), 10));
        rub(tool(Level::ButterBrush)->getPosition(), 430, moves, 300, 410);
    }
    void pourBatter() {
        Sprite* jug = level()->WaferNodes().batterJug;
        ASSERT_TRUE(waitReady(jug, 5));
        tap(jug->getPosition());  // dipped
        ASSERT_TRUE(waitReady(jug, 2));
        drag(jug->getPosition(), kJugOverMachine);
    }
    void bake() {
        Sprite* button = level()->WaferNodes().machineButton;
        ASSERT_TRUE(h.runUntil([&] { return button->isVisible(); }, 5));
        tap(kBakeButton);
    }
    void dropFormer() {
        ASSERT_TRUE(waitReady(level()->WaferNodes().coneTool, 10));
        drag(level()->WaferNodes().coneTool->getPosition(), kFormerDrop);
    }
    void swipe() { drag(kSwipeFrom, kSwipeTo); }
    void roll() {
        dropFormer();
        swipe();
    }
    void tapStand() {
        ASSERT_TRUE(waitReady(level()->RoseNodes().coneStand, 5));
        tap(kStandTap);
    }
    void wafer(bool withSpray = true) {
        withSpray ? spray() : brush();
        pourBatter();
        bake();
        roll();
        tapStand();
    }

    // --- group 8: the rose ------------------------------------------------------------------
    // Where tub k shows on the level layer with the shelf at rest and scrolled to `offset`.
    [[nodiscard]] Vec2 tubOnLayer(int k) const {
        engine::ScrollView* shelf = level()->RoseNodes().flavourScroll;
        const Vec2 inContent = level()->RoseNodes().flavourTubs[k]->getPosition();
        return shelf->getPosition() + shelf->getContentOffset() + inContent;
    }
    void waitSpoon() { ASSERT_TRUE(waitReady(level()->RoseNodes().chocolateSpoon, 6)); }
    void dip(int tub) {
        waitSpoon();
        engine::ScrollView* shelf = level()->RoseNodes().flavourScroll;
        ASSERT_TRUE(h.runUntil([&] { return shelf->isTouchEnabled(); }, 4)) << "the shelf's opening";
        // A tub out of sight: the player scrolls the shelf to its other end first.
        const float x = tubOnLayer(tub).x;
        if (x > 690) drag(Vec2(700, 850), Vec2(360, 850), 6);
        if (x < 80) drag(Vec2(100, 850), Vec2(440, 850), 6);
        drag(level()->RoseNodes().chocolateSpoon->getPosition(), tubOnLayer(tub));
    }
    void petal() {
        waitSpoon();
        const Level::Rose& rose = level()->RoseNodes();
        const Vec2 at = rose.petals[level()->NextPetal()]->getPosition();
        drag(rose.chocolateSpoon->getPosition(), at);
    }
    void rose(const std::vector<int>& flavours) {
        for (int f : flavours) {
            dip(f);
            petal();
        }
    }

    harness::Harness& h;
};

}  // namespace level7
