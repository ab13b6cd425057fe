// Level 4's cone scene: the frame, the phase dispatch with its rebuild, phase 1 (the cone
// chooser) and phase 2 (the flavour chooser, the scoop, the locked flavours and the push of the
// cream maker).
#include "levels/level4_cone/View4_ClassicIceCreamCorn.h"

#include <cstdio>
#include <new>
#include <string>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LevelFrame.h"
#include "common/ScrollIntro.h"
#include "common/StepFeedback.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/ui/ScrollView.h"
#include "levels/level4_cone/View4_ClassicCreamMaker.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

constexpr const char* kName = "View4_ClassicIceCreamCorn";
// The chooser's anchor is its lower left corner, so these two values give the rectangle that
// inChooser tests: x 0 to 791 and y 430 to 930.
constexpr Size kChooserView{791, 500};
constexpr Vec2 kChooserAt{0, 430};
// The scoop lands when its box meets this spot on the cone.
constexpr Rect kScoopDrop{354, 196, 73, 36};

// The pattern must hold exactly one %d. A result longer than 95 characters is cut off by snprintf
// and would name the wrong picture.
std::string Numbered(const char* pattern, int n) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Gives nullptr when the view cannot be created, which both callers check. The view comes back
// empty: the caller adds the boxes first and then calls ScrollIntro::Run.
ScrollView* AddChooser(Layer* level, float contentWidth) {
    ScrollView* view = ScrollView::create(kChooserView);
    if (!view) return nullptr;
    view->setDirection(ScrollView::Direction::HORIZONTAL);
    view->setContentSize(Size(contentWidth, 400));
    view->setAnchorPoint(Vec2::ZERO);
    view->setPosition(kChooserAt);
    level->addChild(view, 0);
    ScrollIntro::Prepare(view);
    return view;
}

// The cone's pop as it lands or grows in: 0.5 s to full size with an overshooting ease-out.
void GrowIn(Sprite* cone) {
    // The caller must set the scale to 0 beforehand, or there is nothing to grow. With the wait in
    // front, the cone reaches full size one second after the call.
    cone->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([] {
                                         Audio::getInstance()->playEffect("Panel Entry.mp3");
                                     }),
                                     EaseBackOut::create(ScaleTo::create(0.5f, 1.0f))));
}

}  // namespace

Scene* View4_ClassicIceCreamCorn::createScene() { return LevelFrame::MakeScene<View4_ClassicIceCreamCorn>(kName); }

View4_ClassicIceCreamCorn* View4_ClassicIceCreamCorn::create() {
    return initAndAutorelease(new (std::nothrow) View4_ClassicIceCreamCorn());
}

// buildFrameHead stores background and nextButton, which the phase builders and touch handlers
// use, so it must run before buildPhase.
bool View4_ClassicIceCreamCorn::init() {
    if (!Layer::init()) return false;
    currentTab = 1;
    settingPanel = LevelFrame::AddSettingPanel(this, kName);
    buildFrameHead();
    buildPhase();
    LevelFrame::BuildTail(this, background);
    return true;
}

void View4_ClassicIceCreamCorn::buildFrameHead() {
    const LevelFrame::Head head = LevelFrame::BuildHead(this, LevelFrame::Style::levels4To8(LevelFrame::RingPulse::Wide));
    background = head.background;
    backgroundParticle = head.backgroundParticle;
    hand = head.hand;
    ring = head.ring;
    nextButton = head.nextButton;
    nextParticle = head.nextParticle;
    // The cone scene's frame particles come before the phase content.
    toolComplete = StepFeedback::AddSuccessParticle(this);
    confetti = StepFeedback::AddConfetti(this);
    starRotate = StepFeedback::AddStarParticle(this);
    sparkleSmall = StepFeedback::AddSparkleParticle(this);
}

// The touch handlers branch on CandyViewNum as well, so a new phase needs a case here and in them.
// With an unknown number they find no branch and leave the phase content alone.
void View4_ClassicIceCreamCorn::buildPhase() {
    switch (CandyViewNum) {
        case 1: buildConePhase(); break;
        case 2: buildFlavourPhase(); break;
        case 3: buildDecorationPhase(); break;
        default: log("%s: no phase %d; the frame alone", kName, CandyViewNum); break;
    }
}

// Any action running on the background blocks chooser taps; a missing background counts as idle.
bool View4_ClassicIceCreamCorn::busy() const { return background && background->getNumberOfRunningActions() > 0; }

// The rectangle test uses layer coordinates, so a box scrolled out of the visible window cannot be
// hit. A hit is then converted through world space: with the unscaled view at (0, 430), a touch at
// (100, 500) becomes (100, 70). On false, inView is left untouched, so callers must read it only
// after true.
bool View4_ClassicIceCreamCorn::inChooser(Vec2 point, Vec2* inView) const {
    if (!scrollView) return false;
    const Vec2 at = scrollView->getPosition();
    const Size size = scrollView->getViewSize();
    if (!Rect(at.x, at.y, size.width, size.height).containsPoint(point)) return false;
    *inView = scrollView->convertToNodeSpace(convertToWorldSpace(point));
    return true;
}

// --- touches ----------------------------------------------------------------------------------

bool View4_ClassicIceCreamCorn::onTouchBegan(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    // Kept until the release, where the distance between the two points tells a tap from a scroll.
    beganPoint = touchPoint;
    if (LevelFrame::NextButtonPressable(nextButton, touchPoint)) pressNextButton();
    if (CandyViewNum == 2) flavourTouchBegan();
    if (CandyViewNum == 3) phase3.panel.TouchBegan(touchPoint);
    return true;
}

void View4_ClassicIceCreamCorn::onTouchMoved(Touch* touch, Event*) {
    // The clamp applies to moves alone; a press or a release keeps the raw point.
    touchPoint = LevelFrame::ClampDrag(LevelFrame::TouchPoint(this, touch));
    if (CandyViewNum == 2) scoopTouchMoved();
}

void View4_ClassicIceCreamCorn::onTouchEnded(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    switch (CandyViewNum) {
        case 1: {
            Vec2 inView;
            // The order of the tests matters: inView is filled, and scrollView known to exist,
            // once inChooser has returned true. Subtracting the content offset turns a view point
            // into a content point: with an offset of (-300, 0), view x 100 is content x 400.
            if (ScrollIntro::IsTap(beganPoint, touchPoint) && inChooser(touchPoint, &inView) && !busy())
                pickCone(inView - scrollView->getContentOffset());
            break;
        }
        case 2: scoopTouchEnded(); break;
        case 3: phase3.panel.TouchEnded(beganPoint, touchPoint); break;
        default: break;
    }
}

void View4_ClassicIceCreamCorn::onKeyReleased(KeyCode, Event*) {}

void View4_ClassicIceCreamCorn::pressNextButton() {
    TapSound();
    // The callback captures nothing, so it does not depend on this layer's members when it runs.
    LevelFrame::PressNextButton(
        nextButton, [] { LevelFrame::RebuildPhase<View4_ClassicIceCreamCorn>(kName); }, 0.3f);
}

// --- level devices ----------------------------------------------------------------------------

void View4_ClassicIceCreamCorn::CallHandIndication(int n) {
    // Phases 2 and 3 each have a hint for n = 1. Any other combination hands HintHand::Show a
    // default Hint.
    Hint hint;
    if (n == 1 && CandyViewNum == 2) hint = Hint::jump(DesignPoint(383, 309));
    if (n == 1 && CandyViewNum == 3) hint = Hint::tapPulse(DesignPoint(388, 650));
    HintHand::Show(hand, hint, HintStyle::coneScene());
}

void View4_ClassicIceCreamCorn::HideIndication() { HintHand::HideIndication(hand, ring); }

void View4_ClassicIceCreamCorn::hideHintInline() { HintHand::HideIndication(hand, ring); }

void View4_ClassicIceCreamCorn::Random_Vocal() { praise.Speak(); }

void View4_ClassicIceCreamCorn::successAt(Vec2 point) {
    StepFeedback::Give({toolComplete, confetti, sparkleSmall, starRotate}, point, false, false);
    Random_Vocal();
}

// Differs from successAt in the last flag alone. The decoration phase uses this one, a landed
// scoop uses successAt.
void View4_ClassicIceCreamCorn::sparkleAt(Vec2 point) {
    StepFeedback::Give({toolComplete, confetti, sparkleSmall, starRotate}, point, false, true);
    Random_Vocal();
}

// --- phase 1: the cone chooser ------------------------------------------------------------------

void View4_ClassicIceCreamCorn::buildConePhase() {
    scrollView = AddChooser(this, 1270);
    if (scrollView) {
        float x = 110;
        for (int n = 1; n <= kCones; ++n) {
            Sprite* cone = Sprite::create(Numbered("V4_Classic_Corn_PanelCorn_%d.png", n));
            // A cone whose picture fails to load leaves nullptr in its slot and takes up no room
            // in the row, so readers of the array must check for null.
            phase1.cones[n - 1] = cone;
            if (!cone) continue;
            cone->setPosition(x, 200);
            scrollView->addChild(cone, 0);
            // Positions are cone centres, advanced by the full width of the cone just placed plus
            // 15 and cut to a whole number: after a cone 140 wide at 110 the next stands at 265.
            // The visible gap is 15 when neighbours are equally wide and shrinks when the next one
            // is wider.
            x = static_cast<float>(static_cast<int>(x + cone->getContentSize().width + 15));
        }
        ScrollIntro::Run(background, scrollView, 1.0f);
    }
    phase1.coneTarget = DesignPoint(384, 247);
    coneSprite = LevelFrame::AddSprite(this, "V4_Classic_Corn_UseCorn_1.png", DesignPoint(384, 481) + Vec2(0, 800), 1);
    // Anchored at its base, so the pulse in pickCone stretches the cone upwards while the foot
    // stays put.
    if (coneSprite) coneSprite->setAnchorPoint(Vec2(0.5f, 0));
}

void View4_ClassicIceCreamCorn::pickCone(Vec2 inContent) {
    if (!coneSprite) return;
    for (int n = 1; n <= kCones; ++n) {
        Sprite* cone = phase1.cones[n - 1];
        if (!cone || !cone->getBoundingBox().containsPoint(inContent)) continue;
        // Returning refuses the whole tap. The cone on show has a running action for about 1.3 s
        // after a pick, 0.5 s of falling and 0.8 s of pulsing, and a new pick must wait until that
        // ends.
        if (coneSprite->getNumberOfRunningActions() > 0 || cone->getOpacity() != 255) return;
        // The cone on show waits at 254, so it cannot be picked again until another one is.
        for (Sprite* c : phase1.cones)
            if (c) c->setOpacity(255);
        cone->setOpacity(254);
        // Carries the choice into the next phases, whose builders put this number into their
        // picture names.
        V4_ClassicSelectedCorn = n;
        if (nextButton) nextButton->setVisible(true);
        TapSound();
        cone->runAction(Sequence::create(TintTo::create(0.6f, 200, 200, 200), TintTo::create(0.6f, 254, 254, 254)));
        // Back to the top before the texture changes, so each newly picked cone drops in from the
        // same height.
        coneSprite->setPosition(DesignPoint(384, 1281));
        coneSprite->setTexture(Numbered("V4_Classic_Corn_UseCorn_%d.png", n));
        coneSprite->runAction(Sequence::create(
            MoveTo::create(0.5f, phase1.coneTarget), CallFunc::create([this] {
                // An endless action would never let a sequence go on to its next step, so the
                // pulse is started as an action of its own. One beat takes 0.4 s, so the 0.8 s
                // delay leaves room for two.
                coneSprite->runAction(RepeatForever::create(Sequence::create(
                    EaseBackOut::create(ScaleTo::create(0.2f, 1.05f)), ScaleTo::create(0.2f, 1.0f))));
            }),
            DelayTime::create(0.8f), CallFunc::create([this] {
                // Stops the pulse together with this sequence, which is at its last step. The
                // pulse can be caught between beats, hence the scale reset.
                coneSprite->stopAllActions();
                coneSprite->setScale(1);
            })));
        return;
    }
}

// --- phase 2: the flavour chooser ---------------------------------------------------------------

void View4_ClassicIceCreamCorn::buildFlavourPhase() {
    coneSprite = LevelFrame::AddSprite(this, Numbered("V4_Classic_Corn_UseCorn_%d.png", V4_ClassicSelectedCorn).c_str(),
                                       DesignPoint(384, -130), 1);
    if (coneSprite) {
        coneSprite->setAnchorPoint(Vec2(0.5f, 0));
        coneSprite->setScale(0);
        GrowIn(coneSprite);
        // A child of the cone, so it grows and squashes with it. It stays hidden until a dragged
        // scoop lands.
        scoopOnCone = LevelFrame::AddSprite(coneSprite, "V4_UseCorn_IceCream_1.png", DesignPoint(134, 423), 1);
        if (scoopOnCone) scoopOnCone->setVisible(false);
    }
    phase2.draggedScoop = LevelFrame::AddSprite(this, "V4_UseCorn_IceCream_1.png", LevelFrame::kParkingPosition, 1);
    phase2.flavourPanel = LevelFrame::AddSprite(this, "V4_CournFlavour_Panel.png", DesignPoint(398, 600), 0);

    scrollView = AddChooser(this, 1820);
    // Without a chooser inChooser fails each touch, so no scoop can be picked up and the drag code
    // that uses scrollView is not reached.
    if (!scrollView) return;
    // One centre per flavour; if kFlavours grew without a new value here, the added box would
    // stand at x 0.
    static constexpr float kBoxX[kFlavours] = {92, 272, 452, 631, 811, 992, 1167, 1344, 1527, 1704};
    for (int k = 1; k <= kFlavours; ++k) {
        Sprite* box = Sprite::create(Numbered("V4_Corn_Flavour_Panel_%d.png", k));
        phase2.flavourBoxes[k - 1] = box;
        if (!box) continue;
        scrollView->addChild(box, 0);
        box->setPosition(DesignPoint(kBoxX[k - 1], 203));
        const Size size = box->getContentSize();
        Sprite* plus = LevelFrame::AddSprite(box, "V4_CornFlavourAddBtn.png", Vec2(size.width / 2, size.height / 2), 0);
        phase2.plusButtons[k - 1] = plus;
        if (!plus) continue;
        // The plus button's visibility is the lock itself: flavourTouchBegan reads it to choose
        // between picking up and unlocking. Flavours 1 to 4 therefore get a hidden button too,
        // because a box without one is skipped there.
        plus->setVisible(k >= kFirstLocked);
        if (k >= kFirstLocked) box->runAction(TintTo::create(1.0f, 100, 100, 100));
    }
    const float fy = DesignScaleY();
    const Vec2 boxAt[2] = {Vec2(914, 178 * fy), Vec2(920, 162 * fy)};
    for (int i = 0; i < 2; ++i)
        phase2.panelBoxes[i] = LevelFrame::AddSprite(scrollView, Numbered("V4_CournFlavourPanelBox_%d.png", i + 1).c_str(),
                                                     boxAt[i], 0);
    ScrollIntro::Run(background, scrollView, 1.0f);
}

void View4_ClassicIceCreamCorn::flavourTouchBegan() {
    Vec2 inView;
    if (!inChooser(touchPoint, &inView) || busy()) return;
    const Vec2 inContent = inView - scrollView->getContentOffset();
    for (int k = 1; k <= kFlavours; ++k) {
        Sprite* box = phase2.flavourBoxes[k - 1];
        Sprite* plus = phase2.plusButtons[k - 1];
        // A scoop that is still falling blocks every box, locked ones included, until its 0.5 s
        // drop is over.
        if (!box || !plus || !phase2.draggedScoop || phase2.draggedScoop->getNumberOfRunningActions() > 0) continue;
        if (!box->getBoundingBox().containsPoint(inContent)) continue;
        if (!plus->isVisible() && box->getOpacity() == 255) {
            pickUpScoop(k);
            return;
        }
        if (plus->isVisible()) tapLockedFlavour(k, inView);
    }
}

void View4_ClassicIceCreamCorn::pickUpScoop(int k) {
    // Stored at pick-up, so the decoration phase also sees a flavour that was never dropped on the
    // cone.
    V4_ClassicSelectedCornFlavour = k;
    // Keeps the chooser from scrolling under the drag. Both ways a drag ends, landing in
    // scoopTouchMoved and release in scoopTouchEnded, must switch it back on.
    scrollView->setTouchEnabled(false);
    TapSound();
    Sprite* scoop = phase2.draggedScoop;
    scoop->setTexture(Numbered("V4_UseCorn_IceCream_%d.png", k));
    scoop->setPosition(touchPoint);
    scoop->setTag(DragTool::kDraggedTag);
    CallHandIndication(1);
}

void View4_ClassicIceCreamCorn::tapLockedFlavour(int k, Vec2 inView) {
    // A box whose unlock waits for the cream maker's return pushes nothing.
    if (phase2.unlockPending[k - 1]) return;
    V4_WhichColorCornCreamOpn = k;
    Scene* maker = View4_ClassicCreamMaker::createScene();
    // The scene is built before any state changes, so after a failure the flavour is not marked as
    // pending and another tap can try again.
    if (!maker) {
        log("%s: the cream maker for flavour %d cannot be built; the flavour stays locked", kName, k);
        return;
    }
    phase2.unlockPending[k - 1] = true;
    TapSound();
    // Queued before the push, so it plays once the cream maker has popped itself.
    phase2.plusButtons[k - 1]->runAction(Sequence::create(DelayTime::create(0.2f), Hide::create(), CallFunc::create([this, k, inView] {
                                                              unlockFlavour(k, inView);
                                                          })));
    Director::getInstance()->pushScene(maker);
}

void View4_ClassicIceCreamCorn::unlockFlavour(int k, Vec2 inView) {
    phase2.unlockPending[k - 1] = false;
    // Each unlock tints its own box, whatever the global names by now.
    if (Sprite* box = phase2.flavourBoxes[k - 1]) box->runAction(TintTo::create(0.3f, 255, 255, 255));
    Audio::getInstance()->playEffect("PARTICLE1.mp3");
    if (toolComplete) {
        toolComplete->setPosition(inView + Vec2(70, 170));
        toolComplete->resetSystem();
    }
}

// The scoop lands during the drag, as soon as its box meets kScoopDrop, without waiting for the
// finger to lift.
void View4_ClassicIceCreamCorn::scoopTouchMoved() {
    Sprite* scoop = phase2.draggedScoop;
    if (!DragTool::IsDragged(scoop)) return;
    scoop->setPosition(touchPoint);
    if (!DragTool::Meets(scoop, kScoopDrop)) return;
    if (nextButton) nextButton->setVisible(true);
    scrollView->setTouchEnabled(true);
    hideHintInline();
    if (scoopOnCone) {
        // Taking the dragged scoop's own texture keeps the two pictures on the same flavour.
        scoopOnCone->setTexture(scoop->getTexture());
        scoopOnCone->setVisible(true);
    }
    // With the tag idle, the release that follows finds nothing dragged, so a landed scoop does
    // not fall as well.
    scoop->setTag(DragTool::kIdleTag);
    scoop->setPosition(LevelFrame::kParkingPosition);
    successAt(DesignPoint(383, 288));
    DragTool::Squash(coneSprite);
}

void View4_ClassicIceCreamCorn::scoopTouchEnded() {
    Sprite* scoop = phase2.draggedScoop;
    if (!DragTool::IsDragged(scoop)) return;
    hideHintInline();
    scrollView->setTouchEnabled(true);
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    scoop->setTag(DragTool::kIdleTag);
    // A released scoop falls off the bottom and stays there until the next pick-up.
    scoop->runAction(MoveTo::create(0.5f, Vec2(touchPoint.x, -500)));
}
