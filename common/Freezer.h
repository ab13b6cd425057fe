#pragma once

#include <functional>

namespace engine {
class Node;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

// The freezer door and the freezing: open the door, put the mould in, close it, the frost
// sparkles until the time is up, open it again to take the frozen candy out. What goes in and
// what comes out is each level's own; this keeps the door's state, its pictures and the frost.
struct FreezerParts {
    engine::Sprite* door = nullptr;      // a tap target: armed at 255
    engine::Sprite* snowStar = nullptr;  // hidden, spinning from the start; shown while freezing
    engine::ParticleSystemQuad* snowParticle = nullptr;
    engine::ParticleSystemQuad* freeStar = nullptr;
    engine::Node* glitterRunner = nullptr;  // repeats the glitter sound; stopped on opening
};

struct FreezerRules {
    const char* doorOpenImage = "V1_Candy_Machine_Door_Open.png";
    const char* doorClosedImage = "V1_Candy_Machine_Door_Close.png";
    const char* doorSound = "fridge_Door.mp3";
    const char* glitterSound = "spa_glitter.mp3";
    float snowDelay = 1;       // from closing to the frost
    float glitterEvery = 2;    // the glitter repeats until the door opens, also after the freeze
    float freezeSeconds = 10;  // from closing until the door takes a tap again
    // Level 3's door is a node of the layer beside the glass: it rises over the glass when it
    // shuts and drops behind it when it opens. kKeepZ leaves the door's z alone (level 1).
    static constexpr int kKeepZ = -1000;
    int closedDoorZ = kKeepZ;
    int openDoorZ = kKeepZ;
};

class Freezer {
public:
    enum class DoorCase { FirstOpening, Closing, Unmoulding };

    void Attach(const FreezerParts& parts, const FreezerRules& rules = {});

    // The freezer has arrived: door taps count from now on.
    void Enable() { enabled_ = true; }
    [[nodiscard]] bool Enabled() const { return enabled_; }
    [[nodiscard]] bool DoorOpen() const { return doorOpen_; }
    [[nodiscard]] bool Frozen() const { return frozen_; }
    // What a tap on the door does now.
    [[nodiscard]] DoorCase NextCase() const;

    // The door sound, the open picture.
    void OpenDoor();
    // The door sound and the closed picture; after the snow delay the frost starts and the
    // glitter repeats; after the freeze the frozen flag is set, `frozen` runs and the door is
    // armed again.
    void CloseDoor(std::function<void()> frozen);
    // Opening when frozen: the door opens, the snow star fades out and the frost stops, the
    // glitter ends at once.
    void Unmould();

private:
    void startFrost();

    FreezerParts parts_;
    FreezerRules rules_;
    bool enabled_ = false;
    bool doorOpen_ = false;
    bool frozen_ = false;
};
