#pragma once
// Level 3, the juice candy. The frame, the phase dispatch, the next button and the phase
// snapshots live in View3_MakeCandy.cpp; phases 1 and 2 (fruits, juice shelf) in
// View3_MakeCandy_Glass.cpp; phases 3 and 4 (stick, candy machine) in
// View3_MakeCandy_Machine.cpp; phase 5 (decoration and eating) in
// View3_MakeCandy_Decoration.cpp. Each phase keeps its nodes and state in a struct of its own.

#include <string>
#include <vector>

#include "common/DecorationCanvas.h"
#include "common/Freezer.h"
#include "common/JuiceLayers.h"
#include "common/PagedDecorationPanel.h"
#include "common/PraiseVoice.h"
#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"

namespace engine {
class ClippingNode;
class ParticleSystemQuad;
class ProgressTimer;
class RenderTexture;
class ScrollView;
class Sprite;
}  // namespace engine
class SettingPanel;

// One scene class rebuilt for each of the level's five phases (CandyViewNum 1 fruits into the
// glass, 2 juice shelf, 3 stick, 4 candy machine, 5 decoration and eating). Nothing but
// CandyViewNum and the two snapshot files passes from one phase to the next.
class View3_MakeCandy : public engine::Layer {
public:
    static constexpr const char* kFruitSnapshot = "V3_FruitAdGlass.png";
    static constexpr const char* kJuiceSnapshot = "V3_JuiceWithFruitGlass.png";
    static constexpr const char* kDoneSnapshot = "V3_DoneCandy.png";

    // nullptr (logged) when the layer cannot be built: never a scene without its layer.
    static engine::Scene* createScene();
    static View3_MakeCandy* create();

    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    void CallHandIndication(int n);
    void HideIndication();
    void Random_Vocal();
    void Tool_Complete_Particle(engine::Vec2 point, bool celebrate, bool sparkle);
    // The phase snapshot of phases 1 and 2 (the fruits, the juice with the fruits).
    void TakeCandyPhoto();
    // The frozen juice of phase 4 and the juice on the candy of phase 5: the content file seen
    // through the stencil.
    void MaskSprite(const std::string& stencil, engine::Vec2 stencilAt, const std::string& contentPath,
                    engine::Vec2 contentAt);
    void MaskSprite1(const std::string& stencil, engine::Vec2 stencilAt, const std::string& contentPath,
                     engine::Vec2 contentAt);
    void DecorationTakeCandyPhoto();
    // Parks, then releases, the photo surface that one photo made, and lays the photo in.
    void SecondTimeVisitMask(engine::RenderTexture* surface);
    void VisitMask();
    void TapEatVisit();

    [[nodiscard]] bool Leaving() const { return leaving; }

protected:
    View3_MakeCandy() = default;
    ~View3_MakeCandy() override = default;

    // --- level frame -------------------------------------------------------------------------
    engine::Vec2 touchPoint;
    engine::Vec2 beganPoint;
    SettingPanel* settingPanel = nullptr;  // may be missing: every call into it is skipped then
    engine::Sprite* background = nullptr;  // also the busy guard of phases 2 and 5
    engine::Sprite* secondBackground = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* hintHand = nullptr;
    engine::Sprite* roundIndicator = nullptr;
    engine::ParticleSystemQuad* nextParticle = nullptr;
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::ParticleSystemQuad* successParticle = nullptr;
    engine::ParticleSystemQuad* confettiParticle = nullptr;
    engine::ParticleSystemQuad* starParticle = nullptr;
    engine::ParticleSystemQuad* sparkleParticle = nullptr;
    PraiseVoice praiseVoice;
    bool leaving = false;  // set by the next button: no touch counts until the scene goes

    // The glass of phases 1 to 3 (inside the frozen glass in phase 4).
    engine::Sprite* fruitGlass = nullptr;

private:
    void buildFrameHead();
    void buildPhase();
    void buildFrameTail();
    void pressNextButton();
    void successAt(engine::Vec2 point);
    engine::Sprite* addGlassFronts(engine::Sprite* glass);
    // A snapshot file (by name in the writable path, or by full path) as a sprite; an empty
    // transparent picture, logged, when it is missing.
    [[nodiscard]] static engine::Sprite* readSnapshot(const char* file);
    [[nodiscard]] static engine::Sprite* readSnapshotPath(const std::string& path);

    // --- phase 1: fruits into the glass (View3_MakeCandy_Glass.cpp) --------------------------
    struct FruitPhase {
        static constexpr int kBoxes = 8;
        engine::Sprite* tables[2] = {};
        engine::Sprite* boxes[kBoxes] = {};
        int fruitCount = 0;
        int slotIndex = 0;
    } fruits;
    void buildFruitPhase();
    void fruitTouchBegan();
    void tapFruitBox(int k);

    // --- phase 2: the juice shelf (View3_MakeCandy_Glass.cpp) --------------------------------
    struct ShelfPhase {
        static constexpr int kBottles = 8;
        engine::Sprite* holder = nullptr;
        engine::Sprite* table = nullptr;
        engine::Sprite* fruitImage = nullptr;
        engine::ScrollView* shelf = nullptr;
        engine::Sprite* bottles[kBottles] = {};
        engine::Sprite* switches[kBottles] = {};
        engine::ParticleSystemQuad* pours[kBottles] = {};
        // One stack in the glass: the previous layer kept per bottle is always the glass's
        // newest, so each new layer starts where the newest stands.
        JuiceStack stack;
        int layerDepth = -1;
        int pouringBottle = 0;  // the bottle a stop acts on, whichever switch the stop tap hit
        bool pouring = false;
        bool glassFull = false;
    } juice;
    void buildShelfPhase();
    void shelfTouchEnded();
    void toggleBottle(int k);
    void startPour(int k);
    void stopPour();
    void glassFilled(int k);

    // --- phase 3: the stick (View3_MakeCandy_Machine.cpp) ------------------------------------
    struct StickPhase {
        engine::Sprite* stick = nullptr;
        engine::Sprite* halfStick = nullptr;
        engine::Sprite* cap = nullptr;
        engine::Sprite* content = nullptr;  // the juice snapshot in the glass
    } stickPhase;
    void buildStickPhase();
    void stickTouchBegan();
    void stickTouchMoved();
    void stickTouchEnded();
    void stickLanded();

    // --- phase 4: the candy machine (View3_MakeCandy_Machine.cpp) ----------------------------
    struct MachinePhase {
        engine::Sprite* machine = nullptr;
        engine::Sprite* door = nullptr;
        engine::Sprite* frozenGlass = nullptr;  // the glass content sprite of this phase
        engine::Sprite* bigStick = nullptr;
        engine::Sprite* snowStar = nullptr;
        engine::ParticleSystemQuad* snowParticle = nullptr;
        engine::ParticleSystemQuad* freeStar = nullptr;
        engine::ClippingNode* glassMask = nullptr;
        Freezer freezer;
    } machine;
    void buildMachinePhase();
    void machineTouchBegan();
    void machineTouchMoved();
    void machineTouchEnded();
    void tapDoor();
    void glassIn();
    void unmould();

    // --- phase 5: decoration and eating (View3_MakeCandy_Decoration.cpp) ---------------------
    struct DecorationPhase {
        int panelCounter = 0;  // 1..3 the tab on show, 4 eating, 5 after the level end
        int chosenCoat = 0;
        bool coatApplied = false;
        bool brushFlag = false;
        bool sprinkleFlag = false;
        int chosenSprinkle = 0;
        int sprinkleCount = 0;  // sprinkles placed, tagged 5001 upwards in the candy layer
        bool eatFlag = false;
        engine::Layer* candyLayer = nullptr;
        engine::Layer* panelLayer = nullptr;
        engine::Sprite* candyBase = nullptr;
        engine::Sprite* stick = nullptr;
        engine::Sprite* coatSprite = nullptr;
        engine::Sprite* stickDecoration = nullptr;
        engine::Sprite* phaseNextButton = nullptr;
        engine::ParticleSystemQuad* phaseNextParticle = nullptr;
        engine::Sprite* brushSprite = nullptr;
        engine::ParticleSystemQuad* magicParticle = nullptr;
        engine::ClippingNode* juiceMask = nullptr;
        PagedDecorationPanel panel;
        DecorationCanvas canvas;
    } deco;
    void buildDecorationPhase();
    void decorationTouchBegan();
    void decorationTouchMoved();
    void decorationTouchEnded();
    void pressPhaseNextButton();
    void chooseColour(int item);
    void chooseSprinkle(int item);
    void chooseStickDecoration(int item);
    void placeSprinkle();
    void brushStroke();
    void bite();
    [[nodiscard]] bool decorationBusy() const;
};
