#pragma once

// Plays level 8 as a person would: finds what is on screen by its picture, drags and taps in
// the level layer's own coordinates, and lets time pass. Shared by the step tests and the
// playthrough.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/ProgressTimer.h"
#include "levels/level8_watermelon/View8_WaterMelonDeco.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelKit.h"

namespace level8 {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

inline View8_WaterMelonDeco* RunningLevel(harness::Harness& h) { return harness::Running<View8_WaterMelonDeco>(h); }

inline engine::ProgressTimer* ScoopBar(Node* level) { return harness::LastProgressTimer(level); }

using harness::Praises;

// The canvas image shows pixel (x, y) at (x, y) of the layer, so layer points read it directly.
using harness::AlphaAt;

// Where things stand once they have arrived, in the level layer's space.
inline constexpr Vec2 kDoor{365, 586};
inline constexpr Vec2 kKnifeHome{631, 276};
inline constexpr Vec2 kSpoonHome{639, 344};
inline constexpr Vec2 kArrows[3] = {{280, 425}, {380, 420}, {477, 421}};
inline constexpr Vec2 kSlots[5] = {{344, 501}, {425, 500}, {291, 416}, {384, 418}, {473, 418}};
// The dish at (654, 501), 200 x 104: its seeds in the layer.
inline constexpr Vec2 kDishOrigin{554, 449};
inline constexpr Vec2 kDishSeeds[5] = {{79, 50}, {115, 48}, {59, 33}, {96, 31}, {140, 33}};
inline Vec2 DishSeed(int k) { return kDishOrigin + kDishSeeds[k - 1]; }
// The dragged seed hangs 30 above the finger.
inline constexpr Vec2 kSeedGrip{0, 30};
// The scoop's probe trails the finger by (-60, -40); the target is 210 x 140 about (382, 522).
inline constexpr Vec2 kOverTarget{442, 562};
inline constexpr Vec2 kOffTarget{650, 700};

class Player {
public:
    explicit Player(harness::Harness& h) : h(h) {}

    [[nodiscard]] View8_WaterMelonDeco* level() const { return RunningLevel(h); }
    [[nodiscard]] Sprite* sprite(const std::string& image) const { return h.findSprite(image); }
    [[nodiscard]] std::vector<Sprite*> sprites(const std::string& image) const { return h.findSprites(image); }

    void tap(Vec2 point) { h.tap(level(), point); }
    void down(Vec2 point) { h.touchDown(level(), point); }
    void move(Vec2 point) { h.touchMove(level(), point); }
    void up(Vec2 point) { h.touchUp(level(), point); }
    // Down on `from`, moves in `steps` frames to `to`, up.
    void drag(Vec2 from, Vec2 to, int steps = 12) {
        down(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * (float(i) / float(steps)));
        up(to);
    }

    // Step 1: the door opens, the melon comes out and the knife arrives.
    void openFreezer() {
        h.run(1.1f);
        tap(kDoor);
        h.run(1.2f);
    }
    // Step 2: one cut along arrow `k` (1..3), then the knife's way back home.
    void cut(int k) {
        drag(kKnifeHome, kArrows[k - 1], 10);
        h.run(1.5f);
    }
    void cutAll() {
        for (int k = 1; k <= 3; ++k)
            cut(k);
        h.run(2.7f);  // the pieces leave, the slice comes in, the spoon arrives
    }
    // Step 3: the spoon picked up and rubbed over the target `moves` times, then let go.
    void scoop(int moves) {
        down(kSpoonHome);
        for (int i = 0; i < moves; ++i)
            move(kOverTarget + Vec2(float(i % 2) * 40, 0));
        up(kOverTarget);
    }
    // Step 4: dish seed `seed` carried onto slot `slot` (1..5) in one move, so it meets no
    // other slot on the way.
    void seed(int seed, int slot) {
        drag(DishSeed(seed), kSlots[slot - 1] - kSeedGrip, 1);
        h.run(0.1f);
    }
    void seedAll() {
        for (int k = 1; k <= 5; ++k)
            seed(k, k);
    }

    // Step 5: the machines' switches stand in a row on the panel (its height decides the row's
    // y in the layer), machine k at x 430 + 230 (k - 1) plus the row's offset; only a tap with x
    // from 300 to 450 chooses.
    static constexpr float kMachinePitch = 230;
    [[nodiscard]] float switchY() const {
        const Sprite* button = h.findSprite("V5_Cone_Machine_Off.png");
        if (!button || !button->getParent() || !level()) return 0;
        return level()->convertToNodeSpace(button->getParent()->convertToWorldSpace(button->getPosition())).y;
    }
    void tapMachineAt(float x) { tap(Vec2(x, switchY())); }
    // Scrolls the row left by `by` points with a finger on the panel (above the machines).
    void scrollMachines(float by) {
        drag(Vec2(600, 800), Vec2(600 - by, 800), 10);
        h.run(0.5f);
    }
    [[nodiscard]] Sprite* nextButton() const { return sprites("Btn_next.png").front(); }
    [[nodiscard]] Sprite* doneButton() const { return sprites("Btn_next.png").back(); }
    void press(Sprite* button) { h.tapNode(button); }

    // Step 7: item j of the tab on show (items 1 to 5 are in view once the row has slid in),
    // the tabs at (183 + 105 (t - 1), 313) show their top edge above the panel.
    static Vec2 itemPoint(int j) { return {176.0f + 100.0f * float(j - 1), 235}; }
    static Vec2 tabPoint(int t) { return {183.0f + 105.0f * float(t - 1), 335}; }
    void chooseItem(int j) {
        tap(itemPoint(j));
        h.step();
    }
    void chooseTab(int t) {
        tap(tabPoint(t));
        h.run(1.4f);  // the row slides in again
    }

    harness::Harness& h;
};

}  // namespace level8
