// Phase 3 of level 2, once per chosen fruit: the lid comes off the mixer, the bowl of cut pieces
// is tipped in, the lid goes back, and a tap on the switch blends for 10 s while the pieces fade
// into the fruit's juice. The second next button then ends the fruit.
#include <cstdio>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level2_fruitcandy/View2_MakeCandy.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using LayoutTable::Design;

namespace {

// Runs the blending of a single fruit as a chain of steps. The fruit's number picks a table row
// with the piece count and the places of the pieces in the bowl and in the mixer, and the build
// hangs those pieces under both parents. From then on a touch starts a step, and the callbacks at
// the end of its actions prepare the next one. The lidOpened and switchReady flags and the armed
// state of the lid, bowl and switch decide which touch counts. The last step shows the second next
// button, whose press calls CuttingFruitReplace.
struct BlendRow {
    // Has to equal the length of both lists and may not exceed 5, the size of the sprite and
    // target arrays in V2BlendingPhase. Entry i of both lists belongs to the same piece.
    int pieces;
    std::vector<Vec2> inBowl;
    std::vector<Vec2> inMixer;
};

// By fruit 1..8; points in the bowl's and the mixer's own space.
const BlendRow kBlendTable[8] = {
    {3, {{116, 46}, {87, 50}, {104, 65}}, {{101, 220}, {142, 244}, {96, 264}}},
    {4, {{138, 53}, {87, 50}, {104, 65}, {63, 55}}, {{102, 227}, {136, 231}, {132, 251}, {85, 260}}},
    {3, {{130, 40}, {86, 36}, {108, 60}}, {{89, 237}, {147, 227}, {114, 246}}},
    {3, {{60, 51}, {119, 45}, {140, 81}}, {{101, 230}, {140, 227}, {114, 246}}},
    {5, {{87, 31}, {130, 30}, {154, 47}, {77, 46}, {106, 36}}, {{86, 227}, {121, 228}, {152, 227}, {105, 246}, {161, 253}}},
    {5, {{87, 31}, {130, 30}, {154, 47}, {77, 46}, {106, 36}}, {{86, 227}, {121, 228}, {152, 227}, {105, 246}, {129, 254}}},
    {4, {{117, 27}, {87, 50}, {104, 55}, {63, 50}}, {{98, 229}, {121, 228}, {135, 227}, {105, 246}}},
    {3, {{116, 39}, {87, 60}, {104, 65}}, {{110, 239}, {121, 240}, {135, 245}}},
};

// Resting place of the mixer, which is built 800 points to the left and slides in.
constexpr Vec2 kMixerHome{387, 491};
// The bowl waits 600 points to the right of this until the lid is off. A bowl let go short of the
// mixer also comes back here.
constexpr Vec2 kBowlHome{630, 458};
// Raw layer-space rectangles.
constexpr Rect kLidArea{302, 782, 130, 30};
// The bowl counts as delivered when it meets this area during a drag; it need not be released
// there.
constexpr Rect kMixerMouth{308, 784, 130, 30};
// Shared by the pieces fading out and the juice fading in, so one replaces the other evenly. The
// switch-off follows the juice's fade, so this is also the length of the whole blend.
constexpr float kBlendSeconds = 10;

// i counts from 1. Piece 3 of fruit 2 gives "V2_Bowl_Cut_Friute_2_3.png", while piece 3 of fruit 5
// gives "V2_Bowl_Cut_Friute_5_1.png".
std::string PieceImage(int fruit, int i) {
    // Fruits 3, 5 and 6 come as one kind of piece.
    const bool same = fruit == 3 || fruit == 5 || fruit == 6;
    char name[64];
    std::snprintf(name, sizeof name, "V2_Bowl_Cut_Friute_%d_%d.png", fruit, same ? 1 : i);
    return name;
}

void PanelEntrySound() { Audio::getInstance()->playEffect("Panel Entry.mp3"); }

}  // namespace

void View2_MakeCandy::buildBlendingPhase() {
    using LayoutTable::In;
    using LayoutTable::Row;
    blending.fruit = takeNextFruit();
    blending.freeStar = LevelFrame::AddParticle(this, "FreeStarParticle.plist", DesignPoint(372, 662), 10, false);
    // takeNextFruit has already scheduled the end of this scene, so the mixer and the bowl are
    // left out. It also keeps f - 1 within the table's eight rows below.
    if (blending.fruit == 0) return;
    const int f = blending.fruit;
    const BlendRow& row = kBlendTable[f - 1];
    blending.pieceCount = row.pieces;
    for (int i = 0; i < row.pieces; ++i) blending.mixerTargets[i] = row.inMixer[std::size_t(i)];

    char juice[64];
    std::snprintf(juice, sizeof juice, "V2_Juice_In_Mixure_Fruit_%d.png", f);
    // Owns the file names. Both row lists keep only c_str pointers into these strings, so the
    // vector must stay alive and unchanged until the second Build is done.
    std::vector<std::string> pieces;
    for (int i = 1; i <= row.pieces; ++i) pieces.push_back(PieceImage(f, i));

    // A child names its parent by the address of the member, because the mixer sprite does not
    // exist yet when the rows are written; the mixer therefore comes first. Parts with z -1 lie
    // behind the mixer sprite itself.
    std::vector<Row> rows = {
        {.file = "V2_Mixure_4.png", .sprite = &blending.mixer, .at = kMixerHome - Vec2(800, 0), .z = 5},
        {.file = "V2_Mixure_1.png", .parent = &blending.mixer, .place = In::Parent, .at = {140, 307}, .z = -1},
        {.file = "V2_Mixure_2.png", .sprite = &blending.lid, .parent = &blending.mixer, .place = In::Parent,
         .at = {118, 402}, .z = -1, .opacity = DragTool::kUsed},
        {.file = juice, .sprite = &blending.juice, .parent = &blending.mixer, .place = In::Parent, .at = {121, 260},
         .z = -1, .opacity = 0},
    };
    // These are second copies of the pieces, all waiting invisibly at one point above their
    // targets. piecesDrop fades them in and lets them fall.
    for (int i = 0; i < row.pieces; ++i)
        rows.push_back({.file = pieces[std::size_t(i)].c_str(), .sprite = &blending.mixerPieces[i],
                        .parent = &blending.mixer, .place = In::Parent, .at = {156, 445}, .z = -1, .opacity = 0});
    rows.push_back({.file = "V2_Mixure_3.png", .parent = &blending.mixer, .place = In::Parent, .at = {140, 302}, .z = -1});
    rows.push_back({.file = "V2_Mixure_Off.png", .sprite = &blending.switchButton, .parent = &blending.mixer,
                    .place = In::Parent, .at = {121, 73}});
    LayoutTable::Build(this, rows);

    PanelEntrySound();
    if (blending.mixer)
        blending.mixer->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design(kMixerHome))),
                                                   CallFunc::create([this] {
                                                       // The lid's touch area is a fixed rectangle in the
                                                       // layer, not tied to the sprite, so the lid is armed
                                                       // only when the mixer has arrived there.
                                                       CallHandIndication(1);
                                                       DragTool::Arm(blending.lid);
                                                   })));

    // z 10 puts the bowl in front of the mixer at z 5 while it is dragged. The front half of the
    // bowl is listed last, after the pieces.
    std::vector<Row> bowlRows = {
        {.file = "V2_Cut_Friuit_Bowl_1.png", .sprite = &blending.bowl, .at = kBowlHome + Vec2(600, 0), .z = 10}};
    for (int i = 0; i < row.pieces; ++i)
        bowlRows.push_back({.file = pieces[std::size_t(i)].c_str(), .sprite = &blending.bowlPieces[i],
                            .parent = &blending.bowl, .place = In::Parent, .at = row.inBowl[std::size_t(i)]});
    bowlRows.push_back(
        {.file = "V2_Cut_Friuit_Bowl_2.png", .sprite = &blending.bowlFront, .parent = &blending.bowl, .place = In::ParentCentre});
    LayoutTable::Build(this, bowlRows);
}

// --- touches ----------------------------------------------------------------------------------

void View2_MakeCandy::blendingTouchBegan() {
    if (LevelFrame::NextButtonPressable(secondNextButton, touchPoint)) {
        TapSound();
        LevelFrame::PressNextButton(secondNextButton, [this] {
            // CuttingFruitReplace raises the done count each time it runs, so one press must lead
            // to one call; the button is hidden before that.
            secondNextButton->setVisible(false);
            CuttingFruitReplace();
        });
    }
    if (!blending.lidOpened && kLidArea.containsPoint(touchPoint) && DragTool::IsArmed(blending.lid)) openLid();
    // No test for the lid is needed: until openLid slides it in, the bowl stands far to the right
    // of its home.
    if (blending.bowl && DragTool::IsArmed(blending.bowl) && blending.bowl->getBoundingBox().containsPoint(touchPoint)) {
        TapSound();
        HideIndication();
        blending.bowl->setTag(DragTool::kDraggedTag);
    }
    if (blending.switchReady && blending.mixer && blending.switchButton && DragTool::IsArmed(blending.switchButton)) {
        // The switch is a child of the mixer, so its box is in the mixer's space and the point
        // must be converted first. The bowl is a direct child of the layer and is tested with the
        // plain touch point.
        const Vec2 inMixer = blending.mixer->convertToNodeSpace(convertToWorldSpace(touchPoint));
        if (blending.switchButton->getBoundingBox().containsPoint(inMixer)) switchOn();
    }
}

void View2_MakeCandy::blendingTouchMoved() {
    if (!DragTool::IsDragged(blending.bowl)) return;
    blending.bowl->setPosition(touchPoint);
    if (!DragTool::Meets(blending.bowl, kMixerMouth)) return;
    // Changed at the moment of contact, so the bowl passes from in front of the mixer to behind it
    // before it tips.
    blending.bowl->setLocalZOrder(1);  // below the mixer
    // The drag has to end here, before the finger lifts. Otherwise the next move would pass the
    // first test again and start a second pour.
    DragTool::Drop(blending.bowl, kMixerMouth);
    bowlOverMixer();
}

void View2_MakeCandy::blendingTouchEnded() {
    // When the bowl had to go back, the hint for dragging it is shown again.
    if (DragTool::ReturnHome(blending.bowl, Design(kBowlHome))) CallHandIndication(2);
}

// --- the steps --------------------------------------------------------------------------------

void View2_MakeCandy::openLid() {
    blending.lidOpened = true;
    TapSound();
    HideIndication();
    // The lid keeps 255: the flag alone refuses further taps.
    blending.lid->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(0, 50)), CallFunc::create([] { PanelEntrySound(); }),
                                             MoveBy::create(0.5f, Vec2(-500, 0))));
    if (blending.bowl)
        blending.bowl->runAction(Sequence::create(EaseBackOut::create(MoveTo::create(0.5f, Design(kBowlHome))),
                                                  CallFunc::create([this] { CallHandIndication(2); })));
}

void View2_MakeCandy::bowlOverMixer() {
    // Read before the actions start, because the bowl leaves to a point 800 right of where it met
    // the mixer, not of its home.
    const Vec2 dropped = blending.bowl->getPosition();
    // The 2 s pause has to outlast the drop. With five pieces the last one waits 1.0 s, fades in
    // for 0.2 s and falls for 0.5 s, landing after 1.7 s, so the lid returns after it.
    blending.bowl->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.3f, DesignPoint(449, 902)), RotateBy::create(0.3f, -90)),
        CallFunc::create([this] { piecesDrop(); }), DelayTime::create(2.0f), CallFunc::create([this] { lidBack(); }),
        RotateBy::create(0.3f, 90), EaseBackIn::create(MoveTo::create(0.5f, dropped + Vec2(800, 0)))));
}

void View2_MakeCandy::piecesDrop() {
    for (int i = 1; i <= blending.pieceCount; ++i) {
        // Spaces the pieces 0.2 s apart. Both copies of a piece share this wait, so the one in the
        // bowl fades out exactly while the one in the mixer fades in, and it looks like a single
        // piece.
        const float wait = 0.2f * float(i);
        if (Sprite* piece = blending.bowlPieces[i - 1])
            piece->runAction(Sequence::create(DelayTime::create(wait), FadeTo::create(0.2f, 0)));
        if (Sprite* piece = blending.mixerPieces[i - 1])
            piece->runAction(Sequence::create(DelayTime::create(wait), FadeTo::create(0.2f, 255),
                                              MoveTo::create(0.5f, blending.mixerTargets[i - 1]),
                                              CallFunc::create([] { Audio::getInstance()->playEffect("Drop.mp3"); })));
    }
}

void View2_MakeCandy::lidBack() {
    // The success particle without the praise voice.
    Tool_Complete_Particle(DesignPoint(370, 646), false, false);
    PanelEntrySound();
    if (blending.lid)
        blending.lid->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(500, 0)), MoveBy::create(0.5f, Vec2(0, -50))));
    CallHandIndication(3);
    // Only now does the switch answer. The lid does not open again, since lidOpened is left set.
    blending.switchReady = true;
}

void View2_MakeCandy::switchOn() {
    if (blending.freeStar) blending.freeStar->resetSystem();
    HideIndication();
    // Cleared at once, so further taps during the blend cannot start a second set of endless
    // actions.
    blending.switchReady = false;
    Audio* audio = Audio::getInstance();
    audio->playEffect("oven_turn_on.mp3");
    audio->playEffect("machine.mp3", true);  // ended with all effects by the switch-off
    Sprite* button = blending.switchButton;
    DragTool::Disarm(button);
    button->setTexture("V2_Mixure_On.png");
    // Runs on the button and not on the mixer, so the sound ticks and the shaking are two separate
    // loops. switchOff has to stop both.
    button->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(1.5f), CallFunc::create([] { Audio::getInstance()->playEffect("spa_glitter.mp3"); }))));
    // One round of squash and stretch takes 0.15 + 0.25 + 0.15 + 0.15 = 0.7 s. Ten seconds hold
    // about 14 rounds and a bit, so the loop is cut in mid-round and switchOff has to set the
    // scale again.
    blending.mixer->runAction(RepeatForever::create(Sequence::create(ScaleXY(0.15f, 1.05f, 0.9f),
                                                                     ScaleTo::create(0.25f, 1.1f * FitScale()),
                                                                     ScaleXY(0.15f, 0.95f, 1.05f),
                                                                     ScaleTo::create(0.15f, FitScale()))));
    for (int i = 0; i < blending.pieceCount; ++i)
        if (Sprite* piece = blending.mixerPieces[i]) piece->runAction(FadeTo::create(kBlendSeconds, 0));
    // The end of the blend hangs on the juice's own sequence: the fade, then switchOff, then half
    // a second later blendDone.
    if (blending.juice)
        blending.juice->runAction(Sequence::create(FadeTo::create(kBlendSeconds, 255), CallFunc::create([this] { switchOff(); }),
                                                   DelayTime::create(0.5f), CallFunc::create([this] { blendDone(); })));
}

void View2_MakeCandy::switchOff() {
    blending.switchButton->stopAllActions();  // no more glitter ticks
    if (blending.freeStar) blending.freeStar->stopSystem();
    // Ends the looping machine sound along with all other effects. blendDone follows 0.5 s later,
    // so its praise voice is not cut off by this.
    Audio::getInstance()->stopAllEffects();
    // Stops the mixer's own actions only. The juice is a child with its own sequence, which goes
    // on to blendDone.
    blending.mixer->stopAllActions();
    blending.mixer->runAction(ScaleTo::create(0.2f, 1.0f));
    blending.switchButton->setTexture("V2_Mixure_Off.png");
}

void View2_MakeCandy::blendDone() {
    // From here blendingTouchBegan can take the press that ends this fruit.
    if (secondNextButton) secondNextButton->setVisible(true);
    Tool_Complete_Particle(DesignPoint(368, 670), false, false);
    Random_Vocal();
}
