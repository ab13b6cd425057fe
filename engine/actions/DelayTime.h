#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Does nothing for a while: the pause between the parts of a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}

protected:
    DelayTime() = default;
};

}  // namespace engine
