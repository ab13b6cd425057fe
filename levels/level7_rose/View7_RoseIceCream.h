/*
 * Keeps the whole state of a level in one layer, which leads the player from batter to wafer to
 * rose to decoration. ToolCome brings a group's nodes on screen and arms what may be dragged; the
 * touch handlers then store the touch point and let each step test it. The steps share that point,
 * the `currentTool` and `touchedTool` numbers and the background's running actions as a lock.
 * Reusable devices such as the panel, the mixer and the greasing are members and get their nodes
 * after the layout is built.
 */
#pragma once
// Level 7, the rose cone: one scene, never rebuilt, that advances through nine tool groups.
// The frame, the layout, the tool groups, the hints and the touch handlers live in
// View7_RoseIceCream.cpp; each group's steps in View7_RoseIceCream_{Batter,Wafer,Rose,
// Decoration}.cpp, each with its nodes in a struct of its own below.

#include "common/BatterChain.h"
#include "common/BatterJug.h"
#include "common/Baking.h"
#include "common/Greasing.h"
#include "common/Mixer.h"
#include "common/PanelTools.h"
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

// The constructor is protected, so instances come from create(), which also runs init(). Node
// pointers are plain and start out null; the layout fills them.
class View7_RoseIceCream : public engine::Layer {
public:
    // Sizes the tool table, the `panelTools` array and the range checks. A new tool needs this
    // count, the enum and a table row changed together.
    static constexpr int kTools = 10;
    // Has to agree with the nine rows of kPetalRows in the layout header.
    static constexpr int kPetals = 9;
    // Has to agree with the six points in kTubs.
    static constexpr int kFlavours = 6;
    static constexpr int kTabs = 3;
    static constexpr int kItems = 12;
    // The upper limit that ToolCome checks its number against; a new group needs it raised as well
    // as rows in the move table.
    static constexpr int kGroups = 9;

    // Panel tool numbers.
    enum Tool {
        // Starts at 1 because 0 stands for "no tool" in a pick and in `touchedTool`. The order is
        // that of the picture table: WaterJug is 4 and reads row 3.
        SugarJar = 1,
        EggTray,
        FlourBag,
        WaterJug,
        ButterDish,
        SaltShaker,
        Beater,
        Whisk,
        ButterSpray,
        ButterBrush,
    };

    // nullptr (logged) when the layer cannot be built: never a scene without its layer.
    static engine::Scene* createScene();
    static View7_RoseIceCream* create();

    // Returns false only when the base layer fails; the level's nodes are not built then.
    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    // Takes 1 to kGroups. Several moves are relative to the present position, so each group is
    // meant to be entered once.
    void ToolCome(int group);
    // Also a callback target: the panel calls it through `showHint` with a row's miss hint.
    void CallHandIndication(int n);
    void HideIndication();
    void Random_Vocal();
    void Tool_Complete_Particle(engine::Vec2 point);
    void TapEatVisit();

    // --- what a test reads (the game's own state, never written from outside) -----------------
    [[nodiscard]] engine::Sprite* PanelTool(int n) const { return n >= 1 && n <= kTools ? panelTools[n] : nullptr; }
    [[nodiscard]] static engine::Vec2 ToolHome(int n);
    [[nodiscard]] int CurrentTool() const { return currentTool; }
    [[nodiscard]] int NextPetal() const { return nextPetal; }
    [[nodiscard]] int ChosenFlavour() const { return chosenFlavour; }
    [[nodiscard]] bool EatMode() const { return decoration.EatMode(); }
    [[nodiscard]] int MixCount() const { return mixer.Count(); }
    [[nodiscard]] const TabbedDecorationPanel& Decoration() const { return decoration; }
    [[nodiscard]] engine::Sprite* Hand() const { return hand; }
    // Any number other than 2 gives the first ring.
    [[nodiscard]] engine::Sprite* Ring(int k) const { return k == 2 ? ring2 : ring; }

    // Filled by two builders: the jug, its batter, the spray particle and both butter sprites come
    // with the batter rows, before the machine and the cone parts.
    struct Wafer {
        engine::Sprite* coneMachine = nullptr;
        engine::Sprite* machineButton = nullptr;
        engine::Sprite* greaseCoat = nullptr;
        engine::Sprite* waferSheet = nullptr;
        engine::ParticleSystemQuad* waferParticle = nullptr;
        // Does not travel with group 7; it fades in to full opacity where it lies.
        engine::Sprite* rollingMat = nullptr;
        engine::Sprite* paperSleeve = nullptr;
        engine::Sprite* coneTool = nullptr;
        engine::Sprite* batterJug = nullptr;
        engine::Sprite* jugBatter = nullptr;
        engine::ParticleSystemQuad* sprayParticle = nullptr;
        engine::Sprite* butterOverlay = nullptr;
        engine::Sprite* butterPiece = nullptr;
    };
    // The big cone is split into a back and a front sprite, which have to be shown and moved
    // together or they come apart.
    struct Rose {
        engine::Layer* roseLayer = nullptr;
        engine::Sprite* bigCone = nullptr;
        engine::Sprite* coneStand = nullptr;
        engine::Sprite* bigConeFront = nullptr;
        // Slot 0 stays null so that indexes match the 1-based petal numbers.
        engine::Sprite* petals[kPetals + 1] = {};  // 1..9
        engine::Sprite* flavourPanel = nullptr;
        engine::ScrollView* flavourScroll = nullptr;
        engine::Sprite* flavourTubs[kFlavours + 1] = {};  // 1..6
        engine::Sprite* chocolateSpoon = nullptr;
        engine::Sprite* spoonTip = nullptr;
    };
    // The layout writes to these fields through their addresses, and rows name parents the same
    // way, so a parent's row has to come before those of its children.
    struct Batter {
        engine::Sprite* mixingBowl = nullptr;
        engine::Sprite* bowlLayers[11] = {};  // 1..10
        engine::ParticleSystemQuad* flourParticle = nullptr;
        engine::Sprite* bowlFront = nullptr;
        engine::ParticleSystemQuad* waterParticle = nullptr;
        engine::Sprite* sifter = nullptr;
        engine::Sprite* sifterPowder = nullptr;
        engine::Sprite* sifterFront = nullptr;
        engine::ParticleSystemQuad* saltParticle = nullptr;
        engine::Sprite* jarParts[4] = {};  // 1..3
        engine::Sprite* sugarSpoon = nullptr;
        engine::Sprite* spoonSugar = nullptr;
        engine::Sprite* trayEggs[3] = {};  // 1..2
        // Parts 1 and 2 hang on the flour bag with z -1, behind its picture; slot 0 is unused.
        engine::Sprite* flourBagParts[3] = {};
        engine::Sprite* flourScoop = nullptr;
        engine::Sprite* scoopFlour = nullptr;
        engine::ParticleSystemQuad* scoopFlourParticle = nullptr;
        engine::Sprite* dishButter = nullptr;
        engine::Sprite* crackedEgg = nullptr;
        engine::Sprite* eggYolk = nullptr;
        engine::Sprite* butterLump = nullptr;
        engine::Sprite* butterSlices[5] = {};  // 1..4
        engine::ParticleSystemQuad* sugarParticle = nullptr;
    };
    // The const covers the pointers, not the nodes: a caller can still change a sprite it reaches
    // this way.
    [[nodiscard]] const Wafer& WaferNodes() const { return wafer; }
    [[nodiscard]] const Rose& RoseNodes() const { return rose; }
    [[nodiscard]] const Batter& BatterNodes() const { return batter; }
    [[nodiscard]] engine::RenderTexture* Canvas() const { return decoration.Canvas(); }
    [[nodiscard]] engine::Layer* DecoLayer() const { return decoLayer; }

protected:
    View7_RoseIceCream() = default;
    ~View7_RoseIceCream() override = default;

    // --- level frame -------------------------------------------------------------------------
    SettingPanel* settingPanel = nullptr;  // may be missing: every call into it is skipped then
    engine::Sprite* background = nullptr;  // also the busy guard and the sound throttle
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* ring = nullptr;
    engine::Sprite* ring2 = nullptr;
    engine::Sprite* nextButton = nullptr;  // built, never shown: the decoration has its own
    engine::ParticleSystemQuad* toolComplete = nullptr;
    engine::ParticleSystemQuad* confetti = nullptr;
    engine::ParticleSystemQuad* magicParticle = nullptr;
    PraiseVoice praise;
    // Written first in every touch handler, before any step looks at it.
    engine::Vec2 touchPoint;
    engine::Vec2 beganPoint;
    engine::Sprite* probe = nullptr;

    // --- panel tools ---------------------------------------------------------------------------
    engine::Sprite* panelTools[kTools + 1] = {};  // 1..10
    // The tool that groups 1 to 3 arm on arrival, and the start point of hints 1, 7 and 8.
    int currentTool = 1;
    // The tool last picked, 0 before the first pick. It keeps its value after the release.
    int touchedTool = 0;
    // True from a pick that holds the tool until the finger lifts; jar, tray, bag, dish and brush
    // never set it.
    bool toolDragged = false;
    PanelTools panel;

    // --- groups 1 to 4: batter (View7_RoseIceCream_Batter.cpp) ---------------------------------
    Batter batter;
    int eggNumber = 1;
    int nextBowlLayer = 6;
    unsigned pourSoundId = 0;
    BatterChain::SugarSpoon sugar;
    BatterChain::FlourSifter flour;
    BatterChain::ButterSlices butter;
    Mixer mixer;

    // --- groups 5 to 7: wafer (View7_RoseIceCream_Wafer.cpp) -----------------------------------
    Wafer wafer;
    engine::Vec2 sleeveTapPoint;
    Greasing greasing;
    BatterJug jug;
    Baking baking;

    // --- group 8: rose (View7_RoseIceCream_Rose.cpp) --------------------------------------------
    Rose rose;
    int nextPetal = 1;
    int chosenFlavour = 0;

    // --- group 9: decoration and eating (View7_RoseIceCream_Decoration.cpp) ---------------------
    engine::Layer* decoLayer = nullptr;
    TabbedDecorationPanel decoration;  // the done button, tabs, items, placements, canvas, bites
    // Turned on by group 9. Until then the decoration gets no touches.
    bool decorationActive = false;

private:
    void buildLayout();
    void buildBatterNodes();
    void buildWaferNodes();
    void buildRoseNodes();
    void buildDecorationNodes();
    void successAt(engine::Vec2 point);
    // True while any action runs on the background.
    [[nodiscard]] bool busy() const;

    // Needs the finished layout, and has to run before the first group comes in.
    void attachDevices();
    void attachBatter();
    void attachWafer();

    // Panel tools: the pick on touch-began, the drag on touch-moved, the miss on touch-ended.
    void pickPanelTool();
    void movePanelTool();
    void releasePanelTool();

    // Groups 1 to 4.
    void batterTouchBegan();
    void spoonAndScoopMoved();
    void butterLumpMoved();
    void spoonAndScoopEnded();
    void butterLumpEnded();
    void batterToolPicked(int n);
    void batterToolMoved(int n);
    void eggIn();
    void mixerCounted();
    void mixerSound();
    void mixerOutside();
    void mixed();

    // Groups 5 to 7.
    void waferTouchBegan();
    void waferTouchMoved();
    void waferTouchEnded();
    void jugBack();
    void rollSleeve();

    // Group 8.
    void roseTouchBegan();
    void roseTouchMoved();
    void roseTouchEnded();
    void dip(int tub, engine::Vec2 pointInView);
    void dropOnPetal();
    void spoonBack();
    void roseDone();

    // Group 9.
    void decorationTouchBegan();
    void decorationTouchEnded();
    void levelEnd();
};
