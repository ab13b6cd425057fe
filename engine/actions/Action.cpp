/*
 * Records the target and counts starts, the two things stillRunning checks.
 */
#include "engine/actions/Action.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target_ = target;
    ++run_;
}

void Action::stop() { target_ = nullptr; }

void Action::update(float) {}

}  // namespace engine
