#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs an inner action with its time reshaped by an easing curve (0 and 1 stay exact).
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    [[nodiscard]] ActionInterval* getInnerAction() const { return inner_; }
    // The curve itself, for any t.
    [[nodiscard]] virtual float ease(float t) const = 0;

protected:
    ActionEase() = default;
    ~ActionEase() override;
    void initWithAction(ActionInterval* inner);

private:
    ActionInterval* inner_ = nullptr;  // retained
};

// The overshooting back easings.
inline constexpr float kBackOvershoot = 1.70158f;

// Pulls back below the start (to about -0.1) before it goes to the end.
class EaseBackIn : public ActionEase {
public:
    // A null action is logged and gives nullptr.
    static EaseBackIn* create(ActionInterval* action);
    [[nodiscard]] float ease(float t) const override;

protected:
    EaseBackIn() = default;
};

// Runs past the end (to about 1.1) and settles back on it.
class EaseBackOut : public ActionEase {
public:
    // A null action is logged and gives nullptr.
    static EaseBackOut* create(ActionInterval* action);
    [[nodiscard]] float ease(float t) const override;

protected:
    EaseBackOut() = default;
};

}  // namespace engine
