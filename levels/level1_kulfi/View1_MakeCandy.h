#pragma once
// NOTE for part B (from part A): I created this header first so we can agree on names. It is
// yours from now on; the section "phase 4: decoration and eating" at the end is mine
// (View1_MakeCandy_Decoration.cpp). What phase 4 needs from the rest of the class:
//  - init(), step 5 with CandyViewNum == 4: call BuildDecorationPhase() between the frame head
//    and tail;
//  - onTouchBegan/Moved/Ended, phase 4: call DecorationTouchBegan(), DecorationTouchMoved(),
//    DecorationTouchEnded() after touchPoint (and beganPoint) are stored;
//  - CallHandIndication(n) for phase 4: call DecorationHint(n) (hints 1 to 3 of phase 4);
//  - the frame members below keep these names: touchPoint, beganPoint, settingPanel,
//    background, backgroundParticle, hintHand, praiseVoice (Random_Vocal), successParticle,
//    confettiParticle, starParticle, sparkleParticle, decorationCanvas.
// The shared devices you can call are in common/ (LevelFrame.h, HintHand.h, PraiseVoice.h,
// StepFeedback.h, ToolEntry.h); each header says what it does.
// Resources already in place (do not add them again, assetgen rejects duplicates):
// assets/images/level1.txt has V1_Candy_Background.png, V1_Candy_Made_Kulfi.png (180x340) and
// phase 4's pictures, with a section at its end for phases 1 to 3; sounds.txt has
// "Panel Entry.mp3", "Object sparkle 2.mp3", "brush.mp3", "spa_glitter.mp3", "tap to eat.mp3";
// particles: BGParticle, CandyStarRotateParticle, 1successSparkle_small, MagicParticle.
// tests/levels/level1/DecorationTest.cpp needs View1_MakeCandy.cpp to link; part A adds it
// once that file exists.

#include "common/DecorationCanvas.h"
#include "common/PagedDecorationPanel.h"
#include "common/PraiseVoice.h"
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

// Level 1, the kulfi candy: one scene class rebuilt for each of its four phases.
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
    SettingPanel* settingPanel = nullptr;
    engine::Sprite* background = nullptr;  // also the busy guard of phases 3 and 4
    engine::Sprite* nextButton = nullptr;
    engine::ParticleSystemQuad* nextParticle = nullptr;
    engine::Sprite* roundIndicator = nullptr;
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::Sprite* hintHand = nullptr;
    PraiseVoice praiseVoice;
    unsigned loopSoundId = 0;
    unsigned stoveSoundId = 0;
    engine::ParticleSystemQuad* successParticle = nullptr;
    engine::ParticleSystemQuad* confettiParticle = nullptr;
    engine::ParticleSystemQuad* sparkleParticle = nullptr;  // built by phase 4 only
    engine::ParticleSystemQuad* starParticle = nullptr;

    // --- phases 1 to 3 (part B) ----------------------------------------------------------------

public:
    // --- phase 4: decoration and eating --------------------------------------------------------
    // (View1_MakeCandy_Decoration.cpp)
    void TakeCandyPhoto();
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
