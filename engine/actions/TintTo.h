#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Tints the target's colour to (r, g, b); it ends exactly on that colour.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo() = default;
    // The end colour, fixed when the action starts.
    [[nodiscard]] virtual Color3B endFrom(const Color3B& /*start*/) const { return to_; }

    Color3B to_;

private:
    Color3B from_;
    Color3B end_;
};

// Shifts each channel of the target's colour by a signed amount; channels stop at 0 and 255.
class TintBy : public TintTo {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);

protected:
    TintBy() = default;
    [[nodiscard]] Color3B endFrom(const Color3B& start) const override;

private:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
};

}  // namespace engine
