/*
 * Shows two centred images and leaves through a chain in which one step arms the next. init() sets
 * a one-shot timer for setPackageName(), whose action sequence sets the timer for CallMethod().
 * The chain runs on the layer itself, so nothing outside has to drive it.
 */
#include "shell/SplashScreen.h"

#include <new>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/Create.h"
#include "shell/AdNetwork.h"
#include "shell/GameGlobals.h"
#include "shell/MainScreen.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {
// The splash is not squeezed like the other screens; its images are stretched instead.
constexpr float kFirstImageStretch = 1.25f;
constexpr float kSecondImageStretch = 0.75f;
}  // namespace

Scene* SplashScreen::createScene() { return sceneWithLayer(create(), "SplashScreen"); }

SplashScreen* SplashScreen::create() { return initAndAutorelease(new (std::nothrow) SplashScreen()); }

bool SplashScreen::init() {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    Vec2 centre(win.width / 2, win.height / 2);

    firstImage = Sprite::create("SplashScreen.png");
    secondImage = Sprite::create("SplashScreen2.png");
    // A missing picture fails the build before any child is added or any timer is set.
    if (!firstImage || !secondImage) return false;

    firstImage->setPosition(centre);
    firstImage->setScale(FitScale());
    addChild(firstImage, 0);

    secondImage->setPosition(centre);
    secondImage->setScale(FitScale());
    if (isIphone5) secondImage->setScaleY(DesignScaleY() * kSecondImageStretch);
    addChild(secondImage, 0);

    // setScale() sets both axes, so the vertical stretch has to follow it. With a DesignScaleY()
    // of 0.8 the first image gets 0.8 * 1.25 = 1.0.
    if (isIphone5) firstImage->setScaleY(DesignScaleY() * kFirstImageStretch);

    scheduleOnce([this](float) { setPackageName(); }, 2.0f, "setPackageName");
    return true;
}

void SplashScreen::setPackageName() {
    // The plug-in is initialised before it loads, and the last timer is set only after both calls,
    // so the menu cannot come first.
    runAction(Sequence::create(DelayTime::create(3.0f), CallFunc::create([this] {
                                   AdNetwork::getInstance()->initMorvik();
                                   AdNetwork::getInstance()->loadMorvik();
                                   scheduleOnce([this](float) { CallMethod(); }, 1.0f, "CallMethod");
                               })));
}

void SplashScreen::CallMethod() { Director::getInstance()->replaceScene(MainScreen::createScene()); }
