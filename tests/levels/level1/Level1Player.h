#pragma once

// Plays level 1's phases as a person would: finds what is on screen by its picture, drags and
// taps it in the level layer's own coordinates, and lets time pass. Shared by the phase tests
// and the playthrough.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/ProgressTimer.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelKit.h"

namespace level1 {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

inline View1_MakeCandy* RunningLevel(harness::Harness& h) { return harness::Running<View1_MakeCandy>(h); }

// The sprite of `image` whose parent is `parent` (the first one in draw order).
inline Sprite* ChildSprite(harness::Harness& h, const std::string& image, const Node* parent) {
    for (Sprite* s : h.findSprites(image))
        if (s->getParent() == parent) return s;
    return nullptr;
}

inline engine::ProgressTimer* StirBar(Node* level) { return harness::LastProgressTimer(level); }

using harness::Screenshot;

class Player {
public:
    explicit Player(harness::Harness& h) : h(h) {}

    [[nodiscard]] View1_MakeCandy* level() const { return RunningLevel(h); }
    [[nodiscard]] Sprite* sprite(const std::string& image) const { return h.findSprite(image); }
    [[nodiscard]] Sprite* nextButton() const {
        const std::vector<Sprite*> buttons = h.findSprites("Btn_next.png");
        return buttons.empty() ? nullptr : buttons.front();
    }

    // Down on `from`, moves in `steps` frames to `to`, up: a finger carrying something.
    void drag(Vec2 from, Vec2 to, int steps = 12) { h.drag(level(), from, to, steps); }
    void tap(Vec2 point) { h.tap(level(), point); }

    // Picks the mixing spoon up at its top and rubs it left and right `moves` times at
    // height `y` (the spoon's bowl end then passes over the pot), then lets go.
    void stir(Vec2 grip, float y, int moves, float left = 300, float right = 460) {
        harness::Rub(h, level(), grip, y, moves, left, right);
    }

    void pressNext() {
        Sprite* next = nextButton();
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(next->isVisible());
        h.tapNode(next);
    }

    // --- phase 1 ----------------------------------------------------------------------------
    void pourBottles() {
        h.run(2.6f);  // the stove and the wok slide in, then the milk bottle
        drag(Vec2(559, 812), Vec2(387, 598));
        h.run(5.3f);  // pour, leave, the heavy-milk bottle comes
        drag(Vec2(559, 812), Vec2(387, 598));
        h.run(5.3f);
    }
    void carryPowder() {
        drag(Vec2(360, 825), Vec2(599, 812));  // the empty spoon onto the chocolate bowl
        h.run(1.0f);
        drag(Vec2(360, 825), Vec2(427, 640));  // the loaded spoon onto the wok
        h.run(2.2f);
    }
    void lightStove() {
        tap(Vec2(381, 458));
        h.run(0.6f);
    }
    void stirWok(int moves = 400) { stir(Vec2(401, 850), 780, moves); }
    void playStove() {
        pourBottles();
        carryPowder();
        lightStove();
        stirWok();
        h.run(1.2f);
    }

    // --- phase 2 ----------------------------------------------------------------------------
    static Vec2 piecePlace(int k) {  // k = 0..17
        const int row = k / 6;
        return {232.0f + float(row) + 60.0f * float(k % 6), 847.0f - 54.0f * float(row)};
    }
    void tapPieces() {
        h.run(3.1f);  // the pieces pop in and are armed with the ring
        for (int k = 0; k < 18; ++k)
            tap(piecePlace(k));
        h.run(1.6f);  // the last flight, then the vanilla bottle
    }
    void pourVanillaAndWok() {
        drag(Vec2(663, 760), Vec2(396, 490));
        h.run(5.0f);
        drag(Vec2(228, 785), Vec2(382, 520));
        h.run(5.2f);
    }
    void stirBowl(int moves = 400) { stir(Vec2(401, 700), 660, moves); }
    void playBowl() {
        tapPieces();
        pourVanillaAndWok();
        stirBowl();
        h.run(1.2f);
    }

    // --- phase 3 ----------------------------------------------------------------------------
    void openLidsAndPour() {
        h.run(1.1f);
        tap(Vec2(370, 680));  // the lids come off
        h.run(1.6f);          // the bowl comes in
        drag(Vec2(590, 817), Vec2(300, 640));
        h.run(9.0f);  // three pours, the bowl leaves, the lids come back raised
    }
    void shutLids() {
        tap(Vec2(375, 790));
        h.run(1.7f);  // the lids close, the sticks come in
    }
    static constexpr Vec2 kStickHomes[3] = {{494, 927}, {400, 914}, {322, 906}};
    static constexpr Vec2 kStickTargets[3] = {{492, 711}, {406, 692}, {299, 677}};
    void placeSticks() {
        for (int k = 0; k < 3; ++k) {
            drag(kStickHomes[k], kStickTargets[k] + Vec2(0, 60));
            h.run(0.6f);
        }
        h.run(1.7f);  // the stand leaves, the freezer comes
    }
    void freeze() {
        tap(Vec2(260, 530));  // open the door, the tray comes
        h.run(0.6f);
        drag(Vec2(114, 458), Vec2(300, 520));
        h.run(0.1f);
        tap(Vec2(260, 530));  // close it
        h.run(10.1f);
        tap(Vec2(260, 530));  // open it again: the kulfi comes out
        h.run(1.1f);
    }
    void playMoulds() {
        openLidsAndPour();
        shutLids();
        placeSticks();
        freeze();
    }

    harness::Harness& h;
};

}  // namespace level1
