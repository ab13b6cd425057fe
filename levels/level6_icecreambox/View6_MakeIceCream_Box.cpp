// Groups 5 and 6 of level 6: one of thirteen boxes chosen from a scrolling row (the first choice
// slides the box onto the table), then four spatula scoops of cream from the cream box into it.
// The frame's next button closes both groups.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "common/PanelTools.h"
#include "common/ScrollIntro.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "levels/level6_icecreambox/View6_Layout.h"
#include "levels/level6_icecreambox/View6_MakeIceCream.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace View6Layout;
using LayoutTable::In;
using LayoutTable::Row;

namespace {

// Lets the player pick a box from a scrolling row, then fills it with four scoops and moves the
// level on between groups. chooseBox puts the chosen images on the box and its spoon and shows the
// next button, whose press sends the row away and enters group 6. There the spatula is armed,
// tapSpatula plays one scoop, and scoopEnded either arms it again or clears the table and shows
// the button for group 7. boxPhase and fillPhase tell the button which group it closes, and
// disarmed nodes keep taps out while an animation runs.
constexpr Size kRowView{768, 300};
constexpr Size kRowContent{2300, 300};
constexpr float kFirstThumbX = 130;
constexpr float kThumbGap = 10;

std::string Numbered(const char* pattern, int n) {
    // A name longer than 95 characters is cut, not written past the buffer. The pattern must hold
    // exactly one %d: with n = 3 the thumbnail pattern gives V6_IceCreamPanelBox_3.png.
    char name[96];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

}  // namespace

void View6_MakeIceCream::buildBoxArea() {
    box.boxScroll = ScrollView::create(kRowView);
    if (box.boxScroll) {
        ScrollView* row = box.boxScroll;
        row->setDirection(ScrollView::Direction::HORIZONTAL);
        row->setContentSize(kRowContent);
        row->setAnchorPoint(Vec2::ZERO);
        row->setPosition(Vec2(1000, 430));
        addChild(row);
        // Each thumbnail stands its own width plus a gap after the one before it.
        float x = kFirstThumbX;
        for (int k = 1; k <= kBoxes; ++k) {
            Sprite* thumb = Sprite::create(Numbered("V6_IceCreamPanelBox_%d.png", k));
            // A thumbnail that fails to load leaves its slot null and takes up no room, because x
            // does not advance.
            if (!thumb) continue;
            thumb->setPosition(Vec2(x, kRowContent.height / 2));
            row->addChild(thumb, 1);
            box.boxThumbs[k - 1] = thumb;
            // A 160 wide thumbnail at x 130 puts the next one at 130 + 160 + 10 = 300; floor keeps
            // the positions whole.
            x = std::floor(x + thumb->getContentSize().width + kThumbGap);
        }
        ScrollIntro::Prepare(row);
    }

    box.boxLayer = Layer::create();
    if (box.boxLayer) {
        // Waits 1000 to the right; the first choice in chooseBox takes off the same 1000.
        box.boxLayer->setPosition(Vec2(1000, 0));
        addChild(box.boxLayer);
        std::vector<Row> rows = {{.file = "V6_Carpet.png", .sprite = &box.boxMat, .at = {386, 332}},
                                 {.file = "V6_IceCream_Box_Back.png", .sprite = &box.boxBack, .at = kBoxPlace}};
        // Named strings, so that the c_str() pointers stored in the rows are still valid when
        // Build reads them.
        const std::string scoopImages[kScoops] = {
            Numbered("V6_IceCreamInBox_%d.png", 1), Numbered("V6_IceCreamInBox_%d.png", 2),
            Numbered("V6_IceCreamInBox_%d.png", 3), Numbered("V6_IceCreamInBox_%d.png", 4)};
        for (int s = 0; s < kScoops; ++s)
            rows.push_back({.file = scoopImages[s].c_str(), .sprite = &box.boxScoops[s], .at = kBoxPlace, .visible = false});
        rows.push_back({.file = "V6_IceCream_Deco_Use_Cream_5_6.png", .sprite = &box.boxTopping, .at = {383, 470},
                        .visible = false});
        rows.push_back({.file = "V6_IceCreamUseBox_1.png", .sprite = &box.boxBody, .at = kBoxPlace});
        // Starts with the same image as boxBody, and chooseBox changes both together. This sprite
        // also carries the armed state that lets a box be chosen.
        rows.push_back({.file = "V6_IceCreamUseBox_1.png", .sprite = &box.boxFront, .at = kBoxPlace});
        LayoutTable::Build(box.boxLayer, rows);
    }
    // Its x of 1086 differs from kBoxPlace.x, 386, and chooseBox relies on that to recognise the
    // first choice.
    box.boxSpoon = LevelFrame::AddSprite(this, "V6_IceCreamUseBoxSpoon_1.png", Vec2(1086, 959), 0);
}

void View6_MakeIceCream::buildFilling() {
    // clang-format off
    std::vector<Row> rows = {{.file = "V6_Cream_Box.png", .sprite = &fill.creamBox, .at = {1347, 564}}};
    const std::string creamImages[kScoops] = {Numbered("V6_Cream_In_Box_%d.png", 1), Numbered("V6_Cream_In_Box_%d.png", 2),
                                              Numbered("V6_Cream_In_Box_%d.png", 3), Numbered("V6_Cream_In_Box_%d.png", 4)};
    for (int s = 0; s < kScoops; ++s)
        rows.push_back({.file = creamImages[s].c_str(), .sprite = &fill.creamInBox[s], .parent = &fill.creamBox, .place = In::ParentCentre});
    // Starts at the used opacity and 700 right of its home; showSpatulaRing arms it when group 6
    // is in place.
    rows.push_back({.file = "V6_IceCream_Spetula.png", .sprite = &fill.spatula, .at = kSpatulaHome + Vec2(700, 0), .opacity = DragTool::kUsed});
    // clang-format on
    LayoutTable::Build(this, rows);
    // The cream is placed by the spatula's size and added as its child, so that it follows each
    // move and turn; without a spatula there is nothing to attach it to.
    if (!fill.spatula) return;
    const Size size = fill.spatula->getContentSize();
    fill.spatulaCream = LevelFrame::AddSprite(fill.spatula, "V6_IceCream_Spetula_Cream.png",
                                              Vec2(size.width / 2 - 20, size.height / 2 - 55), 0);
    if (fill.spatulaCream) fill.spatulaCream->setVisible(false);
}

// --- the next button ----------------------------------------------------------------------------

void View6_MakeIceCream::pressNextButton() {
    TapSound();
    DragTool::Disarm(nextButton);
    // ScaleBy is relative but ScaleTo ends at exactly 1.0, so repeated presses do not shrink the
    // button for good. It is armed again only after it is hidden, ready for the next time it is
    // shown.
    nextButton->runAction(Sequence::create(EaseBackIn::create(ScaleBy::create(0.3f, 0.9f)), ScaleTo::create(0.3f, 1.0f),
                                           Hide::create(), CallFunc::create([this] { arm(nextButton); })));
    if (boxPhase) {
        // Cleared first, so the release of this same touch cannot choose a box while the row is
        // leaving.
        boxPhase = false;
        ScrollView* row = box.boxScroll;
        if (!row) return;
        row->setTouchEnabled(false);
        row->setContentOffsetInDuration(Vec2::ZERO, 0.3f);
        // The delay matches the 0.3 second scroll back to the start. The row then slides out for
        // one second, so the spoon leaves and group 6 enters about 1.3 seconds after the press.
        row->runAction(Sequence::create(DelayTime::create(0.3f),
                                        CallFunc::create([] { Audio::getInstance()->playEffect("Panel Entry.mp3"); }),
                                        MoveTo::create(1.0f, Vec2(2000, 430)), CallFunc::create([this] {
                                            if (box.boxSpoon) box.boxSpoon->runAction(MoveTo::create(1.0f, Vec2(-300, 600)));
                                            ToolCome(6);
                                        })));
    } else if (fillPhase) {
        // No slide-out is needed here, since scoopEnded started one for the cream box and the
        // spatula when it showed the button.
        fillPhase = false;
        ToolCome(7);
    }
}

// --- the box row ----------------------------------------------------------------------------------

void View6_MakeIceCream::chooseBox() {
    ScrollView* row = box.boxScroll;
    // Drops a touch that scrolled, one that ended outside the row, and one that comes while the
    // background still runs an action such as the scroll intro.
    if (!row || !ScrollIntro::IsTap(beganPoint, touchPoint) || !kBoxRow.containsPoint(touchPoint) ||
        (background && background->getNumberOfRunningActions() != 0))
        return;
    // The thumbnails' bounding boxes are in the row's content space, so the scroll offset has to
    // come off. With the row scrolled to offset -400, a touch at x 300 of the view becomes 700.
    const Vec2 point = row->convertToNodeSpace(convertToWorldSpace(touchPoint)) - row->getContentOffset();
    int k = 0;
    // The search stops at the first hit; k stays 0 when the tap falls between thumbnails.
    for (int n = 1; n <= kBoxes && k == 0; ++n)
        if (box.boxThumbs[n - 1] && box.boxThumbs[n - 1]->getBoundingBox().containsPoint(point)) k = n;
    if (k == 0 || !DragTool::IsArmed(box.boxFront) || k == chosenBox) return;

    chosenBox = k;
    TapSound();
    PanelTools::PickSquash(box.boxThumbs[k - 1]);
    Sprite* spoon = box.boxSpoon;
    if (spoon) spoon->setTexture(Numbered("V6_IceCreamUseBoxSpoon_%d.png", k));
    box.boxFront->setTexture(Numbered("V6_IceCreamUseBox_%d.png", k));
    if (box.boxBody) box.boxBody->setTexture(Numbered("V6_IceCreamUseBox_%d.png", k));
    if (nextButton) nextButton->setVisible(true);

    // The spoon still away from the box and at rest: this is the first choice.
    const bool first = spoon && spoon->getPositionX() != kBoxPlace.x && spoon->getNumberOfRunningActions() == 0;
    // On a later choice the box already stands on the table, so the new images are enough and the
    // success comes at once.
    if (!first) {
        successAt(kBoxPlace);
        return;
    }
    Audio::getInstance()->playEffect("Panel Entry.mp3");
    // Locks the choice during the slide. A second choice now would find the spoon's action
    // running, count as a later one and give its success before the box has arrived.
    DragTool::Disarm(box.boxFront);
    box.boxLayer->runAction(Sequence::create(
        EaseBackOut::create(MoveTo::create(0.5f, box.boxLayer->getPosition() - Vec2(1000, 0))), CallFunc::create([this] {
            arm(box.boxFront);
            // The layer has reached x 0 by now, so a position inside it is also valid in this
            // layer's space.
            successAt(box.boxBack ? box.boxBack->getPosition() : kBoxPlace);
        })));
    // Waits until the box has arrived. Once the spoon rests at kBoxPlace its x equals 386, and no
    // later choice counts as the first.
    spoon->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.5f, kBoxPlace)));
}

// --- the spatula ----------------------------------------------------------------------------------

void View6_MakeIceCream::showSpatulaRing() {
    // Runs when group 6 has entered and again after each of the first three scoops, so a new scoop
    // can start only from here.
    arm(fill.spatula);
    if (hand) hand->stopAllActions();
    if (ring) {
        ring->setPosition(kSpatulaHome);
        ring->setVisible(true);
    }
}

void View6_MakeIceCream::tapSpatula() {
    Sprite* spatula = fill.spatula;
    if (!DragTool::IsArmed(spatula) || !spatula->getBoundingBox().containsPoint(touchPoint)) return;
    // Stays disarmed for the whole scoop, about 3.3 seconds, so taps in between neither count nor
    // start a second sequence.
    DragTool::Disarm(spatula);
    TapSound();
    hideHint();
    // The callbacks capture this number by value, so they keep to their own scoop: the first one
    // hides creamInBox[0] and shows boxScoops[0].
    const int s = ++scoopCount;
    // The four turns of 30 degrees cancel out and the last move names the home itself, so the
    // spatula ends each scoop upright and in place, with no drift.
    spatula->runAction(Sequence::create(
        MoveBy::create(0.5f, Vec2(0, -70)), RotateBy::create(0.5f, -30), RotateBy::create(0.5f, 30),
        CallFunc::create([this, s] {
            if (fill.spatulaCream) fill.spatulaCream->setVisible(true);
            if (s <= kScoops && fill.creamInBox[s - 1]) fill.creamInBox[s - 1]->setVisible(false);
        }),
        MoveTo::create(0.5f, Vec2(406, 644)), RotateBy::create(0.5f, -30), CallFunc::create([this, s] {
            if (fill.spatulaCream) fill.spatulaCream->setVisible(false);
            if (s <= kScoops && box.boxScoops[s - 1]) box.boxScoops[s - 1]->setVisible(true);
            successAt(Vec2(388, 467));
        }),
        RotateBy::create(0.3f, 30), MoveTo::create(0.5f, kSpatulaHome), CallFunc::create([this, s] { scoopEnded(s); })));
}

void View6_MakeIceCream::scoopEnded(int s) {
    if (s < kScoops) {
        showSpatulaRing();
        return;
    }
    // After the fourth scoop the spatula is not armed again, so it cannot be tapped while it
    // slides away with the cream box.
    for (Sprite* node : {fill.creamBox, fill.spatula})
        if (node) node->runAction(EaseBackIn::create(MoveTo::create(0.5f, node->getPosition() + Vec2(1000, 0))));
    // fillPhase is still set, so this press will lead to group 7.
    if (nextButton) nextButton->setVisible(true);
}
