/*
 * Plays a short loading animation, shows an interstitial halfway if one is due, and then switches
 * to the next scene. A single action chain on the background sprite times both steps, and the cone
 * and the frame animation run beside it without affecting it. The global flags choose the
 * destination: if isComeFromMS or isComeFromLevel is set the level select opens, otherwise
 * Replace() enters level WhichLevel. The ad decision rests on times stored in globals by init(),
 * so they have to be set before adDue() is asked.
 */
#include "shell/LoadingScreen.h"

#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/platform/Clock.h"
#include "engine/render/ProgressActions.h"
#include "engine/render/ProgressTimer.h"
#include "engine/storage/UserDefault.h"
#include "engine/nodes/Create.h"
#include "shell/AdNetwork.h"
#include "shell/GameGlobals.h"
#include "shell/LevelScenes.h"
#include "shell/LevelScreen.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

// Each of the four frames stays for this long, so the animation repeats after 1.2 s.
constexpr float kFrameDelay = 0.3f;
constexpr float kFillSeconds = 2.0f;
// Has to stay longer than kFillSeconds: the black fill runs during this rest and must finish
// before the next white fill begins.
constexpr float kCycleRest = 2.1f;


// Expands a pattern holding one %d into the names numbered 1 to 4, so "Loadin_Load_%d.png" gives
// Loadin_Load_1.png to Loadin_Load_4.png. A name that does not fit the buffer is cut short, not
// written past its end.
std::vector<std::string> FrameFiles(const char* pattern) {
    std::vector<std::string> files;
    for (int n = 1; n <= 4; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, n);
        files.emplace_back(name);
    }
    return files;
}

// Makes an empty vertical bar from an image, or returns nullptr if the sprite or the timer cannot
// be created. The change rate is 0 across and 1 upwards, so the full width shows and just the
// height grows, starting from the midpoint's y of 0.
ProgressTimer* MakeConeTimer(const char* image) {
    Sprite* fill = Sprite::create(image);
    if (!fill) return nullptr;
    ProgressTimer* timer = ProgressTimer::create(fill);
    if (!timer) return nullptr;
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(Vec2(1, 0));
    timer->setBarChangeRate(Vec2(0, 1));  // fills from the bottom up
    timer->setPercentage(0);
    return timer;
}

}  // namespace

// With a gap of 30 and a last closing at 100, a screen opened at 130 is not due and one opened at
// 131 is. With a gap of 0, a screen opened at the very time of the closing is still not due.
bool InterstitialDue(bool comeFromLevel, int64_t displayTime, int64_t lastClosed, int32_t gap) {
    return comeFromLevel && displayTime - lastClosed > static_cast<int64_t>(gap);
}

Scene* LoadingScreen::createScene() { return sceneWithLayer(create(), "LoadingScreen"); }

LoadingScreen* LoadingScreen::create() { return initAndAutorelease(new (std::nothrow) LoadingScreen()); }

bool LoadingScreen::init() {
    if (!Layer::init()) return false;
    // Stays set until the exit callback clears it, just before the next scene is chosen.
    isLoading = true;

    buildLayout();
    if (!backgroundSprite || !coneSprite || !frameSprite) return false;
    startConeCycle();

    // The times are taken once, as the screen opens; the gate is asked again 1 s later from
    // these same values, so the animation and the show agree.
    AdDisplayTime = Clock::now();
    // Despite its name this holds a time, not a count: adDue() passes it on as the moment the last
    // interstitial closed.
    AdCounter = static_cast<int64_t>(UserDefault::getInstance()->getIntegerForKey("AdCounter"));
    const bool due = adDue();

    // The still picture is swapped too, so the sprite matches the chosen set even if the animation
    // cannot be created.
    if (due) frameSprite->setTexture("Loadin_Load_ads_1.png");
    Animation* frames =
        Animation::createWithSpriteFiles(FrameFiles(due ? "Loadin_Load_ads_%d.png" : "Loadin_Load_%d.png"), kFrameDelay);
    if (frames) frameSprite->runAction(RepeatForever::create(Animate::create(frames)));

    // The ad is asked for at 1 s and the exit follows at 2 s, whether or not one was shown. The
    // level select clears the flag it used, so a truck tapped there arrives with both flags false
    // and goes on to the level, while the way back from a level arrives with isComeFromLevel set.
    backgroundSprite->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] {
                                                     if (adDue()) AdNetwork::getInstance()->showAdMobFullAd();
                                                 }),
                                                 DelayTime::create(1.0f), CallFunc::create([] {
                                                     isLoading = false;
                                                     if (isComeFromMS || isComeFromLevel)
                                                         Director::getInstance()->replaceScene(
                                                             LevelScreen::createScene());
                                                     else
                                                         Replace();
                                                 })));

    SqueezeForTallScreen(this);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    // The play button of the main menu leaves the dispatcher switched off; this is where input
    // comes back.
    getEventDispatcher()->setEnabled(true);
    return true;
}

// Builds the sprites in table order. The particle row has no member pointer, so it is handled
// first and skips the assignment at the end of the loop. The title and the icon's backing go to
// locals because nothing refers to them later, and a missing one does not stop the screen from
// opening.
void LoadingScreen::buildLayout() {
    Size win = Director::getInstance()->getWinSize();
    struct Row {
        const char* image;
        Vec2 position;
        Sprite** member;
        bool particle = false;
    };
    Sprite* title = nullptr;
    Sprite* iconBack = nullptr;
    const Row rows[] = {
        {"Loading_BG.png", Vec2(win.width / 2, win.height / 2), &backgroundSprite},
        {"MS_Title.png", Vec2(399, 752), &title},
        {"Loadin_Icon_Back.png", DesignPoint(386, 537), &iconBack},
        {"LoadindStarParticle.plist", DesignPoint(381, 538), nullptr, true},
        {"Loadin_Cone_Black.png", DesignPoint(385, 538), &coneSprite},
        {"Loadin_Load_1.png", DesignPoint(399, 384), &frameSprite},
    };
    for (const Row& row : rows) {
        if (row.particle) {
            starParticle = ParticleSystemQuad::create(row.image);
            if (!starParticle) continue;
            starParticle->setPosition(row.position);
            addChild(starParticle, 0);
            starParticle->resetSystem();
            continue;
        }
        Sprite* sprite = Sprite::create(row.image);
        if (!sprite) continue;
        sprite->setPosition(row.position);
        addChild(sprite, 0);
        *row.member = sprite;
    }
    // The two fill timers become children of the cone later and so take on this scale.
    if (coneSprite) coneSprite->setScale(FitScale());
}

// Lays a white and a black timer over the cone and starts their endless alternation. It needs
// coneSprite, so init() checks that first. If either timer is missing the cone stays still, and
// the timed exit goes on regardless.
void LoadingScreen::startConeCycle() {
    whiteTimer = MakeConeTimer("Loadin_Cone_Whit.png");
    blackTimer = MakeConeTimer("Loadin_Cone_Black.png");
    if (!whiteTimer || !blackTimer) {
        log("LoadingScreen: no cone progress");
        return;
    }
    Size cone = coneSprite->getContentSize();
    // Children are placed from the cone's lower left corner, so half its size centres them on it.
    Vec2 centre(cone.width / 2, cone.height / 2);
    whiteTimer->setPosition(centre);
    blackTimer->setPosition(centre);
    coneSprite->addChild(whiteTimer);
    coneSprite->addChild(blackTimer);

    // White rises over the black cone, then black over the white one; 4.1 s a round.
    whiteTimer->runAction(RepeatForever::create(
        Sequence::create(CallFunc::create([] {}), ProgressFromTo::create(kFillSeconds, 0, 100),
                         CallFunc::create([this] { swapConeFill(); }), DelayTime::create(kCycleRest))));
}

// Runs when white is full, 2 s into a round. Black goes on top, empty, and rises for 2 s; then
// white is emptied and put back on top, which leaves the full black cone showing for 0.1 s until
// white rises again. Without that emptying, the full white picture would cover the black one at
// once.
void LoadingScreen::swapConeFill() {
    whiteTimer->setLocalZOrder(1);
    blackTimer->setLocalZOrder(2);
    blackTimer->setPercentage(0);
    blackTimer->runAction(Sequence::create(ProgressFromTo::create(kFillSeconds, 0, 100), CallFunc::create([this] {
                                               whiteTimer->setLocalZOrder(2);
                                               blackTimer->setLocalZOrder(1);
                                               whiteTimer->setPercentage(0);
                                           })));
}

bool LoadingScreen::adDue() const { return InterstitialDue(isComeFromLevel, AdDisplayTime, AdCounter, SECOND_AFTER_AD); }


bool LoadingScreen::HasLevel(int number) { return LevelSceneFor(number) != nullptr; }

// Sets isComeFromLevel on the way in, so that the next loading screen leads back to the level
// select and may show an interstitial.
void LoadingScreen::Replace() {
    isComeFromLevel = true;
    const int level = WhichLevel;
    LevelSceneFactory factory = LevelSceneFor(level);
    if (!factory) {
        log("LoadingScreen: no level %d to enter; staying", level);
        return;
    }
    Director::getInstance()->replaceScene(factory());
}

bool LoadingScreen::onTouchBegan(Touch* touch, Event*) {
    touchPoint = convertTouchToNodeSpace(touch);
    // Claims the touch so that the later moves and its end also update touchPoint.
    return true;
}

void LoadingScreen::onTouchMoved(Touch* touch, Event*) { touchPoint = convertTouchToNodeSpace(touch); }

void LoadingScreen::onTouchEnded(Touch* touch, Event*) { touchPoint = convertTouchToNodeSpace(touch); }
