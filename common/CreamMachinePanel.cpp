/*
 * Lays out a scrolling row of machines and turns a tap into a timed fill of the level's cream
 * sprite. Build must succeed before Enter opens the row to taps; Tap then filters the touch,
 * records the machine and starts a fill if none is running. The fill's end hangs on an action run
 * by the cream sprite, which clears creamFilling_, gives scrolling back and calls filled.
 */
#include "common/CreamMachinePanel.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/LevelFrame.h"
#include "common/ScrollIntro.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

const Size kViewSize{768, 800};
const Size kContentSize{2000, 400};
constexpr Vec2 kViewPosition{0, -300};
constexpr float kMachineY = 385;  // content height / 2 + 185
constexpr float kLiquidY = 239;
constexpr float kLiquidGrowSeconds = 0.2f;

// The pattern must hold a single %d: "V5_Cone_Machine_%d.png" with 3 gives
// "V5_Cone_Machine_3.png". Results over 127 characters are cut off.
std::string Numbered(const char* pattern, int k) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, k);
    return name;
}

}  // namespace

bool CreamMachinePanel::Build(Node* level, Node* busyGuard, const CreamMachineLayout& layout) {
    layout_ = layout;
    busyGuard_ = busyGuard;
    if (!level) return false;
    panel_ = LevelFrame::AddSprite(level, layout.panelImage, DesignPoint(layout.start.x, layout.start.y), layout.z);
    if (!panel_) {
        log("CreamMachinePanel: no panel %s", layout.panelImage);
        return false;
    }
    scroll_ = ScrollView::create(kViewSize);
    if (!scroll_) {
        log("CreamMachinePanel: cannot make the scroll view");
        return false;
    }
    scroll_->setDirection(ScrollView::Direction::HORIZONTAL);
    scroll_->setContentSize(kContentSize);
    scroll_->setAnchorPoint(Vec2::ZERO);
    scroll_->setPosition(kViewPosition);
    panel_->addChild(scroll_);
    ScrollIntro::Prepare(scroll_);

    // Each machine stands its own width plus a gap right of the one before, so the art's
    // widths decide which machine the middle window can reach.
    float x = kFirstMachineX;
    for (int k = 1; k <= kMachines; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        machines_[i] = LevelFrame::AddSprite(scroll_, Numbered(layout.machineImage, k).c_str(), Vec2(x, kMachineY), 1);
        liquids_[i] = LevelFrame::AddSprite(scroll_, Numbered(layout.liquidImage, k).c_str(), Vec2(x, kLiquidY), 1);
        if (liquids_[i]) {
            // Anchored at its top edge, the liquid grows downward from kLiquidY when startFill
            // scales it up.
            liquids_[i]->setAnchorPoint(Vec2(0.5f, 1));
            liquids_[i]->setScale(0);
        }
        switches_[i] = LevelFrame::AddSprite(scroll_, layout.switchOff, Vec2(x, kMachineY), 1);
        if (switches_[i]) switches_[i]->setTag(kSwitchTagBase + k);
        const float width = machines_[i] ? machines_[i]->getContentSize().width : 0;
        // A machine 250 wide at 430 puts the next at 430 + 250 + 30 = 710. A missing image counts
        // as width 0, so the next one moves up by only the gap.
        x = std::trunc(x + width + kMachineGap);
    }
    return true;
}

void CreamMachinePanel::Enter() {
    machinesActive_ = true;
    ScrollIntro::Run(busyGuard_, scroll_, layout_.introSeconds);
}

void CreamMachinePanel::Leave() {
    if (scroll_) scroll_->setTouchEnabled(false);
    machinesActive_ = false;
}

int CreamMachinePanel::Tap(const Node* level, Vec2 began, Vec2 ended, Sprite* cream) {
    if (!machinesActive_ || !panel_ || !scroll_ || !level) return 0;
    if (!ScrollIntro::IsTap(began, ended)) return 0;
    if (busyGuard_ && busyGuard_->getNumberOfRunningActions() > 0) return 0;
    const Vec2 world = level->convertToWorldSpace(ended);
    // The scroll view is the panel's child, so its rectangle is tested in panel space; the
    // switches need content space, worked out below.
    const Vec2 inPanel = panel_->convertToNodeSpace(world);
    const Size view = scroll_->getViewSize();
    const Vec2 viewAt = scroll_->getPosition();
    if (!Rect(viewAt.x, viewAt.y, view.width, view.height).containsPoint(inPanel)) return 0;

    // Taking off the offset undoes the scrolling: with the content at -500, a touch 350 into the
    // view lies at 850 in the row.
    const Vec2 inContent = scroll_->convertToNodeSpace(world) - scroll_->getContentOffset();
    int k = 0;
    for (int i = 1; i <= kMachines && !k; ++i) {
        const Sprite* button = switches_[static_cast<std::size_t>(i - 1)];
        if (button && button->getTag() == kSwitchTagBase + i && button->getBoundingBox().containsPoint(inContent))
            k = i;
    }
    if (!k) return 0;
    // The window is measured in the level's space, not the row's, so scrolling decides which
    // switch can pass. Both edges count as inside.
    if (ended.x < kWindowLeft || ended.x > kWindowRight) return 0;
    if (k == currentMachine_) return 0;

    currentMachine_ = k;
    TapSound();
    // A choice during a fill only records the machine; it does not fill when that one ends.
    if (!creamFilling_) startFill(k, cream);
    return k;
}

void CreamMachinePanel::startFill(int k, Sprite* cream) {
    creamFilling_ = true;
    if (Sprite* liquid = Liquid(k)) liquid->runAction(ScaleTo::create(kLiquidGrowSeconds, 1));
    // Holds the row still so the running machine stays over the dish.
    scroll_->setTouchEnabled(false);
    if (Sprite* button = Switch(k)) button->setTexture(layout_.switchOn);
    Audio::getInstance()->playEffect("cream.mp3", true);
    // k is captured because currentMachine_ may change during the fill; the machine that was
    // started must be the one reset.
    auto done = [this, k] {
        if (Sprite* liquid = Liquid(k)) liquid->setScale(0);
        // Cleared before filled is called, so the level already sees the panel as idle there.
        creamFilling_ = false;
        scroll_->setTouchEnabled(true);
        // The cream sound loops and its id is not kept, so it is ended by stopping every effect.
        Audio::getInstance()->stopAllEffects();
        if (filled) filled(DesignPoint(layout_.feedbackPoint.x, layout_.feedbackPoint.y));
        if (Sprite* button = Switch(k)) button->setTexture(layout_.switchOff);
    };
    if (!cream) {
        // Nothing to fill: the machine stops at once rather than leaving the panel busy.
        log("CreamMachinePanel: no cream node to fill");
        done();
        return;
    }
    cream->setTexture(Numbered(layout_.creamImage, k));
    // With the defaults the fill lasts 1 + 3 = 4 s. Stopping the cream's actions earlier would
    // keep done from running, leaving creamFilling_ set and scrolling off.
    cream->runAction(Sequence::create(FadeTo::create(layout_.fadeSeconds, 255), DelayTime::create(layout_.runSeconds),
                                      CallFunc::create(done)));
}

bool CreamMachinePanel::NextPressable(const Sprite* next, Vec2 touchPoint, const Node* cream) {
    // The fill's sequence runs on the cream itself, so its running actions show a fill in
    // progress; a null cream blocks nothing.
    if (cream && cream->getNumberOfRunningActions() > 0) return false;
    return LevelFrame::NextButtonPressable(next, touchPoint);
}

Vec2 CreamMachinePanel::OffsetShowing(int k, float screenX) const {
    const Sprite* machine = Machine(k);
    if (!machine || !panel_ || !scroll_) return Vec2::ZERO;
    // The scroll view's left edge in the layer: the panel's left edge plus the view's x.
    const Vec2 viewLeft = panel_->convertToWorldSpace(scroll_->getPosition());
    // Solves view left + offset + machine x = screenX. For machine 1 at 430, a view left of 0 and
    // screenX 375, the offset is -55. The result is not clamped to the scroll range.
    return {screenX - viewLeft.x - machine->getPositionX(), 0};
}
