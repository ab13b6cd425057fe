// Group 7 of level 6: the tabbed decoration panel with four tabs (the fourth pours a cream
// topping onto the box), placement on the box, the done button, eat mode and the level end.
#include <cstdio>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LevelEnd.h"
#include "common/LevelFrame.h"
#include "common/PagedDecorationPanel.h"
#include "common/ScrollIntro.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Random.h"
#include "engine/ui/ScrollView.h"
#include "levels/level6_icecreambox/View6_Layout.h"
#include "levels/level6_icecreambox/View6_MakeIceCream.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace View6Layout;

namespace {

constexpr int kToppingTab = 4;
constexpr Vec2 kToppingPlace{387, 515};
constexpr Color3B kWhite{255, 255, 255};

std::string Numbered(const char* pattern, int a, int b = 0) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

std::string TabImage(int k) { return Numbered("V4_Corn_Decoration_Panel_Item_%d.png", k == kToppingTab ? 5 : k); }

std::string ItemImage(int tab, int j) {
    return tab == kToppingTab ? Numbered("V6_IceCream_Deco_Panel_Cream_5_%d.png", j)
                              : Numbered("V4_Corn_Deco_Pnl_Itm_%d_%d.png", tab, j);
}

}  // namespace

void View6_MakeIceCream::buildDecoration() {
    deco.doneButton = LevelFrame::AddNextButton(this, 10, &deco.doneParticle);
    decoNextCount = 1;

    deco.decoLayer = Layer::create();
    if (!deco.decoLayer) return;
    deco.decoLayer->setPosition(Vec2(0, -1000));
    addChild(deco.decoLayer);
    deco.decoPanelBack = LevelFrame::AddSprite(deco.decoLayer, "V4_Corn_Decoration_Panel_2.png", Vec2(395, 236), 0);
    for (int k = 1; k <= kTabs; ++k)
        deco.decoTabs[k - 1] =
            LevelFrame::AddSprite(deco.decoLayer, TabImage(k).c_str(), Vec2(183 + 105 * float(k - 1), 313), 0);
    if (Sprite* first = deco.decoTabs[0]) {
        first->setOpacity(DragTool::kUsed);
        first->runAction(TintTo::create(0.5f, 180, 180, 180));
    }
    deco.decoPanel = LevelFrame::AddSprite(deco.decoLayer, "V4_Corn_Decoration_Panel_1.png", Vec2(396, 235), 0);
    if (!deco.decoPanel) return;

    const float panelHeight = deco.decoPanel->getContentSize().height;
    deco.decoScroll = ScrollView::create(Size(536, panelHeight));
    if (!deco.decoScroll) return;
    ScrollView* row = deco.decoScroll;
    row->setDirection(ScrollView::Direction::HORIZONTAL);
    row->setContentSize(Size(1200, panelHeight - 20));
    row->setAnchorPoint(Vec2::ZERO);
    row->setPosition(Vec2(10, 10));
    deco.decoPanel->addChild(row);
    const float itemY = row->getContentSize().height / 2;
    for (int t = 1; t <= kTabs; ++t) {
        for (int j = 1; j <= kTabItems; ++j) {
            // Tab 4's thumbnails take their cream pictures when the tab is chosen.
            const std::string image = t == kToppingTab ? Numbered("V4_Corn_Deco_Pnl_Itm_%d_%d.png", t, j) : ItemImage(t, j);
            Sprite* item = Sprite::create(image);
            if (!item) continue;
            item->setPosition(Vec2(50 + 100 * float(j - 1), itemY));
            item->setScale(t == 1 ? 1.0f : 0.0f);
            row->addChild(item, 1, 1000 * t + j);
            deco.decoItems[t - 1][j - 1] = item;
        }
    }
    // The first slide runs now, while the panel waits out of sight.
    ScrollIntro::Prepare(row);
    ScrollIntro::Run(background, row, 2.0f);
}

// --- touch-began --------------------------------------------------------------------------------

bool View6_MakeIceCream::pressDoneButton() {
    Sprite* done = deco.doneButton;
    if (!LevelFrame::NextButtonPressable(done, touchPoint)) return false;
    successAt(Vec2(381, 483));
    TapSound();
    done->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f), Hide::create()));
    itemPicked = false;
    const int pressed = decoNextCount++;
    if (pressed == 1) {
        CallHandIndication(13);
        TapEatVisit();
        LevelEnd::StartEating(deco.decoLayer, [this] { eatMode = true; });
    } else if (pressed == 2) {
        LevelEnd::Finish(settingPanel, eatMode, confetti, praise);
    }
    return true;
}

void View6_MakeIceCream::bite() {
    hideHint();
    if (deco.doneButton) deco.doneButton->setVisible(true);
    Audio::getInstance()->playEffect("eat_cake.mp3");
    canvas.Bite(touchPoint, 2);
}

void View6_MakeIceCream::switchTab() {
    if (!deco.decoLayer || background->getNumberOfRunningActions() != 0) return;
    const Vec2 point = deco.decoLayer->convertToNodeSpace(convertToWorldSpace(touchPoint));
    int k = 0;
    for (int n = 1; n <= kTabs && k == 0; ++n)
        if (deco.decoTabs[n - 1] && deco.decoTabs[n - 1]->getBoundingBox().containsPoint(point)) k = n;
    if (k == 0) return;
    itemPicked = false;
    currentTab = k;
    TapSound();
    for (int t = 1; t <= kTabs; ++t) {
        if (Sprite* tab = deco.decoTabs[t - 1]) {
            tab->setOpacity(255);
            tab->setColor(kWhite);
        }
        for (Sprite* item : deco.decoItems[t - 1])
            if (item) item->setScale(0);
    }
    if (Sprite* tab = deco.decoTabs[k - 1]) tab->setColor(Color3B(150, 150, 150));
    for (int j = 1; j <= kTabItems; ++j) {
        Sprite* item = deco.decoItems[k - 1][j - 1];
        if (!item) continue;
        if (k == kToppingTab) item->setTexture(ItemImage(k, j));
        item->setScale(1);
    }
    ScrollIntro::Prepare(deco.decoScroll);
    ScrollIntro::Run(background, deco.decoScroll, 1.0f);
}

void View6_MakeIceCream::placeItem() {
    if (!itemPicked || !kPlacement.containsPoint(touchPoint)) return;
    if (deco.doneButton) deco.doneButton->setVisible(true);
    hideHint();
    ++placedCount;
    Sprite* item = LevelFrame::AddSprite(this, Numbered("V4_Corn_Deco_Use_Itm_%d_%d.png", currentTab, pickedItem).c_str(),
                                         touchPoint, 10);
    if (!item) return;
    item->setTag(kPlacedTagBase + placedCount);
    const auto turn = static_cast<float>(Random::uniformInt(100, 250));
    if (currentTab == 2) {
        // Glitter drops in from a little above and settles at 0.6.
        Audio::getInstance()->playEffect("spa_glitter.mp3");
        item->setRotation(turn);
        item->setPosition(touchPoint + Vec2(20, 30));
        item->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(0.3f, 0.6f)), MoveBy::create(0.3f, Vec2(-20, -30))));
        return;
    }
    TapSound();
    item->setScaleX(0);
    item->setRotation(turn);
    item->runAction(EaseBackOut::create(ScaleTo::create(0.3f, 1.0f, 1.0f)));
}

// --- touch-ended ----------------------------------------------------------------------------------

void View6_MakeIceCream::pickItem() {
    ScrollView* row = deco.decoScroll;
    if (!row || !deco.decoPanel || !ScrollIntro::IsTap(beganPoint, touchPoint) ||
        background->getNumberOfRunningActions() != 0)
        return;
    const Vec2 world = convertToWorldSpace(touchPoint);
    const Rect view(row->getPosition(), row->getViewSize());
    if (!view.containsPoint(deco.decoPanel->convertToNodeSpace(world))) return;
    const Vec2 a = row->convertToNodeSpace(world);
    const Vec2 b = a - row->getContentOffset();
    int j = 0;
    for (int n = 1; n <= kTabItems && j == 0; ++n) {
        Sprite* item = deco.decoItems[currentTab - 1][n - 1];
        if (item && item->getNumberOfRunningActions() == 0 && item->getBoundingBox().containsPoint(b)) j = n;
    }
    if (j == 0) return;
    TapSound();
    background->runAction(DelayTime::create(0.4f));
    PagedDecorationPanel::PickSquash(deco.decoItems[currentTab - 1][j - 1]);
    itemPicked = false;
    if (currentTab != kToppingTab) {
        itemPicked = true;
        pickedItem = j;
        CallHandIndication(13);
        return;
    }
    if (deco.doneButton) deco.doneButton->setVisible(true);
    pourTopping(j, a);
}

void View6_MakeIceCream::pourTopping(int j, Vec2 from) {
    Sprite* topping = box.boxTopping;
    if (!topping || topping->getNumberOfRunningActions() != 0) return;
    topping->runAction(DelayTime::create(0.7f));
    // The flight starts at the touch's scroll-space point taken as a layer position, as it always has.
    const std::string image = Numbered("V6_IceCream_Deco_Use_Cream_5_%d.png", j);
    PagedDecorationPanel::FlyTopping(this, image, from + Vec2(70, 170), kToppingPlace, [this, image](Sprite*) {
        box.boxTopping->setTexture(image);
        box.boxTopping->setVisible(true);
        successAt(kToppingPlace);
    });
}

// --- eating ---------------------------------------------------------------------------------------

void View6_MakeIceCream::TapEatVisit() {
    std::vector<Node*> dish(std::begin(box.boxScoops), std::end(box.boxScoops));
    dish.push_back(box.boxTopping);
    for (int n = 1; n <= placedCount; ++n) dish.push_back(getChildByTag(kPlacedTagBase + n));
    // The front last: it covers whatever was placed over its edge, as the box always has.
    dish.push_back(box.boxFront);
    canvas.DrawDishForEating(this, dish);
}
