#pragma once

#include <functional>

#include "engine/actions/ActionInstant.h"

namespace engine {

// Calls a function once. The function may stop its node's actions or remove the node: the
// action that called it is kept alive until it returns.
class CallFunc : public ActionInstant {
public:
    // An empty function is logged and gives nullptr.
    static CallFunc* create(std::function<void()> func);

protected:
    void execute(Node* target) override;

private:
    std::function<void()> func_;
};

}  // namespace engine
