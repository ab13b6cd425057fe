#pragma once
// Plays level 4 as a person would: the cone scene's phases and the whole cream maker, through
// drags and taps in the level layer's own coordinates and the passing of time.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/ui/ScrollView.h"
#include "levels/level4_cone/View4_ClassicCreamMaker.h"
#include "levels/level4_cone/View4_ClassicIceCreamCorn.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScreen.h"
#include "shell/MainScreen.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelKit.h"

namespace level4 {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

using harness::Praises;
using harness::Running;
using harness::Screenshot;

class Player {
public:
    explicit Player(harness::Harness& h) : h(h) {}

    [[nodiscard]] View4_ClassicIceCreamCorn* cone() const { return Running<View4_ClassicIceCreamCorn>(h); }
    [[nodiscard]] View4_ClassicCreamMaker* maker() const { return Running<View4_ClassicCreamMaker>(h); }
    [[nodiscard]] Node* layer() const {
        if (Node* m = maker()) return m;
        return cone();
    }

    void drag(Vec2 from, Vec2 to, int steps = 12) { h.drag(layer(), from, to, steps); }
    void tap(Vec2 point) { h.tap(layer(), point); }
    // Rubs a held tool left and right at height y for `moves` moves, then lets go.
    void rub(Vec2 grip, float y, int moves, float left, float right) {
        harness::Rub(h, layer(), grip, y, moves, left, right);
    }

    // --- from the menu to level 4 ------------------------------------------------------------
    bool enterLevel4() {
        LevelScreen* select = harness::OpenLevelSelect(h);
        if (!select) return false;
        h.run(0.5f);
        harness::DriveTrucks(h, 3);
        if (WhichLevel != 4) return false;
        h.tapNode(select->getTruck(4).cabin);
        return h.runUntil([&] { return cone() != nullptr; }, 5);
    }

    // --- phase 1 ---------------------------------------------------------------------------------
    static Vec2 conePoint(int n) { return {110.0f + 155.0f * float(n - 1), 630}; }

    // --- phase 2 ---------------------------------------------------------------------------------
    // A flavour box's centre on screen, wherever the row has scrolled.
    [[nodiscard]] Vec2 boxPoint(int k) const {
        Sprite* box = cone()->flavourBox(k);
        const Vec2 world = box->getParent()->convertToWorldSpace(box->getPosition());
        return cone()->convertToNodeSpace(world);
    }
    // The scoop of flavour k carried from its box down onto the cone.
    void scoopOnto(int k, Vec2 to = Vec2(390, 260)) { drag(boxPoint(k), to, 14); }
    // The row dragged from the view above it, so no box is touched.
    void scrollRow(float dx) {
        drag(Vec2(600, 860), Vec2(600 + dx, 860), 10);
        h.run(1.0f);
    }

    void pressNext() {
        Sprite* next = cone()->next();
        ASSERT_TRUE(next && next->isVisible());
        h.tapNode(next);
    }

    // --- the cream maker, group by group --------------------------------------------------------
    void milkSugarEggs() {
        h.run(1.1f);
        drag(Vec2(677, 557), Vec2(360, 480));
        h.run(5.5f);
        tap(Vec2(391, 542));
        h.run(0.5f);
        drag(Vec2(547, 555), Vec2(360, 420));
        h.run(4.3f);
        tap(Vec2(146, 488));
        h.run(2.8f);
        tap(Vec2(146, 488));
        h.run(2.8f);
    }
    void butterAndSalt() {
        h.run(0.4f);
        drag(Vec2(552, 507), Vec2(360, 400));
        h.run(0.2f);
        for (int i = 0; i < 4; ++i) {
            tap(Vec2(381, 466));
            h.run(0.5f);
        }
        h.run(0.2f);
        drag(Vec2(199, 540), Vec2(360, 450));
        h.run(5.4f);
        h.run(2.1f);  // group 3: the mixers come, the hint after 1 s
    }
    void mix(bool beater, int moves = 200) {
        rub(beater ? Vec2(224, 566) : Vec2(555, 519), 470, moves, 350, 550);
        h.run(0.7f);
    }
    void ladleIntoBowls() {
        h.run(1.1f);
        const Vec2 targets[4] = {{276, 530}, {489, 530}, {186, 433}, {597, 438}};
        for (Vec2 t : targets) {
            tap(Vec2(590, 692));
            h.run(0.7f);
            drag(Vec2(590, 692), t, 12);
            h.run(1.4f);
        }
        h.run(0.6f);
    }
    void colourBowls() {
        h.run(1.3f);
        const Vec2 bottles[4] = {{68, 381}, {149, 360}, {611, 353}, {691, 379}};
        for (Vec2 b : bottles) {
            tap(b);
            h.run(0.9f);
            for (int d = 0; d < 3; ++d) {
                tap(Vec2(474, 433));
                h.run(0.9f);
            }
            h.run(0.6f);
        }
        h.run(0.9f);
    }
    void pourOntoPlate() {
        const Vec2 homes[4] = {{126, 513}, {303, 513}, {483, 513}, {652, 513}};
        for (Vec2 home : homes) {
            drag(home, Vec2(360, 380));
            h.run(2.1f);
        }
        h.run(0.7f);
    }
    void stirPlate(int moves = 260) {
        rub(Vec2(391, 517), 460, moves, 300, 540);
        h.run(1.6f);  // the whisk leaves, the shakers come
    }
    void shakeToppings() {
        drag(Vec2(251, 538), Vec2(370, 360));
        h.run(2.2f);
        drag(Vec2(489, 555), Vec2(370, 360));
        h.run(2.3f);
        h.run(2.1f);  // group 9: the freezer comes
    }
    void openFreezerAndLoad() {
        tap(Vec2(100, 720));
        h.run(0.6f);
        drag(Vec2(381, 333), Vec2(340, 600));
        h.run(0.9f);
    }
    void runFreezer() {
        tap(Vec2(332, 485));
        h.run(5.1f);
        tap(Vec2(332, 485));
    }

    harness::Harness& h;
};

}  // namespace level4
