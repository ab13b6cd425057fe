#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

// One tool of a level's tool panel (the cream maker and levels 5 to 7). A tool waits off screen
// at its home + (d, 0) at opacity 254 until its group brings it in and a step arms it.
struct PanelToolRow {
    engine::Sprite* tool = nullptr;
    engine::Vec2 home{};
    const char* panelImage = nullptr;  // the picture at rest, put back after a miss
    const char* heldImage = nullptr;   // nullptr: tapped, never held
    // The probe trails the finger by this much, so the working end of the tool meets the
    // target (beater (-75, -120), whisk (-50, -100), spray (40, 80)); none without `probed`.
    engine::Vec2 probeOffset{};
    bool probed = false;
    int alternative = 0;          // the number of the other tool of its pair, 0 for none
    float alternativeExit = 0;    // the other tool leaves by this x when this one is picked
    int missHint = 0;             // asked again after a miss; 0 for none
    bool stopOwnActionsOnMiss = false;  // the beater's frame animation
    bool stopAllEffectsOnMiss = false;  // levels 5 and 6 silence the mixing on a release
    bool squashOnHold = false;  // a held tool outside a pair that still squashes (level 6's sugar pack)
};

struct PanelToolRules {
    int heldZ = 5;  // levels 5 to 7: 10
    bool pickNeedsIdle = false;  // levels 5 to 7: a tool still sliding in is not picked
    const char* alternativeSound = "Panel Entry.mp3";
    // Level 7: every pick of a tool of a pair sends the other a further step away, also when it
    // has already left.
    bool alternativeLeavesAgain = false;
};

// The ordered pick, the held drag with its probe, the alternatives and the drop miss of a tool
// panel. Numbers are 1-based in the level's table order.
class PanelTools {
public:
    // `probe` is the level's "Dummy.png"; `magic` restarts while an alternative pair's tool is
    // held. Either may be null.
    void Attach(std::vector<PanelToolRow> rows, const PanelToolRules& rules, engine::Node* probe,
                engine::ParticleSystemQuad* magic);

    // The probe and magic particle when the level builds them after its tools.
    void SetProbe(engine::Node* probe, engine::ParticleSystemQuad* magic) {
        probe_ = probe;
        magic_ = magic;
    }

    // Places every tool at home + (dx, 0), disarmed.
    void Park(float dx);

    // The first tool, in table order, that is armed (and idle where the rules ask) and under
    // the finger: its number, or 0. A pick plays the tap sound; the level hides its hint.
    int Pick(engine::Vec2 point);
    // A held tool: tagged as dragged, its held image. A tool of a pair also restarts the magic
    // particle, plays the pick squash and sends its alternative away for good.
    void Hold(int n);
    // The held tool follows the finger at the held z; a probed tool's probe trails it. True
    // when a held tool moved.
    bool Drag(engine::Vec2 point);
    // The finger lifted with a held tool: it goes home at once with its panel image, the probe
    // and the magic particle are parked, the row's extra stops apply. The tool's number (0 when
    // none was held); the row's miss hint then goes to `showHint`.
    int Miss();
    // The step took the held tool: nothing is held any longer.
    void Release() { held_ = 0; }

    [[nodiscard]] int Held() const { return held_; }
    [[nodiscard]] engine::Sprite* Tool(int n) const;
    [[nodiscard]] const PanelToolRow* Row(int n) const;
    [[nodiscard]] engine::Vec2 Home(int n) const;

    std::function<void(int hint)> showHint;

    // In sequence (1.1, 0.9), (0.9, 1.1), 1, 0.12 s each, times the fit scale.
    static void PickSquash(engine::Node* node);

private:
    std::vector<PanelToolRow> rows_;
    PanelToolRules rules_;
    engine::Node* probe_ = nullptr;
    engine::ParticleSystemQuad* magic_ = nullptr;
    int held_ = 0;
};

// A drag that missed its target, for the nodes that are not panel tools (spoons, pieces,
// bowls, shakers ...): tested in the table's order, each only while it is tagged as dragged.
struct DropMissRow {
    engine::Node* node = nullptr;
    engine::Vec2 home{};
    int hint = 0;  // 0: no hint
    std::function<void()> restore{};  // the row's extra steps, may be empty
    bool goHome = true;
};

namespace DropMiss {
// Every dragged row: untagged, at home at once (unless `goHome` is false), its extra steps,
// then its hint through `showHint`. Returns how many rows were released.
int Release(std::span<const DropMissRow> rows, const std::function<void(int)>& showHint);
}  // namespace DropMiss
