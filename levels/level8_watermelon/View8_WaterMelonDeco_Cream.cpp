// Level 8, steps 5 to 8: the cream from one of six machines, the decoration, eating and the
// level end.
#include "levels/level8_watermelon/View8_WaterMelonDeco.h"

using namespace engine;

void View8_WaterMelonDeco::buildMachinePanel() {}
void View8_WaterMelonDeco::buildDecorationPanel() {}
bool View8_WaterMelonDeco::pressNextButton() { return false; }
void View8_WaterMelonDeco::decorationTouchBegan() {}
void View8_WaterMelonDeco::tapMachine() {}
void View8_WaterMelonDeco::tapDecorationItem() {}
void View8_WaterMelonDeco::bringMachines() { machinesActive = true; }
void View8_WaterMelonDeco::openDecorationScroll() {}
void View8_WaterMelonDeco::TapEatVisit() {}
