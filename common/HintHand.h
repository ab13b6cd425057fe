#pragma once

#include <vector>

#include "common/LevelFrame.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// One hint of a level's hint table. Points are in the level layer's space; a hint whose point
// comes from a node reads the node's position when it is made, so a node that moves later
// does not move the hint.
struct Hint {
    enum class Kind {
        None,          // only stops the hand
        Drag,          // hand at `from`: move to `to` in 1 s; wait 0.2 s; back to `from` at once
        TapPulse,      // hand at `from`: scale to 0.8 in 0.3 s; to 1 in 0.2 s
        SlowTapPulse,  // hand at `from`: scale to 0.9 in 0.5 s; to 1 in 0.5 s (level 6)
        Jump,          // hand at `from`, jumping in place (style below)
        Brush,         // the colour brush's zigzag over the candy
        StirZigzag,    // flip on; from (267, y) to (466, y) and back, y = from.y
        StirGesture,   // rocking stir at (371, 487) (levels 4 to 8)
        Swipe,         // hand at `from`: move by `to` in 0.5 s; back by -`to` in 0.5 s
        Ring,          // the round indicator `ring` moved to `from` (unless keepRingPlace) and shown
    };
    Kind kind = Kind::None;
    engine::Vec2 from;
    engine::Vec2 to;
    bool flipOn = false;  // a drag hint that turns the vertical flip on
    engine::Sprite* ring = nullptr;
    bool keepRingPlace = false;
    // A brush gesture's design points, first to last; empty: level 1's zigzag over the candy.
    std::vector<engine::Vec2> path;

    static Hint none() { return {}; }
    static Hint drag(engine::Vec2 source, engine::Vec2 target, bool flip = false);
    static Hint tapPulse(engine::Vec2 point);
    static Hint slowTapPulse(engine::Vec2 point);
    static Hint jump(engine::Vec2 point);
    static Hint brush();
    // The brush gesture along `points` (design points): from the first to each next in 1 s,
    // 0.2 s, back to the first at once.
    static Hint brushAlong(std::vector<engine::Vec2> points);
    static Hint stirZigzag(float y);
    static Hint stirGesture();
    // `by` is the swipe's stroke: (200, 0) for the cream maker's plate whisk.
    static Hint swipe(engine::Vec2 point, engine::Vec2 by);
    // With no point, the ring stays where the phase block put it.
    static Hint ringAt(engine::Sprite* ring);
    static Hint ringAt(engine::Sprite* ring, engine::Vec2 point);
};

// How a level's hand differs from level 1's.
struct HintStyle {
    // The cone scene sets the hand back to opacity 255 on every hint, also on a number with no
    // hint (its jump fades the hand out).
    bool restoreOpacity = false;
    // Jump hint: level 1 clears the flip, fades in at once, jumps 15 high and waits 0.2 s; the
    // cone scene flips the hand, fades in over 0.3 s, jumps 30 high and waits 0.5 s.
    bool jumpFlip = false;
    float jumpFadeIn = 0;
    float jumpHeight = 15;
    float jumpPause = 0.2f;

    static HintStyle level1() { return {}; }
    static HintStyle coneScene() { return {true, true, 0.3f, 30, 0.5f}; }
};

// The pointing hand and the pulsing round indicator.
namespace HintHand {

// The hand at the parking position.
engine::Sprite* AddHand(engine::Node* parent, int z);
// A hidden round indicator, pulsing forever.
engine::Sprite* AddRing(engine::Node* parent, int z, LevelFrame::RingPulse pulse,
                        engine::Vec2 position = LevelFrame::kParkingPosition);

// CallHandIndication: stops the hand, stands it upright (a stir gesture stopped halfway would
// leave it turned), then starts the hint (repeating forever). No kind puts back the scale or
// opacity that an interrupted tap pulse or jump left, and the vertical flip stays as the last
// hint that touched it left it.
void Show(engine::Sprite* hand, const Hint& hint, const HintStyle& style = {});
// The inline hide of a pick-up: the hand stopped, upright and parked.
void Park(engine::Sprite* hand);
// HideIndication: the hand parked, and each ring hidden and parked (also when already hidden).
void HideIndication(engine::Sprite* hand, engine::Sprite* ring, engine::Sprite* ring2 = nullptr);

}  // namespace HintHand
