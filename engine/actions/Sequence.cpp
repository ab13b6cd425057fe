/*
 * Builds the list of parts and the time at which each begins, which part and partBegin hand to
 * ActionChain, and holds a reference to each part until destruction.
 */
#include "engine/actions/Sequence.h"

#include <new>

#include "engine/actions/ActionChain.h"
#include "engine/base/Log.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> parts = nonNullActions(actions, "Sequence");
    if (parts.empty()) return nullptr;
    auto* sequence = new (std::nothrow) Sequence();
    if (!sequence) return nullptr;
    double total = 0;
    for (FiniteTimeAction* action : parts) {
        action->retain();
        // Taken before adding the length: parts of 1, 2 and 0.5 begin at 0, 1 and 3, total 3.5.
        sequence->begins_.push_back(total);
        total += action->getDuration();
    }
    sequence->actions_ = std::move(parts);
    sequence->initWithDuration(static_cast<float>(total), "Sequence");
    sequence->autorelease();
    return sequence;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : actions_) action->release();
}

}  // namespace engine
