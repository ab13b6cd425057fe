#pragma once

#include <array>
#include <functional>

#include "common/TiltingPour.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

// The steps that put a batter or a cream base together in the mixing bowl, as the cream maker
// and the cone levels share them: the sugar spoon, the eggs, the butter slices, the salt, and
// the flour carried with a scoop into a sifter that is shaken over the bowl. Each keeps its own
// nodes (the level builds them) and reports through callbacks; hints, arming of the next tool
// and the next group stay with the level.
namespace BatterChain {

inline constexpr engine::Rect kBowlMouth{285, 376, 150, 44};

// --- the sugar spoon: the jar is tapped, its spoon comes out, is dragged over the bowl, tilts
// (a skew) and pours; jar and spoon leave to the right.
struct SugarSpoonParts {
    engine::Sprite* jar = nullptr;
    engine::Sprite* jarSpoon = nullptr;  // the spoon standing in the jar, hidden as it comes out
    engine::Sprite* spoon = nullptr;
    engine::Sprite* spoonSugar = nullptr;
    engine::Sprite* bowlLayer = nullptr;
    engine::ParticleSystemQuad* particle = nullptr;
};
struct SugarSpoonRules {
    engine::Vec2 spoonOut{685, 537};
    engine::Rect bowlMouth = kBowlMouth;
};
class SugarSpoon {
public:
    std::function<void()> spoonReady;  // the spoon is out and armed: its hint
    std::function<void()> poured;      // the pour has ended: the feedback at the bowl
    std::function<void()> done;        // jar and spoon have left: the next tool

    void Attach(const SugarSpoonParts& parts, const SugarSpoonRules& rules, unsigned* loopSoundId);
    // The jar's own part of a pick: disarmed, squashed, the spoon comes out.
    void TapJar();
    // The spoon taken up (armed and under the finger): tap sound, tag 1. True when it was.
    bool PickSpoon(engine::Vec2 point);
    // The drag: true on the move that lands it.
    bool DragSpoon(engine::Vec2 point);
    // Let go without landing: back where it came out, still armed. True when it was dragged.
    bool ReleaseSpoon();

private:
    SugarSpoonParts parts_;
    SugarSpoonRules rules_;
    unsigned* loopSoundId_ = nullptr;
};

// --- an egg: a new egg sprite jumps from the tray, knocks twice on the rim, cracks and falls.
struct EggParts {
    engine::Node* layer = nullptr;        // the egg sprite is added here
    engine::Sprite* crackedEgg = nullptr;  // the empty shell
    engine::Sprite* eggYolk = nullptr;     // anchor (0.5, 1), scale 0
};
// Starts an egg's flight; `broken` runs when it is in the bowl (shell hidden, yolk reset), 2.6 s
// later. The egg sprite stays in the layer, hidden. False (logged) without a layer.
bool CrackEgg(const EggParts& parts, std::function<void()> broken);
inline constexpr float kEggSeconds = 2.6f;

// --- butter: the dish gives a lump to drag over the bowl; it falls apart into four stacked
// slices that are tapped one at a time and slide in.
struct ButterParts {
    engine::Sprite* dish = nullptr;
    engine::Sprite* dishButter = nullptr;  // the butter lying on the dish
    engine::Sprite* lump = nullptr;
    std::array<engine::Sprite*, 4> slices{};
    std::array<engine::Sprite*, 4> bowlLayers{};  // the layer each slice fades in, in order
    engine::Node* busyGuard = nullptr;
};
struct ButterRules {
    engine::Rect drop{339, 368, 90, 40};
    const char* sliceSound = "Panel Entry.mp3";  // a slice's tap
};
class ButterSlices {
public:
    std::function<void()> lumpDropped;  // the slices lie ready
    std::function<void(bool last)> sliceIn;

    void Attach(const ButterParts& parts, const ButterRules& rules);
    // The dish's own part of a pick: the lump appears under the finger.
    void PickDish(engine::Vec2 point);
    bool DragLump(engine::Vec2 point);
    // Let go before the bowl: the butter back on the dish. True when the lump was dragged.
    bool ReleaseLump();
    // A tap on the topmost visible, armed slice under the finger while the guard is idle. True
    // when one was taken (the level hides its hint).
    bool TapSlice(engine::Vec2 point);
    [[nodiscard]] int SlicesIn() const { return slicesIn_; }

private:
    ButterParts parts_;
    ButterRules rules_;
    int slicesIn_ = 0;
};

// --- salt: the shaker is set at its stand point, tilts 140 degrees and shakes while the salt
// layer fades in; then it tilts back and leaves to the left.
struct SaltParts {
    engine::Node* shaker = nullptr;
    engine::ParticleSystemQuad* particle = nullptr;
    engine::Node* bowlLayer = nullptr;
};
struct SaltRules {
    engine::Vec2 standPoint{285, 520};
    float seconds = 4;
    engine::Vec2 exitBy{-500, 0};
};
// `salted` after the layer is in (the feedback), `gone` once the shaker has left.
void ShakeSalt(const SaltParts& parts, const SaltRules& rules, unsigned* loopSoundId, std::function<void()> salted,
               std::function<void()> gone);

// --- flour: a tap on the bag brings the scoop out; the scoop dragged over the sifter circles
// and fills it for 8 s; then a tap on the sifter shakes it over the bowl for 8 s.
struct FlourParts {
    engine::Sprite* bag = nullptr;
    engine::Sprite* bagFlour = nullptr;  // the heap in the open bag, hidden as the scoop comes out
    engine::Sprite* scoop = nullptr;
    engine::Sprite* scoopFlour = nullptr;
    engine::ParticleSystemQuad* scoopParticle = nullptr;
    engine::Sprite* sifter = nullptr;
    engine::Sprite* sifterPowder = nullptr;
    engine::ParticleSystemQuad* sifterParticle = nullptr;  // the flour falling into the bowl
    engine::Sprite* bowlLayer = nullptr;
};
struct FlourRules {
    engine::Vec2 scoopHome{653, 742};
    engine::Rect sifterMouth{292, 476, 100, 40};
    float seconds = 8;
};
class FlourSifter {
public:
    std::function<void()> scoopReady;   // the scoop is out and armed
    std::function<void()> scoopDone;    // the scoop has poured: the feedback
    std::function<void()> sifterReady;  // the bag has left, the sifter takes a tap
    std::function<void()> sifted;       // the sifter is empty: the feedback
    std::function<void()> done;         // the sifter has left

    void Attach(const FlourParts& parts, const FlourRules& rules);
    void TapBag();
    bool PickScoop(engine::Vec2 point);
    bool DragScoop(engine::Vec2 point);
    bool ReleaseScoop();
    // The armed sifter under the finger: tap sound, the shaking. True when it started.
    bool TapSifter(engine::Vec2 point);

private:
    FlourParts parts_;
    FlourRules rules_;
};

}  // namespace BatterChain
