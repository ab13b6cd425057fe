/*
 * Slides tools into place by giving each matching table row its own action on its own node, so the
 * rows run side by side. Enter picks rows by phase and step and leaves the motion to Bring;
 * EnterGroup picks them by group, builds a sequence per row, and also decides when the group's
 * ready step fires. Rows with a null node are skipped and not counted.
 */
#include "common/ToolEntry.h"

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Node.h"

using namespace engine;

namespace ToolEntry {

// With no tool nothing runs, so arrived is not called either.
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

namespace ToolEntry {

namespace {
ActionInterval* Eased(GroupMove::Ease ease, ActionInterval* move) {
    switch (ease) {
        case GroupMove::Ease::BackOut: return EaseBackOut::create(move);
        case GroupMove::Ease::BackIn: return EaseBackIn::create(move);
        case GroupMove::Ease::Linear: break;
    }
    return move;
}
}  // namespace

int EnterGroup(std::span<const GroupMove> moves, std::span<const GroupReady> readies, int group, const char* sound) {
    if (sound) Audio::getInstance()->playEffect(sound);
    const GroupReady* ready = nullptr;
    // The search does not stop at a match, so with duplicate entries for a group the last one
    // wins.
    for (const GroupReady& r : readies)
        if (r.group == group) ready = &r;
    const bool readyOnArrival = ready && ready->ready && !ready->waitOn;

    // The move that ends last carries the ready step.
    const GroupMove* last = nullptr;
    for (const GroupMove& m : moves) {
        if (m.group != group || !m.node) continue;
        // A 1 s move after a 0.5 s delay ends at 1.5 s and ties with an undelayed 1.5 s move; >=
        // gives the tie to the later row.
        if (!last || m.delay + m.seconds >= last->delay + last->seconds) last = &m;
    }

    int moved = 0;
    for (const GroupMove& m : moves) {
        if (m.group != group || !m.node) continue;
        std::vector<FiniteTimeAction*> steps;
        if (m.delay > 0) steps.push_back(DelayTime::create(m.delay));
        steps.push_back(Eased(m.ease, MoveTo::create(m.seconds, m.to)));
        if (m.arrived) steps.push_back(CallFunc::create(m.arrived));
        // Rows are compared by address, so only one sequence carries ready, after that row's own
        // arrived.
        if (readyOnArrival && &m == last) steps.push_back(CallFunc::create(ready->ready));
        m.node->runAction(Sequence::create(steps));
        ++moved;
    }
    // A waitOn node runs the ready step even if no row moved; without one, a group with no moves
    // has no arrival to wait for, so ready runs at once.
    if (ready && ready->ready && ready->waitOn)
        ready->waitOn->runAction(Sequence::create(DelayTime::create(ready->wait), CallFunc::create(ready->ready)));
    else if (readyOnArrival && !last)
        ready->ready();
    return moved;
}

}  // namespace ToolEntry
