/*
 * Describes a hint for the player as plain data and turns it into endless actions on a hand
 * sprite. The Hint factories only fill in fields, and what from and to mean depends on the kind;
 * Show is where they are read. Show stops the hand's previous hint before it starts another. Park
 * ends a hint by stopping the hand and moving it to the parking position, and HideIndication puts
 * the rings away as well.
 */
#include "common/HintHand.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

Hint Hint::drag(Vec2 source, Vec2 target, bool flip) {
    Hint h;
    h.kind = Kind::Drag;
    h.from = source;
    h.to = target;
    h.flipOn = flip;
    return h;
}

Hint Hint::tapPulse(Vec2 point) {
    Hint h;
    h.kind = Kind::TapPulse;
    h.from = point;
    return h;
}

Hint Hint::slowTapPulse(Vec2 point) {
    Hint h = tapPulse(point);
    h.kind = Kind::SlowTapPulse;
    return h;
}

Hint Hint::jump(Vec2 point) {
    Hint h = tapPulse(point);
    h.kind = Kind::Jump;
    return h;
}

Hint Hint::brush() {
    Hint h;
    h.kind = Kind::Brush;
    return h;
}

Hint Hint::brushAlong(std::vector<Vec2> points) {
    Hint h = brush();
    h.path = std::move(points);
    return h;
}

Hint Hint::stirZigzag(float y) {
    Hint h;
    h.kind = Kind::StirZigzag;
    // Show reads only y for this kind and converts it from design units, unlike the points of
    // drag, which it uses as given.
    h.from = Vec2(0, y);
    return h;
}

Hint Hint::stirGesture() {
    Hint h;
    h.kind = Kind::StirGesture;
    return h;
}

Hint Hint::swipe(Vec2 point, Vec2 by) {
    Hint h;
    h.kind = Kind::Swipe;
    h.from = point;
    // Here to is an offset, not a place as in drag: Show moves the hand by it and then by its
    // negative.
    h.to = by;
    return h;
}

Hint Hint::ringAt(Sprite* ring) {
    Hint h;
    h.kind = Kind::Ring;
    h.ring = ring;
    // With this flag Show ignores from and leaves the ring where it is; the overload with a point
    // clears it.
    h.keepRingPlace = true;
    return h;
}

Hint Hint::ringAt(Sprite* ring, Vec2 point) {
    Hint h = ringAt(ring);
    h.from = point;
    h.keepRingPlace = false;
    return h;
}

namespace HintHand {

namespace {

// Each round starts where the last one ended, so the steps must lead back to the start. Relative
// moves that do not add up to zero would make the hand drift.
void Forever(Sprite* hand, std::vector<FiniteTimeAction*> steps) {
    hand->runAction(RepeatForever::create(Sequence::create(steps)));
}

// The design y of a stir zigzag comes through the design factor like every layout point.
float DesignY(float y) { return DesignPoint(0, y).y; }

}  // namespace

Sprite* AddHand(Node* parent, int z) {
    return LevelFrame::AddSprite(parent, "Common_hand.png", LevelFrame::kParkingPosition, z);
}

Sprite* AddRing(Node* parent, int z, LevelFrame::RingPulse pulse, Vec2 position) {
    Sprite* ring = LevelFrame::AddSprite(parent, "RoundIndication.png", position, z);
    if (!ring) return nullptr;
    ring->setVisible(false);
    const bool wide = pulse == LevelFrame::RingPulse::Wide;
    // After the first round the scale swings between 1.0 and 1.1 when wide, otherwise between 0.7
    // and 0.8.
    ring->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(1.0f, wide ? 1.1f : 0.8f), ScaleTo::create(0.3f, wide ? 1.0f : 0.7f))));
    return ring;
}

void Show(Sprite* hand, const Hint& hint, const HintStyle& style) {
    if (!hand) return;
    // An old loop left running would pull at the hand together with the new one.
    hand->stopAllActions();
    // A stir gesture can be stopped in mid-turn, which leaves the hand tilted.
    hand->setRotation(0);
    // A jump hint stopped during its fade leaves the hand partly or fully see-through.
    if (style.restoreOpacity) hand->setOpacity(255);
    // Returning only here makes a None hint useful: it ends the previous one and leaves the hand
    // in place.
    if (hint.kind == Hint::Kind::None) return;
    switch (hint.kind) {
        case Hint::Kind::None: break;
        case Hint::Kind::Drag:
            if (hint.flipOn) hand->setFlippedY(true);
            hand->setPosition(hint.from);
            // The move of 0 s snaps the hand back, so that it shows the drag in one direction
            // only.
            Forever(hand, {MoveTo::create(1.0f, hint.to), DelayTime::create(0.2f), MoveTo::create(0, hint.from)});
            break;
        case Hint::Kind::TapPulse:
            hand->setPosition(hint.from);
            Forever(hand, {ScaleTo::create(0.3f, 0.8f), ScaleTo::create(0.2f, 1.0f)});
            break;
        case Hint::Kind::SlowTapPulse:
            hand->setPosition(hint.from);
            Forever(hand, {ScaleTo::create(0.5f, 0.9f), ScaleTo::create(0.5f, 1.0f)});
            break;
        case Hint::Kind::Jump:
            hand->setFlippedY(style.jumpFlip);
            hand->setPosition(hint.from);
            // A jump by zero lands where it began, after two hops in 1 s, so the hand keeps its
            // place however often this repeats.
            Forever(hand, {FadeTo::create(style.jumpFadeIn, 255), JumpBy::create(1.0f, Vec2::ZERO, style.jumpHeight, 2),
                           FadeTo::create(0.3f, 0), DelayTime::create(style.jumpPause)});
            break;
        case Hint::Kind::Brush: {
            static const std::vector<Vec2> kCandyZigzag = {{331, 729}, {436, 736}, {326, 663}, {438, 639}};
            // Path points are in design units, also those given to brushAlong. The four default
            // points make three moves of 1 s and a pause of 0.2 s, so a round takes 3.2 s.
            const std::vector<Vec2>& path = hint.path.empty() ? kCandyZigzag : hint.path;
            const Vec2 start = DesignPoint(path.front().x, path.front().y);
            hand->setPosition(start);
            std::vector<FiniteTimeAction*> steps;
            for (std::size_t i = 1; i < path.size(); ++i)
                steps.push_back(MoveTo::create(1.0f, DesignPoint(path[i].x, path[i].y)));
            steps.push_back(DelayTime::create(0.2f));
            steps.push_back(MoveTo::create(0, start));
            Forever(hand, steps);
            break;
        }
        case Hint::Kind::StirZigzag: {
            const float y = DesignY(hint.from.y);
            const Vec2 left(DesignPoint(267, 0).x, y);
            hand->setFlippedY(true);
            hand->setPosition(left);
            Forever(hand, {MoveTo::create(1.0f, Vec2(DesignPoint(466, 0).x, y)), MoveTo::create(1.0f, left)});
            break;
        }
        case Hint::Kind::StirGesture:
            hand->setPosition(DesignPoint(371, 487));
            // Two loops run side by side, this turn and the shift below. Both use steps of 0.5, 2
            // and 1 s, so they stay together, and both add up to zero: -30 + 90 - 60 degrees and
            // -30 + 80 - 50 across. Change the times in both or in neither.
            hand->runAction(RepeatForever::create(Sequence::create(RotateBy::create(0.5f, -30), RotateBy::create(2.0f, 90),
                                                                   RotateBy::create(1.0f, -60))));
            Forever(hand, {MoveBy::create(0.5f, Vec2(-30, 0)), MoveBy::create(2.0f, Vec2(80, 0)),
                           MoveBy::create(1.0f, Vec2(-50, 0))});
            break;
        case Hint::Kind::Swipe:
            hand->setPosition(hint.from);
            Forever(hand, {MoveBy::create(0.5f, hint.to), MoveBy::create(0.5f, -hint.to)});
            break;
        case Hint::Kind::Ring:
            if (hint.ring) {
                if (!hint.keepRingPlace) hint.ring->setPosition(hint.from);
                hint.ring->setVisible(true);
            }
            break;
    }
}

void Park(Sprite* hand) {
    if (!hand) return;
    hand->stopAllActions();
    hand->setRotation(0);
    hand->setPosition(LevelFrame::kParkingPosition);
}

void HideIndication(Sprite* hand, Sprite* ring, Sprite* ring2) {
    Park(hand);
    for (Sprite* r : {ring, ring2}) {
        if (!r) continue;
        // The ring's pulse is left running on purpose of reuse: AddRing starts it once and Show
        // does not start it again.
        r->setVisible(false);
        r->setPosition(LevelFrame::kParkingPosition);
    }
}

}  // namespace HintHand
