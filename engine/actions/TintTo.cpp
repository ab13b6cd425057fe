/*
 * Moves a node's colour channel by channel from the one read at the start to an end colour fixed
 * at that moment. The two kinds differ only in endFrom: one gives the colour asked for, the other
 * the start colour shifted. A colour set on the node by other code meanwhile is overwritten by the
 * next update.
 */
#include "engine/actions/TintTo.h"

#include <new>

#include "engine/base/ColorMath.h"
#include "engine/nodes/Node.h"

namespace engine {

using color_math::clampByte;
using color_math::lerpByte;

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* action = new (std::nothrow) TintTo();
    if (!action) return nullptr;
    action->initWithDuration(duration, "TintTo");
    action->to_ = Color3B{r, g, b};
    action->autorelease();
    return action;
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    auto* action = new (std::nothrow) TintBy();
    if (!action) return nullptr;
    action->initWithDuration(duration, "TintBy");
    action->dr_ = dr;
    action->dg_ = dg;
    action->db_ = db;
    action->autorelease();
    return action;
}

Color3B TintBy::endFrom(const Color3B& start) const {
    // The sums are ints, so 200 + 100 reaches clampByte as 300 and gives 255 instead of wrapping
    // to 44.
    return Color3B{clampByte(start.r + dr_), clampByte(start.g + dg_), clampByte(start.b + db_)};
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
    end_ = endFrom(from_);
}

void TintTo::update(float t) {
    if (!target_) return;
    if (t == 1) {
        target_->setColor(end_);
        return;
    }
    target_->setColor(
        Color3B{lerpByte(from_.r, end_.r, t), lerpByte(from_.g, end_.g, t), lerpByte(from_.b, end_.b, t)});
}

}  // namespace engine
