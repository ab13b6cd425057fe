#pragma once
// Level 2, the fruit candy. The frame, the phase dispatch, the per-fruit finish rule and phase 1
// (mould and fruit choice) live in View2_MakeCandy.cpp; phase 2 (cutting) in
// View2_MakeCandy_Cutting.cpp, phase 3 (blending) in View2_MakeCandy_Blending.cpp, phase 4
// (moulds, juice layers, sticks, freezer) in View2_MakeCandy_Moulds.cpp and phase 5
// (decoration and eating) in View2_MakeCandy_Decoration.cpp. Each phase keeps its nodes and
// state in its own struct below.

#include <string>

#include "common/DecorationCanvas.h"
#include "common/Freezer.h"
#include "common/JuiceLayers.h"
#include "common/KnifeCut.h"
#include "common/PagedDecorationPanel.h"
#include "common/PraiseVoice.h"
#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"

namespace engine {
class ParticleSystemQuad;
class Sprite;
}  // namespace engine
class SettingPanel;

// Phase 1: a mould from the table, then one to four fruits from the chooser.
struct V2ChoicePhase {
    static constexpr int kMoulds = 3;
    static constexpr int kFruits = 8;
    engine::Sprite* mouldTable = nullptr;
    engine::Sprite* moulds[kMoulds] = {};
    engine::Layer* chooser = nullptr;
    engine::Sprite* chooserBox = nullptr;
    engine::Sprite* boxes[kFruits] = {};
    engine::Sprite* ticks[kFruits] = {};
    int flags[kFruits] = {};  // box k holds k while fruit k is chosen
    // Set by the next press: the choice is final, so no tap may change it while the scene
    // waits for its replacement.
    bool leaving = false;
};

// Phase 2: one fruit cut with the knife, scooped with the spoon or tapped into a bowl.
struct V2CuttingPhase {
    enum class Way { None, Knife, Spoon, Taps };
    int fruit = 0;
    Way way = Way::None;
    int pieceCount = 0;
    engine::Vec2 pieceHome;
    engine::Vec2 pourPoint;
    int tapCount = 0;
    bool cutDone = false;
    bool piecesHeld = false;
    engine::Sprite* plate = nullptr;
    engine::Sprite* knife = nullptr;
    engine::Sprite* markers[3] = {};
    engine::Sprite* pieces[4] = {};
    engine::Sprite* bowl = nullptr;
    engine::Sprite* bowlFront = nullptr;
    engine::Sprite* wholeFruit = nullptr;
    engine::Sprite* spoon = nullptr;
    engine::Sprite* spoonLoad = nullptr;
    engine::Sprite* spoonBowl = nullptr;
    engine::Sprite* spoonBowlFront = nullptr;
    engine::Sprite* scoops[3] = {};
    engine::Sprite* tapBowl = nullptr;
    engine::Sprite* tapBowlFront = nullptr;
    engine::Sprite* tapPieces[5] = {};
    KnifeCut knifeCut;
};

// Phase 3: the fruit's pieces blended into juice.
struct V2BlendingPhase {
    int fruit = 0;
    int pieceCount = 0;
    bool lidOpened = false;
    bool switchReady = false;
    engine::ParticleSystemQuad* freeStar = nullptr;
    engine::Sprite* mixer = nullptr;
    engine::Sprite* lid = nullptr;
    engine::Sprite* juice = nullptr;
    engine::Sprite* mixerPieces[5] = {};
    engine::Sprite* switchButton = nullptr;
    engine::Sprite* bowl = nullptr;
    engine::Sprite* bowlPieces[5] = {};
    engine::Sprite* bowlFront = nullptr;
    engine::Vec2 mixerTargets[5];
};

// Phase 4: juice poured into the mould's three cavities, sticks, the freezer, one candy chosen.
struct V2MouldPhase {
    static constexpr int kCavities = 3;
    static constexpr int kMaxJugs = 4;
    int shape = 1;
    int jugCount = 0;
    bool jugHeld = false;
    bool pouring = false;
    bool stickHeld = false;
    int currentJug = 0;     // 1-based
    int currentCavity = 0;  // 1-based
    int currentStick = 0;   // 1-based
    unsigned pourSoundId = 0;
    JuiceStack cavities[kCavities];
    engine::Vec2 cavityPoints[kCavities];
    engine::Vec2 capPosition;
    engine::Sprite* mouldLayers[kCavities] = {};
    engine::Sprite* cap = nullptr;
    engine::Sprite* candies[kCavities] = {};
    engine::ParticleSystemQuad* candyParticles[kCavities] = {};
    engine::Sprite* probes[kCavities] = {};
    engine::Sprite* halfSticks[kCavities] = {};
    engine::Sprite* bigSticks[kCavities] = {};
    engine::Sprite* pourProbe = nullptr;
    engine::Sprite* jugs[kMaxJugs] = {};
    engine::Vec2 jugHomes[kMaxJugs];
    int jugFruits[kMaxJugs] = {};
    engine::Sprite* pourStreams[kMaxJugs] = {};
    engine::Sprite* freezerBody = nullptr;
    engine::ParticleSystemQuad* freeStar = nullptr;
    engine::Sprite* freezerDoor = nullptr;
    engine::Sprite* snowStar = nullptr;
    engine::ParticleSystemQuad* snowParticle = nullptr;
    Freezer freezer;
};

// Phase 5: the chosen candy decorated on five tabs, then eaten.
struct V2DecorationPhase {
    static constexpr int kTabs = 5;
    int panelCounter = 0;  // the tab on show 1..5; 6 eating; 7 after the level end
    int chosenCoat = 0;
    bool coatApplied = false;
    bool brushFlag = false;
    bool sprinkleFlag = false;
    int chosenSprinkle = 0;
    int sprinkleCount = 0;
    int scatterCount = 0;
    bool scatterPick = false;
    bool scatterDrag = false;
    int draggedScatter = 0;
    bool eatFlag = false;
    engine::Sprite* nextButton = nullptr;
    engine::ParticleSystemQuad* nextParticle = nullptr;
    engine::Layer* candyLayer = nullptr;
    engine::Layer* panelLayer = nullptr;
    engine::Sprite* candyBase = nullptr;
    engine::Sprite* stick = nullptr;
    engine::Sprite* coat = nullptr;
    engine::Sprite* slotItem = nullptr;
    engine::Sprite* stickDecoration = nullptr;
    engine::Sprite* brush = nullptr;
    engine::ParticleSystemQuad* magic = nullptr;
    PagedDecorationPanel panel;
    DecorationCanvas canvas;
};

// One scene class rebuilt for each phase (CandyViewNum 1 choice, 2 cutting and 3 blending once
// per chosen fruit, 4 moulds and freezer, 5 decoration and eating).
class View2_MakeCandy : public engine::Layer {
public:
    // nullptr (logged) when the layer cannot be built: never a scene without its layer.
    static engine::Scene* createScene();
    static View2_MakeCandy* create();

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
    // The per-fruit finish rule.
    void CuttingFruitReplace();
    // The snapshot of a full cavity, "Candy%d.png".
    void Save(int cavity);

    void TakeCandyPhoto();
    void SecondTimeVisitMask();
    void VisitMask();
    void TapEatVisit();

protected:
    View2_MakeCandy() = default;
    ~View2_MakeCandy() override = default;

private:
    // --- frame (View2_MakeCandy.cpp) -----------------------------------------------------------
    void buildFrameHead();
    void buildPhase();
    void buildFrameTail();
    void pressNextButton();
    void nextButtonDone();
    // Replaces the running scene after `advance` changed the counters; when the new scene
    // cannot be built, every level-2 counter goes back and this scene stays.
    void rebuild(void (*advance)());
    // The success feedback with its praise voice.
    void successAt(engine::Vec2 point);
    // The index of the fruit this cutting or blending scene works on, raised first; 0 when the
    // index or its fruit is out of range (logged): the scene then finishes at once.
    int takeNextFruit();

    engine::Vec2 touchPoint;
    engine::Vec2 beganPoint;
    SettingPanel* settingPanel = nullptr;
    engine::Sprite* background = nullptr;  // phase 1's mould guard (255 / 254); later a busy guard
    engine::Sprite* secondBackground = nullptr;
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::ParticleSystemQuad* nextParticle = nullptr;
    engine::Sprite* secondNextButton = nullptr;
    engine::ParticleSystemQuad* secondNextParticle = nullptr;
    engine::Sprite* hintHand = nullptr;
    engine::Sprite* roundIndicator = nullptr;
    engine::ParticleSystemQuad* successParticle = nullptr;
    engine::ParticleSystemQuad* confettiParticle = nullptr;
    engine::ParticleSystemQuad* starParticle = nullptr;
    engine::ParticleSystemQuad* sparkleParticle = nullptr;  // built by phase 5 only
    PraiseVoice praiseVoice;
    int currentCut = 1;
    int layerDepth = -1;
    std::string candyPaths[4];  // by cavity 1..3

    // --- phase 1: mould and fruits (View2_MakeCandy.cpp) ---------------------------------------
    void buildChoicePhase();
    void choiceTouchBegan();
    void chooseMould(int k);
    void toggleFruit(int k);
    V2ChoicePhase choice;

    // --- phase 2: cutting (View2_MakeCandy_Cutting.cpp) ----------------------------------------
    void buildCuttingPhase();
    void cuttingTouchBegan();
    void cuttingTouchMoved();
    void cuttingTouchEnded();
    void piecesIntoBowl();
    void bowlDone();
    void spoonScoop();
    void spoonLanded();
    void tapFruit();
    void tapLanded();
    V2CuttingPhase cutting;

    // --- phase 3: blending (View2_MakeCandy_Blending.cpp) --------------------------------------
    void buildBlendingPhase();
    void blendingTouchBegan();
    void blendingTouchMoved();
    void blendingTouchEnded();
    void openLid();
    void bowlOverMixer();
    void piecesDrop();
    void lidBack();
    void switchOn();
    void switchOff();
    void blendDone();
    V2BlendingPhase blending;

    // --- phase 4: moulds and freezer (View2_MakeCandy_Moulds.cpp) ------------------------------
    void buildMouldPhase();
    void mouldTouchBegan();
    void mouldTouchMoved();
    void mouldTouchEnded();
    void startPour(int cavity);
    void stopPour();
    void cavityFull(int cavity);
    void tapCap();
    void stickLanded(int k);
    void tapFreezerDoor();
    void unmould();
    void mouldIntoFreezer();
    void chooseCandy(int k);
    [[nodiscard]] engine::Sprite* currentJugSprite() const;
    V2MouldPhase moulds;

    // --- phase 5: decoration and eating (View2_MakeCandy_Decoration.cpp) ------------------------
    void buildDecorationPhase();
    void decorationTouchBegan();
    void decorationTouchMoved();
    void decorationTouchEnded();
    void decorationHint(int n);
    void pressPhaseNextButton();
    void chooseCoat(int item);
    void chooseTopping(int item);
    void chooseStickDecoration(int item);
    void chooseScatter(int item);
    void chooseSprinkle(int item);
    void placeSprinkle();
    void brushStroke();
    void bite();
    void pickScatter();
    void dragScatter();
    [[nodiscard]] bool busy() const;
    V2DecorationPhase decoration;
};
