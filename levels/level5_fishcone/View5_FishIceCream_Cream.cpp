// Level 5, groups 8 and 9: the cone filled from one of six cream machines, then the tabbed
// decoration panel, eating and the level end.
#include "common/LevelEnd.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Sprite.h"
#include "levels/level5_fishcone/View5_FishIceCream.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

// Prepares the cone's decoration step and carries the level from the cream machines into it. The
// build mostly stores callbacks and a layout: the shared panel calls back for hints, for the dish
// and for the level end. The next button, shown once the machines report a filled cone, then leads
// from the machines to group 9.
void View5_FishIceCream::buildDecoration() {
    // Set before the layer check, so a filled cone still reveals the next button when the layer
    // cannot be created.
    machines.filled = [this](Vec2 point) {
        if (nextButton) nextButton->setVisible(true);
        Tool_Complete_Particle(point);
    };

    decoLayer = Layer::create();
    if (!decoLayer) return;
    addChild(decoLayer, 0);
    TabbedPanelLayout layout;
    layout.tabs = kTabs;
    layout.itemsPerTab = kItemsPerTab;
    layout.pourTab = 0;
    layout.placement = Rect(280, 648, 200, 220);
    layout.placedZ = 10;
    layout.itemTestInBack = true;
    layout.itemHint = 16;
    layout.eatHint = 16;
    TabbedPanelHooks hooks;
    hooks.showHint = [this](int n) { CallHandIndication(n); };
    hooks.hideHint = [this] { HideIndication(); };
    hooks.donePressed = [this] { Tool_Complete_Particle(DesignPoint(381, 483)); };
    hooks.dish = [this] { return std::vector<Node*>{fullCone}; };
    hooks.finish = [this] { LevelEnd::Finish(settingPanel, decoration.EatModeFlag(), confetti, praise); };
    decoration.Build(this, decoLayer, this, background, layout, std::move(hooks), true);
}

void View5_FishIceCream::enterMachines() { machines.Enter(); }

void View5_FishIceCream::pressMachineNext() {
    TapSound();
    // The machines leave and group 9 enters at once, without waiting for these 0.6 seconds.
    nextButton->runAction(Sequence::create(EaseBackIn::create(ScaleTo::create(0.3f, 0.9f)), ScaleTo::create(0.3f, 1),
                                           Hide::create()));
    machines.Leave();
    ToolCome(9);
}

void View5_FishIceCream::enterDecoration() {
    decorationActive = true;
    decoration.Raise(1);
}
