#include "common/ToolEntry.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Node.h"

using namespace engine;

namespace ToolEntry {

void Bring(Node* tool, Vec2 home, std::function<void()> arrived) {
    if (!tool) return;
    auto* move = EaseBackOut::create(MoveTo::create(0.5f, home));
    if (arrived)
        tool->runAction(Sequence::create(move, CallFunc::create(std::move(arrived))));
    else
        tool->runAction(move);
}

int Enter(std::span<const ToolEntryRow> table, int phase, int step) {
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    int moved = 0;
    for (const ToolEntryRow& row : table) {
        if (row.phase != phase || row.step != step || !row.tool) continue;
        Bring(row.tool, row.home, row.arrived);
        ++moved;
    }
    return moved;
}

}  // namespace ToolEntry
