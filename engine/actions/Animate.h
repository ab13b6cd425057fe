#pragma once

#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Ref.h"

namespace engine {

class Sprite;

// Frames of a frame-by-frame animation: image names shown in turn, each for the same delay.
class Animation : public Ref {
public:
    static Animation* create();
    // An empty list or a negative delay is logged; the list gives nullptr, the delay 0.
    static Animation* createWithSpriteFiles(const std::vector<std::string>& files, float delayPerUnit);

    void addSpriteFrameWithFile(const std::string& file) { frames_.push_back(file); }
    void setDelayPerUnit(float delay);
    [[nodiscard]] float getDelayPerUnit() const { return delay_; }
    [[nodiscard]] const std::vector<std::string>& getFrames() const { return frames_; }
    [[nodiscard]] float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

protected:
    Animation() = default;

private:
    std::vector<std::string> frames_;
    float delay_ = 0;
};

// Plays an animation on a sprite by setting its texture by file name, frame by frame; the
// sprite keeps the last frame when the animation ends or is stopped.
class Animate : public ActionInterval {
public:
    // A null animation or one without frames is logged and gives nullptr.
    static Animate* create(Animation* animation);

    void startWithTarget(Node* target) override;
    void update(float t) override;

    [[nodiscard]] Animation* getAnimation() const { return animation_; }
    // The frame last shown, -1 before the first.
    [[nodiscard]] int getCurrentFrameIndex() const { return shown_; }

protected:
    Animate() = default;
    ~Animate() override;

private:
    Animation* animation_ = nullptr;  // retained
    Sprite* sprite_ = nullptr;        // the target, when it is a sprite
    int shown_ = -1;
};

}  // namespace engine
