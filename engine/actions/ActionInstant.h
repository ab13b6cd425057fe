#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace engine {

// An action of no duration: it does its one thing on its first step, or when a sequence,
// group or repeat reaches it. It does it once per start, however often it is updated.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) final;
    [[nodiscard]] bool isDone() const override { return stepped_; }

protected:
    ActionInstant() = default;
    // Called once with a live target; may run game code that stops this action.
    virtual void execute(Node* target) = 0;

private:
    bool fired_ = false;
    bool stepped_ = false;
};

class Show : public ActionInstant {
public:
    static Show* create();

protected:
    void execute(Node* target) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();

protected:
    void execute(Node* target) override;
};

// Removes the target from its parent with cleanup, which stops its actions (this one too).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();

protected:
    void execute(Node* target) override;
};

// Puts the target at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);

protected:
    void execute(Node* target) override;

private:
    Vec2 position_;
};

}  // namespace engine
