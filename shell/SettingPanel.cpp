#include "shell/SettingPanel.h"

#include <new>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "shell/GameGlobals.h"
#include "shell/LoadingScreen.h"
#include "shell/MusicSwitch.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

constexpr uint8_t kClosed = 255;
constexpr uint8_t kOpen = 254;
constexpr float kStartGuardSeconds = 1.5f;
constexpr float kTapGuardSeconds = 0.6f;
constexpr float kHomeExitSeconds = 0.4f;

// Where the folded buttons wait under the gear.
Vec2 gearPoint() { return {DesignPoint(65, 965).x, TopRowY(965)}; }

bool isInSubtree(const Node* node, const Node* root) {
    for (; node; node = node->getParent())
        if (node == root) return true;
    return false;
}

}  // namespace

SettingPanel* SettingPanel::create() {
    SettingPanel* panel = initAndAutorelease(new (std::nothrow) SettingPanel());
    if (!panel) log("SettingPanel: cannot build the overlay");
    return panel;
}

bool SettingPanel::init() {
    if (!Layer::init()) return false;
    const float fit = FitScale();

    busyGuard = Sprite::create();
    if (!busyGuard) return false;
    busyGuard->setPosition(DesignPoint(512, 384));
    busyGuard->setScale(fit);
    addChild(busyGuard);
    busyGuard->runAction(DelayTime::create(kStartGuardSeconds));

    // Home and sound start folded (scale 0) under the gear, which draws on top of them.
    struct ButtonRow {
        Sprite* SettingPanel::*member;
        const char* image;
        int z;
        float scale;
    };
    const ButtonRow rows[] = {
        {&SettingPanel::gearButton, "SettingItem1.png", 5, fit},
        {&SettingPanel::homeButton, "SettingItem2.png", 2, 0},
        {&SettingPanel::soundButton, MusicButtonImage(), 3, 0},
    };
    for (const ButtonRow& row : rows) {
        Sprite* button = Sprite::create(row.image);
        if (!button) return false;
        button->setPosition(gearPoint());
        button->setScale(row.scale);
        addChild(button, row.z);
        this->*row.member = button;
    }
    gearButton->setOpacity(kClosed);

    auto* touch = EventListenerTouchOneByOne::create();
    auto* keys = EventListenerKeyboard::create();
    if (!touch || !keys) return false;
    touch->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touch->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    EventDispatcher* dispatcher = getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);
    // Releases the input lock of the scene change that brought the level in.
    dispatcher->setEnabled(true);
    keys->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void SettingPanel::storeTouchPoint(const Touch* touch) {
    touchPoint = convertTouchToNodeSpace(touch);
}

bool SettingPanel::onTouchBegan(Touch* touch, Event* /*event*/) {
    storeTouchPoint(touch);
    // The touch is claimed whatever happens, so its end still reaches the overlay.
    if (busyGuard->getNumberOfRunningActions() > 0 || isLoading) return true;

    // A folded button has no area, so while closed only the gear can be hit.
    Sprite* hit = nullptr;
    for (Sprite* button : {gearButton, homeButton, soundButton}) {
        if (button->getBoundingBox().containsPoint(touchPoint)) {
            hit = button;
            break;
        }
    }
    if (!hit) return true;

    pressFeedback(hit);
    if (hit == gearButton) {
        onGearTapped();
    } else if (hit == homeButton) {
        onHomeTapped();
    } else {
        onSoundTapped();
    }
    return true;
}

void SettingPanel::onTouchMoved(Touch* touch, Event* /*event*/) { storeTouchPoint(touch); }

void SettingPanel::onTouchEnded(Touch* touch, Event* /*event*/) { storeTouchPoint(touch); }

void SettingPanel::onKeyReleased(KeyCode /*key*/, Event* /*event*/) {}

void SettingPanel::pressFeedback(Sprite* button) {
    const float fit = FitScale();
    Audio::getInstance()->playEffect("common tap.mp3");
    button->stopAllActions();
    button->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f * fit), ScaleTo::create(0.2f, fit)));
    busyGuard->runAction(DelayTime::create(kTapGuardSeconds));
}

void SettingPanel::onGearTapped() {
    if (gearButton->getOpacity() == kClosed) {
        gearButton->runAction(RotateBy::create(0.4f, 360));
        OpenSettingPanel();
    } else {
        gearButton->runAction(RotateBy::create(0.4f, -360));
        CloseSettingPanel();
    }
}

void SettingPanel::onHomeTapped() {
    // The input lock; the loading screen's initialisation releases it.
    getEventDispatcher()->setEnabled(false);
    stopLevel();
    unscheduleAllCallbacks();
    // The level's own listener sees this same tap after the overlay and may start actions or
    // timers, whose first step comes in this very frame. Actions step target by target in the
    // order the targets got their first one: the level's nodes have none left now, so this one
    // on the overlay steps before anything the level starts, and stops it before it acts.
    runAction(CallFunc::create([this] { stopLevel(); }));
    busyGuard->runAction(Sequence::create(DelayTime::create(kHomeExitSeconds), CallFunc::create([] {
                                              Audio::getInstance()->stopAllEffects();
                                              // Replacing empties the whole scene stack, so a
                                              // level scene pushed over another leaves nothing
                                              // paused behind.
                                              Director::getInstance()->replaceScene(LoadingScreen::createScene());
                                          })));
}

void SettingPanel::onSoundTapped() { soundButton->setTexture(ToggleMusic()); }

void SettingPanel::stopLevel() {
    Node* level = getParent();
    if (!level) return;
    // Held while stopping: a stopped action lets go of its target.
    std::vector<RefPtr<Node>> nodes;
    level->forEachInTree([&](Node* node) {
        if (!isInSubtree(node, this)) nodes.emplace_back(node);
    });
    for (const RefPtr<Node>& node : nodes) {
        node->unscheduleAllCallbacks();
        node->unscheduleUpdate();
        node->stopAllActions();
    }
}

void SettingPanel::OpenSettingPanel() {
    if (gearButton->getOpacity() != kClosed) return;
    gearButton->setOpacity(kOpen);
    const float fit = FitScale();
    const Vec2 gear = gearButton->getPosition();
    const double gearWidth = gearButton->getBoundingBox().size.width;
    const Vec2 homeTarget(static_cast<float>(gear.x + 1.15 * gearWidth), gear.y);
    const Vec2 soundTarget(static_cast<float>(gear.x + 2.3 * gearWidth), gear.y);
    homeButton->runAction(EaseBackOut::create(Spawn::create(
        ScaleTo::create(0.25f, fit), MoveTo::create(0.25f, homeTarget), RotateBy::create(0.25f, 2160))));
    soundButton->runAction(EaseBackOut::create(Spawn::create(
        ScaleTo::create(0.5f, fit), MoveTo::create(0.5f, soundTarget), RotateBy::create(0.5f, 2880))));
}

void SettingPanel::CloseSettingPanel() {
    gearButton->setOpacity(kClosed);
    // Ends a pulse; the sound button's own actions run on.
    homeButton->stopAllActions();
    const Vec2 home = gearPoint();
    homeButton->runAction(Sequence::create(
        EaseBackIn::create(Spawn::create(MoveTo::create(0.25f, home), RotateBy::create(0.25f, -2160))),
        ScaleTo::create(0, 0), DelayTime::create(1)));
    soundButton->runAction(Sequence::create(
        EaseBackIn::create(Spawn::create(MoveTo::create(0.5f, home), RotateBy::create(0.5f, -2880))),
        ScaleTo::create(0, 0), DelayTime::create(1)));
}

void SettingPanel::HighLightButton() {
    const float fit = FitScale();
    homeButton->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 0.9f * fit), ScaleTo::create(0.5f, fit))));
}

void SettingPanel::HideSettingPanel() {
    for (Sprite* button : {gearButton, homeButton, soundButton}) button->setVisible(false);
}

void SettingPanel::ShowSettingPanel() {
    for (Sprite* button : {gearButton, homeButton, soundButton}) button->setVisible(true);
}
