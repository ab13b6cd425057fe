/*
 * Runs the more-apps button, with its opacity doubling as the tap state. Press drops it from 255
 * to 254, Ready refuses taps while it stays there, and the last step of the pulse puts 255 back.
 */
#include "shell/MoreAppsButton.h"

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "shell/ScreenAdapt.h"
#include "shell/ShellConfig.h"

using namespace engine;

namespace MoreAppsButton {

namespace {
constexpr uint8_t kReady = 255;
constexpr uint8_t kPulsing = 254;
constexpr float kFrameSeconds = 1.2f;
}  // namespace

Sprite* AddAnimation(Sprite* button, int z) {
    if (!button) return nullptr;
    Sprite* animation = Sprite::create("Hs_moreimg1.png");
    if (!animation) return nullptr;
    const Size size = button->getContentSize();
    animation->setPosition(Vec2(size.width / 2, size.height / 2));
    button->addChild(animation, z);
    if (Animation* frames = Animation::createWithSpriteFiles(ShellConfig::MoreAppsFrames(), kFrameSeconds))
        animation->runAction(RepeatForever::create(Animate::create(frames)));
    return animation;
}

bool Ready(const Sprite* button) { return button && button->getOpacity() == kReady; }

// `screen`, `button` and `guard` must not be null. The pulse takes 0.4 s, so `open`, due at 0.3 s,
// comes before Ready turns true again. Stopping the button's actions mid-pulse would leave it at
// 254 and refusing taps.
void Press(Node* screen, Sprite* button, Node* guard, std::function<void()> open) {
    button->setOpacity(kPulsing);
    Audio::getInstance()->playEffect("common tap.mp3");
    button->runAction(Sequence::create(ScaleXY(0.2f, 0.9f, 0.9f), ScaleXY(0.2f, 1, 1),
                                       CallFunc::create([button] { button->setOpacity(kReady); })));
    guard->stopAllActions();
    guard->runAction(DelayTime::create(0.6f));
    screen->scheduleOnce(
        [open = std::move(open)](float) {
            // Calling an empty std::function would throw.
            if (open) open();
        },
        0.3f, "OpenMoreApp");
}

}  // namespace MoreAppsButton
