/*
 * Turns a finished touch into an item number by a chain of tests, where the first failure gives 0.
 * The touch goes from layer to world space, then into the host's space for the view's frame and
 * into content space for the items.
 */
#include "common/ScrollChooser.h"

#include "common/ScrollIntro.h"
#include "engine/nodes/Node.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

int ScrollChooser::Choose(const std::vector<Node*>& items, Vec2 began, Vec2 ended) const {
    if (!level || !host || !view) return 0;
    if (!ScrollIntro::IsTap(began, ended)) return 0;

    const Vec2 world = level->convertToWorldSpace(ended);
    const Vec2 inHost = host->convertToNodeSpace(world);
    const Vec2 viewAt = view->getPosition();
    const Size viewSize = view->getViewSize();
    if (!Rect(viewAt.x, viewAt.y, viewSize.width, viewSize.height).containsPoint(inHost)) return 0;
    if (busy && busy->getNumberOfRunningActions() > 0) return 0;

    // The offset is negative once scrolled: at offset -300, a touch 50 into the view lies at 350
    // in the content, where the item boxes are.
    const Vec2 inContent = view->convertToNodeSpace(world) - view->getContentOffset();
    int chosen = 0;
    for (std::size_t i = 0; i < items.size() && chosen == 0; ++i) {
        const Node* item = items[i];
        const int k = static_cast<int>(i) + 1;
        if (item && item->getTag() == tagBase + k && item->getBoundingBox().containsPoint(inContent)) chosen = k;
    }
    if (chosen == 0) return 0;
    // The window tests the finger, not the item: an item half in the window counts only
    // where the finger is.
    if (ended.x < lo || ended.x > hi) return 0;
    return chosen;
}
