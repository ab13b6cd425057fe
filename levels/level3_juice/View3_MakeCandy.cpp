// Level 3's frame: the scene factory, the common head and tail of every phase, the touch
// point and the leaving flag, the dispatch on CandyViewNum, the next button with the phase
// rebuild, the phase snapshots and the level devices as the phases use them.
#include "levels/level3_juice/View3_MakeCandy.h"

#include <new>

#include "common/HintHand.h"
#include "common/LevelFrame.h"
#include "common/SnapshotFile.h"
#include "common/StepFeedback.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/textures/Texture2D.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {
constexpr const char* kName = "View3_MakeCandy";
constexpr float kTallBackgroundScaleY = 1.34f;
}  // namespace

Scene* View3_MakeCandy::createScene() { return LevelFrame::MakeScene<View3_MakeCandy>(kName); }

View3_MakeCandy* View3_MakeCandy::create() { return initAndAutorelease(new (std::nothrow) View3_MakeCandy()); }

bool View3_MakeCandy::init() {
    if (!Layer::init()) return false;
    juice.layerDepth = -1;

    settingPanel = LevelFrame::AddSettingPanel(this, kName);

    buildFrameHead();
    buildPhase();
    buildFrameTail();

    LevelFrame::ApplyTallScreen(this, background);
    if (isIphone5 && secondBackground) secondBackground->setScaleY(kTallBackgroundScaleY);
    LevelFrame::AddBottomBand(this);
    LevelFrame::BindInput(this, LevelFrame::HandlersOf(this));
    return true;
}

void View3_MakeCandy::buildFrameHead() {
    LevelFrame::Style style;
    style.background = "V3_Candy_Background.png";
    style.handZ = 100;
    const LevelFrame::Head head = LevelFrame::BuildHead(this, style);
    background = head.background;
    backgroundParticle = head.backgroundParticle;
    hintHand = head.hand;
    roundIndicator = head.ring;
    nextButton = head.nextButton;
    nextParticle = head.nextParticle;
    // Added after the first, so it is the one on show; the decoration phase's paint cover is
    // drawn from it and so matches the screen.
    secondBackground = LevelFrame::AddSprite(this, "V3_1_Candy_Background.png", DesignPoint(384, 512), 0);
}

void View3_MakeCandy::buildPhase() {
    switch (CandyViewNum) {
        case 1: buildFruitPhase(); break;
        case 2: buildShelfPhase(); break;
        case 3: buildStickPhase(); break;
        case 4: buildMachinePhase(); break;
        case 5: buildDecorationPhase(); break;
        default: log("%s: no phase %d; the frame alone", kName, CandyViewNum); break;
    }
}

void View3_MakeCandy::buildFrameTail() {
    successParticle = StepFeedback::AddSuccessParticle(this);
    confettiParticle = StepFeedback::AddConfetti(this);
    starParticle = StepFeedback::AddStarParticle(this);
    sparkleParticle = StepFeedback::AddSparkleParticle(this);
}

// --- touches ----------------------------------------------------------------------------------

bool View3_MakeCandy::onTouchBegan(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    beganPoint = touchPoint;
    if (leaving) return true;
    if (CandyViewNum <= 4 && LevelFrame::NextButtonPressable(nextButton, touchPoint)) {
        pressNextButton();
        return true;
    }
    switch (CandyViewNum) {
        case 1: fruitTouchBegan(); break;
        case 3: stickTouchBegan(); break;
        case 4: machineTouchBegan(); break;
        case 5: decorationTouchBegan(); break;
        default: break;
    }
    return true;
}

void View3_MakeCandy::onTouchMoved(Touch* touch, Event*) {
    // Every drag of the level stops 150 points above the layer's bottom.
    touchPoint = LevelFrame::ClampDrag(LevelFrame::TouchPoint(this, touch));
    if (leaving) return;
    switch (CandyViewNum) {
        case 3: stickTouchMoved(); break;
        case 4: machineTouchMoved(); break;
        case 5: decorationTouchMoved(); break;
        default: break;
    }
}

void View3_MakeCandy::onTouchEnded(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    if (leaving) return;
    switch (CandyViewNum) {
        case 2: shelfTouchEnded(); break;
        case 3: stickTouchEnded(); break;
        case 4: machineTouchEnded(); break;
        case 5: decorationTouchEnded(); break;
        default: break;
    }
}

void View3_MakeCandy::onKeyReleased(KeyCode, Event*) {}

void View3_MakeCandy::pressNextButton() {
    leaving = true;
    TapSound();
    LevelFrame::PressNextButton(nextButton, [this] {
        // A fruit still flying is photographed where it is now.
        if (CandyViewNum == 1) TakeCandyPhoto();
        nextButton->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([] {
                                                   LevelFrame::RebuildPhase<View3_MakeCandy>(kName);
                                               })));
    });
}

// --- level devices ----------------------------------------------------------------------------

void View3_MakeCandy::CallHandIndication(int n) {
    Hint hint;  // a pair the table does not list only stops the hand
    switch (CandyViewNum * 10 + n) {
        case 31: hint = Hint::drag(DesignPoint(394, 806), DesignPoint(393, 565)); break;
        case 41: hint = Hint::jump(DesignPoint(315, 526)); break;
        case 42: hint = Hint::drag(DesignPoint(76, 509), DesignPoint(336, 526)); break;
        case 51: hint = Hint::brush(); break;
        case 52:
        case 54: hint = Hint::tapPulse(DesignPoint(380, 620)); break;
        default: break;
    }
    HintHand::Show(hintHand, hint);
}

void View3_MakeCandy::HideIndication() { HintHand::HideIndication(hintHand, roundIndicator); }

void View3_MakeCandy::Random_Vocal() { praiseVoice.Speak(); }

void View3_MakeCandy::Tool_Complete_Particle(Vec2 point, bool celebrate, bool sparkle) {
    StepFeedback::Give({successParticle, confettiParticle, sparkleParticle, starParticle}, point, celebrate, sparkle);
}

void View3_MakeCandy::successAt(Vec2 point) {
    Tool_Complete_Particle(point, false, false);
    Random_Vocal();
}

Sprite* View3_MakeCandy::addGlassFronts(Sprite* glass) {
    if (!glass) return nullptr;
    const Size size = glass->getContentSize();
    for (const char* front : {"V3_Glass_2.png", "V3_Glass_3.png", "V3_Glass_4.png"})
        LevelFrame::AddSprite(glass, front, Vec2(size.width / 2, size.height / 2), 0);
    return glass;
}

// --- phase snapshots ----------------------------------------------------------------------------

void View3_MakeCandy::TakeCandyPhoto() {
    const char* file = CandyViewNum == 1 ? kFruitSnapshot : CandyViewNum == 2 ? kJuiceSnapshot : nullptr;
    if (!file) return;
    std::vector<Node*> nodes;
    if (CandyViewNum == 1) {
        for (int n = 1; n <= fruits.fruitCount; ++n) nodes.push_back(getChildByTag(1000 + n));
    } else if (fruitGlass) {
        // Newest first, so the oldest is drawn last; then the faded fruits. The glass's own
        // coordinates: the picture lines up with the glass's lower-left corner.
        nodes = juice.stack.LayersNewestFirst();
        nodes.push_back(juice.fruitImage);
    }
    // The texture cache must not hand the next phase this file's older picture.
    Director::getInstance()->getTextureCache()->removeAllTextures();
    const Size win = Director::getInstance()->getWinSize();
    if (SnapshotFile::Write(nodes, win, file, this)) return;
    // The names are the same in every play: an older play's picture must not stand in.
    SnapshotFile::Remove(file);
    log("%s: %s not written; the next phase shows an empty picture", kName, file);
}

Sprite* View3_MakeCandy::readSnapshot(const char* file) {
    Sprite* sprite = Sprite::create();
    if (sprite) SnapshotFile::Show(sprite, file);
    return sprite;
}

Sprite* View3_MakeCandy::readSnapshotPath(const std::string& path) {
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    const bool inFolder = path.compare(0, folder.size(), folder) == 0;
    return readSnapshot(inFolder ? path.c_str() + folder.size() : path.c_str());
}
