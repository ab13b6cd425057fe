/*
 * Runs a jug through dip, drag, pour and return, with jugFull_ deciding whether a tap dips it or
 * starts a drag. Move hands a probe hit to pour, which empties the jug and sends it home. A
 * batter's visibility is the record of which halves are served. The callbacks fire from actions
 * that capture this, so the object must outlive them.
 */
#include "common/BatterJug.h"

#include <algorithm>

#include "common/DragTool.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"

using namespace engine;

void BatterJug::Attach(const BatterJugParts& parts, const BatterJugRules& rules) {
    parts_ = parts;
    rules_ = rules;
}

bool BatterJug::Touched(Vec2 point) const {
    const Sprite* jug = parts_.jug;
    return jug && DragTool::IsArmed(jug) && jug->getBoundingBox().containsPoint(point);
}

void BatterJug::Tap() {
    Sprite* jug = parts_.jug;
    if (!jug) return;
    if (jugFull_) {
        jug->setTag(DragTool::kDraggedTag);
        return;
    }
    // An empty jug is never dragged: it is dipped.
    DragTool::Disarm(jug);
    jug->setTexture("V4_Make_Cream_Liq_Doyo_3.png");
    // The moves cancel out, 30 down and 30 up, so the jug ends where it was tapped. It is armed
    // before filled runs.
    jug->runAction(Sequence::create(MoveBy::create(0.3f, {0, -30}), CallFunc::create([this] {
                                        if (parts_.jugBatter) parts_.jugBatter->setVisible(true);
                                    }),
                                    EaseBackIn::create(MoveBy::create(0.3f, {0, 30})), CallFunc::create([this] {
                                        parts_.jug->setTexture("V4_Make_Cream_Liq_Doyo_1.png");
                                        jugFull_ = true;
                                        DragTool::Arm(parts_.jug);
                                        if (filled) filled();
                                    })));
}

Sprite* BatterJug::NextHalf() const {
    for (std::size_t i = 0; i < parts_.halves.size() && i < parts_.batters.size(); ++i)
        if (parts_.batters[i] && !parts_.batters[i]->isVisible()) return parts_.halves[i];
    return nullptr;
}

bool BatterJug::Move(Vec2 point) {
    Sprite* jug = parts_.jug;
    if (!DragTool::IsDragged(jug)) return false;
    jug->setPosition(point);
    if (parts_.probe) parts_.probe->setPosition(point + rules_.probeOffset);
    jug->setLocalZOrder(rules_.draggedZ);
    for (std::size_t i = 0; i < parts_.halves.size() && i < parts_.batters.size(); ++i) {
        Sprite* half = parts_.halves[i];
        Sprite* batter = parts_.batters[i];
        if (!half || !batter || batter->isVisible() || !parts_.probe) continue;
        if (!DragTool::Meets(parts_.probe, half->getBoundingBox())) continue;
        pour(i);
        return true;
    }
    return false;
}

void BatterJug::pour(std::size_t half) {
    Sprite* jug = parts_.jug;
    Sprite* batter = parts_.batters[half];
    // Shown at once, still tiny, to claim the half: NextHalf and Move skip it before the batter
    // has grown.
    batter->setVisible(true);
    DragTool::Disarm(jug);
    jug->setTag(DragTool::kIdleTag);
    // From 200 above the batter the jug dips 70 and pours from 130 above, matching the default
    // probe offset.
    jug->setPosition(batter->getPosition() + Vec2(0, 200));
    auto pours = [this, batter] {
        Audio::getInstance()->playEffect("Liquid_Pouring.mp3");
        jugFull_ = false;
        if (parts_.jugBatter) parts_.jugBatter->setVisible(false);
        batter->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.3f, 1)), CallFunc::create([this, batter] {
                                               if (poured) poured(batter);
                                           })));
    };
    auto backHome = [this] {
        // A null batter counts as served, as in NextHalf. After the last pour the jug stays
        // disarmed.
        const bool all = std::all_of(parts_.batters.begin(), parts_.batters.end(),
                                     [](const Sprite* b) { return !b || b->isVisible(); });
        if (!all) DragTool::Arm(parts_.jug);
        if (back) back(all);
    };
    // poured runs before back: the batter grows in 0.3 s, while the jug needs 0.3 + 0.5 s to rise
    // and go home.
    jug->runAction(Sequence::create(DelayTime::create(0.2f), MoveBy::create(0.3f, {0, -70}), CallFunc::create(pours),
                                    MoveBy::create(0.3f, {0, 70}), EaseBackOut::create(MoveTo::create(0.5f, rules_.rest)),
                                    CallFunc::create(backHome)));
}

// After a pour the drag tag is already gone, so the touch's end returns false and leaves the
// homeward moves alone. A jug let go early stays full.
bool BatterJug::Release() {
    Sprite* jug = parts_.jug;
    if (!DragTool::IsDragged(jug)) return false;
    jug->setTag(DragTool::kIdleTag);
    jug->setPosition(rules_.releasedAt);
    if (parts_.probe) parts_.probe->setPosition(LevelFrame::kParkingPosition);
    return true;
}
