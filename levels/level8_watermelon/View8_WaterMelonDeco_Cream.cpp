// Level 8, steps 5 to 8: the cream from one of six machines, the decoration, eating and the
// level end.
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

void View8_WaterMelonDeco::buildDecorationPanel() {}
void View8_WaterMelonDeco::decorationTouchBegan() {}
void View8_WaterMelonDeco::tapDecorationItem() {}
void View8_WaterMelonDeco::openDecorationScroll() {}
void View8_WaterMelonDeco::TapEatVisit() {}
