/*
 * Runs an ice-cream making activity as a chain of numbered groups, each a small touch puzzle of
 * tapping, dragging or stirring sprites. In the ladle-to-freezer steps the pick and tap methods
 * test the shared touchPoint, the Moved methods follow it, and reaching a target starts an
 * animation. The callback at the end of an animation arms the next sprite or calls ToolCome with a
 * later group number, so control passes through callbacks, not a central loop. Progress lives in
 * the part structs below, in the tags and armed state of the sprites, and in a few counters that
 * must advance in step with the animations.
 */
#pragma once
// Level 4's cream maker, pushed over the cone scene to unlock a flavour. The frame, layout,
// ToolCome, hints and touch dispatch live in View4_ClassicCreamMaker.cpp; milk to mixing
// (groups 1 to 3) in View4_ClassicCreamMaker_Ingredients.cpp; ladle to the return (groups 4 to
// 9) in View4_ClassicCreamMaker_Colours.cpp.

#include "common/Mixer.h"
#include "common/PanelTools.h"
#include "common/PraiseVoice.h"
#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"

namespace engine {
class ParticleSystemQuad;
class Sprite;
}  // namespace engine
class SettingPanel;

// The constructor is protected, so outside code gets an instance through createScene. The
// defaulted destructor deletes none of the raw pointers held here, so the lifetime of the nodes
// has to be managed by the node tree.
class View4_ClassicCreamMaker : public engine::Layer {
public:
    // Numbering starts at 1, so kTools equals Whisk, 7, and is both the last tool and the number
    // of tools. A tool added at the end needs kTools moved to it.
    enum Tool { Milk = 1, SugarBox, EggTray, Butter, Salt, Beater, Whisk, kTools = Whisk };
    static constexpr int kGroups = 9;

    // A new scene with a new cream maker for V4_WhichColorCornCreamOpn; nullptr (logged) when
    // it cannot be built, so the cone scene pushes nothing.
    static engine::Scene* createScene();

    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    // Group numbers count from 1. The steps call this from the last callback of an exit animation,
    // for example 5 once the big bowl has slid away, so the new group does not overlap the old
    // one.
    void ToolCome(int group);
    // The number selects a hint, not a group: ladle steps use 9 and 10, the plate whisk 14, the
    // freezer 17 and 18.
    void CallHandIndication(int n);
    void HideIndication();
    // Brings in the bowl named by colours.colourBowlNumber. It is called again after each finished
    // bowl until the fourth, and does nothing when the number is outside 1 to 4.
    void ColorBowlAction();
    void Random_Vocal();

    // For tests and the playthrough.
    [[nodiscard]] engine::Sprite* panelTool(int n) const { return tools.Tool(n); }
    [[nodiscard]] engine::Sprite* bowlNode() const { return bowl.bowl; }
    // Layers count from 1, so 1 is milk and 9 is salt. A number outside that range gives nullptr;
    // the array accessors below index directly, so their callers must keep n within the array
    // size.
    [[nodiscard]] engine::Sprite* bowlLayer(int n) const { return n >= 1 && n <= 9 ? bowl.layers[n - 1] : nullptr; }
    [[nodiscard]] engine::Sprite* spoon() const { return ingredients.sugarSpoon; }
    [[nodiscard]] engine::Sprite* slice(int n) const { return ingredients.butterSlices[n - 1]; }
    [[nodiscard]] engine::Sprite* ladleNode() const { return ladle.ladle; }
    [[nodiscard]] engine::Sprite* smallBowl(int n) const { return ladle.bowls[n - 1]; }
    [[nodiscard]] engine::Sprite* bottle(int n) const { return colours.bottles[n - 1]; }
    [[nodiscard]] engine::Sprite* colourBowl(int n) const { return colours.bowls[n - 1]; }
    [[nodiscard]] engine::Sprite* plate() const { return plateParts.plate; }
    [[nodiscard]] engine::Sprite* plateColour(int n) const { return plateParts.colours[n - 1]; }
    [[nodiscard]] engine::Sprite* mixture() const { return plateParts.mixture; }
    [[nodiscard]] engine::Sprite* whiskOnPlate() const { return plateParts.whisk; }
    [[nodiscard]] engine::Sprite* shaker(int n) const { return plateParts.shakers[n - 1]; }
    [[nodiscard]] engine::Sprite* freezerBodyNode() const { return freezer.body; }
    [[nodiscard]] engine::Sprite* freezerDoorNode() const { return freezer.door; }
    [[nodiscard]] engine::Sprite* freezerSwitchNode() const { return freezer.switchNode; }
    [[nodiscard]] engine::Sprite* hintHand() const { return hand; }
    [[nodiscard]] engine::Sprite* roundIndicator() const { return ring; }
    [[nodiscard]] engine::Sprite* next() const { return nextButton; }
    [[nodiscard]] int groupsStarted() const { return groupsStarted_; }
    [[nodiscard]] int mixCount() const { return ingredients.mixer.Count(); }
    // Gives the colour number used in texture names for the bottle at position n, which need not
    // equal n.
    [[nodiscard]] int bottleColour(int n) const { return colours.bottleColours[n - 1]; }

protected:
    View4_ClassicCreamMaker() = default;
    ~View4_ClassicCreamMaker() override = default;

private:
    // --- layout and frame (View4_ClassicCreamMaker.cpp) ---
    void buildBowl();
    void buildPanelTools();
    void buildStepNodes();
    void buildParticles();
    void attachDevices();
    void hideHint();
    void successAt(engine::Vec2 point);
    // Asked by pickColourBowl and pickShaker before a new drag, so that a second item cannot be
    // taken while the pour or shake of the first is still playing.
    [[nodiscard]] bool busy() const;
    void releaseDrags();

    // --- groups 1 to 3 (View4_ClassicCreamMaker_Ingredients.cpp) ---
    void pickPanelTool();
    void heldToolMoved();
    void pourMilk(engine::Vec2 dropAt);
    void tapSugarBox();
    bool pickSugarSpoon();
    void sugarSpoonMoved();
    void tapEggTray();
    void eggLanded();
    void takeButterPiece();
    void butterPieceMoved();
    bool tapButterSlice();
    void shakeSalt();
    void mixerMoved();
    void mixingSound();
    void mixingDone();

    // --- groups 4 to 9 (View4_ClassicCreamMaker_Colours.cpp) ---
    bool touchLadle();
    void ladleMoved();
    void ladlePoured(int k);
    bool tapBottle();
    void dropColour();
    void colourBowlDone();
    bool pickColourBowl();
    void colourBowlMoved();
    void pourColourBowl(int k);
    bool pickPlateWhisk();
    void plateWhiskMoved();
    bool pickShaker();
    void shakerMoved();
    void shakeTopping(int k);
    bool tapFreezerDoor();
    bool pickPlate();
    void plateMoved();
    bool tapFreezerSwitch();
    void finale();

    // --- level frame ---
    engine::Vec2 touchPoint;
    engine::Vec2 beganPoint;
    SettingPanel* settingPanel = nullptr;
    engine::Sprite* background = nullptr;  // busy guard and sound throttle
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* ring = nullptr;
    engine::Sprite* nextButton = nullptr;  // built, never shown
    engine::ParticleSystemQuad* nextParticle = nullptr;
    engine::ParticleSystemQuad* toolComplete = nullptr;
    engine::ParticleSystemQuad* confetti = nullptr;
    engine::ParticleSystemQuad* magicParticle = nullptr;
    engine::ParticleSystemQuad* snowParticle = nullptr;
    engine::ParticleSystemQuad* milkParticle = nullptr;
    engine::ParticleSystemQuad* sugarParticle = nullptr;
    engine::ParticleSystemQuad* bowlLiquidParticle = nullptr;
    // ladleMoved places this 130 units below the finger and tests its box against the small bowls,
    // so the pour depends on the low end of the ladle and not on its whole sprite.
    engine::Sprite* probe = nullptr;
    PraiseVoice praise;
    // One id serves both the topping shake and the freezer motor. A loop started later overwrites
    // it, so code that stops a sound after a delay should keep its own copy, as shakeTopping does.
    unsigned loopSoundId = 0;
    int currentTool = 1;
    int touchedTool = 0;
    int groupsStarted_ = 0;
    // One extra element lets groups 1 to 9 index the array directly.
    bool groupStarted[kGroups + 1] = {};

    struct BowlParts {
        engine::Sprite* bowl = nullptr;
        engine::Sprite* layers[9] = {};  // milk, sugar, egg 1, egg 2, butter 1..4, salt
        engine::Sprite* front = nullptr;
    } bowl;

    PanelTools tools;
    engine::Sprite* sugarBoxParts[3] = {};
    engine::Sprite* trayEggs[2] = {};
    engine::Sprite* butterOverlay = nullptr;
    engine::ParticleSystemQuad* saltParticle = nullptr;

    struct IngredientParts {
        engine::Sprite* sugarSpoon = nullptr;
        engine::Sprite* spoonSugar = nullptr;
        engine::Sprite* eggShell = nullptr;
        engine::Sprite* eggFall = nullptr;
        engine::Sprite* butterPiece = nullptr;
        engine::Sprite* butterSlices[4] = {};
        int eggCount = 1;
        // In the numbering of bowlLayer, which counts from 1, layer 5 is the first butter layer,
        // after milk, sugar and two eggs.
        int nextButterLayer = 5;
        Mixer mixer;
    } ingredients;

    struct LadleParts {
        engine::Sprite* ladle = nullptr;
        engine::Sprite* load = nullptr;
        engine::Sprite* bowls[4] = {};
        engine::Sprite* liquids[4] = {};
        engine::Sprite* fronts[4] = {};
        // Decides what a touch on the ladle means: false dips it into the big bowl, true starts a
        // drag.
        bool full = false;
    } ladle;

    // Arrays are indexed from 0 by position, while colourBowlNumber and draggedColourBowl count
    // from 1, so uses subtract 1.
    struct ColourParts {
        int bottleColours[4] = {};
        engine::Sprite* bottles[4] = {};
        engine::Vec2 bottleHomes[4];
        engine::Sprite* bowls[4] = {};
        engine::Vec2 bowlHomes[4];
        engine::Sprite* liquids[4] = {};
        engine::Sprite* overlays[4] = {};
        engine::Vec2 workPoint;
        int colourBowlNumber = 1;
        int dropCount = 0;
        // Separates the first tap, which brings the bottle over the bowl, from later taps, which
        // release drops. It is cleared as each bowl is finished so that the next bottle starts
        // with a tilt.
        bool bottleTilted = false;
        int draggedColourBowl = 1;
        bool colourBowlDragged = false;
        // Number of bowls poured so far. It also selects the plate slot, so the plate fills in
        // pouring order, not in bowl order.
        int pourCount = 0;
    } colours;

    struct PlateParts {
        engine::Sprite* plate = nullptr;
        engine::Vec2 home;
        engine::Sprite* colours[4] = {};
        engine::Sprite* mixture = nullptr;
        engine::Sprite* toppings[2] = {};
        engine::Sprite* whisk = nullptr;
        engine::Vec2 whiskHome;
        Mixer stir;
        engine::Sprite* shakers[2] = {};
        engine::Vec2 shakerHomes[2];
        int draggedShaker = 1;
        // Raised when a shaker has left the screen, not when its topping appears; at 2 the freezer
        // group starts.
        int toppingsDone = 0;
    } plateParts;

    struct FreezerParts {
        engine::Sprite* body = nullptr;
        engine::Sprite* door = nullptr;
        engine::Sprite* switchNode = nullptr;
        // The door is hit through a fixed rectangle instead of its sprite bounds, so it has its
        // own flag in place of the DragTool arming.
        bool doorArmed = false;
        bool freezerRunning = false;
    } freezer;
};
