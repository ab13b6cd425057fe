#pragma once
// Level 6, the ice cream box: one scene, never rebuilt, that runs through seven tool groups.
// The frame, the group entry, the hints and the touch dispatch live in View6_MakeIceCream.cpp;
// groups 1 to 3 (the bowl) in View6_MakeIceCream_Mixing.cpp, group 4 (the machine and the
// chocolate) in View6_MakeIceCream_Machine.cpp, groups 5 and 6 (the box row and the spatula) in
// View6_MakeIceCream_Box.cpp, group 7 (decoration and eating) in View6_MakeIceCream_Decoration.cpp.
// Each group's nodes sit in a small struct of their own; the panel tools, the mixing and the
// decoration panel are the shared devices of levels 4 to 8.

#include "common/Mixer.h"
#include "common/PanelTools.h"
#include "common/PraiseVoice.h"
#include "common/TabbedDecorationPanel.h"
#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"

namespace engine {
class ParticleSystemQuad;
class ScrollView;
class Sprite;
}  // namespace engine
class SettingPanel;

class View6_MakeIceCream : public engine::Layer {
public:
    static constexpr int kPanelTools = 6;  // sugar pack, butter tub, milk bottle, cream bowl, beater, whisk
    static constexpr int kBowlLayers = 5;  // sugar, butter, butter, milk, cream
    static constexpr int kMachineParts = 5;
    static constexpr int kCups = 3;
    static constexpr int kBoxes = 13;
    static constexpr int kScoops = 4;
    static constexpr int kTabs = 4;
    static constexpr int kMixEnd = 160;

    // nullptr (logged) when the layer cannot be built: never a scene without its layer.
    static engine::Scene* createScene();
    static View6_MakeIceCream* create();

    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    // Group n (1..7) enters; any other number only plays the entry sound.
    void ToolCome(int group);
    void EffectMachineTool();
    void CallHandIndication(int n);
    void Random_Vocal();
    void TapEatVisit();

    // --- the nodes of each area ---------------------------------------------------------------
    struct Mixing {
        engine::Sprite* mixingBowl = nullptr;
        engine::Sprite* bowlLayers[kBowlLayers] = {};
        engine::Sprite* bowlFront = nullptr;
        engine::Sprite* panelTools[kPanelTools] = {};
        engine::Sprite* tubLid = nullptr;
        engine::Sprite* butterSpoon = nullptr;
        engine::Sprite* spoonButter = nullptr;
        engine::Sprite* creamBowlFill = nullptr;
        engine::Sprite* creamBowlFront = nullptr;
        engine::ParticleSystemQuad* sugarParticle = nullptr;
        engine::Sprite* creamSpoon = nullptr;
        engine::Sprite* spoonCream = nullptr;
        engine::Sprite* probe = nullptr;
        engine::ParticleSystemQuad* milkParticle = nullptr;
    };
    struct Machine {
        engine::Layer* machineLayer = nullptr;
        engine::Sprite* bodyBack = nullptr;
        engine::Sprite* machineParts[kMachineParts] = {};
        engine::Sprite* machineCream = nullptr;
        engine::Sprite* chocolateLayers[2] = {};
        engine::Sprite* part4Extra = nullptr;
        engine::Sprite* bodyFront = nullptr;
        engine::Sprite* machineSwitch = nullptr;
        engine::Sprite* machineTools[kMachineParts] = {};
    };
    struct Chocolate {
        engine::Sprite* smallBowl = nullptr;
        engine::Sprite* smallBowlCream = nullptr;
        engine::Sprite* smallBowlFront = nullptr;
        engine::Sprite* chocolatePlate = nullptr;
        engine::Sprite* chocolateCups[kCups] = {};
        engine::Sprite* pouringCup = nullptr;
        engine::ParticleSystemQuad* starParticle = nullptr;
    };
    struct Box {
        engine::ScrollView* boxScroll = nullptr;
        engine::Sprite* boxThumbs[kBoxes] = {};
        engine::Layer* boxLayer = nullptr;
        engine::Sprite* boxMat = nullptr;
        engine::Sprite* boxBack = nullptr;
        engine::Sprite* boxScoops[kScoops] = {};
        engine::Sprite* boxTopping = nullptr;
        engine::Sprite* boxBody = nullptr;
        engine::Sprite* boxFront = nullptr;  // 254 while the box layer slides in: box taps wait
        engine::Sprite* boxSpoon = nullptr;
    };
    struct Filling {
        engine::Sprite* creamBox = nullptr;
        engine::Sprite* creamInBox[kScoops] = {};
        engine::Sprite* spatula = nullptr;
        engine::Sprite* spatulaCream = nullptr;
    };
    // The panel itself (tabs, rows, done button, canvas) is the shared tabbed panel's.
    struct Decoration {
        engine::Layer* decoLayer = nullptr;
    };

    // Read by the tests as a player would look at the screen.
    [[nodiscard]] const Mixing& mixingNodes() const { return mix; }
    [[nodiscard]] const Machine& machineNodes() const { return machine; }
    [[nodiscard]] const Chocolate& chocolateNodes() const { return choc; }
    [[nodiscard]] const Box& boxNodes() const { return box; }
    [[nodiscard]] const Filling& fillingNodes() const { return fill; }
    [[nodiscard]] const Decoration& decorationNodes() const { return deco; }
    [[nodiscard]] const TabbedDecorationPanel& decorationPanel() const { return decoPanel; }
    [[nodiscard]] engine::Sprite* handSprite() const { return hand; }
    [[nodiscard]] engine::Sprite* ringSprite() const { return ring; }
    [[nodiscard]] engine::Sprite* nextButtonSprite() const { return nextButton; }
    [[nodiscard]] engine::RenderTexture* canvasTexture() const { return decoPanel.Canvas(); }
    [[nodiscard]] int mixCountValue() const { return mixCount; }
    [[nodiscard]] int nextPartValue() const { return nextPart; }
    [[nodiscard]] int chosenBoxValue() const { return chosenBox; }
    [[nodiscard]] bool eatModeOn() const { return decoPanel.EatMode(); }

protected:
    View6_MakeIceCream() = default;
    ~View6_MakeIceCream() override = default;

private:
    // --- frame and devices (View6_MakeIceCream.cpp) ----------------------------------------------
    void buildFrameHead();
    void buildFrameParticles();
    void hideHint();  // the inline one-ring hide
    void successAt(engine::Vec2 point);
    void arm(engine::Node* node);
    [[nodiscard]] engine::Vec2 toolHome(int n) const;  // panel tool n, 1..6
    [[nodiscard]] engine::Sprite* panelTool(int n) const;
    void dropMisses();

    // --- groups 1 to 3: the bowl (View6_MakeIceCream_Mixing.cpp) -------------------------------
    void buildMixingArea();
    [[nodiscard]] engine::Vec2 bowlPoint() const;
    void attachPanelTools();
    void attachMixer();
    void pickPanelTool();
    void butterSpoonBegan();
    void creamSpoonBegan();
    void panelToolMoved();
    void butterSpoonMoved();
    void creamSpoonMoved();
    void pourSugar();
    void openTub();
    void dropButter();
    void pourMilk();
    void dipCreamSpoon();
    void dropCream();
    void mixMoved();
    void mixSound();
    void mixDone();

    // --- group 4: the machine and the chocolate (View6_MakeIceCream_Machine.cpp) ---------------
    void buildMachineArea();
    void buildChocolate();
    void pickMachineTool();
    void machineToolMoved();
    void fixPart(int k);
    void smallBowlBegan();
    void smallBowlMoved();
    void pourSmallBowl();
    void cupBegan();
    void cupMoved();
    void tapPouringCup();
    void cupWaitEnded();
    void tapSwitch();
    void machineRunEnded();
    [[nodiscard]] engine::Vec2 machinePoint() const;  // touchPoint in the machine layer's space

    // --- groups 5 and 6: the box row and the spatula (View6_MakeIceCream_Box.cpp) ----------------
    void buildBoxArea();
    void buildFilling();
    void pressNextButton();
    void chooseBox();
    void tapSpatula();
    void scoopEnded(int s);
    void showSpatulaRing();

    // --- group 7: decoration and eating (View6_MakeIceCream_Decoration.cpp) ---------------------
    void buildDecoration();
    void pourTopping(int j, engine::Vec2 inView);

    // --- frame members ----------------------------------------------------------------------------
    SettingPanel* settingPanel = nullptr;  // may be missing: every call into it is skipped then
    engine::Sprite* background = nullptr;  // also the busy guard and the runner of scroll intros
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* ring = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::ParticleSystemQuad* nextParticle = nullptr;
    engine::ParticleSystemQuad* toolComplete = nullptr;
    engine::ParticleSystemQuad* confetti = nullptr;
    engine::ParticleSystemQuad* magicParticle = nullptr;
    PraiseVoice praise;
    engine::Vec2 touchPoint;
    engine::Vec2 beganPoint;

    // --- the level's state --------------------------------------------------------------------------
    int currentTool = 0;
    int touchedTool = 0;
    bool toolDragged = false;
    bool creamSpoonLoaded = false;
    int mixCount = 0;
    unsigned pourSoundId = 0;
    int nextPart = 0;
    int touchedMachineTool = 0;
    bool machineToolDragged = false;
    int touchedCup = 0;
    bool cupDragged = false;
    int cupTapCount = 0;
    int cupsPoured = 0;
    bool machineStarted = false;
    int chosenBox = 0;
    bool boxPhase = false;
    int scoopCount = 0;
    bool fillPhase = false;
    bool decorationActive = false;

    PanelTools panel;
    Mixer mixer;
    // Its done button, canvas, bites, eat mode, placed count, current tab and picked item.
    TabbedDecorationPanel decoPanel;

    Mixing mix;
    Machine machine;
    Chocolate choc;
    Box box;
    Filling fill;
    Decoration deco;
};
