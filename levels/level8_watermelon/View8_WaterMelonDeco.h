#pragma once
// Level 8, the watermelon: one scene built once. The frame, the layout, the hints, the tool
// entry and the touch dispatch live in View8_WaterMelonDeco.cpp; the freezer and the knife cuts
// in View8_WaterMelonDeco_Melon.cpp; the scoop and the seeds in View8_WaterMelonDeco_Scoop.cpp;
// the cream machines, the decoration and eating in View8_WaterMelonDeco_Cream.cpp.

#include "common/CreamMachinePanel.h"
#include "common/KnifeCut.h"
#include "common/PraiseVoice.h"
#include "common/StirProgress.h"
#include "common/TabbedDecorationPanel.h"
#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"

namespace engine {
class Layer;
class ParticleSystemQuad;
class ProgressTimer;
class RenderTexture;
class Sprite;
}  // namespace engine
class SettingPanel;

class View8_WaterMelonDeco : public engine::Layer {
public:
    // nullptr (logged) when the layer cannot be built: never a scene without its layer.
    static engine::Scene* createScene();
    static View8_WaterMelonDeco* create();

    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    void CallHandIndication(int n);
    void HideIndication();
    void Random_Vocal();
    void ToolCome(int group);
    void TapEatVisit();

    static constexpr engine::Vec2 kKnifeHome{631, 276};
    static constexpr engine::Vec2 kSpoonHome{639, 344};
    static constexpr engine::Vec2 kMelonPlace{381, 416};  // the melon frames, cut by cut
    static constexpr int kCuts = 3;
    static constexpr int kSeeds = 5;

protected:
    View8_WaterMelonDeco() = default;
    ~View8_WaterMelonDeco() override = default;

    // --- level frame -------------------------------------------------------------------------
    engine::Vec2 touchPoint;
    engine::Vec2 beganPoint;
    SettingPanel* settingPanel = nullptr;  // may be missing: every call into it is skipped then
    engine::Sprite* background = nullptr;  // the busy guard and the runner of the scroll intros
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* ring = nullptr;  // both rings are built, no hint of this level shows them
    engine::Sprite* ring2 = nullptr;
    engine::Sprite* nextButton = nullptr;  // the cream step's
    engine::ParticleSystemQuad* toolComplete = nullptr;
    engine::ParticleSystemQuad* confetti = nullptr;
    PraiseVoice praise;

    // --- step 1: the freezer -----------------------------------------------------------------
    struct FreezerStep {
        engine::Sprite* body = nullptr;
        engine::Sprite* melon = nullptr;
        engine::Sprite* door = nullptr;
    } freezer;

    // --- step 2: the knife cuts ----------------------------------------------------------------
    struct CutStep {
        engine::Sprite* melonFrames[4] = {};
        engine::Sprite* cutFrames[4] = {};
        engine::Sprite* arrows[kCuts] = {};
        engine::Sprite* knife = nullptr;
        KnifeCut knifeCut;  // its Current() is the cut in progress, 4 once all three are made
    } cuts;

    // --- the slice the later steps work on -------------------------------------------------------
    engine::Sprite* plate = nullptr;
    engine::Sprite* sliceBack = nullptr;
    engine::Sprite* sliceFront = nullptr;
    engine::Sprite* creamLayer = nullptr;  // child of sliceBack

    // --- step 3: the scoop -----------------------------------------------------------------------
    struct ScoopStep {
        engine::Sprite* spoon = nullptr;
        engine::ParticleSystemQuad* particle = nullptr;
        engine::Sprite* line = nullptr;
        engine::Sprite* target = nullptr;  // only its box counts
        engine::Sprite* probe = nullptr;
        engine::Sprite* progressBack = nullptr;
        engine::ProgressTimer* progressBar = nullptr;
        StirProgress progress;
    } scoop;

    // --- step 4: the seeds -----------------------------------------------------------------------
    struct SeedStep {
        engine::Sprite* indicator = nullptr;
        engine::Sprite* sliceSeeds[kSeeds] = {};
        engine::Sprite* dish = nullptr;
        engine::Sprite* dishSeeds[kSeeds] = {};
        engine::Sprite* dragged = nullptr;
        engine::Sprite* slots[kSeeds] = {};
        int pickedDishSeed = 0;
        int seedsPlaced = 0;
    } seeds;

    // --- step 5: the cream (machinesActive, creamFilling and currentMachine live in the panel) ---
    CreamMachinePanel machines;

    // --- steps 7 and 8: decoration and eating -----------------------------------------------------
    // The panel keeps the tab, the chosen item, the placed count, the done count and eat mode,
    // and owns the canvas and its done button.
    bool decorationActive = false;  // set by ToolCome(2), for the rest of the level
    engine::Layer* decoLayer = nullptr;
    TabbedDecorationPanel decoration;

private:
    void buildLayout();
    void successAt(engine::Vec2 point);

    // View8_WaterMelonDeco_Melon.cpp
    void armDoorLater();
    bool tapDoor();
    void doorOpened();
    void melonOut();
    void attachKnife();
    void melonCut();

    // View8_WaterMelonDeco_Scoop.cpp
    void attachScoop();
    void scoopDone();
    bool pickSeed();
    void dragSeed();
    void releaseSeed();
    void seedLanded(int slot);
    void seedsDone();

    // View8_WaterMelonDeco_Cream.cpp
    void buildMachinePanel();
    void buildDecorationPanel();
    bool pressNextButton();
    void tapMachine();
    void bringMachines();
    void openDecorationScroll();
};
