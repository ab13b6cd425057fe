/*
 * Runs a decorating panel and the eating that follows. A tap on an item in the scroll view picks
 * it, and taps in the placement area then set copies on the dish; tabs swap the row of items. The
 * first press of the done button draws the dish into the canvas, lowers the panel and leads to eat
 * mode, where touches bite; the second press finishes. Build must come first, and actions on the
 * busy guard hold off tabs and picks while the view slides.
 */
#include "common/TabbedDecorationPanel.h"

#include <cstdio>
#include <random>
#include <string>

#include "common/LevelFrame.h"
#include "common/PagedDecorationPanel.h"
#include "common/ScrollIntro.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/platform/Random.h"
#include "engine/ui/ScrollView.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

// The k-th placed item carries tag 4000 + k, so the third is 4003, and TapEatVisit finds the items
// again by counting.
constexpr int kPlacedTagBase = 4000;
// Build, Raise and the closing move share this distance, so a panel started at y -800 comes up to
// exactly 0.
constexpr float kPanelDrop = 800;

std::string Picture(const char* pattern, int a, int b = 0) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

// A uniformly drawn whole number of degrees, 100 to 250: placed items land at a slant.
float DrawnRotation() {
    std::uniform_int_distribution<int> degrees(100, 250);
    return static_cast<float>(degrees(Random::engine()));
}

}  // namespace

bool TabbedDecorationPanel::Build(Layer* level, Node* panelLayer, Node* placeParent, Node* busyGuard,
                                  const TabbedPanelLayout& layout, TabbedPanelHooks hooks, bool startBelow) {
    layout_ = layout;
    hooks_ = std::move(hooks);
    level_ = level;
    panelLayer_ = panelLayer;
    placeParent_ = placeParent;
    busyGuard_ = busyGuard;
    currentTab_ = 1;
    decoNextCount_ = 1;
    if (!level || !panelLayer || !placeParent) {
        log("TabbedDecorationPanel: no layer to build on");
        return false;
    }

    doneButton_ = LevelFrame::AddNextButton(level, 10);

    const float fy = DesignScaleY();
    back_ = LevelFrame::AddSprite(panelLayer, layout.back, DesignPoint(layout.backPosition.x, layout.backPosition.y), 0);
    for (int t = 1; t <= layout.tabs; ++t) {
        const int picture = t == layout.pourTab && layout.pourTabPicture > 0 ? layout.pourTabPicture : t;
        Sprite* tab = LevelFrame::AddSprite(panelLayer, Picture(layout.tabImage, picture).c_str(),
                                            Vec2(layout.tabX + layout.tabPitch * static_cast<float>(t - 1), layout.tabY * fy), 0);
        tabs_.push_back(tab);
    }
    if (Sprite* first = Tab(1)) {
        first->setOpacity(254);
        first->runAction(TintTo::create(0.5f, 180, 180, 180));
    }
    front_ = LevelFrame::AddSprite(panelLayer, layout.front, DesignPoint(layout.frontPosition.x, layout.frontPosition.y), 0);
    if (!front_) {
        log("TabbedDecorationPanel: no panel %s", layout.front);
        return false;
    }
    const float height = front_->getContentSize().height;
    view_ = ScrollView::create(Size(layout.viewWidth, height));
    if (!view_) {
        log("TabbedDecorationPanel: cannot make the scroll view");
        return false;
    }
    view_->setDirection(ScrollView::Direction::HORIZONTAL);
    view_->setContentSize(Size(layout.contentWidth, height - 20));
    view_->setAnchorPoint(Vec2::ZERO);
    view_->setPosition(layout.viewPosition);
    front_->addChild(view_, 0);
    // FarEnd is worked out from the content and view sizes, so this has to follow both being set.
    ScrollIntro::Prepare(view_);

    const float itemY = view_->getContentSize().height / 2;
    for (int t = 1; t <= layout.tabs; ++t) {
        for (int j = 1; j <= layout.itemsPerTab; ++j) {
            Sprite* item = Sprite::create(Picture(layout.thumbnail, t, j));
            if (item) {
                item->setPosition(layout.itemX + layout.itemPitch * static_cast<float>(j - 1), itemY);
                // The rows of the tabs lie over each other in one view; scale 0 hides those not
                // chosen.
                item->setScale(t == 1 ? 1.0f : 0.0f);
                view_->addChild(item, 1, 1000 * t + j);
            }
            // A missing picture is stored as null to keep the places fixed, since Item computes
            // its index from tab and number.
            items_.push_back(item);
        }
    }

    // Started below, the view stays at its far end with touch off until Raise or StartIntro runs
    // the slide.
    if (startBelow)
        panelLayer->setPosition(Vec2(0, -kPanelDrop));
    else
        ScrollIntro::Run(busyGuard_, view_, layout.firstIntroSeconds);

    canvas_.Build(placeParent, 10);
    return true;
}

void TabbedDecorationPanel::Raise(float delay) {
    if (!panelLayer_) return;
    panelLayer_->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([] {
                                                Audio::getInstance()->playEffect("Panel Entry.mp3");
                                            }),
                                            EaseBackOut::create(MoveBy::create(0.5f, Vec2(0, kPanelDrop)))));
    if (!busyGuard_ || !view_) return;
    // The guard waits out the delay too, so tabs and picks are held from this call on. With a
    // delay of 1 s the slide starts at 1.3 s.
    std::vector<FiniteTimeAction*> steps{DelayTime::create(delay)};
    for (FiniteTimeAction* step : ScrollIntro::Steps(view_, layout_.firstIntroSeconds)) steps.push_back(step);
    busyGuard_->runAction(Sequence::create(steps));
}

void TabbedDecorationPanel::StartIntro() {
    ScrollIntro::Prepare(view_);
    ScrollIntro::Run(busyGuard_, view_, layout_.firstIntroSeconds);
}

Sprite* TabbedDecorationPanel::Tab(int tab) const {
    if (tab < 1 || tab > static_cast<int>(tabs_.size())) return nullptr;
    return tabs_[static_cast<size_t>(tab - 1)];
}

Sprite* TabbedDecorationPanel::Item(int tab, int item) const {
    if (tab < 1 || tab > layout_.tabs || item < 1 || item > layout_.itemsPerTab) return nullptr;
    // With 10 items per tab, item 3 of tab 2 is at index 12.
    return items_[static_cast<size_t>((tab - 1) * layout_.itemsPerTab + (item - 1))];
}

bool TabbedDecorationPanel::busy() const { return busyGuard_ && busyGuard_->getNumberOfRunningActions() > 0; }

bool TabbedDecorationPanel::TouchBegan(Vec2 point) {
    // The order matters: the done button must work in both phases, and eat mode has to be asked
    // before closing_, which is still true while eating and would refuse the bites.
    if (pressDone(point)) return true;
    if (eatMode_) {
        bite(point);
        return true;
    }
    if (closing_) return false;
    if (tapTab(point)) return true;
    return place(point);
}

bool TabbedDecorationPanel::pressDone(Vec2 point) {
    if (!LevelFrame::NextButtonPressable(doneButton_, point)) return false;
    if (hooks_.donePressed) hooks_.donePressed();
    TapSound();
    // The button hides itself after the press; a placing, a bite or a pour pick shows it again.
    doneButton_->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f), Hide::create()));
    itemPicked_ = false;
    // Press 1 closes the panel and press 2 finishes; later presses still give the sound and
    // animation but start no new step.
    const int press = decoNextCount_++;
    if (press == 1) {
        closing_ = true;
        if (hooks_.showHint) hooks_.showHint(layout_.eatHint);
        TapEatVisit();
        panelLayer_->runAction(Sequence::create(EaseBackOut::create(MoveBy::create(0.5f, Vec2(0, -kPanelDrop))),
                                                CallFunc::create([this] {
                                                    Audio::getInstance()->playEffect("tap to eat.mp3");
                                                    // Eat mode waits for the 0.5 s move to end; until
                                                    // then closing_ turns away touches other than the
                                                    // button's.
                                                    eatMode_ = true;
                                                })));
    } else if (press == 2) {
        if (hooks_.finish) hooks_.finish();
    }
    return true;
}

void TabbedDecorationPanel::TapEatVisit() {
    std::vector<Node*> dish = hooks_.dish ? hooks_.dish() : std::vector<Node*>{};
    // The list runs from the dish through the items in the order placed to what belongs over them.
    // A number whose picture failed to load has no node and is passed over.
    for (int k = 1; k <= placedCount_; ++k)
        if (Node* item = placeParent_->getChildByTag(kPlacedTagBase + k)) dish.push_back(item);
    if (hooks_.dishOverItems)
        for (Node* node : hooks_.dishOverItems()) dish.push_back(node);
    canvas_.DrawDishForEating(level_, dish);
}

void TabbedDecorationPanel::bite(Vec2 point) {
    if (hooks_.hideHint) hooks_.hideHint();
    if (doneButton_) doneButton_->setVisible(true);
    Audio::getInstance()->playEffect("eat_cake.mp3");
    if (hooks_.bitten) hooks_.bitten();
    canvas_.Bite(point);
}

bool TabbedDecorationPanel::tapTab(Vec2 point) {
    if (!level_ || !panelLayer_) return false;
    // Tab boxes are in the panel layer's space, which shifts when the panel moves, so the point
    // goes there through world space.
    const Vec2 inPanel = panelLayer_->convertToNodeSpace(level_->convertToWorldSpace(point));
    for (int t = 1; t <= layout_.tabs; ++t) {
        Sprite* tab = Tab(t);
        if (!tab || !tab->getBoundingBox().containsPoint(inPanel)) continue;
        if (busy()) return false;
        SwitchTab(t);
        return true;
    }
    return false;
}

void TabbedDecorationPanel::SwitchTab(int tab) {
    itemPicked_ = false;
    currentTab_ = tab;
    TapSound();
    for (int t = 1; t <= layout_.tabs; ++t) {
        if (Sprite* s = Tab(t)) {
            // This also ends the tint Build gives the first tab, which would otherwise go on
            // changing the colour set below.
            s->stopAllActions();
            s->setOpacity(255);
            s->setColor(Color3B(255, 255, 255));
        }
        for (int j = 1; j <= layout_.itemsPerTab; ++j)
            if (Sprite* item = Item(t, j)) {
                // A squash still running would bring the item back at full size over the new row.
                item->stopAllActions();
                item->setScale(t == tab ? 1.0f : 0.0f);
            }
    }
    if (Sprite* chosen = Tab(tab)) chosen->setColor(Color3B(150, 150, 150));
    if (tab == layout_.pourTab && layout_.pourThumbnail)
        for (int j = 1; j <= layout_.itemsPerTab; ++j)
            if (Sprite* item = Item(tab, j)) item->setTexture(Picture(layout_.pourThumbnail, j));
    // The guard is busy for 0.3 + 1.05 = 1.35 s from here, and another tab tap is ignored for that
    // time.
    ScrollIntro::Prepare(view_);
    ScrollIntro::Run(busyGuard_, view_, 1.0f);
}

bool TabbedDecorationPanel::place(Vec2 point) {
    // The pick is kept after placing, so further taps set more copies until a tab switch or the
    // done button clears it.
    if (!itemPicked_ || !layout_.placement.containsPoint(point)) return false;
    if (doneButton_) doneButton_->setVisible(true);
    if (hooks_.hideHint) hooks_.hideHint();
    // Counted before the picture is loaded, so a failed load leaves a gap in the tags and not a
    // tag used twice.
    ++placedCount_;
    Sprite* item = Sprite::create(Picture(layout_.usePicture, currentTab_, pickedItem_));
    if (!item) return true;
    item->setPosition(point);
    placeParent_->addChild(item, layout_.placedZ, kPlacedTagBase + placedCount_);
    if (currentTab_ == 2) {
        Audio::getInstance()->playEffect("spa_glitter.mp3");
        item->setRotation(DrawnRotation());
        // Starts 20 right and 30 up and moves back by the same amount, so it comes to rest on the
        // touched point while shrinking from 1 to 0.6.
        item->setPosition(point + Vec2(20, 30));
        item->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(0.3f, 0.6f)),
                                      MoveBy::create(0.3f, Vec2(-20, -30))));
    } else if (currentTab_ == 4) {
        TapSound();
        item->setScale(0);
        item->runAction(EaseBackOut::create(ScaleTo::create(0.3f, 1.0f)));
    } else {
        TapSound();
        item->setScaleX(0);
        item->setRotation(DrawnRotation());
        item->runAction(EaseBackOut::create(ScaleTo::create(0.3f, 1.0f, 1.0f)));
    }
    return true;
}

bool TabbedDecorationPanel::TouchEnded(Vec2 began, Vec2 ended) {
    if (closing_ || !view_ || !level_) return false;
    if (!ScrollIntro::IsTap(began, ended)) return false;
    const Vec2 world = level_->convertToWorldSpace(ended);
    // Build creates view_ after front_, so front_ is not null here. The layout says in whose space
    // the view's frame is tested; the content test further down goes through the view itself.
    const Node* space = layout_.itemTestInBack && back_ ? static_cast<const Node*>(back_) : front_;
    const Vec2 onPanel = space->convertToNodeSpace(world);
    const Size viewSize = view_->getViewSize();
    const Vec2 viewAt = view_->getPosition();
    if (!Rect(viewAt.x, viewAt.y, viewSize.width, viewSize.height).containsPoint(onPanel)) return false;
    if (busy()) return false;

    const Vec2 inView = view_->convertToNodeSpace(world);
    const Vec2 inContent = inView - view_->getContentOffset();
    for (int j = 1; j <= layout_.itemsPerTab; ++j) {
        Sprite* item = Item(currentTab_, j);
        if (!item || !item->getBoundingBox().containsPoint(inContent)) continue;
        // This ends the search instead of trying the next item, so a tap on a squashing item picks
        // nothing and an earlier pick stays.
        if (layout_.pickNeedsIdleItem && item->getNumberOfRunningActions() > 0) return false;
        TapSound();
        PagedDecorationPanel::PickSquash(item);
        if (layout_.pickGuardSeconds > 0 && busyGuard_) busyGuard_->runAction(DelayTime::create(layout_.pickGuardSeconds));
        // Cleared first, so that after a pour pick a tap on the dish places nothing.
        itemPicked_ = false;
        if (currentTab_ == layout_.pourTab) {
            if (doneButton_) doneButton_->setVisible(true);
            if (hooks_.pour) hooks_.pour(j, inView);
        } else {
            itemPicked_ = true;
            pickedItem_ = j;
            if (hooks_.showHint) hooks_.showHint(layout_.itemHint);
        }
        return true;
    }
    return false;
}
