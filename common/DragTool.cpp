/*
 * Keeps a dragged tool's state on its node: the opacity says whether it may be picked up, the tag
 * whether it is under the finger. PickUp needs the armed opacity and sets the tag; Drop,
 * ReturnHome and FlyHome need the tag and clear it, so a second ending does nothing. Of these
 * three only Drop disarms the tool.
 */
#include "common/DragTool.h"

#include "common/HintHand.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace DragTool {

bool IsArmed(const Node* tool, int armed) { return tool && tool->getOpacity() == armed; }

void Arm(Node* tool, int armed) {
    if (tool) tool->setOpacity(static_cast<uint8_t>(armed));
}

void Disarm(Node* tool, int used) {
    if (tool) tool->setOpacity(static_cast<uint8_t>(used));
}

bool IsDragged(const Node* tool) { return tool && tool->getTag() == kDraggedTag; }

bool PickUp(Node* tool, Vec2 point, Sprite* hand, int armed) {
    if (!IsArmed(tool, armed) || !tool->getBoundingBox().containsPoint(point)) return false;
    tool->setTag(kDraggedTag);
    TapSound();
    HintHand::Park(hand);
    return true;
}

bool Meets(const Node* node, const Rect& rect) { return node && node->getBoundingBox().intersectsRect(rect); }

bool Drop(Node* tool, const Rect& rect, const Node* probe, int used) {
    // The rectangle must be in the coordinates of the probe's parent, or of the tool's parent when
    // there is no probe.
    if (!IsDragged(tool) || !Meets(probe ? probe : tool, rect)) return false;
    tool->setTag(kIdleTag);
    Disarm(tool, used);
    return true;
}

bool ReturnHome(Node* tool, Vec2 home) {
    if (!IsDragged(tool)) return false;
    tool->setTag(kIdleTag);
    tool->setPosition(home);
    return true;
}

bool FlyHome(Node* tool, Vec2 home, float seconds, std::function<void()> arrived) {
    if (!IsDragged(tool)) return false;
    tool->setTag(kIdleTag);
    if (arrived)
        tool->runAction(Sequence::create(MoveTo::create(seconds, home), CallFunc::create(std::move(arrived))));
    else
        tool->runAction(MoveTo::create(seconds, home));
    return true;
}

void Squash(Node* node, bool eased, float peak) {
    if (!node) return;
    ActionInterval* grow = ScaleTo::create(0.3f, peak);
    if (eased) grow = EaseBackOut::create(grow);
    // The last step goes to scale 1, not to the earlier scale, so a node resting at another size
    // would change.
    node->runAction(Sequence::create(grow, ScaleTo::create(0.2f, 1.0f)));
}

}  // namespace DragTool
