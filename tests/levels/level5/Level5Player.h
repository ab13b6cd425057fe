#pragma once

// Plays level 5 as a person would: finds what is on screen, drags and taps it in the level
// layer's own coordinates, and lets time pass. Shared by the step tests and the playthrough.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/DragTool.h"
#include "engine/engine.h"
#include "engine/ui/ScrollView.h"
#include "levels/level5_fishcone/View5_FishIceCream.h"
#include "tests/support/GameBoot.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelKit.h"

// The nodes a player sees, read from the running level.
struct View5Peek {
    using L = View5_FishIceCream;
    static engine::Sprite* spoon(L* l) { return l->sugarSpoon; }
    static engine::Sprite* scoop(L* l) { return l->flourScoop; }
    static engine::Sprite* sifter(L* l) { return l->sifter; }
    static engine::Sprite* slice(L* l, int k) { return l->butterSlices[static_cast<std::size_t>(k - 1)]; }
    static engine::Sprite* butterPiece(L* l) { return l->butterPiece; }
    static engine::Sprite* bowl(L* l) { return l->mixingBowl; }
    static engine::Sprite* bowlLayer(L* l, int k) { return l->bowlLayers[static_cast<std::size_t>(k - 1)]; }
    static engine::Sprite* grease(L* l, int k) { return l->greaseLayers[static_cast<std::size_t>(k - 1)]; }
    static engine::Sprite* batter(L* l, int k) { return l->batterLayers[static_cast<std::size_t>(k - 1)]; }
    static engine::Sprite* jug(L* l) { return l->batterJug; }
    static engine::Sprite* machine(L* l) { return l->coneMachine; }
    static engine::Sprite* fullCone(L* l) { return l->fullCone; }
    static engine::Sprite* cutArea(L* l, int k) { return l->cutAreas[static_cast<std::size_t>(k - 1)]; }
    static engine::Sprite* cutPart(L* l, int k) { return l->cutParts[static_cast<std::size_t>(k - 1)]; }
    static engine::Sprite* cream(L* l) { return l->coneCream; }
    static engine::Sprite* nextButton(L* l) { return l->nextButton; }
    static engine::Sprite* hand(L* l) { return l->hand; }
    static engine::Sprite* ring(L* l) { return l->ring; }
    static engine::Sprite* ring2(L* l) { return l->ring2; }
    static engine::Node* background(L* l) { return l->background; }
    static bool bakeArmed(L* l) { return l->baking.bakeArmed(); }
    static bool decorationActive(L* l) { return l->decorationActive; }
};

namespace level5 {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

inline View5_FishIceCream* RunningLevel(harness::Harness& h) { return harness::Running<View5_FishIceCream>(h); }

using harness::LoopRunning;
using harness::LoopStarted;
using harness::Praises;

class Player {
public:
    using P = View5Peek;
    explicit Player(harness::Harness& h) : h(h) {}

    [[nodiscard]] View5_FishIceCream* level() const { return RunningLevel(h); }
    [[nodiscard]] Sprite* tool(int n) const { return level()->PanelTool(n); }
    [[nodiscard]] static Vec2 at(const Node* node) { return node->getPosition(); }

    bool waitArmed(const Node* node, float seconds) {
        return h.runUntil([&] { return DragTool::IsArmed(node); }, seconds);
    }

    void tap(Vec2 point) { h.tap(level(), point); }
    // Down on `from`, moves in `steps` frames to `to`, up.
    void drag(Vec2 from, Vec2 to, int steps = 12) { h.drag(level(), from, to, steps); }
    // Down on `from`, then `moves` small moves around `around` (a rub), and, unless `lift` is
    // false, up again.
    void rub(Vec2 from, Vec2 around, int moves, bool lift = true) {
        Node* layer = level();
        h.touchDown(layer, from);
        for (int i = 0; i < moves; ++i) h.touchMove(layer, around + Vec2(i % 2 == 0 ? -4.0f : 4.0f, 0));
        if (lift) h.touchUp(layer, around);
    }
    // A node's point in the level layer's space (for nodes inside panels and scroll views).
    [[nodiscard]] Vec2 inLayer(const Node* node) const {
        return level()->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
    }

    // --- the steps, each ending when the next tool is armed ------------------------------------
    // `during` (may be empty) runs halfway through the step's pour, shake or rub: the moment a
    // screenshot shows the step at work.
    using During = std::function<void()>;
    void midway(const During& during, float after = 0) {
        if (!during) return;
        h.run(after);
        during();
    }

    void sugar(const During& during = {}) {
        ASSERT_TRUE(waitArmed(tool(1), 3)) << "the jar and the bowl came in";
        tap(at(tool(1)));
        ASSERT_TRUE(waitArmed(P::spoon(level()), 1));
        drag(at(P::spoon(level())), {360, 398});
        midway(during, 2);
        ASSERT_TRUE(waitArmed(tool(2), 5)) << "the sugar poured";
    }
    void eggs() {
        tap(at(tool(2)));
        ASSERT_TRUE(waitArmed(tool(2), 3)) << "the first egg";
        tap(at(tool(2)));
        ASSERT_TRUE(waitArmed(tool(3), 5)) << "the second egg and the flour bag";
    }
    void flour(const During& during = {}) {
        tap(at(tool(3)));
        ASSERT_TRUE(waitArmed(P::scoop(level()), 1));
        drag(at(P::scoop(level())), {342, 496});
        ASSERT_TRUE(waitArmed(P::sifter(level()), 10)) << "the scoop filled the sifter";
        tap(at(P::sifter(level())));
        midway(during, 4);
        ASSERT_TRUE(waitArmed(tool(4), 12)) << "the sifter emptied and the water jug came";
    }
    void water(const During& during = {}) {
        drag(at(tool(4)), {382, 434});
        midway(during, 2);
        ASSERT_TRUE(waitArmed(tool(5), 7)) << "the water poured";
    }
    void butter() {
        drag(at(tool(5)), {384, 388});
        for (int k = 1; k <= 4; ++k) {
            ASSERT_TRUE(waitArmed(P::slice(level(), k), 1));
            h.run(0.45f);  // past the 0.4 s guard of the slice before
            tap({371, 478});
        }
        ASSERT_TRUE(waitArmed(tool(6), 2)) << "the butter is in";
    }
    void salt() {
        drag(at(tool(6)), {360, 398});
        ASSERT_TRUE(waitArmed(tool(7), 8)) << "the salt is in and the mixers came";
    }
    // Beater (7) or whisk (8): rubbed over the bowl until the count ends.
    void mix(const During& during = {}, int mixer = 7) {
        const Vec2 over = mixer == 7 ? Vec2(450, 493) : Vec2(425, 473);
        rub(at(tool(mixer)), over, 80, false);
        midway(during);
        for (int i = 0; i < 90; ++i) h.touchMove(level(), over + Vec2(i % 2 == 0 ? -4.0f : 4.0f, 0));
        h.touchUp(level(), over);
        ASSERT_TRUE(waitArmed(tool(9), 4)) << "the mixing ended and the greasing tools came";
    }
    // The spray over each half in turn, 127 counted moves each.
    void spray(const During& during = {}) {
        rub(at(tool(9)), {230, 360}, 127, false);
        midway(during);
        Node* layer = level();
        for (int i = 0; i < 127; ++i) h.touchMove(layer, Vec2(450, 356) + Vec2(i % 2 == 0 ? -4.0f : 4.0f, 0));
        h.touchUp(layer, {450, 356});
        ASSERT_TRUE(waitArmed(P::jug(level()), 3)) << "greased; the batter jug came";
    }
    void batter() {
        // The right half first: on the way to the left one the probe passes over the right.
        for (int half : {2, 1}) {
            tap(at(P::jug(level())));
            ASSERT_TRUE(waitArmed(P::jug(level()), 1)) << "dipped";
            const Vec2 target = at(P::grease(level(), half)) + Vec2(0, 130);
            drag(at(P::jug(level())), target);
            if (half == 2) {
                ASSERT_TRUE(waitArmed(P::jug(level()), 3)) << "poured, back empty";
            }
        }
        ASSERT_TRUE(h.runUntil([&] { return P::bakeArmed(level()); }, 3)) << "both halves hold batter";
    }
    void bake(const During& during = {}) {
        tap({203, 447});
        midway(during, 4);
        ASSERT_TRUE(waitArmed(tool(11), 12)) << "baked; the scissors came";
    }
    // Each drag aims at the first area still uncut; the scissors cut whatever they meet first.
    void trim(const During& during = {}) {
        for (int i = 0; i < 5; ++i) {
            if (i == 1) midway(during, 1);
            ASSERT_TRUE(waitArmed(tool(11), 4)) << "cut " << i + 1;
            Sprite* area = nullptr;
            for (int k = 1; k <= 5 && !area; ++k)
                if (at(P::cutArea(level(), k)).x < 10000) area = P::cutArea(level(), k);
            ASSERT_NE(area, nullptr);
            drag(at(tool(11)), at(area), 16);
        }
        ASSERT_TRUE(h.runUntil([&] { return level()->Machines().machinesActive(); }, 5)) << "the fifth trim";
    }

    harness::Harness& h;
};

}  // namespace level5
