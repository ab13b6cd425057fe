#pragma once

#include <functional>

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// The more-apps button the main menu and the level select share.
namespace MoreAppsButton {

// The picture cycling inside `button` (at its centre, at `z`); nullptr when it cannot be made.
engine::Sprite* AddAnimation(engine::Sprite* button, int z);

// Whether a tap counts: a button still pulsing from the last tap sits at opacity 254.
[[nodiscard]] bool Ready(const engine::Sprite* button);
// The tap: sound and pulse; the screen's guard is cleared and held for 0.6 s; `open` runs
// 0.3 s later as the screen's one-shot "OpenMoreApp".
void Press(engine::Node* screen, engine::Sprite* button, engine::Node* guard, std::function<void()> open);

}  // namespace MoreAppsButton
