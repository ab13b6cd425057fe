// Phase 3 of the cone scene: the decorated cone on its dish layer, the tabbed panel with the
// sauce tab, placements, eating and the level end.
#include <cstdio>
#include <string>

#include "common/HintHand.h"
#include "common/LevelEnd.h"
#include "common/LevelFrame.h"
#include "common/StepFeedback.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "levels/level4_cone/View4_ClassicIceCreamCorn.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

std::string Numbered(const char* pattern, int n) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Shared by the overlay on the cone and the sauce that flies to it, so both show the same item.
constexpr const char* kSaucePicture = "V4_Corn_Deco_Use_Itm_5_%d.png";

}  // namespace

void View4_ClassicIceCreamCorn::buildDecorationPhase() {
    DecorationPhase& p = phase3;
    p.dishLayer = Layer::create();
    if (p.dishLayer) addChild(p.dishLayer, 0);
    // If the layer cannot be created, the cone goes straight onto the scene, so the phase still
    // has something to decorate.
    Node* dish = p.dishLayer ? static_cast<Node*>(p.dishLayer) : this;

    coneSprite = LevelFrame::AddSprite(dish, Numbered("V4_Classic_Deco_Corn_%d.png", V4_ClassicSelectedCorn).c_str(),
                                       DesignPoint(386, 226), 1);
    if (coneSprite) {
        coneSprite->setAnchorPoint(Vec2(0.5f, 0));
        coneSprite->setScale(0);
        coneSprite->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([] {
                                                   Audio::getInstance()->playEffect("Panel Entry.mp3");
                                               }),
                                               EaseBackOut::create(ScaleTo::create(0.5f, 1.0f))));
        // Picture 1 is a placeholder that stays invisible at zero height; sauceArrived puts in the
        // chosen one. Anchored at its top edge, the sauce runs downwards as its height grows.
        p.sauceOverlay = LevelFrame::AddSprite(coneSprite, Numbered(kSaucePicture, 1).c_str(), DesignPoint(130, 338), 1);
        if (p.sauceOverlay) {
            p.sauceOverlay->setAnchorPoint(Vec2(0.5f, 1));
            p.sauceOverlay->setScaleY(0);
        }
        // The flavour picked up last, even if it fell instead of landing.
        scoopOnCone = LevelFrame::AddSprite(
            coneSprite, Numbered("V4_UseCorn_IceCream_%d.png", V4_ClassicSelectedCornFlavour).c_str(),
            DesignPoint(134, 423), 1);
    }

    p.decoLayer = Layer::create();
    if (p.decoLayer) addChild(p.decoLayer, 0);

    // The panel reports back through these hooks, so hints, feedback, sauce and the level end stay
    // with the scene. They capture this and read the members when called, not when they are set up
    // here.
    TabbedPanelHooks hooks;
    hooks.showHint = [this](int n) { CallHandIndication(n); };
    hooks.hideHint = [this] { hideHintInline(); };
    hooks.donePressed = [this] {
        StepFeedback::DishSquash(phase3.dishLayer);
        sparkleAt(DesignPoint(381, 483));
    };
    hooks.pour = [this](int item, Vec2 inView) { pourSauce(item, inView); };
    hooks.dish = [this] { return std::vector<Node*>{coneSprite}; };
    hooks.bitten = [this] { StepFeedback::DishSquash(phase3.dishLayer); };
    hooks.finish = [this] { LevelEnd::Finish(settingPanel, phase3.panel.EatModeFlag(), confetti, praise); };
    // A failed build is logged and the scene carries on with whatever the panel could set up.
    if (!p.panel.Build(this, p.decoLayer, dish, background, TabbedPanelLayout{}, hooks))
        log("View4_ClassicIceCreamCorn: the decoration panel is incomplete");
    // From here on chooser() returns the panel's view, as it returns the scene's own view in the
    // first two phases.
    scrollView = p.panel.View();
}

void View4_ClassicIceCreamCorn::TapEatVisit() { phase3.panel.TapEatVisit(); }

void View4_ClassicIceCreamCorn::pourSauce(int item, Vec2 inView) {
    Sprite* overlay = phase3.sauceOverlay;
    // A running action on the overlay means that a pour is under way, and a second one is refused.
    if (!overlay || overlay->getNumberOfRunningActions() > 0) return;
    overlay->setScaleY(0);
    // The delay does nothing but keep the overlay busy. It outlasts the 0.3 s flight and the 0.3 s
    // spread, 0.6 s together, so pours cannot overlap.
    overlay->runAction(DelayTime::create(0.7f));
    Sprite* sauce = LevelFrame::AddSprite(this, Numbered(kSaucePicture, item).c_str(), inView + Vec2(70, 170), 50);
    if (!sauce) return;
    sauce->setScale(0);
    // sauceArrived runs before the flying sprite removes itself, so the spread on the cone starts
    // with no gap.
    sauce->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.3f, DesignPoint(389, 539)), ScaleTo::create(0.3f, 1.0f)),
        CallFunc::create([this, item] { sauceArrived(item); }), RemoveSelf::create()));
}

void View4_ClassicIceCreamCorn::sauceArrived(int item) {
    StepFeedback::DishSquash(phase3.dishLayer);
    if (Sprite* overlay = phase3.sauceOverlay) {
        // pourSauce has already set the height to 0, so the picture changes unseen before it
        // spreads.
        overlay->setTexture(Numbered(kSaucePicture, item));
        overlay->runAction(ScaleTo::create(0.3f, 1.0f, 1.0f));
    }
    sparkleAt(DesignPoint(381, 453));
}
