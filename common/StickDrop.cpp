/*
 * Moves a dragged stick with the finger, lands it on a target or sends it home. Carry is meant for
 * each finger move and Miss for the lift; both leave the stick alone unless it is being dragged,
 * so a stick lands once per pick-up.
 */
#include "common/StickDrop.h"

#include "common/DragTool.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"

using namespace engine;

namespace StickDrop {

bool Carry(Sprite* stick, Vec2 finger, const Rect& target, const StickDropRules& rules, std::function<void()> landed,
           std::optional<Vec2> landAt) {
    if (!DragTool::IsDragged(stick)) return false;
    stick->setPosition(finger + rules.grip);
    if (!DragTool::Drop(stick, target)) return false;
    // Set after Drop, because Drop tests the stick's box where the finger holds it.
    if (landAt) stick->setPosition(*landAt);
    ActionInterval* jump = JumpBy::create(rules.jumpSeconds, Vec2::ZERO, rules.jumpHeight, 1);
    // An empty callback is left out, since calling an empty std::function throws.
    if (landed)
        stick->runAction(Sequence::create(jump, CallFunc::create(std::move(landed))));
    else
        stick->runAction(jump);
    return true;
}

bool Carry(Sprite* stick, Vec2 finger, const Node* target, const StickDropRules& rules, std::function<void()> landed,
           std::optional<Vec2> landAt) {
    if (!target) {
        // Without a target the stick still follows the finger; it just cannot land.
        if (DragTool::IsDragged(stick)) stick->setPosition(finger + rules.grip);
        return false;
    }
    return Carry(stick, finger, target->getBoundingBox(), rules, std::move(landed), landAt);
}

bool Miss(Sprite* stick, Vec2 homePoint, const StickDropRules& rules, std::function<void()> home) {
    if (rules.homeSeconds > 0) return DragTool::FlyHome(stick, homePoint, rules.homeSeconds, std::move(home));
    if (!DragTool::ReturnHome(stick, homePoint)) return false;
    if (home) home();
    return true;
}

}  // namespace StickDrop
