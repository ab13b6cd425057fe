#pragma once

#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ScrollView;
}  // namespace engine

// Chooses the item of a horizontal scroll view that stands under the finger, but only while
// the finger is inside a fixed window of the level layer's x axis: the shelf scrolls items past
// a target (a glass, a cone) and only the one standing over it counts. Every refusal is
// silent; the level plays its tap sound for a choice.
struct ScrollChooser {
    const engine::Node* level = nullptr;      // the layer whose space the touches are in
    const engine::Node* host = nullptr;       // the node the scroll view is a child of
    const engine::ScrollView* view = nullptr;
    const engine::Node* busy = nullptr;       // no choice while it runs actions (may be null)
    int tagBase = 0;                          // item k carries tag tagBase + k
    float lo = 0;                             // the window on the layer's x axis, ends included
    float hi = 0;

    // The touch-ended test, `began` and `ended` in the level layer's space: a tap (under 10
    // points), ending inside the view's frame, while the busy node is idle, on the first item
    // (k = 1, 2, ... in `items`) whose box holds the point in content space and whose tag is
    // tagBase + k, with the touch's x in [lo, hi]. The item number k, or 0.
    [[nodiscard]] int Choose(const std::vector<engine::Node*>& items, engine::Vec2 began, engine::Vec2 ended) const;
};
