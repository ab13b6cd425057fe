#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class ProgressTimer;

// Moves a progress timer's percentage from where it stands to `percent`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo() = default;

private:
    ProgressTimer* timer_ = nullptr;
    float from_ = 0;
    float to_ = 0;
};

// Moves a progress timer's percentage from `from` to `to`.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float from, float to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressFromTo() = default;

private:
    ProgressTimer* timer_ = nullptr;
    float from_ = 0;
    float to_ = 0;
};

}  // namespace engine
