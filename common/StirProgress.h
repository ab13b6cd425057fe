#pragma once

#include <functional>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class ProgressTimer;
class Sprite;
}  // namespace engine

// The stirring tool with its invisible probe and the progress bar that fills while the probe
// passes over the pot. The level builds the nodes; this counts the moves and runs the end.
struct StirParts {
    engine::Sprite* spoon = nullptr;
    engine::Sprite* probe = nullptr;  // "Dummy.png"; its small box is what meets the pot
    engine::Sprite* back = nullptr;   // the bar's frame
    engine::ProgressTimer* bar = nullptr;
    engine::ParticleSystemQuad* particle = nullptr;  // runs while the spoon is held
};

struct StirRules {
    engine::Rect pot;  // raw numbers in the level layer's space
    // The probe trails the finger by this much, so the spoon's bowl end does the stirring.
    engine::Vec2 probeOffset{0, -130};
    int movesPerPercent = 4;
    float endPercent = 98;
    float exitDelay = 0.5f;
    engine::Vec2 exitBy{800, 0};
    const char* loopSound = "Powder sponge.mp3";  // looped while held; null: no loop

    // Level 8's scoop counts differently. A share per counted move instead of whole percents
    // (0: movesPerPercent counts).
    float percentPerMove = 0;
    // The target as a node's bounding box, read on every move; null: `pot`.
    const engine::Node* target = nullptr;
    // A sound played on a counted move while `throttleRunner` runs no action; the runner then
    // waits `throttleSeconds`, so the sound repeats at most that often. Null: none.
    engine::Node* throttleRunner = nullptr;
    const char* throttleSound = "brush.mp3";
    float throttleSeconds = 1.17f;
    // The particle runs only while the probe is over the target (its opacity 254 marks it
    // running, so a move over the target does not restart it), instead of while held.
    bool particleOnTarget = false;
    bool hideBarOnRelease = true;
    bool stopParticleAtEnd = true;  // false: the particle runs on as the tool leaves
    // Counted moves that end the stirring (0: the bar's end percentage ends it).
    int endCount = 0;
    // The tool's exit: an overshooting ease-in (the mixers, the scoop) instead of the ease-out,
    // and a sound played when it sets off (nullptr: none).
    bool exitEaseIn = false;
    const char* exitSound = nullptr;
};

class StirProgress {
public:
    // Per counted move, with the bar's new percentage: the phase's layer changes.
    std::function<void(float percentage)> onCount;
    // The bar is full: the phase's feedback (the spoon starts leaving at the same time).
    std::function<void()> onEnd;
    // The spoon has left.
    std::function<void()> onFinal;

    // `loopSoundId` is the level's one id for looped pouring and stirring sounds; `hand` the
    // hint hand parked on a pick-up. Either may be null.
    void Attach(const StirParts& parts, const StirRules& rules, unsigned* loopSoundId, engine::Sprite* hand);

    // The pick-up test on the spoon. A loop still held in the loop sound id is stopped before
    // the stirring loop starts, so no loop is ever left running without an id to stop it.
    bool PickUp(engine::Vec2 point);
    // The drag: the spoon follows `point`, the probe trails it; true when the move counted.
    bool Drag(engine::Vec2 point);
    // The finger lifted (or the touch was cancelled) while the spoon was held: the loop stops,
    // the bar hides unless the rules keep it (its percentage and the count stay either way) and
    // the spoon goes to `home` at once.
    // False when the spoon was not held.
    bool Release(engine::Vec2 home);

    // The tool that stirs now and its probe's offset (the mixers: the beater or the whisk).
    void SetTool(engine::Sprite* spoon, engine::Vec2 probeOffset);

    [[nodiscard]] int StirCount() const { return stirCount_; }
    [[nodiscard]] float Percentage() const { return percentage_; }
    [[nodiscard]] bool Finished() const { return finished_; }
    [[nodiscard]] const StirParts& Parts() const { return parts_; }

    // The bar's frame at `position` (fit scale, hidden at opacity 0) with a bar timer of
    // `frontImage` inside it, filling from the left. The frame, or nullptr.
    static engine::Sprite* AddBar(engine::Node* parent, const char* backImage, const char* frontImage,
                                  engine::Vec2 position, int z, engine::ProgressTimer** bar);

private:
    void stopLoop();
    void showBar(bool shown);
    void finish();
    void particleOver(bool over);

    StirParts parts_;
    StirRules rules_;
    unsigned* loopSoundId_ = nullptr;
    engine::Sprite* hand_ = nullptr;
    int stirCount_ = 0;
    float percentage_ = 0;
    bool finished_ = false;
};
