/*
 * Builds the level select from a table of sprites and particles plus a strip of truck layers, then
 * turns touches into strip moves or scene changes. WhichLevel names the truck on screen and is
 * what the loading screen later enters; isComeFromLevel and isComeFromMS tell CandyCabinAction()
 * how the player got here and are cleared once used. Running actions double as locks: a delay on
 * the background or the strip makes it busy, and the touch handler tests that before it accepts a
 * tap. The layout has to exist before CandyCabinAction() runs, since that moves the strip and
 * shows the arrows.
 */
#include "shell/LevelScreen.h"

#include <new>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/nodes/Create.h"
#include "platform/OpenURL.h"
#include "shell/GameGlobals.h"
#include "shell/LoadingScreen.h"
#include "shell/MainScreen.h"
#include "shell/MoreAppsButton.h"
#include "shell/ScreenAdapt.h"
#include "shell/ShellConfig.h"

using namespace engine;

namespace {

// The drive-in covers seven truck spacings, from x = -5376 to 0, in this time, while an arrow step
// covers one spacing of 768 in kStepSeconds.
constexpr float kDriveInSeconds = 5;
constexpr float kStepSeconds = 4;

// The strip's x that puts truck n on screen.
float StripXFor(int truck) { return LevelScreen::kTruckSpacing - LevelScreen::kTruckSpacing * static_cast<float>(truck); }

}  // namespace

Scene* LevelScreen::createScene() { return sceneWithLayer(create(), "LevelScreen"); }

LevelScreen* LevelScreen::create() { return initAndAutorelease(new (std::nothrow) LevelScreen()); }

// Returns false when a node that the later methods use without a null check is missing. The title
// and the tap particle are not among them, so their uses are guarded instead.
bool LevelScreen::init() {
    if (!Layer::init()) return false;
    // Every level entered from here starts at its first phase, level 2 with nothing chosen.
    CandyViewNum = 1;
    CountNoOfFruitSelected = 0;
    V2_CountFruitCutting = 0;
    CountNoofFruitJuiceDone = 0;

    buildLayout();
    if (!background || !homeButton || !moreAppsButton || !nextArrow || !previousArrow || !truckStrip) return false;
    CandyCabinAction();

    SqueezeForTallScreen(this);

    auto* touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(false);
    touch->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touch->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
    // The play button of the main menu switches the dispatcher off before it leaves, so a screen
    // that wants input switches it on again.
    getEventDispatcher()->setEnabled(true);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

// Creates the nodes in table order, which also settles who is drawn on top among equal z: the
// strip comes before the arrows, so the trucks pass beneath them. A row whose image fails to load
// leaves its member null, and init() decides whether the screen can do without it. Both arrows
// start hidden until CandyCabinAction() or endStep() shows them.
void LevelScreen::buildLayout() {
    enum class Kind { Image, StartedParticle, StoppedParticle, Strip };
    struct Row {
        Kind kind;
        const char* image;
        Vec2 position;
        int z;
        Sprite** sprite;
        ParticleSystemQuad** particle;
        bool visible = true;
    };
    ParticleSystemQuad* sky = nullptr;  // runs for the life of the scene; nothing refers to it
    const float sx = DesignScaleX();
    const Row rows[] = {
        {Kind::Image, "LS_Background.png", DesignPoint(384, 512), 0, &background, nullptr},
        {Kind::StartedParticle, "SkyParticle.plist", DesignPoint(384, 512), 0, nullptr, &sky},
        {Kind::Image, "Setting_Home.png", Vec2(49 * sx, TopRowY(971)), 0, &homeButton, nullptr},
        {Kind::Image, "mainscreen_moreapp.png", Vec2(670 * sx, MoreAppsRowY(935)), 0, &moreAppsButton, nullptr},
        {Kind::StoppedParticle, "PlayParticle.plist", DesignPoint(381, 723), 20, nullptr, &tapParticle},
        {Kind::Strip, nullptr, Vec2::ZERO, 0, nullptr, nullptr},
        {Kind::Image, "LS_Next_Btn.png", DesignPoint(743, 420), 0, &nextArrow, nullptr, false},
        {Kind::Image, "LS_Prev_Btn.png", DesignPoint(19, 420), 0, &previousArrow, nullptr, false},
        {Kind::Image, "LS_Select_Your_Candy.png", DesignPoint(374, 906), 0, &title, nullptr},
    };
    for (const Row& row : rows) {
        switch (row.kind) {
            case Kind::Image: {
                Sprite* sprite = Sprite::create(row.image);
                if (!sprite) break;
                sprite->setPosition(row.position);
                sprite->setVisible(row.visible);
                addChild(sprite, row.z);
                *row.sprite = sprite;
                break;
            }
            case Kind::StartedParticle:
            case Kind::StoppedParticle: {
                ParticleSystemQuad* particle = ParticleSystemQuad::create(row.image);
                if (!particle) break;
                particle->setPosition(row.position);
                addChild(particle, row.z);
                if (row.kind == Kind::StartedParticle)
                    particle->resetSystem();
                else
                    particle->stopSystem();
                *row.particle = particle;
                break;
            }
            case Kind::Strip: buildTrucks(); break;
        }
    }

    moreAppsAnimation = MoreAppsButton::AddAnimation(moreAppsButton, 0);
    // A jump over no distance brings the title back to where it started, so the endless repeat
    // bobs it up by 30 without drifting.
    if (title) title->runAction(RepeatForever::create(JumpBy::create(10, Vec2::ZERO, 30, 1)));
}

// Puts truck n at (n - 1) * 768 inside the strip, the exact opposite of StripXFor(n): truck 3 sits
// at 1536 and the strip at -1536 brings it to 0. A layer that cannot be created leaves a null
// slot, which users of getTruckLayer() check for.
void LevelScreen::buildTrucks() {
    Layer* strip = Layer::create();
    if (!strip) return;
    strip->setPosition(Vec2::ZERO);
    addChild(strip);
    truckStrip = strip;
    for (int n = 1; n <= kTrucks; ++n) {
        Layer* layer = Layer::create();
        if (!layer) continue;
        layer->setPosition(Vec2(kTruckSpacing * static_cast<float>(n - 1), 0));
        strip->addChild(layer);
        truckLayers[static_cast<std::size_t>(n - 1)] = layer;
        FoodTruck::Assemble(n, layer, trucks[static_cast<std::size_t>(n - 1)]);
    }
}

Node* LevelScreen::getTruckLayer(int n) const {
    return truckIndexValid(n) ? truckLayers[static_cast<std::size_t>(n - 1)] : nullptr;
}

// An index outside 1..kTrucks yields a shared default truck, so the returned reference is valid
// for any n.
const FoodTruck& LevelScreen::getTruck(int n) const {
    static const FoodTruck none;
    return truckIndexValid(n) ? trucks[static_cast<std::size_t>(n - 1)] : none;
}

// Picks one of three cases, and the order of the tests matters: a return from a level places the
// strip at once, an arrival from the menu plays the drive-in, and with both flags clear the call
// is an arrow step. Clearing the flag that was used also matters to the loading screen, which
// comes back here while either flag is set and enters a level when neither is.
void LevelScreen::CandyCabinAction() {
    if (!truckIndexValid(WhichLevel)) {
        log("LevelScreen: level %d is out of range; showing level 1", WhichLevel);
        WhichLevel = 1;
    }
    if (isComeFromLevel) {
        isComeFromLevel = false;
        nextArrow->setVisible(WhichLevel != kTrucks);
        previousArrow->setVisible(WhichLevel != 1);
        truckStrip->setPositionX(StripXFor(WhichLevel));
        return;
    }
    if (isComeFromMS) {
        // All eight trucks pass by, from truck 8 to truck 1 (level 1, as the menu set it).
        truckStrip->setPositionX(StripXFor(kTrucks));
        isComeFromMS = false;
        WheelAction();
        truckStrip->runAction(Sequence::create(MoveTo::create(kDriveInSeconds, Vec2::ZERO), CallFunc::create([this] {
                                                   WheelStopAction();
                                                   previousArrow->setVisible(false);
                                                   nextArrow->setVisible(true);
                                               })));
        return;
    }
    // An arrow step: WhichLevel already names the truck that drives in.
    WheelAction();
    // Both numbers are copied into the closing callback, so the layers that started bouncing are
    // the ones that get stopped. Going on from truck 3, WhichLevel is already 4, so 4 arrives and
    // 3 leaves.
    const int arriving = WhichLevel;
    const int leaving = stepDirection ? WhichLevel - 1 : WhichLevel + 1;
    for (int n : {arriving, leaving})
        if (Node* layer = getTruckLayer(n)) layer->runAction(RepeatForever::create(JumpBy::create(0.2f, Vec2::ZERO, 3, 1)));
    // The target is relative to where the strip rests now. From truck 3 at -1536 a next step ends
    // at -2304, which is StripXFor(4).
    const float x = truckStrip->getPositionX() + (stepDirection ? -kTruckSpacing : kTruckSpacing);
    truckStrip->runAction(Sequence::create(MoveTo::create(kStepSeconds, Vec2(x, 0)),
                                           CallFunc::create([this, arriving, leaving] { endStep(arriving, leaving); })));
}

// Closes an arrow step. It has to silence the looping drive sound that stepArrow() started and the
// endless bounce on both layers, as neither ends by itself. Both arrows come back first, then the
// one that would lead past truck 1 or truck 8 is hidden again.
void LevelScreen::endStep(int first, int second) {
    Audio::getInstance()->stopAllEffects();
    for (int n : {first, second})
        if (Node* layer = getTruckLayer(n)) layer->stopAllActions();
    WheelStopAction();
    nextArrow->setVisible(true);
    previousArrow->setVisible(true);
    if (WhichLevel == kTrucks) nextArrow->setVisible(false);
    if (WhichLevel == 1) previousArrow->setVisible(false);
}

// The sign follows the strip: after the next arrow x falls and the tyres get -360, otherwise x
// grows and they get 360. The drive-in relies on stepDirection starting as false. The tyres of all
// the trucks are started, including those off screen.
void LevelScreen::WheelAction() {
    for (const FoodTruck& truck : trucks) truck.StartTyres(stepDirection ? -360.0f : 360.0f);
}

void LevelScreen::WheelStopAction() {
    for (const FoodTruck& truck : trucks) truck.StopTyres();
}

// The wait runs on the background, so for that second the home button and the arrows find it busy
// and ignore taps, while the tap sound and particle have time to be noticed.
void LevelScreen::Replace() {
    background->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([] {
                                               Director::getInstance()->replaceScene(LoadingScreen::createScene());
                                           })));
}

void LevelScreen::OpenMoreApp() { platform::openURL(ShellConfig::MoreAppsAddress()); }

// Starts a step towards the next or previous truck. The one-second delay on the background lasts
// as long as the arrow's press animation (0.5 + 0.5 s); during it onTouchBegan() drops touches,
// and when it ends both arrows get hidden, so a second step cannot begin while the strip is still
// moving. The step takes 4 s, so endStep() shows the arrows again well after they were hidden.
void LevelScreen::stepArrow(Sprite* arrow, bool next) {
    stepDirection = next;
    background->runAction(DelayTime::create(1));
    Audio* audio = Audio::getInstance();
    audio->stopAllEffects();
    audio->playEffect("Cycle_Ring.mp3", true);
    arrow->runAction(Sequence::create(EaseBackIn::create(ScaleXY(0.5f, 0.9f, 0.9f)),
                                      EaseBackOut::create(ScaleXY(0.5f, 1, 1)), CallFunc::create([this] {
                                          nextArrow->setVisible(false);
                                          previousArrow->setVisible(false);
                                      })));
    // Has to change before CandyCabinAction(), which takes WhichLevel as the arriving truck. It
    // stays within 1..kTrucks because the arrow pointing past either end is hidden and a hidden
    // arrow is not accepted.
    WhichLevel += next ? 1 : -1;
    CandyCabinAction();
}

bool LevelScreen::onTouchBegan(Touch* touch, Event*) {
    touchPoint = convertTouchToNodeSpace(touch);
    // The buttons are direct children of this layer, so their boxes and touchPoint share one
    // coordinate space.
    auto hit = [this](Sprite* button) { return button->getBoundingBox().containsPoint(touchPoint); };
    auto idle = [](Node* node) { return node->getNumberOfRunningActions() == 0; };
    Audio* audio = Audio::getInstance();

    // The first second of an arrow step: the strip moves and the guard waits.
    if (truckStrip->getNumberOfRunningActions() == 1 && background->getNumberOfRunningActions() == 1) return true;

    if (hit(homeButton) && idle(background)) {
        audio->stopAllEffects();
        // Sets the flags as for a fresh start from the menu, so that the next visit here plays the
        // drive-in.
        isComeFromLevel = false;
        isComeFromMS = true;
        TapSound();
        homeButton->setOpacity(254);
        homeButton->runAction(Sequence::create(EaseBackIn::create(ScaleXY(0.5f, 0.9f, 0.9f)),
                                               EaseBackOut::create(ScaleXY(0.5f, 1, 1))));
        // Outlasts the 0.5 s until the scene change, so a second tap on home or an arrow finds the
        // background busy.
        background->runAction(DelayTime::create(2));
        background->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([] {
                                                   Director::getInstance()->replaceScene(MainScreen::createScene());
                                               })));
        return true;
    }

    // Also cancels a pending scene change of home or a truck tap: the player chose to leave for
    // the store instead.
    if (hit(moreAppsButton) && MoreAppsButton::Ready(moreAppsButton))
        MoreAppsButton::Press(this, moreAppsButton, background, [this] { OpenMoreApp(); });

    // Visibility is tested as well because a hidden sprite still has a bounding box. A touch on a
    // hidden arrow falls through to the truck test below.
    if (hit(nextArrow) && idle(background) && nextArrow->isVisible()) {
        stepArrow(nextArrow, true);
    } else if (hit(previousArrow) && idle(background) && previousArrow->isVisible()) {
        stepArrow(previousArrow, false);
    } else {
        // The cabins lie two layers down, so the point goes to world space first and then into the
        // space of each truck layer.
        const Vec2 world = convertToWorldSpace(touchPoint);
        for (int n = 1; n <= kTrucks; ++n) {
            Node* layer = getTruckLayer(n);
            Sprite* cabin = getTruck(n).cabin;
            // A strip that is moving, or was already tapped, has a running action and takes no
            // truck tap.
            if (!layer || !cabin || !idle(truckStrip)) continue;
            if (!cabin->getBoundingBox().containsPoint(layer->convertToNodeSpace(world))) continue;
            audio->stopAllEffects();
            truckStrip->runAction(DelayTime::create(2));  // no second truck can be entered
            TapSound();
            // The number n serves to find the touched cabin; the level entered is WhichLevel,
            // which names the truck on screen.
            Replace();
            audio->playEffect("PARTICLE1.mp3");
            if (tapParticle) {
                tapParticle->setPosition(layer->convertToNodeSpace(cabin->getPosition()));
                tapParticle->resetSystem();
            }
            break;
        }
    }
    // Claiming the touch keeps its moved and ended events coming to this listener.
    return true;
}

void LevelScreen::onTouchMoved(Touch* touch, Event*) { touchPoint = convertTouchToNodeSpace(touch); }

void LevelScreen::onTouchEnded(Touch* touch, Event*) { touchPoint = convertTouchToNodeSpace(touch); }

void LevelScreen::onKeyReleased(KeyCode, Event*) {}
