// Level 8, steps 5 to 8: the cream from one of six machines, the decoration, eating and the
// level end.
#include <vector>

#include "common/LevelEnd.h"
#include "common/LevelFrame.h"
#include "common/ScrollIntro.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "levels/level8_watermelon/View8_WaterMelonDeco.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

// --- step 5: the cream ------------------------------------------------------------------------

void View8_WaterMelonDeco::buildMachinePanel() {
    CreamMachineLayout layout;
    // A hundred points higher than the fish cone's: the panel rests over the lowered slice.
    layout.start = {384, 1736};
    layout.creamImage = "V8_watermelon_Use_Cream_%d.png";
    machines.filled = [this](Vec2 point) {
        if (nextButton) nextButton->setVisible(true);
        successAt(point);
    };
    machines.Build(this, background, layout);
}

void View8_WaterMelonDeco::bringMachines() {
    if (Sprite* panel = machines.Panel())
        panel->runAction(MoveTo::create(0.5f, panel->getPosition() - Vec2(0, 1000)));
    machines.Enter();
}

void View8_WaterMelonDeco::tapMachine() { machines.Tap(this, beganPoint, touchPoint, creamLayer); }

// Step 6: the first next button takes the machines away and starts the decoration.
bool View8_WaterMelonDeco::pressNextButton() {
    if (!CreamMachinePanel::NextPressable(nextButton, touchPoint, creamLayer)) return false;
    TapSound();
    if (Sprite* panel = machines.Panel())
        panel->runAction(EaseBackIn::create(MoveTo::create(0.5f, panel->getPosition() + Vec2(0, 1500))));
    nextButton->runAction(Sequence::create(EaseBackIn::create(ScaleTo::create(0.3f, 0.9f)),
                                           ScaleTo::create(0.3f, 1.0f), Hide::create()));
    machines.Leave();
    ToolCome(2);
    return true;
}

// --- steps 7 and 8: decoration and eating -----------------------------------------------------

void View8_WaterMelonDeco::buildDecorationPanel() {
    decoLayer = Layer::create();
    if (!decoLayer) return;
    addChild(decoLayer, 0);
    TabbedPanelLayout layout;
    layout.tabs = 3;
    layout.firstIntroSeconds = 1;
    layout.pourTab = 0;
    layout.placement = {225, 385, 290, 250};
    layout.placedZ = 50;
    layout.itemTestInBack = true;
    layout.itemHint = 5;
    layout.eatHint = 5;
    TabbedPanelHooks hooks;
    hooks.showHint = [this](int n) { CallHandIndication(n); };
    hooks.hideHint = [this] { HideIndication(); };
    hooks.donePressed = [this] { successAt(DesignPoint(381, 483)); };
    // The plate stays out of the canvas: bites reveal it.
    hooks.dish = [this] { return std::vector<Node*>{sliceBack, sliceFront}; };
    hooks.finish = [this] { LevelEnd::Finish(settingPanel, decoration.EatModeFlag(), confetti, praise); };
    decoration.Build(this, decoLayer, this, background, layout, std::move(hooks), true);
}

void View8_WaterMelonDeco::openDecorationScroll() {
    ScrollIntro::Prepare(decoration.View());
    ScrollIntro::Run(background, decoration.View(), 1);
}

void View8_WaterMelonDeco::TapEatVisit() { decoration.TapEatVisit(); }
