// Phase 2 of level 1: eighteen chocolate pieces tapped into the bowl, vanilla and the melted
// chocolate poured over them, and the bowl stirred until the bar fills.
#include <vector>

#include "common/DragTool.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/platform/Random.h"
#include "levels/level1_kulfi/View1_Layout.h"
#include "levels/level1_kulfi/View1_MakeCandy.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace View1Layout;

namespace {

// The vanilla bottle and the wok both pour into this, raw numbers in the layer's space.
constexpr Rect kBowlMouth{307, 466, 150, 60};

// Piece k flies to target k inside the bowl.
constexpr Vec2 kFlightTargets[18] = {{280, 436}, {331, 416}, {388, 405}, {427, 418}, {482, 437}, {528, 468},
                                     {240, 464}, {305, 444}, {370, 435}, {435, 438}, {481, 472}, {531, 490},
                                     {234, 515}, {293, 476}, {363, 452}, {419, 447}, {484, 448}, {517, 500}};
// Three rows of six above the bowl, 60 apart (the pieces are at most 60 x 54, so no two overlap
// side by side); each row starts a point further right.
constexpr float kPieceRowY[3] = {847, 793, 739};
// The row starts and the pitch are used together in buildBowlPhase, where k / 6 picks the row and
// k % 6 the place within it.
constexpr float kPieceRowX[3] = {232, 233, 234};
constexpr float kPiecePitch = 60;

// The index is the layer's role: 0 rises slowly under the stirring, 1 is the chocolate poured from
// the wok, and 2 to 4 are the stages that bowlStirCounted fades through. Reordering the names
// would change which picture each step shows.
constexpr const char* kBowlLayerImages[5] = {"V1_Candy_Choco_BackPrt.png", "V1_Candy_Choco_Anim_Down.png",
                                             "V1_Candy_Choco_Anim_1.png", "V1_Candy_Choco_Anim_2.png",
                                             "V1_Candy_Choco_Anim_3.png"};

// The stirring's cross-fades from the raw to the smooth chocolate.
constexpr float kFadeAt[3] = {25, 65, 85};

}  // namespace

void View1_MakeCandy::buildBowlPhase() {
    // clang-format off
    std::vector<Row> rows;
    for (int k = 0; k < kPieces; ++k) {
        // For example, k = 8 gives row 1 and column 2, so the piece sits at x = 233 + 60 * 2 = 353
        // and y = 793.
        const int row = k / 6;
        const Vec2 at(kPieceRowX[row] + kPiecePitch * static_cast<float>(k % 6), kPieceRowY[row]);
        // Pieces start at scale 0 and in DragTool's used state. They pop up first and are armed
        // later, by the timer on the ring. At z 1 they stay behind the bowl's front at z 2 and so
        // appear to lie inside it.
        rows.push_back({.file = "V1_Candy_Choco_Cut.png", .sprite = &pieces[k], .at = at, .z = 1,
                        .opacity = DragTool::kUsed, .scale = 0});
    }
    // The two bowl halves, the vanilla bottle and the wok start displaced sideways and slide in
    // later. The wok's row stands before the rows that take &wok as their parent, and it has to
    // stay there if the rows are built in order.
    const Row bowl[] = {
        {.file = "V1_Candy_Choco_bowl_1.png", .sprite = &bowlBack, .at = {382 + 800, 490}},
        {.file = "V1_Candy_Choco_bowl_2.png", .sprite = &bowlFront, .at = {382 + 800, 490}, .z = 2},
        {.file = "V1_Candy_Vanilla_Bottel_1.png", .sprite = &vanillaBottle, .at = kVanillaHome + Vec2(500, 0), .z = 3},
        {.file = "V1_Candy_Vanilla_Use_Liq.png", .sprite = &vanillaLayer, .at = {396, 472}, .opacity = 0},
        {.file = kBowlLayerImages[0], .sprite = &bowlLayers[0], .at = {382, 490}, .opacity = 0},
        {.file = kBowlLayerImages[1], .sprite = &bowlLayers[1], .at = {382, 490}, .opacity = 0},
        {.file = kBowlLayerImages[2], .sprite = &bowlLayers[2], .at = {382, 490}, .opacity = 0},
        {.file = kBowlLayerImages[3], .sprite = &bowlLayers[3], .at = {382, 490}, .opacity = 0},
        {.file = kBowlLayerImages[4], .sprite = &bowlLayers[4], .at = {382, 490}, .opacity = 0},
        {.file = "VenilaParical.plist", .particle = &vanillaStream, .at = {322, 683}},
        {.file = "ChocoPiceParical.plist", .particle = &pieceBurst, .place = In::Parent,
         .at = LevelFrame::kParkingPosition, .z = 20},
        {.file = "V1_Candy_Kadai_1.png", .sprite = &wok, .at = kBowlWokHome - Vec2(500, 0), .z = 10},
        {.file = "V1_Candy_Kadai_Chocolate_Ready.png", .sprite = &wokChocolate, .parent = &wok,
         .place = In::ParentCentre},
        {.file = "V1_Candy_Kadai_2.png", .parent = &wok, .place = In::ParentCentre},
        {.file = "ChocolateParical.plist", .particle = &chocolateStream, .at = {323, 706}, .z = 10},
    };
    // clang-format on
    rows.insert(rows.end(), std::begin(bowl), std::end(bowl));
    // Build fills the members through the pointers in the rows, so nothing below may use them
    // earlier. Each is tested for null before use.
    Build(this, rows);

    // Piece k waits 0.1 * (k + 1) seconds and then grows for 0.2. The last one, k = 17, starts at
    // 1.8 and is full size at 2.0, a second before the pieces are armed.
    for (int k = 0; k < kPieces; ++k)
        if (pieces[k])
            pieces[k]->runAction(Sequence::create(DelayTime::create(0.1f * static_cast<float>(k + 1)),
                                                  EaseBackOut::create(ScaleTo::create(0.2f, 1.0f))));
    if (roundIndicator) {
        roundIndicator->setPosition(DesignPoint(386, 790));
        // The pieces are armed by this action on the ring, together with its appearance. Stopping
        // the ring's actions within the first three seconds would leave the pieces unarmed as
        // well.
        roundIndicator->runAction(Sequence::create(DelayTime::create(3.0f), CallFunc::create([this] {
                                                       roundIndicator->setVisible(true);
                                                       for (Sprite* piece : pieces)
                                                           DragTool::Arm(piece);
                                                   })));
    }
    // The table put both halves 800 too far right; after half a second this move takes the same
    // 800 back. The two numbers must change together.
    for (Sprite* part : {bowlBack, bowlFront})
        if (part)
            part->runAction(
                Sequence::create(DelayTime::create(0.5f), EaseBackOut::create(MoveBy::create(0.5f, Vec2(-800, 0)))));
}

// --- touches ----------------------------------------------------------------------------------

void View1_MakeCandy::bowlTouchBegan() {
    // Only the lowest-numbered piece under the finger goes.
    for (int k = 0; k < kPieces; ++k) {
        // Pieces already sent are no longer armed and are passed over, so one lying in front does
        // not block an armed piece under the same finger.
        if (DragTool::IsArmed(pieces[k]) && pieces[k]->getBoundingBox().containsPoint(touchPoint)) {
            sendPiece(k);
            break;
        }
    }
    // The counter is 1 from the start of the phase, also while pieces are still being tapped. The
    // step alone does not tell that the bottle has come in.
    if (stepCounter == 1) DragTool::PickUp(vanillaBottle, touchPoint, hintHand);
    if (stepCounter == 2) DragTool::PickUp(wok, touchPoint, hintHand);
}

void View1_MakeCandy::bowlTouchMoved() {
    if (DragTool::IsDragged(vanillaBottle)) {
        vanillaBottle->setPosition(touchPoint);
        // The pour starts during the drag, as soon as Drop accepts the bottle over the bowl's
        // mouth, without waiting for the finger to lift.
        if (DragTool::Drop(vanillaBottle, kBowlMouth)) pourVanilla();
    }
    if (DragTool::IsDragged(wok)) {
        wok->setPosition(touchPoint);
        if (DragTool::Drop(wok, kBowlMouth)) pourWok();
    }
    stirring.Drag(touchPoint);
}

void View1_MakeCandy::bowlTouchEnded() {
    // A tool let go before reaching the bowl goes home, and its hint is shown again.
    if (DragTool::ReturnHome(vanillaBottle, Design(kVanillaHome))) CallHandIndication(1);
    if (DragTool::ReturnHome(wok, Design(kBowlWokHome))) CallHandIndication(2);
}

// --- the pieces --------------------------------------------------------------------------------

void View1_MakeCandy::sendPiece(int k) {
    // There is no null test here because the one caller has just checked that this piece is armed
    // and lies under the finger.
    Sprite* piece = pieces[k];
    if (pieceBurst) {
        pieceBurst->setPosition(piece->getPosition());
        pieceBurst->resetSystem();
    }
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    if (roundIndicator) roundIndicator->setVisible(false);
    // Disarming at once keeps a second tap from sending the same piece again, so pieceCount counts
    // each piece once and reaches 18 with the last.
    DragTool::Disarm(piece);
    DragTool::Squash(piece, true, 0.9f);
    const float spin = static_cast<float>(Random::uniformInt(50, 350));
    piece->runAction(
        Sequence::create(Spawn::create(MoveTo::create(1.0f, Design(kFlightTargets[k])), RotateBy::create(1.0f, spin)),
                         CallFunc::create([] { Audio::getInstance()->playEffect("Drop.mp3"); })));
    // The count rises at the tap, not at the landing, so the praise and the bottle's entry begin
    // while the last piece is still on its one-second flight. The counter is still 1 here, which
    // selects the vanilla row.
    if (++pieceCount != kPieces) return;
    successAt(PositionOf(bowlBack));
    PanelToolEntry();
}

// --- steps 1 and 2: vanilla and the wok ----------------------------------------------------------

void View1_MakeCandy::pourVanilla() {
    // The drop point is saved before the bottle moves, because the exit aims 1000 to the right of
    // it: dropped at x 380, the bottle leaves towards x 1380.
    const Vec2 dropped = vanillaBottle->getPosition();
    // The steps take 0.3 + 0.3 + 3.0 + 0.3 + 0.5 = 4.4 seconds. The step counter changes at the
    // very end, so the wok is not called in while the bottle is still on screen.
    vanillaBottle->runAction(Sequence::create(
        MoveTo::create(0.3f, DesignPoint(549, 703)), RotateBy::create(0.3f, -90), CallFunc::create([this] {
            if (vanillaStream) vanillaStream->resetSystem();
            Audio::getInstance()->playEffect("pour_milk.mp3");
            // The fade lasts as long as the delay after it, so the vanilla is fully visible when
            // the stream stops.
            if (vanillaLayer) vanillaLayer->runAction(FadeTo::create(3.0f, 255));
        }),
        DelayTime::create(3.0f), CallFunc::create([this] {
            if (vanillaStream) vanillaStream->stopSystem();
            successAt(PositionOf(bowlBack));
        }),
        RotateBy::create(0.3f, 90), EaseBackIn::create(MoveTo::create(0.5f, dropped + Vec2(1000, 0))),
        CallFunc::create([this] {
            // Raise the step first: PanelToolEntry reads it, and 2 selects the wok.
            ++stepCounter;
            PanelToolEntry();
        })));
}

void View1_MakeCandy::pourWok() {
    // As with the bottle, the drop point is kept for the exit, but the wok leaves to the left, 800
    // from where it was dropped.
    const Vec2 dropped = wok->getPosition();
    wok->runAction(Sequence::create(
        MoveTo::create(0.3f, Design(kBowlWokHome)), RotateBy::create(0.3f, 45), CallFunc::create([this] {
            if (chocolateStream) chocolateStream->resetSystem();
            Audio::getInstance()->playEffect("pour_milk.mp3");
            // The wok empties and the bowl's layer 1 fills over the same three seconds, which
            // makes it look like one liquid moving across.
            if (wokChocolate) wokChocolate->runAction(FadeTo::create(3.0f, 0));
            if (bowlLayers[1]) bowlLayers[1]->runAction(FadeTo::create(3.0f, 255));
        }),
        DelayTime::create(3.0f), CallFunc::create([this] {
            if (chocolateStream) chocolateStream->stopSystem();
        }),
        RotateBy::create(0.3f, -45), EaseBackIn::create(MoveTo::create(0.5f, dropped - Vec2(800, 0))),
        CallFunc::create([this] {
            successAt(PositionOf(bowlBack));
            // Step 3 brings in the mixing spoon, and neither tool can be picked up any more, since
            // bowlTouchBegan tests for 1 and 2.
            ++stepCounter;
            PanelToolEntry();
        })));
}

// --- step 3: stirring ------------------------------------------------------------------------------

void View1_MakeCandy::bowlStirCounted(float percentage) {
    // One unit is taken per call. The test against 0 is needed because the opacity is an unsigned
    // byte: 0 - 1 would wrap to 255 and make the sprite solid again.
    auto lose = [](Sprite* s) {
        if (s && s->getOpacity() > 0) s->setOpacity(static_cast<uint8_t>(s->getOpacity() - 1));
    };
    for (Sprite* piece : pieces)
        lose(piece);
    // The vanilla and the poured chocolate go down together. Both were faded to 255, so they reach
    // 0 after the same 255 counts; the vanilla's opacity is the condition for both.
    if (vanillaLayer && vanillaLayer->getOpacity() > 0) {
        lose(vanillaLayer);
        lose(bowlLayers[1]);
    }
    // The bowl's base layer gains what the others lose and stops at 255, where one more step would
    // wrap to 0.
    if (Sprite* base = bowlLayers[0]; base && base->getOpacity() < 255)
        base->setOpacity(static_cast<uint8_t>(base->getOpacity() + 1));

    // Each cross-fade runs once when its threshold is first reached; testing "the layer is still
    // at 0" instead would fade a layer back in after it had been faded out.
    if (bowlFadesDone >= 3 || percentage < kFadeAt[bowlFadesDone]) return;
    auto fade = [](Sprite* s, float seconds, uint8_t to) {
        if (s) s->runAction(FadeTo::create(seconds, to));
    };
    // bowlFadesDone is both the number of fades run and the index of the next threshold. One call
    // runs at most one fade: if the percentage went from 20 straight to 70, this call would start
    // the first and the next call the second.
    switch (bowlFadesDone) {
        case 0: fade(bowlLayers[2], 1, 255); break;
        case 1:
            // The old layer takes two seconds to go and the new one a single second to come, so
            // the new picture is solid before the old one has vanished and the bowl does not show
            // through.
            fade(bowlLayers[2], 2, 0);
            fade(bowlLayers[3], 1, 255);
            break;
        case 2:
            fade(bowlLayers[3], 2, 0);
            fade(bowlLayers[4], 1, 255);
            break;
        default: break;
    }
    ++bowlFadesDone;
}

void View1_MakeCandy::bowlStirred() { successAt(PositionOf(bowlBack)); }
