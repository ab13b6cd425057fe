#pragma once
// Level 1, the kulfi candy. The frame, the phase dispatch and phases 1 to 3 live in
// View1_MakeCandy.cpp and View1_MakeCandy_{Stove,Bowl,Moulds}.cpp; the section "phase 4:
// decoration and eating" at the end belongs to View1_MakeCandy_Decoration.cpp, which the frame
// calls through BuildDecorationPhase, Decoration{TouchBegan,TouchMoved,TouchEnded} and
// DecorationHint.

#include "common/DecorationCanvas.h"
#include "common/Freezer.h"
#include "common/PagedDecorationPanel.h"
#include "common/PraiseVoice.h"
#include "common/StirProgress.h"
#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"

namespace engine {
class ParticleSystemQuad;
class ProgressTimer;
class RenderTexture;
class Sprite;
}  // namespace engine
class SettingPanel;

// One scene class rebuilt for each of the level's four phases (CandyViewNum 1 stove and wok,
// 2 bowl, 3 moulds and freezer, 4 decoration and eating).
class View1_MakeCandy : public engine::Layer {
public:
    // nullptr (logged) when the layer cannot be built: never a scene without its layer.
    static engine::Scene* createScene();
    static View1_MakeCandy* create();

    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    void CallHandIndication(int n);
    void HideIndication();
    void PanelToolEntry();
    void Random_Vocal();
    void Tool_Complete_Particle(engine::Vec2 point, bool celebrate, bool sparkle);

protected:
    View1_MakeCandy() = default;
    ~View1_MakeCandy() override = default;

    // --- level frame -------------------------------------------------------------------------
    engine::Vec2 touchPoint;
    engine::Vec2 beganPoint;
    int stepCounter = 0;
    SettingPanel* settingPanel = nullptr;  // may be missing: every call into it is skipped then
    engine::Sprite* background = nullptr;  // also the busy guard of phases 3 and 4
    engine::Sprite* nextButton = nullptr;
    engine::ParticleSystemQuad* nextParticle = nullptr;
    engine::Sprite* roundIndicator = nullptr;
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::Sprite* hintHand = nullptr;
    PraiseVoice praiseVoice;
    unsigned loopSoundId = 0;   // the looped pouring or stirring sound of the current step
    unsigned stoveSoundId = 0;  // phase 1's stove; stopped by the next button
    engine::ParticleSystemQuad* successParticle = nullptr;
    engine::ParticleSystemQuad* confettiParticle = nullptr;
    engine::ParticleSystemQuad* sparkleParticle = nullptr;  // built by phase 4 only
    engine::ParticleSystemQuad* starParticle = nullptr;

    // The mixing spoon and its progress bar, built by the frame for every phase; phases 1 and
    // 2 stir with them.
    engine::Sprite* mixingSpoon = nullptr;
    engine::ParticleSystemQuad* mixingSpoonParticle = nullptr;
    engine::Sprite* probe = nullptr;
    engine::Sprite* progressBack = nullptr;
    engine::ProgressTimer* progressBar = nullptr;
    StirProgress stirring;
    bool spoonEmpty = false;  // phase 1's powder spoon carries no powder
    int currentStick = 0;     // phase 3: the stick the handlers move, 1 to 3

private:
    void buildFrameHead();
    void buildFrameTail();
    void buildPhase();
    void attachStirring();
    void pressNextButton();
    // The success feedback of phases 1 to 3 at a node: praise, "PARTICLE1.mp3", the burst there.
    void successAt(engine::Vec2 point);

    // --- phase 1: stove, wok and powder (View1_MakeCandy_Stove.cpp) ----------------------------
    void buildStovePhase();
    void stoveTouchBegan();
    void stoveTouchMoved();
    void stoveTouchEnded();
    void pourBottle(int step);
    void bottlePoured();
    void fillSpoon();
    void tipPowder();
    void lightStove();
    void stoveStirCounted();
    void stoveStirred();
    [[nodiscard]] engine::Sprite* stoveTool(int step) const;

    engine::Sprite* stove = nullptr;
    engine::Sprite* knob = nullptr;
    engine::ParticleSystemQuad* gasFire = nullptr;
    engine::ParticleSystemQuad* milkSplash = nullptr;
    engine::Sprite* wok = nullptr;  // phases 1 and 2
    engine::Sprite* wokLayers[4] = {};  // milk, heavy milk, powder, the ready chocolate
    engine::Sprite* stoveTools[3] = {};  // milk bottle, heavy-milk bottle, chocolate bowl
    engine::Sprite* heavyMilkInside = nullptr;
    engine::Sprite* heavyMilkCap = nullptr;
    engine::Sprite* bowlChocolate = nullptr;  // phases 1 and 3
    engine::Sprite* powderSpoon = nullptr;
    engine::Sprite* spoonPowder = nullptr;
    engine::ParticleSystemQuad* milkStream = nullptr;
    engine::ParticleSystemQuad* hotAir = nullptr;

    // --- phase 2: chocolate pieces, vanilla and the bowl (View1_MakeCandy_Bowl.cpp) ------------
    static constexpr int kPieces = 18;
    void buildBowlPhase();
    void bowlTouchBegan();
    void bowlTouchMoved();
    void bowlTouchEnded();
    void sendPiece(int k);
    void pourVanilla();
    void pourWok();
    void bowlStirCounted(float percentage);
    void bowlStirred();

    engine::Sprite* pieces[kPieces] = {};
    int pieceCount = 0;
    engine::Sprite* bowlBack = nullptr;  // phases 2 and 3
    engine::Sprite* bowlFront = nullptr;
    engine::Sprite* vanillaBottle = nullptr;
    engine::Sprite* vanillaLayer = nullptr;
    engine::Sprite* bowlLayers[5] = {};
    engine::ParticleSystemQuad* vanillaStream = nullptr;
    engine::ParticleSystemQuad* pieceBurst = nullptr;
    engine::Sprite* wokChocolate = nullptr;
    engine::ParticleSystemQuad* chocolateStream = nullptr;  // phases 2 and 3
    int bowlFadesDone = 0;  // the stirring's cross-fades at 25, 65 and 85 %, each run once

    // --- phase 3: moulds, lids, sticks and the freezer (View1_MakeCandy_Moulds.cpp) ------------
    static constexpr int kMoulds = 3;
    void buildMouldPhase();
    void mouldTouchBegan();
    void mouldTouchMoved();
    void mouldTouchEnded();
    void openLids();
    void pourMoulds();
    void pourInto(int mould);
    void shutLids();
    void lidsClosed();
    void stickLanded(int k);
    void tapFreezerDoor();
    void trayIn();
    void takeKulfiOut();

    bool lidsOpen = false;
    bool stickHeld = false;
    engine::Sprite* stand = nullptr;
    engine::Sprite* mouldBoxes[kMoulds] = {};
    engine::Sprite* liquids[kMoulds] = {};
    engine::Sprite* lids[kMoulds] = {};
    engine::Sprite* halfSticks[kMoulds] = {};
    engine::Sprite* stickTargets[kMoulds] = {};
    engine::Sprite* bigSticks[kMoulds] = {};
    engine::Sprite* mouldBowl = nullptr;
    engine::Sprite* freezerBody = nullptr;
    engine::Sprite* freezerDoor = nullptr;
    engine::Sprite* innerTray = nullptr;
    engine::Sprite* tray = nullptr;
    engine::Sprite* madeKulfi = nullptr;
    engine::Sprite* snowStar = nullptr;
    engine::ParticleSystemQuad* snowParticle = nullptr;
    engine::ParticleSystemQuad* freeStar = nullptr;
    Freezer freezer;

public:
    // --- phase 4: decoration and eating --------------------------------------------------------
    // (View1_MakeCandy_Decoration.cpp)
    bool TakeCandyPhoto();
    void SecondTimeVisitMask();
    void VisitMask();
    void TapEatVisit();

protected:
    // The phase-4 block of init(), between the frame head and tail.
    void BuildDecorationPhase();
    // Phase 4's cases of the touch handlers, on touchPoint (and beganPoint).
    bool DecorationTouchBegan();
    void DecorationTouchMoved();
    void DecorationTouchEnded();
    // CallHandIndication for phase 4: 1 brush gesture, 2 and 3 tap pulse at (380, 714).
    void DecorationHint(int n);

private:
    void buildDecorationNodes();
    void pressPhaseNextButton();
    void chooseCoat(int item);
    void chooseTopping(int tab, int item);
    void chooseSprinkle(int item);
    void placeSprinkle();
    void brushStroke();
    void bite();
    void endLevel();
    void toppingArrived(int tab, engine::Sprite* topping);
    [[nodiscard]] bool busy() const;
    void busyFor(float seconds);
    [[nodiscard]] engine::Sprite* slotItem(int tab) const;
    [[nodiscard]] engine::Sprite* panelItem(int item) const;

    int panelCounter = 0;    // the row on show, 1 to 6; 7 and 8 after the last row
    int chosenSprinkle = 0;  // item of row 6 last tapped
    int sprinkleCount = 0;   // sprinkles placed, tagged 5001 upwards
    bool sprinkleFlag = false;
    int chosenCoat = 0;  // item of row 1 last picked; 0 while none
    bool coatApplied = false;
    bool brushFlag = false;
    bool eatFlag = false;
    engine::Sprite* phaseNextButton = nullptr;
    engine::ParticleSystemQuad* phaseNextParticle = nullptr;
    engine::Layer* candyLayer = nullptr;
    engine::Sprite* shadow = nullptr;
    engine::Sprite* stick = nullptr;
    engine::Sprite* candyBase = nullptr;
    engine::Sprite* coatSprite = nullptr;
    engine::Sprite* slotItems[4] = {};  // tabs 2 to 5
    engine::Layer* panelLayer = nullptr;
    engine::Sprite* brushSprite = nullptr;
    engine::ParticleSystemQuad* magicParticle = nullptr;
    PagedDecorationPanel decorationPanel;
    DecorationCanvas decorationCanvas;
    // --- end of phase 4 ------------------------------------------------------------------------
};
