#pragma once

#include <vector>

#include "engine/base/Types.h"

namespace engine {
class FiniteTimeAction;
class Node;
class ScrollView;
}  // namespace engine

// A horizontal chooser opens at its far end and slides back to its start while its touch is
// off. The node that runs the slide has running actions throughout, which is what the
// choosers' busy guards test.
namespace ScrollIntro {

// A tap on a scroll view's item counts only when the finger moved less than this.
inline constexpr float kTapSlop = 10;
[[nodiscard]] bool IsTap(engine::Vec2 began, engine::Vec2 ended);

// (-(content width - view width), 0): the far end on show.
[[nodiscard]] engine::Vec2 FarEnd(const engine::ScrollView* view);
// Touch off, far end on show at once.
void Prepare(engine::ScrollView* view);
// Wait 0.3 s; slide to (0, 0) in `seconds`; wait `seconds` + 0.05; touch on.
[[nodiscard]] std::vector<engine::FiniteTimeAction*> Steps(engine::ScrollView* view, float seconds);
void Run(engine::Node* runner, engine::ScrollView* view, float seconds);

}  // namespace ScrollIntro
