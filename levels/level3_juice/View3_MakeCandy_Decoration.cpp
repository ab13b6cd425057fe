// Phase 5 of level 3: the frozen candy, its juice seen through the juice mask, decorated from a
// three-tab panel (colours with the brush, sprinkles, stick decorations), then eaten.
#include <cstdio>
#include <string>

#include "common/HintHand.h"
#include "common/LevelEnd.h"
#include "common/LevelFrame.h"
#include "common/MaskBuilder.h"
#include "common/SnapshotFile.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/RenderTexture.h"
#include "engine/textures/Texture2D.h"
#include "levels/level3_juice/View3_Layout.h"
#include "levels/level3_juice/View3_MakeCandy.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using View3Layout::Design;

namespace {

constexpr int kColourTab = 1;
constexpr int kSprinkleTab = 2;
constexpr int kStickTab = 3;
constexpr int kSprinkleTagBase = 5000;
constexpr int kFloatingZ = 50;
constexpr int kCandyZ = 10;  // the coat, the canvas and the kept photo
// Taps inside this rectangle place the chosen sprinkle on the candy.
constexpr Rect kSprinkleRect{273, 496, 186, 330};
constexpr Vec2 kStickDecorationTarget{381, 483};
constexpr float kMaskFlipHeight = 212;  // the frozen glass's height: the juice mask turns about it

std::string Numbered(const char* pattern, int a, int b = 0) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

std::string ColourPicture(int item) { return Numbered("V3_Candy_Decoration_Use_%d_%d.png", 1, item); }

}  // namespace

void View3_MakeCandy::MaskSprite1(const std::string& stencil, Vec2 stencilAt, const std::string& contentPath,
                                  Vec2 contentAt) {
    deco.juiceMask = MaskBuilder::Build(stencil, stencilAt, readSnapshotPath(contentPath), contentAt);
    if (!deco.juiceMask || !deco.candyBase) return;
    deco.juiceMask->setPosition(0, kMaskFlipHeight);
    deco.juiceMask->setScaleY(-1);
    deco.candyBase->addChild(deco.juiceMask);
}

void View3_MakeCandy::buildDecorationPhase() {
    deco.panelCounter = 1;
    deco.phaseNextButton = LevelFrame::AddNextButton(this, 10, &deco.phaseNextParticle);

    deco.candyLayer = Layer::create();
    if (deco.candyLayer) addChild(deco.candyLayer, 1);
    Node* candy = deco.candyLayer ? static_cast<Node*>(deco.candyLayer) : this;

    // The frozen glass as it came out of the machine: upside down, the juice through its mask.
    deco.candyBase = LevelFrame::AddSprite(candy, "V3_Glass_White_JuiceBlank.png",
                                           isIphone5 ? DesignPoint(368, 630) : DesignPoint(370, 653), 2);
    if (deco.candyBase) {
        deco.candyBase->setFlippedY(true);
        deco.candyBase->setScaleX(1.7f);
        deco.candyBase->setScaleY(2);
        MaskSprite1("V3_Glass_White_Juice.png", Vec2::ZERO, FileUtils::getInstance()->getWritablePath() + kJuiceSnapshot,
                    Vec2::ZERO);
    }
    deco.stick = LevelFrame::AddSprite(candy, "V1_Candy_Stick.png", DesignPoint(370, 502), 1);
    deco.coatSprite = LevelFrame::AddSprite(candy, ColourPicture(1).c_str(),
                                            isIphone5 ? DesignPoint(368, 646) : DesignPoint(370, 662), kCandyZ);
    if (deco.coatSprite) deco.coatSprite->setVisible(false);
    deco.stickDecoration = LevelFrame::AddSprite(candy, "V2_CandyDeco_Use_Itm_3_1.png", DesignPoint(365, 519), 1);
    if (deco.stickDecoration) deco.stickDecoration->setVisible(false);

    deco.panelLayer = Layer::create();
    if (deco.panelLayer) {
        addChild(deco.panelLayer, 15);
        PanelLayout layout;
        layout.rows = 3;
        layout.thumbnail = "V3_Candy_Decoration_PanelTool_%d_%d.png";
        deco.panel.Build(deco.panelLayer, background, layout);
    }

    // Added after the coat at the same z, so it draws over it: the cover the brush erases.
    deco.canvas.Build(candy, kCandyZ, DecorationCanvas::kTag, DepthStencil::Depth24Stencil8);

    // Never seen on screen (behind the background): it is only drawn into the canvas, where
    // its blend erases the cover.
    deco.brushSprite = LevelFrame::AddSprite(this, "whitedot.png", LevelFrame::kParkingPosition, -5);
    if (deco.brushSprite) {
        deco.brushSprite->setBlendFunc(DecorationCanvas::kEraseBlend);
        deco.brushSprite->setScale(2 * FitScale());
    }
    deco.magicParticle =
        LevelFrame::AddParticle(this, "MagicParticle.plist", LevelFrame::kParkingPosition, kFloatingZ, false);
}

bool View3_MakeCandy::decorationBusy() const {
    return secondBackground && secondBackground->getNumberOfRunningActions() > 0;
}

// --- touches ----------------------------------------------------------------------------------

void View3_MakeCandy::decorationTouchBegan() {
    if (LevelFrame::NextButtonPressable(deco.phaseNextButton, touchPoint)) pressPhaseNextButton();
    // The same touch goes on: a press inside the sprinkle rectangle also places a sprinkle.
    if (deco.sprinkleFlag && kSprinkleRect.containsPoint(touchPoint)) placeSprinkle();
    if (deco.eatFlag) bite();
}

void View3_MakeCandy::decorationTouchMoved() { brushStroke(); }

void View3_MakeCandy::decorationTouchEnded() {
    if (deco.magicParticle) deco.magicParticle->stopSystem();
    const int item = deco.panel.TapItem(this, beganPoint, touchPoint, deco.panelCounter);
    if (item == 0) return;
    if (deco.panelCounter == kColourTab) {
        chooseColour(item);
        return;
    }
    deco.brushFlag = false;
    if (deco.panelCounter == kSprinkleTab)
        chooseSprinkle(item);
    else if (deco.panelCounter == kStickTab)
        chooseStickDecoration(item);
}

void View3_MakeCandy::pressPhaseNextButton() {
    Tool_Complete_Particle(Design(kStickDecorationTarget), false, true);
    Random_Vocal();
    deco.sprinkleFlag = false;
    TapSound();
    deco.phaseNextButton->runAction(
        Sequence::create(ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f), Hide::create()));

    const int pressed = deco.panelCounter++;
    if (pressed < kStickTab) {
        deco.panel.TurnPage(deco.panelCounter);
    } else if (pressed == kStickTab) {
        CallHandIndication(4);
        TapEatVisit();
        LevelEnd::StartEating(deco.panelLayer, [this] { deco.eatFlag = true; });
    } else if (pressed == kStickTab + 1) {
        LevelEnd::Finish(settingPanel, deco.eatFlag, confettiParticle, praiseVoice);
    }
}

// --- tab 1: colours and the brush ---------------------------------------------------------------

void View3_MakeCandy::chooseColour(int item) {
    if (item == deco.chosenCoat) {
        deco.brushFlag = true;
        return;
    }
    deco.brushFlag = false;
    TapSound();
    deco.chosenCoat = item;
    // The second background's delay keeps the brush off for that second.
    for (Sprite* guard : {background, secondBackground})
        if (guard) guard->runAction(DelayTime::create(1.0f));
    PagedDecorationPanel::PickSquash(deco.panel.Item(kColourTab, item));

    if (deco.coatApplied) {
        // A later colour: the candy as it looks now becomes the new cover.
        DecorationTakeCandyPhoto();
        if (background) {
            background->stopAllActions();
            background->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this, item] {
                                                       if (deco.coatSprite) deco.coatSprite->setTexture(ColourPicture(item));
                                                   })));
        }
        deco.brushFlag = true;
    } else {
        deco.brushFlag = true;
        if (deco.coatSprite) deco.coatSprite->setTexture(ColourPicture(item));
        VisitMask();
    }
    if (deco.coatSprite) deco.coatSprite->setVisible(true);
    CallHandIndication(1);
    deco.coatApplied = true;
}

void View3_MakeCandy::brushStroke() {
    if (!deco.brushFlag || deco.panelCounter != kColourTab || decorationBusy()) return;
    if (!deco.canvas.BrushStroke(deco.brushSprite, touchPoint, deco.coatSprite)) return;
    if (deco.phaseNextButton) deco.phaseNextButton->setVisible(true);
    DecorationCanvas::BrushSound(this, deco.magicParticle);
    if (deco.magicParticle) deco.magicParticle->setPosition(touchPoint);
    HideIndication();
}

void View3_MakeCandy::VisitMask() {
    CaptureScaleResetBefore(this);
    deco.canvas.Draw({secondBackground, deco.candyBase});
    CaptureScaleResetAfter(this);
}

void View3_MakeCandy::DecorationTakeCandyPhoto() {
    RenderTexture* surface = nullptr;
    const DecorationCanvas::KeptSurface keep{deco.candyLayer, kCandyZ, DepthStencil::Depth24Stencil8, &surface};
    const bool saved = DecorationCanvas::TakePhoto(
        this, settingPanel, {background, deco.stick, backgroundParticle, deco.magicParticle, hintHand}, deco.panelLayer,
        kDoneSnapshot, {deco.phaseNextButton}, keep);
    if (!saved) {
        // An older play's photo must never come back as the cover: the candy keeps its look.
        FileUtils::getInstance()->removeFile(FileUtils::getInstance()->getWritablePath() + kDoneSnapshot);
        log("View3_MakeCandy: no photo of the candy; the colour goes over the old cover");
        if (surface) surface->removeFromParent();
        return;
    }
    if (deco.juiceMask) deco.juiceMask->setVisible(false);  // the photo holds the masked juice now
    if (!surface) return;
    // Each photo's own call parks and releases its own surface: a second colour within 0.3 s
    // makes a second surface, which its own call takes away.
    surface->runAction(Sequence::create(DelayTime::create(0.3f),
                                        CallFunc::create([this, surface] { SecondTimeVisitMask(surface); })));
}

void View3_MakeCandy::SecondTimeVisitMask(RenderTexture* surface) {
    bool found = false;
    Texture2D* photo = SnapshotFile::Read(kDoneSnapshot, &found);
    // A photo that cannot be read back leaves the candy as it is: the empty picture would
    // take the candy away.
    if (deco.candyBase && photo && found) {
        // Window-sized, so the candy in it lies where it was.
        deco.candyBase->setTexture(photo);
        deco.candyBase->setTextureRect(Rect(Vec2::ZERO, photo->getContentSize()));
        deco.candyBase->setPosition(DesignPoint(384, 512));
        deco.candyBase->setScale(1);
        deco.candyBase->setFlippedY(false);
    }
    if (surface) surface->setPosition(LevelFrame::kParkingPosition);
    VisitMask();
    if (surface) surface->removeFromParent();
}

// --- tabs 2 and 3: sprinkles and stick decorations ----------------------------------------------

void View3_MakeCandy::chooseSprinkle(int item) {
    TapSound();
    PagedDecorationPanel::PickSquash(deco.panel.Item(kSprinkleTab, item));
    deco.sprinkleFlag = true;
    deco.chosenSprinkle = item;
    CallHandIndication(2);
}

void View3_MakeCandy::placeSprinkle() {
    HideIndication();
    Audio::getInstance()->playEffect("spa_glitter.mp3");
    if (deco.phaseNextButton) deco.phaseNextButton->setVisible(true);
    PagedDecorationPanel::PlaceSprinkle(deco.candyLayer, Numbered("V2_CandyDeco_Use_Itm_5_%d.png", deco.chosenSprinkle),
                                        touchPoint, kSprinkleTagBase + 1 + deco.sprinkleCount);
    ++deco.sprinkleCount;
}

void View3_MakeCandy::chooseStickDecoration(int item) {
    TapSound();
    PagedDecorationPanel::PickSquash(deco.panel.Item(kStickTab, item));
    if (background) background->runAction(DelayTime::create(0.4f));
    if (deco.phaseNextButton) deco.phaseNextButton->setVisible(true);
    const Vec2 from = deco.panel.PointInView(this, touchPoint) + Vec2(70, 170);
    PagedDecorationPanel::FlyTopping(this, Numbered("V2_CandyDeco_Use_Itm_3_%d.png", item), from,
                                     Design(kStickDecorationTarget), [this](Sprite* flown) {
                                         if (deco.stickDecoration) {
                                             deco.stickDecoration->setTexture(flown->getResourceName());
                                             deco.stickDecoration->setVisible(true);
                                         }
                                         if (deco.stick) deco.stick->setVisible(false);
                                         Tool_Complete_Particle(Design(kStickDecorationTarget), false, true);
                                         Random_Vocal();
                                     });
}

// --- eating -----------------------------------------------------------------------------------------

void View3_MakeCandy::TapEatVisit() {
    // The canvas lays in the cover as brushed over the candy and its coat, under the sprinkles.
    std::vector<Node*> dish{deco.candyBase, deco.coatSprite, deco.canvas.Canvas()};
    if (deco.candyLayer)
        for (int n = 1; n <= deco.sprinkleCount; ++n) dish.push_back(deco.candyLayer->getChildByTag(kSprinkleTagBase + n));
    deco.canvas.DrawDishForEating(this, dish);
}

void View3_MakeCandy::bite() {
    HideIndication();
    if (deco.phaseNextButton) deco.phaseNextButton->setVisible(true);
    Audio::getInstance()->playEffect("eat_cake.mp3");
    deco.canvas.Bite(touchPoint, 2);
}
