// Phase 4 of level 2: the chosen mould slides in, the juice of every chosen fruit is poured from
// its jug into the three cavities as stacked layers (a full cavity is saved as "Candy%d.png"),
// the cap goes back on, three sticks go in, the mould freezes for 10 s and three candies come
// out, of which the player picks one.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "common/SnapshotFile.h"
#include "common/StickDrop.h"
#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/ProgressTimer.h"
#include "engine/textures/Texture2D.h"
#include "levels/level2_fruitcandy/View2_MakeCandy.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using LayoutTable::Design;
using LayoutTable::PositionOf;

namespace {

constexpr int kCavities = V2MouldPhase::kCavities;

// The mould by shape 1..3; cavities, caps and half sticks in the mould layers' own space, the
// candy stick in the candy's.
struct ShapeRow {
    // Design coordinates, which the code sends through Design before moving a node there; the
    // three mould layers share this one point and are always moved together.
    Vec2 mould;
    Vec2 cap;
    Vec2 cavities[kCavities];
    // Centres of the hit areas over the cavity tops, in design coordinates of the view rather than
    // in mould space, so they do not follow when the mould moves.
    Vec2 probes[kCavities];
    Vec2 halfSticks[kCavities];
    Vec2 candyStick;
    float candyStickScaleY;
};
// Indexed by shape minus 1. Changing a mould's place here means changing its probes too, since
// nothing derives one from the other.
constexpr ShapeRow kShapes[3] = {
    {{384, 513}, {225, 227}, {{75, 126}, {224, 126}, {370, 126}}, {{233, 615}, {383, 615}, {533, 615}},
     {{76, 265}, {223, 265}, {373, 264}}, {77, 167}, 1},
    {{384, 477}, {193, 131}, {{65, 75}, {192, 75}, {320, 75}}, {{259, 532}, {386, 532}, {511, 532}},
     {{66, 167}, {193, 168}, {317, 168}}, {64, 123}, 0.5f},
    {{384, 513}, {228, 222}, {{77, 120}, {227, 120}, {376, 120}}, {{235, 612}, {386, 612}, {535, 612}},
     {{77, 259}, {227, 259}, {375, 259}}, {76, 150}, 1},
};

// Jug homes by the number of chosen fruits.
const std::vector<Vec2> kJugHomes[V2MouldPhase::kMaxJugs] = {
    {{395, 812}},
    {{237, 797}, {524, 794}},
    {{167, 802}, {387, 802}, {611, 802}},
    {{104, 802}, {295, 802}, {480, 802}, {666, 802}},
};

// Design coordinates. The sticks wait 800 to the right of these until tapCap brings them in, and a
// missed stick returns here.
constexpr Vec2 kStickHomes[kCavities] = {{232, 830}, {381, 830}, {528, 830}};
constexpr Vec2 kCandyPlaces[kCavities] = {{384, 765}, {187, 496}, {533, 500}};
constexpr Vec2 kChosenCandy{359, 568};
constexpr Vec2 kFreezerHome{383, 585};
constexpr Vec2 kDoorHome{112, 553};
constexpr Vec2 kMouldWaiting{150, 457};
constexpr Vec2 kMouldInFreezer{287, 530};
constexpr Rect kFreezerMouth{213, 585, 70, 50};  // raw layer-space numbers
// The pour probe trails the finger down to where the stream meets a cavity's top.
constexpr Vec2 kPourProbeOffset{-70, -170};
// The foam of cavity n carries tag 2000 + n, so 2001 to 2003; cavityFull sets the tag and Save
// finds the foam by it.
constexpr int kFoamTagBase = 2000;
constexpr float kFillSeconds = 3;
const StickDropRules kStickRules{};  // 30 above the finger, a 65-high jump, home in 0.2 s

// Fills up to two numbers into a file name pattern. A pattern with one %d ignores b, and a result
// longer than 63 characters is cut off.
std::string Name(const char* pattern, int a, int b = 0) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

std::string CandyFile(int cavity) {
    char name[32];
    std::snprintf(name, sizeof name, "Candy%d.png", cavity);
    return name;
}

// Width 0 is the mark that cavityFull leaves on a finished cavity. A missing probe counts as full
// too, so that it cannot keep the pouring stage from ending.
bool Full(const Sprite* probe) { return !probe || probe->getScaleX() == 0; }

}  // namespace

// Collects every node as a row, lets LayoutTable::Build create them in one go, and only then
// starts actions and attaches the cavities and the freezer, because those need the sprite pointers
// that Build fills in. Each parent's row stands before the rows of its children.
void View2_MakeCandy::buildMouldPhase() {
    using LayoutTable::In;
    using LayoutTable::Row;
    // A selection outside 1..3 falls back to mould 1, which keeps the kShapes index within the
    // table. The global itself is left as it was; the rest of the phase reads moulds.shape.
    const int g = V2_WhichGlassSelect >= 1 && V2_WhichGlassSelect <= 3 ? V2_WhichGlassSelect : 1;
    if (g != V2_WhichGlassSelect) log("View2_MakeCandy: no mould %d; mould 1 instead", V2_WhichGlassSelect);
    moulds.shape = g;
    const ShapeRow& shape = kShapes[g - 1];
    moulds.capPosition = shape.cap;
    for (int a = 0; a < kCavities; ++a) moulds.cavityPoints[a] = shape.cavities[a];

    std::deque<std::string> names;  // the rows point into these; a deque never moves them
    // The returned pointer is good only while names lives, so the rows must be used up before this
    // function returns.
    auto keep = [&names](std::string name) { return names.emplace_back(std::move(name)).c_str(); };

    std::vector<Row> rows;
    // One image per cavity, all at the same point, 800 left of the mould's place. At z 10 they lie
    // between the freezer door's two depths, 5 when open and 15 when shut.
    for (int a = 0; a < kCavities; ++a)
        rows.push_back({.file = keep(Name("V2_GlassForLiqDrop_%d_%d.png", g, a + 1)), .sprite = &moulds.mouldLayers[a],
                        .at = shape.mould - Vec2(800, 0), .z = 10, .opacity = DragTool::kUsed});
    // The cap hangs on the third layer, so it travels with the mould and its positions are in
    // mould space, without Design.
    rows.push_back({.file = keep(Name("V2_GlassForLiqDrop_Cap_%d.png", g)), .sprite = &moulds.cap,
                    .parent = &moulds.mouldLayers[2], .place = In::Parent, .at = shape.cap, .z = 15,
                    .opacity = DragTool::kUsed});
    const char* candyImage = keep(Name("V2_Shape_Juice_Fruite_%d_%d.png", g, 1));
    for (int a = 0; a < kCavities; ++a) {
        rows.push_back({.file = candyImage, .sprite = &moulds.candies[a], .at = kCandyPlaces[a], .z = 20,
                        .visible = false});
        rows.push_back({.file = "V1_Candy_Stick.png", .parent = &moulds.candies[a], .place = In::Parent,
                        .at = shape.candyStick, .z = -1});
        rows.push_back({.file = "CandyMagicParticle.plist", .particle = &moulds.candyParticles[a],
                        .parent = &moulds.candies[a], .place = In::ParentCentre, .z = -1});
    }
    // Invisible targets used twice: first to tell which cavity the stream is over, later as the
    // places where the sticks must land.
    for (int a = 0; a < kCavities; ++a)
        rows.push_back({.file = "Dummy.png", .sprite = &moulds.probes[a], .at = shape.probes[a], .z = -1, .visible = false});
    // Children of the third mould layer, hidden until stickLanded shows them, so that the inserted
    // sticks move, shrink and vanish together with the mould.
    for (int a = 0; a < kCavities; ++a)
        rows.push_back({.file = "V1_Candy_Kulfi_Half_Strick.png", .sprite = &moulds.halfSticks[a],
                        .parent = &moulds.mouldLayers[2], .place = In::Parent, .at = shape.halfSticks[a], .z = 15,
                        .visible = false});
    for (int a = 0; a < kCavities; ++a)
        rows.push_back({.file = "V1_Candy_Kulfi_Big_Strick.png", .sprite = &moulds.bigSticks[a],
                        .at = kStickHomes[a] + Vec2(800, 0), .z = 10});
    rows.push_back({.file = "Dummy.png", .sprite = &moulds.pourProbe, .place = In::Parent,
                    .at = LevelFrame::kParkingPosition, .z = -1});

    // Capped at the number of jugs the arrays and kJugHomes have room for. With no fruit the loop
    // below does not run, so kJugHomes is never indexed with -1.
    const int fruits = std::min(CountNoOfFruitSelected, V2MouldPhase::kMaxJugs);
    int jugs = 0;
    for (int k = 1; k <= fruits; ++k) {
        // The selection is read from index 1 on, unlike the jug arrays, which start at 0.
        const int fruit = V2_SelectedFruit[k];
        if (fruit < 1 || fruit > 8) {
            log("View2_MakeCandy: jug %d has no fruit (%d); left out", k, fruit);
            continue;
        }
        moulds.jugFruits[jugs] = fruit;
        // Jugs are packed without gaps, but the home follows the fruit's place in the selection.
        // With three fruits of which the second is invalid, jugs[0] stands at x 167 and jugs[1] at
        // x 611, and the middle place stays empty.
        moulds.jugHomes[jugs] = kJugHomes[fruits - 1][std::size_t(k - 1)];
        rows.push_back({.file = "V2_Jug_1.png", .sprite = &moulds.jugs[jugs], .at = moulds.jugHomes[jugs] + Vec2(0, 800)});
        rows.push_back({.file = "V2_Jug_2.png", .parent = &moulds.jugs[jugs], .place = In::ParentCentre});
        rows.push_back({.file = keep(Name("V2_Jug_Juice_%d.png", fruit)), .parent = &moulds.jugs[jugs],
                        .place = In::ParentCentre, .z = -1});
        // Turned by 90 because mouldTouchBegan tilts the jug by -90: the two cancel out, and the
        // stream hangs upright while pouring.
        rows.push_back({.file = keep(Name("V2_Juice_Drop_Anim_%d_%d.png", fruit, 1)), .sprite = &moulds.pourStreams[jugs],
                        .parent = &moulds.jugs[jugs], .place = In::ParentCentre, .at = {-130, 65}, .visible = false,
                        .rotation = 90});
        ++jugs;
    }
    // Counts only the jugs really added; every later loop over the jugs stops here, so the unused
    // array entries are not touched.
    moulds.jugCount = jugs;

    rows.push_back({.file = "V2_Cabdy_Machine.png", .sprite = &moulds.freezerBody, .at = kFreezerHome + Vec2(800, 0)});
    rows.push_back({.file = "FreeStarParticle.plist", .particle = &moulds.freeStar, .at = {355, 891}, .z = 50});
    rows.push_back({.file = "V2_Candy_Machine_Door_Close.png", .sprite = &moulds.freezerDoor,
                    .at = kDoorHome + Vec2(800, 0), .z = 5, .opacity = DragTool::kUsed});
    rows.push_back({.file = "Freez_snow.png", .sprite = &moulds.snowStar, .at = {359, 874}, .z = 10, .visible = false});
    rows.push_back({.file = "FreezSnowParticle.plist", .particle = &moulds.snowParticle, .at = {280, 593}, .z = 50});
    LayoutTable::Build(this, rows);

    for (Sprite* probe : moulds.probes)
        if (probe) probe->setScaleX(5);  // a 50 x 10 probe over the cavity's top
    // Only shape 2 has a stick scale other than 1. The cast picks the stick out of the candy's
    // children and passes over the particle system.
    for (int a = 0; a < kCavities; ++a) {
        if (moulds.candies[a] && shape.candyStickScaleY != 1)
            for (Node* child : moulds.candies[a]->getChildren())
                if (auto* stick = dynamic_cast<Sprite*>(child)) stick->setScaleY(shape.candyStickScaleY);
        // All three stacks get the address of the same layerDepth, so the depth runs on from
        // cavity to cavity instead of starting afresh in each.
        moulds.cavities[a].Attach(moulds.mouldLayers[a], shape.cavities[a], &layerDepth, kFillSeconds);
    }

    // The cap flies off as the mould comes in.
    if (moulds.cap) {
        // The mould lands after 0.5 s; the cap waits until 1.0 s, lifts by 150 in 0.3 s and leaves
        // to the right in another 0.3 s. It stays out there until cavityFull calls it back.
        const Vec2 cap = moulds.capPosition;
        moulds.cap->runAction(Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.3f, cap + Vec2(0, 150)),
                                               MoveTo::create(0.3f, cap + Vec2(800, 150))));
    }
    for (int k = 0; k < jugs; ++k) {
        // The two frames loop for as long as the stream exists, even while hidden; pouring only
        // switches its visibility.
        if (Sprite* stream = moulds.pourStreams[k]) {
            const int fruit = moulds.jugFruits[k];
            if (Animation* frames = Animation::createWithSpriteFiles(
                    {Name("V2_Juice_Drop_Anim_%d_%d.png", fruit, 1), Name("V2_Juice_Drop_Anim_%d_%d.png", fruit, 2)}, 0.1f))
                stream->runAction(RepeatForever::create(Animate::create(frames)));
        }
        // Starts 0.5 s late, so the jugs come down just as the mould has arrived.
        if (moulds.jugs[k])
            moulds.jugs[k]->runAction(Sequence::create(
                DelayTime::create(0.5f), EaseBackOut::create(MoveTo::create(0.5f, Design(moulds.jugHomes[k])))));
    }
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    // The hint hangs on each layer's own sequence, so it still comes when one of the images is
    // missing.
    for (Sprite* layer : moulds.mouldLayers)
        if (layer)
            layer->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design(shape.mould))),
                                              CallFunc::create([this] { CallHandIndication(1); })));

    // 270 and 90 degrees make a full turn in 1 s, followed by a 0.5 s rest, so each round ends at
    // the angle it began with.
    if (moulds.snowStar)
        moulds.snowStar->runAction(RepeatForever::create(
            Sequence::create(RotateBy::create(0.5f, 270), RotateBy::create(0.5f, 90), DelayTime::create(0.5f))));
    FreezerRules rules;
    rules.doorOpenImage = "V2_Candy_Machine_Door_Open.png";
    rules.doorClosedImage = "V2_Candy_Machine_Door_Close.png";
    // Must follow Build, as the freezer is handed the pointers themselves, not the places where
    // they will be stored.
    moulds.freezer.Attach({moulds.freezerDoor, moulds.snowStar, moulds.snowParticle, moulds.freeStar, background}, rules);
}

// currentJug counts from 1, with 0 for none, while the array counts from 0. It keeps its value
// after a jug is put down, so a result here does not mean that a jug is in hand; callers also
// check jugHeld or the drag tag.
Sprite* View2_MakeCandy::currentJugSprite() const {
    const int k = moulds.currentJug - 1;
    return k >= 0 && k < moulds.jugCount ? moulds.jugs[k] : nullptr;
}

// --- touches ----------------------------------------------------------------------------------

void View2_MakeCandy::mouldTouchBegan() {
    // jugHeld stays set during the 0.3 s flight home as well, so no other jug can be taken until
    // the last one has landed.
    if (!moulds.jugHeld) {
        for (int k = 0; k < moulds.jugCount; ++k) {
            Sprite* jug = moulds.jugs[k];
            if (!jug || !DragTool::IsArmed(jug) || !jug->getBoundingBox().containsPoint(touchPoint)) continue;
            TapSound();
            HideIndication();
            moulds.jugHeld = true;
            moulds.currentJug = k + 1;
            // The tag is what the move and end handlers test, so it decides whether the jug still
            // follows the finger; jugHeld alone does not.
            jug->setTag(DragTool::kDraggedTag);
            jug->setRotation(-90);
            // Lifts the jug above the other jugs while it is carried; mouldTouchEnded sets it back
            // to 1 on landing.
            jug->setLocalZOrder(10);
            break;
        }
    }
    if (moulds.cap && moulds.mouldLayers[0] && DragTool::IsArmed(moulds.cap)) {
        // The cap's box is in mould space, so the touch must be converted first. The first layer
        // can stand in for the cap's real parent, the third, as long as all layers lie at the same
        // point.
        const Vec2 inMould = moulds.mouldLayers[0]->convertToNodeSpace(convertToWorldSpace(touchPoint));
        if (moulds.cap->getBoundingBox().containsPoint(inMould)) tapCap();
    }
    if (!moulds.stickHeld) {
        for (int k = 0; k < kCavities; ++k) {
            if (DragTool::PickUp(moulds.bigSticks[k], touchPoint, hintHand)) {
                HideIndication();
                // Counted from 1 like currentJug; the handlers subtract 1 again and check the
                // range before they use it.
                moulds.currentStick = k + 1;
                moulds.stickHeld = true;
                break;
            }
        }
    }
    // Two conditions guard the door: the freezer must be enabled and the door armed. They are set
    // by separate steps, and a tap before both are done is ignored.
    if (moulds.freezer.Enabled() && moulds.freezerDoor && DragTool::IsArmed(moulds.freezerDoor) &&
        moulds.freezerDoor->getBoundingBox().containsPoint(touchPoint))
        tapFreezerDoor();
    // The first layer stands for the whole mould: it alone is armed, tagged and hit-tested, and
    // the other two are moved along with it.
    if (Sprite* first = moulds.mouldLayers[0];
        first && DragTool::IsArmed(first) && first->getBoundingBox().containsPoint(touchPoint)) {
        TapSound();
        first->setTag(DragTool::kDraggedTag);
        HideIndication();
    }
    for (int k = 0; k < kCavities; ++k) {
        Sprite* candy = moulds.candies[k];
        // The candies exist from the start but are invisible until unmould, so the visibility test
        // is what keeps them from being chosen too early.
        if (candy && candy->isVisible() && DragTool::IsArmed(candy) && candy->getBoundingBox().containsPoint(touchPoint)) {
            chooseCandy(k + 1);
            break;
        }
    }
}

void View2_MakeCandy::mouldTouchMoved() {
    Sprite* jug = currentJugSprite();
    // jug can be null here, so this relies on IsDragged answering false for a null sprite.
    if (moulds.jugHeld && DragTool::IsDragged(jug)) {
        jug->setPosition(touchPoint);
        // Cavity number from 1, or 0 for none; the search ends at the first hit. With shape 1 and
        // no screen scaling, a finger at (453, 785) puts the probe at (383, 615), right on cavity
        // 2, so hit becomes 2.
        int hit = 0;
        if (moulds.pourProbe) {
            moulds.pourProbe->setPosition(touchPoint + kPourProbeOffset);
            for (int a = 0; a < kCavities && hit == 0; ++a)
                if (moulds.probes[a] && DragTool::Meets(moulds.pourProbe, moulds.probes[a]->getBoundingBox())) hit = a + 1;
        }
        // A running pour goes on over any cavity; it stops only off them all.
        if (hit != 0 && !moulds.pouring)
            startPour(hit);
        else if (hit == 0 && moulds.pouring)
            stopPour();
    }

    const int s = moulds.currentStick - 1;
    // Each stick is paired with the probe of the same index, so it fits only its own cavity.
    if (moulds.stickHeld && s >= 0 && s < kCavities)
        StickDrop::Carry(moulds.bigSticks[s], touchPoint, moulds.probes[s], kStickRules, [this, s] { stickLanded(s + 1); });

    Sprite* first = moulds.mouldLayers[0];
    if (DragTool::IsDragged(first)) {
        for (Sprite* layer : moulds.mouldLayers)
            if (layer) layer->setPosition(touchPoint);
        if (DragTool::Drop(first, kFreezerMouth)) mouldIntoFreezer();
    }
}

// Sends home whatever was let go short of its goal. Each branch tests its held flag or drag tag
// first, so a jug that cavityFull has already released is not pulled back down by the finger
// lifting.
void View2_MakeCandy::mouldTouchEnded() {
    Sprite* jug = currentJugSprite();
    if (moulds.jugHeld && DragTool::IsDragged(jug)) {
        // The check matters before the first pour: currentCavity may not yet name a cavity, and
        // the index would be -1.
        if (moulds.pouring) moulds.cavities[moulds.currentCavity - 1].Stop();
        Audio::getInstance()->stopEffect(moulds.pourSoundId);
        if (Sprite* stream = moulds.pourStreams[moulds.currentJug - 1]) stream->setVisible(false);
        moulds.pouring = false;
        if (moulds.pourProbe) moulds.pourProbe->setPosition(LevelFrame::kParkingPosition);
        // Cleared at once so that further moves no longer drag the jug, whereas jugHeld is cleared
        // only on landing, to block a new pick-up during the flight.
        jug->setTag(DragTool::kIdleTag);
        jug->runAction(Sequence::create(Spawn::create(MoveTo::create(0.3f, Design(moulds.jugHomes[moulds.currentJug - 1])),
                                                      RotateTo::create(0.3f, 0)),
                                        CallFunc::create([this, jug] {
                                            jug->setLocalZOrder(1);
                                            moulds.jugHeld = false;
                                        })));
    }

    const int s = moulds.currentStick - 1;
    if (moulds.stickHeld && s >= 0 && s < kCavities)
        StickDrop::Miss(moulds.bigSticks[s], Design(kStickHomes[s]), kStickRules, [this] { moulds.stickHeld = false; });

    if (Sprite* first = moulds.mouldLayers[0]; DragTool::IsDragged(first)) {
        first->setTag(DragTool::kIdleTag);
        // Released outside the freezer's mouth, the mould jumps straight back to its waiting
        // place, without an animation.
        for (Sprite* layer : moulds.mouldLayers)
            if (layer) layer->setPosition(Design(kMouldWaiting));
    }
}

// --- pouring: the stacked juice layers -----------------------------------------------------------------

void View2_MakeCandy::startPour(int cavity) {
    // Expects a held jug, since currentJug - 1 is used as an index below; mouldTouchMoved calls
    // this only while one is dragged.
    moulds.currentCavity = cavity;
    Audio* audio = Audio::getInstance();
    // The sound loops, so the old one must be stopped before its id is overwritten; afterwards
    // nothing could stop it.
    audio->stopEffect(moulds.pourSoundId);
    moulds.pourSoundId = audio->playEffect("pour_water.mp3", true);
    if (Sprite* stream = moulds.pourStreams[moulds.currentJug - 1]) stream->setVisible(true);
    moulds.pouring = true;
    const int fruit = moulds.jugFruits[moulds.currentJug - 1];
    // The layer's picture depends on both mould and fruit: shape 2 with fruit 5 gives
    // "V2_Shape_Juice_Fruite_2_5.png". The callback keeps its own copy of the cavity number, so a
    // later change of currentCavity does not affect it.
    moulds.cavities[cavity - 1].Start(Name("V2_Shape_Juice_Fruite_%d_%d.png", moulds.shape, fruit),
                                      [this, cavity] { cavityFull(cavity); });
}

// Ends the stream while the jug stays in hand, so moving back over a cavity can start a new pour.
// Letting go of the jug is handled by mouldTouchEnded instead.
void View2_MakeCandy::stopPour() {
    if (moulds.currentCavity >= 1) moulds.cavities[moulds.currentCavity - 1].Stop();
    Audio::getInstance()->stopEffect(moulds.pourSoundId);
    if (Sprite* stream = moulds.pourStreams[moulds.currentJug - 1]) stream->setVisible(false);
    moulds.pouring = false;
}

// Runs when a stack reports its cavity full. It finishes that cavity, and only when no open cavity
// is left does it clear the jugs away and bring back the cap.
void View2_MakeCandy::cavityFull(int cavity) {
    Audio::getInstance()->stopEffect(moulds.pourSoundId);
    const int fruit = moulds.currentJug >= 1 ? moulds.jugFruits[moulds.currentJug - 1] : 1;
    // The foam takes the depth as it is now: it lies in front of the next layer poured anywhere.
    moulds.cavities[cavity - 1].AddFoam(Name("V2_TOP_Juice_Friot_%d_%d.png", moulds.shape, fruit), kFoamTagBase + cavity,
                                        moulds.cavityPoints[cavity - 1], layerDepth);
    // Must come after AddFoam, because Save looks the foam up by its tag.
    Save(cavity);
    Sprite* probe = moulds.probes[cavity - 1];
    // Has to come before the probe is parked, or the success effect would appear at the parking
    // position.
    successAt(PositionOf(probe));
    if (probe) {
        // Parked and flat: the cavity is full and out of the pour test.
        probe->setPosition(LevelFrame::kParkingPosition);
        probe->setScaleX(0);
    }
    for (Sprite* p : moulds.probes)
        if (!Full(p)) return;

    // The pouring flag stays set, as the held jug's pour ended with the cavity.
    moulds.jugHeld = false;
    if (Sprite* jug = currentJugSprite()) jug->setTag(DragTool::kIdleTag);
    if (moulds.currentJug >= 1)
        if (Sprite* stream = moulds.pourStreams[moulds.currentJug - 1]) stream->setVisible(false);
    for (int k = 0; k < moulds.jugCount; ++k) {
        Sprite* jug = moulds.jugs[k];
        if (!jug) continue;
        DragTool::Disarm(jug);
        // Relative to where each jug is now, so the one still in hand leaves from under the
        // finger.
        jug->runAction(EaseBackIn::create(MoveTo::create(0.5f, jug->getPosition() + Vec2(0, 800))));
    }
    const ShapeRow& shape = kShapes[moulds.shape - 1];
    // Puts the probes back over the cavities as targets for the sticks. Their width stays 0, so
    // the cavities still count as full.
    for (int a = 0; a < kCavities; ++a)
        if (moulds.probes[a]) moulds.probes[a]->setPosition(Design(shape.probes[a]));
    // The cap returns to 150 above its seat and is armed only on arrival, so a tap cannot catch it
    // in flight.
    if (moulds.cap)
        moulds.cap->runAction(Sequence::create(
            DelayTime::create(0.5f), EaseBackOut::create(MoveTo::create(0.5f, moulds.capPosition + Vec2(0, 150))),
            CallFunc::create([this] {
                DragTool::Arm(moulds.cap);
                CallHandIndication(2);
            })));
}

// Writes the poured layers of one cavity to its candy file and shows that picture on the matching
// candy. cavity counts from 1; candyPaths is indexed by it directly, the other arrays by cavity -
// 1.
void View2_MakeCandy::Save(int cavity) {
    if (cavity < 1 || cavity > kCavities) {
        log("View2_MakeCandy: no cavity %d to save", cavity);
        return;
    }
    // The candy is read back by name: the cache must not hand out an earlier play's picture.
    Director::getInstance()->getTextureCache()->removeAllTextures();
    JuiceStack& stack = moulds.cavities[cavity - 1];
    const std::string file = CandyFile(cavity);
    Node* foam = moulds.mouldLayers[cavity - 1] ? moulds.mouldLayers[cavity - 1]->getChildByTag(kFoamTagBase + cavity)
                                                : nullptr;
    bool saved = false;
    // Without a single poured layer there is nothing to draw and no size for the picture; saved
    // stays false and the failure branch below runs.
    if (ProgressTimer* newest = stack.Newest()) {
        // Drawn at cavity 1's place, half the picture's size in from its corner.
        stack.MoveLayers(moulds.cavityPoints[0]);
        if (foam) foam->setVisible(false);
        std::vector<Node*> nodes = stack.LayersNewestFirst();
        // The foam is added even when none was found, so the list can end in a null entry.
        nodes.push_back(foam);
        saved = SnapshotFile::Write(nodes, newest->getContentSize(), file);
        // Undoes the move whether or not the file was written, so the mould on screen keeps its
        // juice in the right cavity.
        stack.MoveLayers(moulds.cavityPoints[cavity - 1]);
        if (foam) foam->setVisible(true);
    }
    Sprite* candy = moulds.candies[cavity - 1];
    if (!saved) {
        // An earlier play's file must not stand in for this candy.
        SnapshotFile::Remove(file);
        candyPaths[cavity].clear();
        log("View2_MakeCandy: %s not saved; candy %d keeps its mould's picture", file.c_str(), cavity);
        return;
    }
    // Recorded before the candy is checked, so the path is kept even when there is no sprite to
    // show it on.
    candyPaths[cavity] = SnapshotFile::PathOf(file);
    if (!candy) return;
    // Taken now, before the texture changes, so that the packaged picture can be restored if the
    // saved file cannot be shown 0.5 s later.
    const std::string packaged = candy->getResourceName();
    candy->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([candy, file, packaged] {
                                          if (!SnapshotFile::Show(candy, file)) candy->setTexture(packaged);
                                      })));
}

// --- cap and sticks --------------------------------------------------------------------------------

void View2_MakeCandy::tapCap() {
    // Disarmed first, so that a second tap during the 0.3 s closing move does nothing.
    DragTool::Disarm(moulds.cap);
    TapSound();
    HideIndication();
    for (int k = 0; k < kCavities; ++k)
        if (Sprite* stick = moulds.bigSticks[k]) stick->runAction(EaseBackOut::create(MoveTo::create(0.3f, Design(kStickHomes[k]))));
    moulds.cap->runAction(Sequence::create(MoveTo::create(0.3f, moulds.capPosition),
                                           CallFunc::create([this] { CallHandIndication(3); })));
}

void View2_MakeCandy::stickLanded(int k) {
    // The loose stick only turns transparent; the half stick in the mould takes its place.
    if (Sprite* stick = moulds.bigSticks[k - 1]) stick->setOpacity(0);
    moulds.stickHeld = false;
    if (moulds.halfSticks[k - 1]) moulds.halfSticks[k - 1]->setVisible(true);
    successAt(PositionOf(moulds.probes[k - 1]));
    // The mould leaves only once all three half sticks are showing; until then each landing ends
    // here.
    for (Sprite* half : moulds.halfSticks)
        if (!half || !half->isVisible()) return;

    // The layers shrink to 0.7 only after they have left the screen, so the change is not seen.
    // They keep that size for the freezer.
    for (Sprite* layer : moulds.mouldLayers)
        if (layer)
            layer->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(1.0f, layer->getPosition() - Vec2(1000, 0))),
                                              CallFunc::create([layer] { layer->setScale(0.7f); })));
    // Door and body wait 1.0 s for the mould to leave, then slide in together by 1.5 s. The door
    // is armed here and the freezer enabled in the body's sequence; a tap needs both.
    if (moulds.freezerDoor)
        moulds.freezerDoor->runAction(Sequence::create(DelayTime::create(1.0f),
                                                       EaseBackOut::create(MoveTo::create(0.5f, Design(kDoorHome))),
                                                       CallFunc::create([this] { DragTool::Arm(moulds.freezerDoor); })));
    if (moulds.freezerBody)
        moulds.freezerBody->runAction(Sequence::create(DelayTime::create(1.0f),
                                                       EaseBackOut::create(MoveTo::create(0.5f, Design(kFreezerHome))),
                                                       CallFunc::create([this] {
                                                           moulds.freezer.Enable();
                                                           CallHandIndication(5);
                                                       })));
}

// --- the freezer -------------------------------------------------------------------------------------

void View2_MakeCandy::tapFreezerDoor() {
    TapSound();
    // One tap, one action: the door stays disarmed until a later step arms it again, such as the
    // mould reaching its place in mouldIntoFreezer.
    DragTool::Disarm(moulds.freezerDoor);
    HideIndication();
    switch (moulds.freezer.NextCase()) {
        case Freezer::DoorCase::Closing:
            // Shut over the mould; open, it lies behind it.
            moulds.freezerDoor->setLocalZOrder(15);
            moulds.freezer.CloseDoor([this] { CallHandIndication(5); });
            break;
        case Freezer::DoorCase::FirstOpening:
            // Depth 5 puts the open door behind the mould layers at 10, so that the mould can be
            // dragged in front of it.
            moulds.freezerDoor->setLocalZOrder(5);
            moulds.freezer.OpenDoor();
            for (Sprite* layer : moulds.mouldLayers)
                if (layer)
                    layer->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design(kMouldWaiting))),
                                                      CallFunc::create([this] {
                                                          CallHandIndication(6);
                                                          // Armed only when the mould has arrived, so it
                                                          // cannot be grabbed while sliding in. Arming the
                                                          // first layer is enough, since the drag goes through
                                                          // it.
                                                          DragTool::Arm(moulds.mouldLayers[0]);
                                                      })));
            break;
        case Freezer::DoorCase::Unmoulding: unmould(); break;
    }
}

void View2_MakeCandy::mouldIntoFreezer() {
    // Moves the mould from where it was dropped to its exact place inside. Only then can the door
    // be tapped again, so it cannot shut on a mould still moving.
    for (Sprite* layer : moulds.mouldLayers)
        if (layer)
            layer->runAction(Sequence::create(MoveTo::create(0.3f, Design(kMouldInFreezer)), CallFunc::create([this] {
                                                  moulds.freezer.Enable();
                                                  CallHandIndication(5);
                                                  DragTool::Arm(moulds.freezerDoor);
                                              })));
}

void View2_MakeCandy::unmould() {
    moulds.freezerDoor->setLocalZOrder(5);
    moulds.freezer.Unmould();
    // Hidden, not removed: the first layer still has to run the delayed success action below.
    for (Sprite* layer : moulds.mouldLayers)
        if (layer) layer->setVisible(false);
    for (int k = 0; k < kCavities; ++k) {
        Sprite* candy = moulds.candies[k];
        if (!candy) continue;
        if (moulds.candyParticles[k]) moulds.candyParticles[k]->resetSystem();
        candy->setVisible(true);
        // Starting from nothing, each candy makes one full turn (2 x 180 degrees in 0.4 s) while
        // growing to full size in 0.5 s.
        candy->setScale(0);
        candy->runAction(Repeat::create(RotateBy::create(0.2f, 180), 2));
        candy->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)));
    }
    // The hidden layer serves as a timer here; 0.7 s lets the candies finish growing before the
    // success effect at the centre of the screen.
    if (Sprite* first = moulds.mouldLayers[0])
        first->runAction(Sequence::create(DelayTime::create(0.7f), CallFunc::create([this] {
                                              const Size win = Director::getInstance()->getWinSize();
                                              successAt(Vec2(win.width / 2, win.height / 2));
                                          })));
}

// k counts from 1 and must name an existing candy, as the pointer is used unchecked;
// mouldTouchBegan has tested it before calling.
void View2_MakeCandy::chooseCandy(int k) {
    TapSound();
    Sprite* chosen = moulds.candies[k - 1];
    chosen->runAction(Sequence::create(EaseBackIn::create(ScaleTo::create(0.3f, 0.9f)), ScaleTo::create(0.3f, 1.0f)));
    if (nextButton) nextButton->setVisible(true);
    Tool_Complete_Particle(Vec2::ZERO, true, false);  // "cheer.mp3" and the confetti
    V2_WhichDoneCandySelect = k;
    // Includes the chosen candy: all three shrink away in 0.2 s and are disarmed, so the choice
    // cannot be changed.
    for (int i = 0; i < kCavities; ++i) {
        if (Sprite* candy = moulds.candies[i]) {
            DragTool::Disarm(candy);
            candy->runAction(EaseBackIn::create(ScaleTo::create(0.2f, 0.0f)));
        }
        if (moulds.candyParticles[i]) moulds.candyParticles[i]->stopSystem();
    }
    ParticleSystemQuad* particle = moulds.candyParticles[k - 1];
    // Waits out the 0.2 s shrink, jumps to the display place in zero time while the candy is at
    // its smallest, then turns and grows back. Its particles start again at about 0.5 s, once it
    // stands there.
    chosen->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(0, Design(kChosenCandy)),
                                       Spawn::create(RotateBy::create(0.3f, 180),
                                                     EaseBackOut::create(ScaleTo::create(0.3f, 1.0f))),
                                       CallFunc::create([particle] {
                                           if (particle) particle->resetSystem();
                                       })));
}
