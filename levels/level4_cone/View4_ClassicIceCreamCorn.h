#pragma once
// Level 4's cone scene, rebuilt for each of its three phases (CandyViewNum 1 the cone chooser,
// 2 the flavour chooser with the scoop and the locked flavours that push the cream maker, 3 the
// tabbed decoration panel with the sauce, eating and the level end). The frame and phases 1
// and 2 live in View4_ClassicIceCreamCorn.cpp, phase 3 in View4_ClassicIceCreamCorn_Decoration.cpp.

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

class View4_ClassicIceCreamCorn : public engine::Layer {
public:
    static constexpr int kCones = 7;
    static constexpr int kFlavours = 10;
    static constexpr int kFirstLocked = 5;

    // nullptr (logged) when the layer cannot be built.
    static engine::Scene* createScene();
    static View4_ClassicIceCreamCorn* create();

    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    void CallHandIndication(int n);
    void HideIndication();
    void Random_Vocal();
    void TapEatVisit();

    // For tests and the playthrough: what a player sees.
    [[nodiscard]] engine::ScrollView* chooser() const { return scrollView; }
    [[nodiscard]] engine::Sprite* cone(int n) const { return n >= 1 && n <= kCones ? phase1.cones[n - 1] : nullptr; }
    [[nodiscard]] engine::Sprite* flavourBox(int n) const {
        return n >= 1 && n <= kFlavours ? phase2.flavourBoxes[n - 1] : nullptr;
    }
    [[nodiscard]] engine::Sprite* plusButton(int n) const {
        return n >= 1 && n <= kFlavours ? phase2.plusButtons[n - 1] : nullptr;
    }
    [[nodiscard]] engine::Sprite* table() const { return coneSprite; }
    [[nodiscard]] engine::Sprite* scoop() const { return scoopOnCone; }
    [[nodiscard]] engine::Sprite* dragged() const { return phase2.draggedScoop; }
    [[nodiscard]] engine::Sprite* next() const { return nextButton; }
    [[nodiscard]] engine::Sprite* sauce() const { return phase3.sauceOverlay; }
    [[nodiscard]] engine::Node* dish() const { return phase3.dishLayer; }
    [[nodiscard]] TabbedDecorationPanel& panel() { return phase3.panel; }
    [[nodiscard]] engine::Sprite* hintHand() const { return hand; }

protected:
    View4_ClassicIceCreamCorn() = default;
    ~View4_ClassicIceCreamCorn() override = default;

private:
    void buildFrameHead();
    void buildPhase();
    void pressNextButton();
    void hideHintInline();
    void successAt(engine::Vec2 point);
    void sparkleAt(engine::Vec2 point);
    [[nodiscard]] bool busy() const;
    // The touch in the chooser's own space (A) when it falls inside the chooser's view.
    [[nodiscard]] bool inChooser(engine::Vec2 point, engine::Vec2* inView) const;

    // --- phase 1: cones ---
    void buildConePhase();
    void pickCone(engine::Vec2 inContent);
    // --- phase 2: flavours ---
    void buildFlavourPhase();
    void flavourTouchBegan();
    void pickUpScoop(int k);
    void tapLockedFlavour(int k, engine::Vec2 inView);
    void unlockFlavour(int k, engine::Vec2 inView);
    void scoopTouchMoved();
    void scoopTouchEnded();
    // --- phase 3: decoration (View4_ClassicIceCreamCorn_Decoration.cpp) ---
    void buildDecorationPhase();
    void pourSauce(int item, engine::Vec2 inView);
    void sauceArrived(int item);

    // --- level frame ---
    engine::Vec2 touchPoint;
    engine::Vec2 beganPoint;
    int currentTab = 1;
    SettingPanel* settingPanel = nullptr;
    engine::Sprite* background = nullptr;  // the busy guard of every scroll tap
    engine::ParticleSystemQuad* backgroundParticle = nullptr;
    engine::Sprite* hand = nullptr;
    engine::Sprite* ring = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::ParticleSystemQuad* nextParticle = nullptr;
    engine::ParticleSystemQuad* toolComplete = nullptr;
    engine::ParticleSystemQuad* confetti = nullptr;
    engine::ParticleSystemQuad* sparkleSmall = nullptr;
    engine::ParticleSystemQuad* starRotate = nullptr;
    PraiseVoice praise;

    engine::ScrollView* scrollView = nullptr;
    engine::Sprite* coneSprite = nullptr;
    engine::Sprite* scoopOnCone = nullptr;

    struct ConePhase {
        engine::Sprite* cones[kCones] = {};
        engine::Vec2 coneTarget;
    } phase1;

    struct FlavourPhase {
        engine::Sprite* flavourPanel = nullptr;
        engine::Sprite* flavourBoxes[kFlavours] = {};
        engine::Sprite* plusButtons[kFlavours] = {};
        engine::Sprite* panelBoxes[2] = {};
        engine::Sprite* draggedScoop = nullptr;
        // A tapped locked flavour waits for the cream maker's return to unlock; it pushes nothing
        // meanwhile.
        bool unlockPending[kFlavours] = {};
    } phase2;

    struct DecorationPhase {
        engine::Layer* dishLayer = nullptr;
        engine::Layer* decoLayer = nullptr;
        engine::Sprite* sauceOverlay = nullptr;
        TabbedDecorationPanel panel;
    } phase3;
};
