/*
 * Builds the parts that levels share around their own content and connects their input. BuildHead
 * adds the background, hand, rings and next button and returns them in a Head, where a part that
 * failed is null. The tail functions then adjust for tall screens, add the bottom band and bind
 * the listeners. The next button's check and press work as a pair, with the running press
 * animation blocking a second press.
 */
#include "common/LevelFrame.h"

#include "common/HintHand.h"
#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/ScreenAdapt.h"
#include "shell/SettingPanel.h"

using namespace engine;

namespace LevelFrame {

namespace {
constexpr int kSettingPanelZ = 100;
constexpr float kBackgroundScaleY = 1.34f;
// Equal to the default hand z, so the order of adding decides: a band added after the head covers
// a hand that passes over it.
constexpr int kBottomBandZ = 50;
constexpr int kRingZ = 30;
constexpr int kNextButtonZ = 10;
}  // namespace

SettingPanel* AddSettingPanel(Layer* level, const char* levelName) {
    SettingPanel* panel = SettingPanel::create();
    if (!panel) {
        if (levelName) log("%s: running without the settings overlay", levelName);
        return nullptr;
    }
    level->addChild(panel, kSettingPanelZ);
    return panel;
}

Sprite* AddSprite(Node* parent, const char* image, Vec2 position, int z) {
    Sprite* sprite = Sprite::create(image);
    // The parent is touched only after the image has loaded, so a failure leaves the scene as it
    // was.
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

ParticleSystemQuad* AddParticle(Node* parent, const char* plist, Vec2 position, int z, bool running, float scale) {
    ParticleSystemQuad* particle = ParticleSystemQuad::create(plist);
    if (!particle) return nullptr;
    particle->setPosition(position);
    particle->setScale(scale);
    parent->addChild(particle, z);
    // A stopped system is still added to the parent, so a later resetSystem() is enough to start
    // it.
    if (running)
        particle->resetSystem();
    else
        particle->stopSystem();
    return particle;
}

// At a horizontal design scale of 1, x is 726 - 15 = 711.
Vec2 NextButtonPosition() { return {726 * DesignScaleX() - 15, TopRowY(977) - 10}; }

Sprite* AddNextButton(Node* parent, int z, ParticleSystemQuad** particle) {
    Sprite* button = AddSprite(parent, "Btn_next.png", NextButtonPosition(), z);
    if (!button) return nullptr;
    button->setVisible(false);
    const Size size = button->getContentSize();
    // As a child of the button, the glow is placed in the button's own space, stays hidden with it
    // and follows its squash.
    ParticleSystemQuad* glow =
        AddParticle(button, "NextBtnParticle.plist", Vec2(size.width / 2, size.height / 2), 1, true);
    if (particle) *particle = glow;
    return button;
}

bool NextButtonPressable(const Sprite* button, Vec2 touchPoint) {
    // The bounding box is in the space of the button's parent, so the touch point must be too. The
    // action count rejects further presses from the first squash until the sequence has ended, the
    // wait included.
    return button && button->isVisible() && button->getNumberOfRunningActions() == 0 &&
           button->getBoundingBox().containsPoint(touchPoint);
}

void PressNextButton(Sprite* button, std::function<void()> then, float wait) {
    if (!button) return;
    button->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.3f, 0.9f)), ScaleTo::create(0.2f, 1.0f),
                                       DelayTime::create(wait), CallFunc::create(std::move(then))));
}

Head BuildHead(Layer* level, const Style& style) {
    Head head;
    head.background = AddSprite(level, style.background, DesignPoint(384, 512), 0);
    // Levels 4 to 8 give this particle z 0, the same as the background, so it shows only because
    // it is added after it. The default z 12 puts it in front of the next button.
    head.backgroundParticle = AddParticle(level, "BGParticle.plist", DesignPoint(384, 512), style.backgroundParticleZ, true);
    head.hand = HintHand::AddHand(level, style.handZ);
    head.ring = HintHand::AddRing(level, kRingZ, style.ringPulse);
    if (style.secondRing) head.ring2 = HintHand::AddRing(level, kRingZ, style.ringPulse, DesignPoint(655, 528));
    head.nextButton = AddNextButton(level, kNextButtonZ, &head.nextParticle);
    return head;
}

void ApplyTallScreen(Layer* level, Node* background) {
    // On other screens neither the layer nor the background is scaled.
    if (!isIphone5) return;
    SqueezeForTallScreen(level);
    // The background is a child of the squeezed layer, so it is stretched to make up for that: at
    // a layer scale of 0.8, 0.8 * 1.34 is about 1.07 of its own height.
    if (background) background->setScaleY(kBackgroundScaleY);
}

Sprite* AddBottomBand(Layer* level) {
    Sprite* band = AddSprite(level, "DDBlack_Part.png", Vec2(320, BottomBandY()), kBottomBandZ);
    // Anchored at the middle of its top edge, so BottomBandY() is where the band begins and the
    // picture hangs down from there.
    if (band) band->setAnchorPoint(Vec2(0.5f, 1));
    return band;
}

void BindInput(Layer* level, const TouchHandlers& handlers) {
    EventDispatcher* dispatcher = level->getEventDispatcher();
    if (auto* touch = EventListenerTouchOneByOne::create()) {
        // Touches stay available to other listeners, so buttons above the level can still react to
        // them.
        touch->setSwallowTouches(false);
        touch->onTouchBegan = handlers.began;
        touch->onTouchMoved = handlers.moved;
        touch->onTouchEnded = handlers.ended;
        touch->onTouchCancelled = handlers.ended;
        dispatcher->addEventListenerWithSceneGraphPriority(touch, level);
    }
    dispatcher->setEnabled(true);
    if (auto* keys = EventListenerKeyboard::create()) {
        // Calling an empty std::function throws, so a level without a key handler gets one that
        // does nothing. The touch handlers have no such stand-by and must be set.
        keys->onKeyReleased = handlers.keyReleased ? handlers.keyReleased : [](KeyCode, Event*) {};
        dispatcher->addEventListenerWithSceneGraphPriority(keys, level);
    }
}

Vec2 TouchPoint(const Node* level, const Touch* touch) { return level->convertTouchToNodeSpace(touch); }

Vec2 ClampDrag(Vec2 point) {
    // Only y is limited: (50, 120) becomes (50, 150), while (50, 400) is unchanged.
    if (point.y < kDragFloorY) point.y = kDragFloorY;
    return point;
}

}  // namespace LevelFrame
