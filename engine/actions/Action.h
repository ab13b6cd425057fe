#pragma once

#include <cstdint>

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Base of every timed or instant action. An action runs on one target; the action manager
// steps it once a frame until it is done.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    // Safe to call more than once; a stopped action has no target.
    virtual void stop();
    virtual void step(float dt) = 0;
    // t runs from 0 to 1 over the action's duration (eases may overshoot either end).
    virtual void update(float t);
    [[nodiscard]] virtual bool isDone() const = 0;

    [[nodiscard]] Node* getTarget() const { return target_; }
    [[nodiscard]] Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int getTag() const { return tag_; }

    // For the action manager: the frame in which the action was added is not stepped.
    uint64_t addedInFrame = 0;

protected:
    Action() = default;

    // Composite actions run game callbacks in the middle of their own update. A callback may
    // stop this action, or even stop and start it again; after calling into a child, a
    // composite goes on only while the run it began in is still the current one.
    [[nodiscard]] unsigned currentRun() const { return run_; }
    [[nodiscard]] bool stillRunning(unsigned run) const { return target_ != nullptr && run_ == run; }

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;

private:
    unsigned run_ = 0;
};

// An action with a duration in seconds (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    [[nodiscard]] float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};

}  // namespace engine
