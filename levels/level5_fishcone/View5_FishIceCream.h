#pragma once
// Level 5, the fish cone: one scene, never rebuilt, that advances through nine tool groups.
// View5_FishIceCream.cpp holds the frame, the layout, the tool groups, the hints and the touch
// dispatch; View5_FishIceCream_Batter.cpp groups 1 to 4 (the batter), View5_FishIceCream_Cone.cpp
// groups 5 to 7 (greasing, batter jug, baking, trimming), View5_FishIceCream_Cream.cpp groups 8
// and 9 (the cream machines, decoration and eating).

#include <array>

#include "common/BatterChain.h"
#include "common/BatterJug.h"
#include "common/Baking.h"
#include "common/CreamMachinePanel.h"
#include "common/Mixer.h"
#include "common/PanelTools.h"
#include "common/Greasing.h"
#include "common/PraiseVoice.h"
#include "common/TabbedDecorationPanel.h"
#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"

namespace engine {
class Layer;
class ParticleSystemQuad;
class RenderTexture;
class ScrollView;
class Sprite;
}  // namespace engine
class SettingPanel;

class View5_FishIceCream : public engine::Layer {
public:
    static constexpr int kPanelTools = 11;
    static constexpr int kBowlLayers = 10;
    static constexpr int kCuts = 5;
    static constexpr int kTabs = 3;
    static constexpr int kItemsPerTab = 12;

    // nullptr (logged) when the layer cannot be built: never a scene without its layer.
    static engine::Scene* createScene();
    static View5_FishIceCream* create();

    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    void ToolCome(int group);
    void CallHandIndication(int n);
    void HideIndication();
    void Random_Vocal();
    void Tool_Complete_Particle(engine::Vec2 point);
    void TapEatVisit();

    // For tests and the scripted player: what a player can see of the level's state.
    [[nodiscard]] engine::Sprite* PanelTool(int n) const;
    [[nodiscard]] engine::Vec2 ToolHome(int n) const;
    [[nodiscard]] int CurrentTool() const { return currentTool; }
    [[nodiscard]] int MixCount() const { return mixCount; }
    [[nodiscard]] const CreamMachinePanel& Machines() const { return machines; }
    [[nodiscard]] const TabbedDecorationPanel& Decoration() const { return decoration; }

protected:
    // Tests read the nodes a player sees through it.
    friend struct View5Peek;

    View5_FishIceCream() = default;
    ~View5_FishIceCream() override = default;

    // --- level frame -------------------------------------------------------------------------
    SettingPanel* settingPanel = nullptr;  // may be missing: every call into it is skipped then
    engine::Sprite* background = nullptr;  // also the busy guard and the sound throttle
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* ring = nullptr;
    engine::Sprite* ring2 = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::ParticleSystemQuad* nextParticle = nullptr;
    engine::ParticleSystemQuad* toolComplete = nullptr;
    engine::ParticleSystemQuad* confetti = nullptr;
    engine::ParticleSystemQuad* magicParticle = nullptr;
    engine::Sprite* probe = nullptr;
    PraiseVoice praise;
    engine::Vec2 touchPoint;
    engine::Vec2 beganPoint;

    // --- panel tools -------------------------------------------------------------------------
    std::array<engine::Sprite*, kPanelTools> panelTools{};
    PanelTools tools;  // the ordered pick, the held drag and the misses of the eleven
    int currentTool = 1;
    int touchedTool = 0;
    bool toolDragged = false;

    // --- groups 1 to 4: the batter (View5_FishIceCream_Batter.cpp) -----------------------------
    engine::Sprite* mixingBowl = nullptr;
    std::array<engine::Sprite*, kBowlLayers> bowlLayers{};
    engine::ParticleSystemQuad* flourParticle = nullptr;
    engine::Sprite* bowlFront = nullptr;
    engine::ParticleSystemQuad* waterParticle = nullptr;
    engine::Sprite* sifter = nullptr;
    engine::Sprite* sifterPowder = nullptr;
    engine::Sprite* sifterFront = nullptr;
    engine::ParticleSystemQuad* saltParticle = nullptr;
    std::array<engine::Sprite*, 3> jarParts{};
    engine::Sprite* sugarSpoon = nullptr;
    engine::Sprite* spoonSugar = nullptr;
    std::array<engine::Sprite*, 2> trayEggs{};
    std::array<engine::Sprite*, 2> flourBagParts{};
    engine::Sprite* flourScoop = nullptr;
    engine::Sprite* scoopFlour = nullptr;
    engine::ParticleSystemQuad* scoopFlourParticle = nullptr;
    engine::Sprite* dishButter = nullptr;
    engine::Sprite* crackedEgg = nullptr;
    engine::Sprite* eggYolk = nullptr;
    engine::Sprite* butterLump = nullptr;
    std::array<engine::Sprite*, 4> butterSlices{};
    engine::ParticleSystemQuad* sugarParticle = nullptr;
    int eggNumber = 1;
    int nextBowlLayer = 6;
    int mixCount = 0;
    unsigned pourSoundId = 0;
    BatterChain::SugarSpoon sugar;
    BatterChain::FlourSifter flour;
    BatterChain::ButterSlices butter;
    Mixer mixer;

    // --- groups 5 to 7: greasing, batter, baking, trimming (View5_FishIceCream_Cone.cpp) ---------
    engine::Sprite* butterOverlay = nullptr;
    engine::Sprite* batterJug = nullptr;
    engine::Sprite* jugBatter = nullptr;
    engine::ParticleSystemQuad* sprayParticle = nullptr;
    engine::Sprite* butterPiece = nullptr;
    engine::Sprite* coneMachine = nullptr;
    std::array<engine::Sprite*, 2> greaseLayers{};
    std::array<engine::Sprite*, 2> batterLayers{};
    engine::Sprite* bakedConeInMachine = nullptr;
    engine::ParticleSystemQuad* machineSmoke = nullptr;
    engine::ParticleSystemQuad* cutParticle = nullptr;
    engine::Sprite* fullCone = nullptr;
    engine::Sprite* coneOutline = nullptr;
    engine::Sprite* coneCream = nullptr;
    engine::Sprite* coneFront = nullptr;
    std::array<engine::Sprite*, kCuts> cutParts{};
    std::array<engine::Sprite*, kCuts> cutAreas{};
    int cutCount = 0;
    Greasing greasing;
    BatterJug jug;
    Baking baking;

    // --- groups 8 and 9: cream machines, decoration, eating (View5_FishIceCream_Cream.cpp) -------
    CreamMachinePanel machines;
    engine::Layer* decoLayer = nullptr;
    TabbedDecorationPanel decoration;  // the done button, tabs, items, placements and the canvas
    bool decorationActive = false;

private:
    void buildLayout();
    void attachDevices();
    void pickPanelTool();
    void dragPanelTool();
    void releasePanelTool();
    void successAtBowl();
    [[nodiscard]] engine::Sprite* tool(int n) const { return PanelTool(n); }

    // batter
    void attachBatter();
    void tapEggTray();
    void eggIn();
    void dropWater();
    void dropSalt();
    void pickMixer(int n);
    void moveMixer();
    void releaseMixer();
    void sliceIn(bool last);

    // cone machine
    void attachCone();
    void moveScissors();
    void cutDone(int b);
    void releaseScissors();

    // cream and decoration
    void buildDecoration();
    void enterMachines();
    void pressMachineNext();
    void enterDecoration();
};
