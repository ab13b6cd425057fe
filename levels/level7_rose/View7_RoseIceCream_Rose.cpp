// Group 8: the big cone topped with nine cream petals, each in the flavour the chocolate spoon
// was dipped into on the flavour shelf just before.
#include <cstdio>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/LevelFrame.h"
#include "common/ScrollIntro.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "common/LayoutTable.h"
#include "levels/level7_rose/View7_Layout.h"
#include "levels/level7_rose/View7_RoseIceCream.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace LayoutTable;
using namespace View7Layout;

namespace {

// The window is 768 wide and the content 1100, which leaves 332 to scroll sideways.
const Size kShelfView{768, 500};
const Size kShelfContent{1100, 400};
constexpr Vec2 kShelfRest{0, 430};
// The spoon is carried by its bowl end, up and right of the finger.
constexpr Vec2 kSpoonGrip{50, 50};
// Where a dipped spoon is put: the release point in the shelf's space plus this, which with the
// shelf at y 430 comes out 45 right of and 70 above the finger.
constexpr Vec2 kDipLift{45, 500};

// Fills a file name pattern with one or two numbers. A pattern with a single %d uses only a, and
// the surplus b is ignored. The result is cut off at 95 characters.
std::string Numbered(const char* pattern, int a, int b = 0) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

// Marks the petal that is due next by making it half transparent and swinging its tint between two
// greys every 0.6 seconds. It runs until dropOnPetal() stops it, and that method also has to
// restore the white colour.
void Blink(Sprite* petal) {
    petal->setOpacity(150);
    petal->runAction(RepeatForever::create(
        Sequence::create(TintTo::create(0.3f, 100, 100, 100), TintTo::create(0.3f, 150, 150, 150))));
}

}  // namespace

// Builds the cone, its petals, the flavour shelf and the spoon in their waiting state. The cone
// parts stay invisible until rollSleeve() shows them, and the shelf starts 1000 above its rest
// position.
void View7_RoseIceCream::buildRoseNodes() {
    rose.roseLayer = Layer::create();
    if (rose.roseLayer) {
        rose.roseLayer->setPosition(0, 0);
        addChild(rose.roseLayer);
        // clang-format off
        const std::vector<Row> rows = {
            {.file = "V7_Big_Cone_1.png", .sprite = &rose.bigCone, .at = {369, 641}, .visible = false},
            {.file = "V7_BigCone_Stand.png", .sprite = &rose.coneStand, .at = {369, 641}, .opacity = 254,
             .visible = false},
            {.file = "V7_Big_Cone_2.png", .sprite = &rose.bigConeFront, .at = {369, 641}, .visible = false},
        };
        // clang-format on
        Build(rose.roseLayer, rows);
        // Petals are numbered from 1, but kPetalRows starts at 0: petal 3 takes its place from
        // kPetalRows[2] and begins with the picture ending in 3_1.
        for (int p = 1; p <= kPetals; ++p) {
            const Vec2 at = kPetalRows[p - 1].at;
            rose.petals[p] = LevelFrame::AddSprite(rose.roseLayer, Numbered("V7_Cone_Cream_add_Part_%d_%d.png", p, 1).c_str(),
                                                   DesignPoint(at.x, at.y), 0);
            // Hidden by opacity and not by visibility, because Blink() and dropOnPetal() bring the
            // petal up through its opacity alone.
            if (rose.petals[p]) rose.petals[p]->setOpacity(0);
        }
    }

    rose.flavourPanel = LevelFrame::AddSprite(this, "V4_CournFlavour_Panel.png", DesignPoint(398, 1600), 0);
    rose.flavourScroll = ScrollView::create(kShelfView);
    if (rose.flavourScroll) {
        rose.flavourScroll->setDirection(ScrollView::Direction::HORIZONTAL);
        rose.flavourScroll->setContentSize(kShelfContent);
        rose.flavourScroll->setAnchorPoint(Vec2::ZERO);
        rose.flavourScroll->setPosition(kShelfRest + Vec2(0, 1000));
        addChild(rose.flavourScroll);
        ScrollIntro::Prepare(rose.flavourScroll);
        for (int k = 1; k <= kFlavours; ++k) {
            rose.flavourTubs[k] = Sprite::create(Numbered("V7_PanelChocolater_%d.png", k));
            if (!rose.flavourTubs[k]) continue;
            // Tub places are in the shelf's content space, the same space roseTouchEnded()
            // converts the finger into.
            rose.flavourTubs[k]->setPosition(kTubs[k - 1]);
            rose.flavourScroll->addChild(rose.flavourTubs[k]);
        }
        for (int k = 1; k <= 2; ++k) {
            if (Sprite* box = Sprite::create(Numbered("V7_CournFlavourPanelBox_%d.png", k))) {
                box->setPosition(kShelfBoxes[k - 1]);
                rose.flavourScroll->addChild(box);
            }
        }
    }
    rose.chocolateSpoon = LevelFrame::AddSprite(this, "V7_Chocolate_Spoon.png", DesignPoint(1452, 409), 0);
    if (rose.chocolateSpoon) {
        DragTool::Disarm(rose.chocolateSpoon);
        const Size size = rose.chocolateSpoon->getContentSize();
        // A child of the spoon, so it travels along. Its visibility doubles as the state of the
        // spoon: visible means loaded and able to land on a petal, hidden means empty and able to
        // be dipped.
        rose.spoonTip = LevelFrame::AddSprite(rose.chocolateSpoon, "V7_Chocolate_Spoon_Flavour_1.png",
                                              Vec2(size.width / 2, size.height / 2), 0);
        if (rose.spoonTip) rose.spoonTip->setVisible(false);
    }
}

void View7_RoseIceCream::roseTouchBegan() {
    Sprite* spoon = rose.chocolateSpoon;
    if (DragTool::IsArmed(spoon) && spoon->getBoundingBox().containsPoint(touchPoint)) {
        spoon->setTag(DragTool::kDraggedTag);
        TapSound();
        HideIndication();
    }
}

void View7_RoseIceCream::roseTouchMoved() {
    Sprite* spoon = rose.chocolateSpoon;
    if (!DragTool::IsDragged(spoon)) return;
    // The spoon is drawn away from the finger while the probe sits right under it. Contact with a
    // petal is tested with the probe, so the finger decides and not the spoon's picture.
    spoon->setPosition(touchPoint + kSpoonGrip);
    if (probe) probe->setPosition(touchPoint);
    // Keeps the shelf from scrolling under a dragged spoon. Every way the drag can end has to
    // switch scrolling on again: the landing, the miss and the end of the dip.
    if (rose.flavourScroll) rose.flavourScroll->setTouchEnabled(false);
    // Only the visible cream lands, and only on the petal whose turn it is.
    if (nextPetal < 1 || nextPetal > kPetals || !rose.spoonTip) return;
    Sprite* petal = rose.petals[nextPetal];
    // After a landing the tip is still visible while it fades, so a running action on it also
    // rules out another landing.
    if (!petal || !probe || !rose.spoonTip->isVisible() || rose.spoonTip->getNumberOfRunningActions() > 0) return;
    if (probe->getBoundingBox().intersectsRect(petal->getBoundingBox())) dropOnPetal();
}

// Puts the cream on the petal whose turn it is and sends the spoon home. Relies on the checks in
// roseTouchMoved(), which make sure that petal, spoon and tip exist and that nextPetal is in
// range.
void View7_RoseIceCream::dropOnPetal() {
    Sprite* petal = rose.petals[nextPetal];
    Sprite* spoon = rose.chocolateSpoon;
    // Ends the endless blinking, which would otherwise keep tinting the finished petal.
    petal->stopAllActions();
    petal->setOpacity(0);
    // The drag ends here although the finger is still down.
    spoon->setTag(DragTool::kIdleTag);
    DragTool::Disarm(spoon);
    spoon->setPosition(DesignPoint(kPetalRows[nextPetal - 1].spoonSpot.x, kPetalRows[nextPetal - 1].spoonSpot.y));
    // The spoon waits 0.5 seconds, just as long as the tip needs to fade, then takes 0.3 seconds
    // to go home. spoonBack() therefore runs 0.8 seconds after the landing.
    spoon->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.3f, DesignPoint(kSpoonHome.x, kSpoonHome.y)),
                                      CallFunc::create([this] { spoonBack(); })));
    // The closing Hide marks the spoon as empty; fading alone would leave the tip visible and
    // block the next dip.
    rose.spoonTip->runAction(Sequence::create(FadeTo::create(0.5f, 0), Hide::create()));
    petal->setColor(Color3B(255, 255, 255));
    petal->runAction(FadeTo::create(0.5f, 255));
    // Petal 4 in flavour 2 loads the picture ending in 4_2.
    petal->setTexture(Numbered("V7_Cone_Cream_add_Part_%d_%d.png", nextPetal, chosenFlavour));
    successAt(petal->getPosition());
    if (rose.flavourScroll) rose.flavourScroll->setTouchEnabled(true);
    // Moved on only after the lines above have used the old number. spoonBack() runs later and
    // already sees the new one.
    ++nextPetal;
}

void View7_RoseIceCream::spoonBack() {
    // nextPetal stands one past kPetals once the last petal has its cream. Until then the spoon is
    // armed for another dip.
    if (nextPetal != kPetals + 1) {
        DragTool::Arm(rose.chocolateSpoon);
        return;
    }
    roseDone();
}

void View7_RoseIceCream::roseTouchEnded() {
    Sprite* spoon = rose.chocolateSpoon;
    // A spoon that landed on a petal during the drag is no longer marked as dragged, so lifting
    // the finger afterwards does nothing.
    if (!DragTool::IsDragged(spoon)) return;
    ScrollView* shelf = rose.flavourScroll;
    // The dip is decided on release, in the shelf's content under the finger.
    const Rect shelfRect(kShelfRest.x, kShelfRest.y, kShelfView.width, kShelfView.height);
    if (shelf && shelfRect.containsPoint(touchPoint) && !busy() && rose.spoonTip && !rose.spoonTip->isVisible()) {
        const Vec2 inView = shelf->convertToNodeSpace(convertToWorldSpace(touchPoint));
        // Taking off the scroll offset turns a point in the window into a point in the content.
        // With an offset of (-200, 0), the window point (300, 170) becomes (500, 170).
        const Vec2 inContent = inView - shelf->getContentOffset();
        for (int k = 1; k <= kFlavours; ++k) {
            if (rose.flavourTubs[k] && rose.flavourTubs[k]->getBoundingBox().containsPoint(inContent)) {
                // dip() takes over the spoon's movement, so the return skips the jump home below.
                dip(k, inView);
                return;
            }
        }
    }
    // No tub was hit. The spoon jumps home without being disarmed, and a loaded tip keeps its
    // cream for another try.
    spoon->setTag(DragTool::kIdleTag);
    spoon->setPosition(DesignPoint(kSpoonHome.x, kSpoonHome.y));
    if (probe) probe->setPosition(LevelFrame::kParkingPosition);
    if (shelf) shelf->setTouchEnabled(true);
}

void View7_RoseIceCream::dip(int tub, Vec2 pointInView) {
    Sprite* spoon = rose.chocolateSpoon;
    chosenFlavour = tub;
    TapSound();
    rose.spoonTip->setTexture(Numbered("V7_Chocolate_Spoon_Flavour_%d.png", tub));
    spoon->setTag(DragTool::kIdleTag);
    DragTool::Disarm(spoon);
    // Kept as the game has it: a point of the shelf's space placed on the level layer.
    spoon->setPosition(pointInView + kDipLift);
    // Bobs up and back for 0.6 seconds, shows the cream, waits 0.2 and goes home in 0.3. The spoon
    // is armed again only after these 1.1 seconds.
    spoon->runAction(Sequence::create(
        MoveBy::create(0.3f, Vec2(30, 50)), EaseBackIn::create(MoveBy::create(0.3f, Vec2(-30, -50))),
        CallFunc::create([this] {
            Audio::getInstance()->playEffect("Panel Entry.mp3");
            // The previous landing faded the tip to 0, so making it visible is not enough.
            rose.spoonTip->setOpacity(255);
            rose.spoonTip->setVisible(true);
        }),
        DelayTime::create(0.2f), MoveTo::create(0.3f, DesignPoint(kSpoonHome.x, kSpoonHome.y)),
        CallFunc::create([this] {
            DragTool::Arm(rose.chocolateSpoon);
            if (rose.flavourScroll) rose.flavourScroll->setTouchEnabled(true);
            if (nextPetal >= 1 && nextPetal <= kPetals && rose.petals[nextPetal]) Blink(rose.petals[nextPetal]);
        })));
}

void View7_RoseIceCream::roseDone() {
    ScrollView* shelf = rose.flavourScroll;
    if (shelf) shelf->setTouchEnabled(true);
    if (rose.chocolateSpoon) rose.chocolateSpoon->runAction(EaseBackIn::create(MoveBy::create(0.5f, Vec2(800, 0))));
    if (rose.flavourPanel) rose.flavourPanel->runAction(FadeTo::create(1.0f, 0));
    // Without a shelf there is no movement whose end could call in the decoration, so it is called
    // at once.
    if (!shelf) {
        ToolCome(9);
        return;
    }
    // Scrolls back to the start within 0.3 seconds while the shelf is already sliding out to the
    // right.
    shelf->setContentOffsetInDuration(Vec2::ZERO, 0.3f);
    shelf->runAction(Sequence::create(CallFunc::create([] { Audio::getInstance()->playEffect("Panel Entry.mp3"); }),
                                      MoveTo::create(1.0f, Vec2(2000, kShelfRest.y)),
                                      CallFunc::create([this] { ToolCome(9); })));
}
