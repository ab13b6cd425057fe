#pragma once

#include "engine/actions/ActionChain.h"

namespace engine {

// Runs an action a number of times; each time restarts it from where the target is then.
class Repeat : public ActionChain {
public:
    // A null action is logged and gives nullptr; 0 times is an action that does nothing.
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    [[nodiscard]] FiniteTimeAction* getInnerAction() const { return inner_; }
    [[nodiscard]] unsigned getTimes() const { return times_; }

protected:
    Repeat() = default;
    ~Repeat() override;

    [[nodiscard]] std::size_t partCount() const override { return times_; }
    [[nodiscard]] FiniteTimeAction* part(std::size_t) const override { return inner_; }
    [[nodiscard]] double partBegin(std::size_t index) const override {
        return static_cast<double>(index) * inner_->getDuration();
    }

private:
    FiniteTimeAction* inner_ = nullptr;  // retained
    unsigned times_ = 0;
};

// Runs an action again and again; it is never done. Each loop restarts the inner action, and
// time a step carries past the end of a loop goes into the next one. An inner action of no
// length runs once a step.
class RepeatForever : public Action {
public:
    // A null action is logged and gives nullptr.
    static RepeatForever* create(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    [[nodiscard]] bool isDone() const override { return false; }

    [[nodiscard]] FiniteTimeAction* getInnerAction() const { return inner_; }

protected:
    RepeatForever() = default;
    ~RepeatForever() override;

private:
    FiniteTimeAction* inner_ = nullptr;  // retained
    double elapsed_ = 0;                 // into the current loop
};

}  // namespace engine
