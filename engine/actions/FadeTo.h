#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"

namespace engine {

// Fades the target's opacity to a byte; it ends exactly on that byte.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;
    void initFade(float duration, uint8_t opacity, const char* kind);

private:
    uint8_t from_ = 255;
    uint8_t to_ = 255;
};

// From the current opacity to 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

protected:
    FadeIn() = default;
};

// From the current opacity to 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

protected:
    FadeOut() = default;
};

}  // namespace engine
