// Group 9: the rose cone lifted to the middle, the shared tabbed panel of toppings, eating and
// the level end.
#include <vector>

#include "common/LevelEnd.h"
#include "common/StepFeedback.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "levels/level7_rose/View7_RoseIceCream.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

void View7_RoseIceCream::buildDecorationNodes() {
    decoLayer = Layer::create();
    if (!decoLayer) return;
    TabbedPanelLayout layout;
    layout.tabs = kTabs;
    layout.itemsPerTab = kItems;
    layout.firstIntroSeconds = 1;
    layout.pourTab = 0;
    layout.placement = Rect(186, 654, 350, 230);
    layout.placedZ = 50;
    layout.itemTestInBack = true;
    layout.itemHint = 21;
    layout.eatHint = 16;
    TabbedPanelHooks hooks;
    hooks.showHint = [this](int n) { CallHandIndication(n); };
    hooks.hideHint = [this] { HideIndication(); };
    hooks.donePressed = [this] { successAt(DesignPoint(381, 483)); };
    hooks.dish = [this] { return std::vector<Node*>{rose.roseLayer}; };
    hooks.finish = [this] { levelEnd(); };
    // The done button (at the next button's place) and the canvas over the dish go onto the level
    // layer, the panel onto its own layer, which waits below the screen.
    if (!decoration.Build(this, decoLayer, this, background, layout, std::move(hooks), true))
        log("View7_RoseIceCream: no decoration panel; the rose cannot be decorated");
    addChild(decoLayer);
}

void View7_RoseIceCream::decorationTouchBegan() { decoration.TouchBegan(touchPoint); }

void View7_RoseIceCream::decorationTouchEnded() { decoration.TouchEnded(beganPoint, touchPoint); }

void View7_RoseIceCream::TapEatVisit() { decoration.TapEatVisit(); }

void View7_RoseIceCream::levelEnd() { LevelEnd::Finish(settingPanel, decoration.EatModeFlag(), confetti, praise); }
