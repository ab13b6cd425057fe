// Group 7 of level 6: the tabbed decoration panel with four tabs (the fourth pours a cream
// topping onto the box), placement on the box, the done button, eat mode and the level end.
#include <cstdio>
#include <string>
#include <vector>

#include "common/LevelEnd.h"
#include "common/PagedDecorationPanel.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "levels/level6_icecreambox/View6_Layout.h"
#include "levels/level6_icecreambox/View6_MakeIceCream.h"

using namespace engine;
using namespace View6Layout;

namespace {

constexpr int kToppingTab = 4;
constexpr Vec2 kToppingPlace{387, 515};
constexpr int kEatHint = 13;

std::string Topping(int j) {
    char name[96];
    std::snprintf(name, sizeof name, "V6_IceCream_Deco_Use_Cream_5_%d.png", j);
    return name;
}

}  // namespace

void View6_MakeIceCream::buildDecoration() {
    deco.decoLayer = Layer::create();
    if (!deco.decoLayer) return;
    deco.decoLayer->setPosition(Vec2(0, -1000));
    addChild(deco.decoLayer);

    TabbedPanelLayout layout;
    layout.tabs = kTabs;
    layout.pourTab = kToppingTab;
    layout.pourTabPicture = 5;  // the cone level's sauce tab picture stands for the creams
    layout.pourThumbnail = "V6_IceCream_Deco_Panel_Cream_5_%d.png";
    layout.placement = kPlacement;
    layout.pickNeedsIdleItem = true;
    layout.pickGuardSeconds = 0.4f;
    layout.itemHint = kEatHint;
    layout.eatHint = kEatHint;

    TabbedPanelHooks hooks;
    hooks.showHint = [this](int n) { CallHandIndication(n); };
    hooks.hideHint = [this] { hideHint(); };
    hooks.donePressed = [this] { successAt(Vec2(381, 483)); };
    hooks.pour = [this](int j, Vec2 inView) { pourTopping(j, inView); };
    hooks.dish = [this] {
        std::vector<Node*> dish(std::begin(box.boxScoops), std::end(box.boxScoops));
        dish.push_back(box.boxTopping);
        return dish;
    };
    // The front last: it covers whatever was placed over its edge, as the box always has.
    hooks.dishOverItems = [this] { return std::vector<Node*>{box.boxFront}; };
    hooks.finish = [this] { LevelEnd::Finish(settingPanel, decoPanel.EatModeFlag(), confetti, praise); };
    // Built with the level, the panel's first slide runs now, while it waits out of sight.
    decoPanel.Build(this, deco.decoLayer, this, background, layout, std::move(hooks));
}

void View6_MakeIceCream::pourTopping(int j, Vec2 inView) {
    Sprite* topping = box.boxTopping;
    if (!topping || topping->getNumberOfRunningActions() != 0) return;
    topping->runAction(DelayTime::create(0.7f));
    // The flight starts at the touch's scroll-space point taken as a layer position, as it always has.
    const std::string image = Topping(j);
    PagedDecorationPanel::FlyTopping(this, image, inView + Vec2(70, 170), kToppingPlace, [this, image](Sprite*) {
        box.boxTopping->setTexture(image);
        box.boxTopping->setVisible(true);
        successAt(kToppingPlace);
    });
}

void View6_MakeIceCream::TapEatVisit() { decoPanel.TapEatVisit(); }
