#pragma once

#include <functional>

#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// Tools that the player drags onto a bowl, a wok or a mould. A tool takes a touch only while
// it is armed; the one under the finger is tagged as dragged until it lands or goes home.
namespace DragTool {

inline constexpr int kArmed = 255;  // accepts a touch
inline constexpr int kUsed = 254;   // used, or waiting its turn (looks the same as armed)
inline constexpr int kDraggedTag = 1;
inline constexpr int kIdleTag = 0;

// A tool shown see-through (level 3's frozen glass at 200) is armed at its own opacity and
// marked used one below it; `armed` and `used` carry those values.
[[nodiscard]] bool IsArmed(const engine::Node* tool, int armed = kArmed);
void Arm(engine::Node* tool, int armed = kArmed);
void Disarm(engine::Node* tool, int used = kUsed);
[[nodiscard]] bool IsDragged(const engine::Node* tool);

// The pick-up test: the point (in the tool's parent's space) inside the tool's bounding box
// while it is armed. A picked tool is tagged as dragged, the tap sound plays and the hint hand
// (may be null) is parked.
bool PickUp(engine::Node* tool, engine::Vec2 point, engine::Sprite* hand, int armed = kArmed);

// Whether the node's bounding box meets the rectangle (edges included).
[[nodiscard]] bool Meets(const engine::Node* node, const engine::Rect& rect);

// The drop test of a dragged tool: when `probe` (the tool itself when null) meets `rect`, the
// tool is untagged and disarmed, and the result is true. A tool that is not dragged never lands.
bool Drop(engine::Node* tool, const engine::Rect& rect, const engine::Node* probe = nullptr, int used = kUsed);

// A miss: a tool still dragged when the finger lifts is untagged and put back at `home` at
// once. False when the tool was not dragged (nothing changes).
bool ReturnHome(engine::Node* tool, engine::Vec2 home);
// The same, flying home in `seconds`, then `arrived` (may be empty).
bool FlyHome(engine::Node* tool, engine::Vec2 home, float seconds, std::function<void()> arrived);

// A finished object's squash: to `peak` (1.1) in 0.3 s, with an overshooting ease-out unless
// `eased` is false, then back to 1 in 0.2 s. A tapped piece dips to 0.9, a mould box swells
// to 1.05 as its stick lands.
void Squash(engine::Node* node, bool eased = true, float peak = 1.1f);

}  // namespace DragTool
