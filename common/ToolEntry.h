#pragma once

#include <functional>
#include <span>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

// Tools sliding in for a step (PanelToolEntry). A level lists its entering tools by phase and
// step; the tool's pointer is read when the entry runs.
struct ToolEntryRow {
    int phase = 0;
    int step = 0;
    engine::Node* tool = nullptr;
    engine::Vec2 home;
    std::function<void()> arrived;  // may be empty
};

// One move of a tool group entering (ToolCome): `node` waits `delay`, then moves to `to` in
// `seconds` with `ease`, then calls `arrived` (may be empty).
struct GroupMove {
    enum class Ease { BackOut, BackIn, Linear };
    int group = 0;
    engine::Node* node = nullptr;
    engine::Vec2 to{};
    float delay = 0;
    float seconds = 1;
    Ease ease = Ease::BackOut;
    std::function<void()> arrived{};
};

// What a group does once it is in: `ready` runs on the arrival of the move that ends last (the
// later row on a tie), or, with a `waitOn` node, after that node waits `wait` seconds from the
// start (the busy guard runs it, so the guard's taps stay refused meanwhile).
struct GroupReady {
    int group = 0;
    std::function<void()> ready{};
    engine::Node* waitOn = nullptr;
    float wait = 0;
};

namespace ToolEntry {

// "Panel Entry.mp3" in the cone level's cream maker, "Tool Entry & Exit 1.mp3" in levels 5 to 7.
inline constexpr const char* kPanelEntrySound = "Panel Entry.mp3";

// Plays `sound`, then starts every move of `group` and its ready step. Returns how many nodes
// set off; a group with no row only plays the sound.
int EnterGroup(std::span<const GroupMove> moves, std::span<const GroupReady> readies, int group,
               const char* sound = kPanelEntrySound);

// Moves the tool to its home in 0.5 s with an overshooting ease-out, then calls `arrived`.
void Bring(engine::Node* tool, engine::Vec2 home, std::function<void()> arrived);

// Plays "Panel Entry.mp3" (in every phase and step) and brings in every row of (phase, step);
// a pair with no row brings nothing. Returns how many tools set off.
int Enter(std::span<const ToolEntryRow> table, int phase, int step);

}  // namespace ToolEntry
