#pragma once

// The spoken praise after a step (Random_Vocal): one of five clips drawn from the engine's
// random generator. Each level scene holds its own, so a new scene stops nothing.
class PraiseVoice {
public:
    static constexpr int kClips = 5;
    // Clip n (1..5); "" for a number outside.
    [[nodiscard]] static const char* clip(int n);

    // Cuts off the clip played last (only one praise is heard at a time), plays a new one and
    // keeps its id.
    void Speak();
    [[nodiscard]] unsigned praiseClipId() const { return praiseClipId_; }

private:
    unsigned praiseClipId_ = 0;  // 0: nothing played yet
};
