/*
 * Shows a scroll view's far end, then slides it back to the start. Prepare has to come before Run,
 * because Steps does not set the starting offset itself.
 */
#include "common/ScrollIntro.h"

#include "engine/actions/Actions.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

namespace ScrollIntro {

bool IsTap(Vec2 began, Vec2 ended) { return began.distance(ended) < kTapSlop; }

Vec2 FarEnd(const ScrollView* view) {
    // Content 1500 wide in a view 500 wide gives (-1000, 0).
    return {-(view->getContentSize().width - view->getViewSize().width), 0};
}

void Prepare(ScrollView* view) {
    if (!view) return;
    view->setTouchEnabled(false);
    view->setContentOffset(FarEnd(view), false);
}

std::vector<FiniteTimeAction*> Steps(ScrollView* view, float seconds) {
    return {DelayTime::create(0.3f), CallFunc::create([view, seconds] {
                // This starts the slide and returns at once, so the delay after it must cover the
                // sliding time before touch comes back on.
                view->setContentOffsetInDuration(Vec2::ZERO, seconds);
            }),
            DelayTime::create(seconds + 0.05f), CallFunc::create([view] { view->setTouchEnabled(true); })};
}

void Run(Node* runner, ScrollView* view, float seconds) {
    if (!runner || !view) return;
    runner->runAction(Sequence::create(Steps(view, seconds)));
}

}  // namespace ScrollIntro
