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

namespace ToolEntry {

// Moves the tool to its home in 0.5 s with an overshooting ease-out, then calls `arrived`.
void Bring(engine::Node* tool, engine::Vec2 home, std::function<void()> arrived);

// Plays "Panel Entry.mp3" (in every phase and step) and brings in every row of (phase, step);
// a pair with no row brings nothing. Returns how many tools set off.
int Enter(std::span<const ToolEntryRow> table, int phase, int step);

}  // namespace ToolEntry
