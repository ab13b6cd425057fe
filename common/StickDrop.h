#pragma once

#include <functional>
#include <optional>

#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// A stick carried by the finger into a mould or glass. The stick is picked up with
// DragTool::PickUp; this carries it, lands it with a small jump or sends it home.
struct StickDropRules {
    // The stick hangs this far above the finger, so its tip is what meets the target.
    engine::Vec2 grip{0, 30};
    float jumpHeight = 65;
    float jumpSeconds = 0.5f;
    // A miss flies home in this time; 0 puts it home at once.
    float homeSeconds = 0.2f;
};

namespace StickDrop {

// The carry of a dragged stick: it goes to `finger` + grip; when its box meets `target` it is
// untagged and disarmed, set to `landAt` when one is given, jumps in place and then `landed`
// runs. True when it landed in this move. A stick that is not dragged does not move.
bool Carry(engine::Sprite* stick, engine::Vec2 finger, const engine::Rect& target, const StickDropRules& rules,
           std::function<void()> landed, std::optional<engine::Vec2> landAt = std::nullopt);
// The same with a node's box as the target (a missing node is never met).
bool Carry(engine::Sprite* stick, engine::Vec2 finger, const engine::Node* target, const StickDropRules& rules,
           std::function<void()> landed, std::optional<engine::Vec2> landAt = std::nullopt);

// The finger lifted with the stick still dragged: it is untagged and goes home (at once or in
// the rules' time), then `home` runs (may be empty). False when it was not dragged.
bool Miss(engine::Sprite* stick, engine::Vec2 homePoint, const StickDropRules& rules, std::function<void()> home);

}  // namespace StickDrop
