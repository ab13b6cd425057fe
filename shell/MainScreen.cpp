/*
 * Runs the main menu: it builds the picture, brings the buttons in one after another, keeps small
 * animations going, and answers taps. Named one-shot callbacks start the timed parts, and two of
 * these, the button tint and the truck parade, then keep starting themselves again. A running
 * action on a button or on the background marks it as busy, and the tap and back-key handlers test
 * for that. Play leads to the loading screen with isComeFromMS set, while share takes a screenshot
 * first and passes its path on a moment later.
 */
#include "shell/MainScreen.h"

#include <new>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/textures/Texture2D.h"
#include "engine/nodes/Create.h"
#include "platform/OpenURL.h"
#include "shell/GameGlobals.h"
#include "shell/LoadingScreen.h"
#include "shell/MoreAppsButton.h"
#include "shell/MusicSwitch.h"
#include "shell/NativeBridge.h"
#include "shell/ScreenAdapt.h"
#include "shell/ShellConfig.h"

using namespace engine;

namespace {

constexpr float kTruckScale = 0.65f;
constexpr int kFirstParadeLayer = 4;  // truck layers 4..7 parade, 1..3 stay parked
constexpr int kLastParadeLayer = 7;
constexpr const char* kScreenshotFile = "Fondelix.png";
constexpr Color3B kTint{100, 150, 180};

}  // namespace

Scene* MainScreen::createScene() { return sceneWithLayer(create(), "MainScreen"); }

MainScreen* MainScreen::create() { return initAndAutorelease(new (std::nothrow) MainScreen()); }

bool MainScreen::init() {
    if (!Layer::init()) return false;
    // The level select's drive-in comes to rest at truck 1, so the level has to start from 1 as
    // well.
    WhichLevel = 1;

    buildLayout();
    if (!background || !playButton || !rateButton || !shareButton || !soundButton || !moreAppsButton ||
        !privacyButton || !title)
        return false;

    // The title wobbles every 7 s once it has popped in.
    title->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(3), EaseBackIn::create(ScaleXY(0.5f, 1.1f, 0.9f)), EaseBackIn::create(ScaleXY(0.5f, 0.9f, 1.1f)),
        ScaleTo::create(0.5f, FitScale()), DelayTime::create(1), EaseBackIn::create(ScaleXY(0.5f, 0.9f, 1.1f)),
        EaseBackIn::create(ScaleXY(0.5f, 1.1f, 0.9f)), ScaleTo::create(0.5f, FitScale()))));
    // The title pops in from 0.5 s to 1.0 s, well before the 3 s delay that opens the wobble runs
    // out, so the two do not scale it at the same time.
    scheduleOnce([this](float) { ButtonEffect(); }, 0.5f, "ButtonEffect");

    // Both points have to be set before buildTrucks(), which copies paradeStart into its table. A
    // parade truck crosses from x 744 to -813 in design units, right to left.
    paradeEnd = DesignPoint(-813, -200);
    paradeStart = DesignPoint(744, -200);
    buildTrucks();

    scheduleOnce([this](float) { CandyStoreAction(); }, 2.0f, "CandyStoreAction");
    scheduleOnce([this](float) { LoadBgMusic(); }, 0.5f, "LoadBgMusic");

    SqueezeForTallScreen(this);

    auto* touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(false);
    touch->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touch->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

// Creates the nodes from a table and leaves the member null where an asset is missing; init() then
// rejects the screen unless the gap is the front image or a particle. Play, rate, share and sound
// start at opacity 0 because ButtonEffect() fades them in. The sound button asks
// MusicButtonImage() for its picture, as the setting may have been changed before this scene was
// built.
void MainScreen::buildLayout() {
    enum class Kind { Image, StartedParticle, StoppedParticle };
    struct Row {
        Kind kind;
        const char* image;
        Vec2 position;
        int z;
        uint8_t opacity;
        Sprite** sprite;
        ParticleSystemQuad** particle;
    };
    ParticleSystemQuad* sky = nullptr;  // runs for the life of the scene; nothing refers to it
    const float sx = DesignScaleX();
    const Row rows[] = {
        {Kind::Image, "MS_Background.png", DesignPoint(384, 512), 0, 255, &background, nullptr},
        {Kind::StartedParticle, "SkyParticle.plist", DesignPoint(384, 512), 0, 255, nullptr, &sky},
        {Kind::Image, "MS_Play.png", DesignPoint(381, 723), 0, 0, &playButton, nullptr},
        {Kind::StoppedParticle, "PlayParticle.plist", DesignPoint(381, 723), 10, 255, nullptr, &tapParticle},
        {Kind::Image, "MS_Rate_Us.png", DesignPoint(277, 625), 0, 0, &rateButton, nullptr},
        {Kind::Image, "MS_Share.png", DesignPoint(377, 625), 0, 0, &shareButton, nullptr},
        {Kind::Image, MusicButtonImage(), DesignPoint(475, 630), 0, 0, &soundButton, nullptr},
        {Kind::Image, "mainscreen_moreapp.png", Vec2(670 * sx, MoreAppsRowY(935)), 0, 255, &moreAppsButton, nullptr},
        {Kind::Image, "MS_Privasy_Policy.png", Vec2(95 * sx, TopRowY(990)), 0, 255, &privacyButton, nullptr},
        {Kind::Image, "MS_BG_Front.png", DesignPoint(384, 512), 0, 255, &frontImage, nullptr},
        {Kind::Image, "MS_Title.png", DesignPoint(381, 889), 0, 255, &title, nullptr},
    };
    for (const Row& row : rows) {
        if (row.kind == Kind::Image) {
            Sprite* sprite = Sprite::create(row.image);
            if (!sprite) continue;
            sprite->setPosition(row.position);
            sprite->setOpacity(row.opacity);
            addChild(sprite, row.z);
            *row.sprite = sprite;
            continue;
        }
        ParticleSystemQuad* particle = ParticleSystemQuad::create(row.image);
        if (!particle) continue;
        particle->setPosition(row.position);
        addChild(particle, row.z);
        if (row.kind == Kind::StartedParticle)
            particle->resetSystem();
        else
            particle->stopSystem();
        *row.particle = particle;
    }

    // Starts at nothing so that ButtonEffect() can grow it to FitScale().
    if (title) title->setScale(0);
    moreAppsAnimation = MoreAppsButton::AddAnimation(moreAppsButton, -1);
}

// Fills the truck layers in slot order. A layer's number is not the number of the truck it
// carries: layers 1 to 3 hold trucks 8, 1 and 6 and stay parked, while layers 4 to 7 hold trucks 2
// to 5 and wait at paradeStart for their turn.
void MainScreen::buildTrucks() {
    struct Row {
        int truck;  // the art the layer carries
        Vec2 position;
    };
    const Row rows[kTruckLayers] = {
        {8, DesignPoint(-210, -102)}, {1, DesignPoint(258, -92)}, {6, DesignPoint(36, -172)},
        {2, paradeStart},             {3, paradeStart},           {4, paradeStart},
        {5, paradeStart},
    };
    for (int i = 0; i < kTruckLayers; ++i) {
        Layer* layer = Layer::create();
        if (!layer) continue;
        layer->setScale(kTruckScale);
        layer->setPosition(rows[i].position);
        addChild(layer);
        truckLayers[static_cast<std::size_t>(i)] = layer;
        FoodTruck::Assemble(rows[i].truck, layer, trucks[static_cast<std::size_t>(i)]);
    }
}

// Layers count from 1 and the array from 0. The result is nullptr for a number out of range and
// for a layer that could not be created.
Node* MainScreen::getTruckLayer(int n) const {
    if (n < 1 || n > kTruckLayers) return nullptr;
    return truckLayers[static_cast<std::size_t>(n - 1)];
}

// Brings the title and the buttons in 0.3 s apart. The last fade ends after 1.4 s, so the first
// tint at 2 s finds them all fully shown. Reaching opacity 255 is also what makes the play button
// accept a tap.
void MainScreen::ButtonEffect() {
    Audio::getInstance()->playEffect("Tool Entry & Exit 1.mp3");
    title->runAction(EaseBackOut::create(ScaleTo::create(0.5f, FitScale())));
    playButton->runAction(FadeTo::create(0.5f, 255));
    rateButton->runAction(Sequence::create(DelayTime::create(0.3f), FadeTo::create(0.5f, 255)));
    shareButton->runAction(Sequence::create(DelayTime::create(0.6f), FadeTo::create(0.5f, 255)));
    soundButton->runAction(Sequence::create(DelayTime::create(0.9f), FadeTo::create(0.5f, 255)));
    scheduleOnce([this](float) { OtherBtnEffect(); }, 2.0f, "OtherBtnEffect");
}

// The numbers have to match the range 1 to 4 that OtherBtnEffect() draws from.
Sprite* MainScreen::tintButton(int number) const {
    switch (number) {
        case 1: return playButton;
        case 2: return rateButton;
        case 3: return shareButton;
        case 4: return soundButton;
        default: return nullptr;
    }
}

void MainScreen::OtherBtnEffect() {
    int n = Random::uniformInt(1, 4);
    while (n == lastTintedButton) n = Random::uniformInt(1, 4);
    lastTintedButton = n;
    if (Sprite* button = tintButton(n))
        button->runAction(Sequence::create(TintTo::create(0.3f, kTint.r, kTint.g, kTint.b),
                                           TintTo::create(0.3f, 255, 255, 255)));
    scheduleOnce([this](float) { OtherBtnEffect(); }, 1.0f, "OtherBtnEffect");
}

// Sends one parade truck across and chains the next run to its end: 8 s of driving, an instant
// move back to the start, and a 10 s pause, so a truck sets off every 18 s. Drawing again on a
// repeat makes the next truck a different one. A missing layer ends the parade, because the next
// call comes from the truck's own action chain.
void MainScreen::CandyStoreAction() {
    int k = Random::uniformInt(kFirstParadeLayer, kLastParadeLayer);
    while (k == lastParadeTruck) k = Random::uniformInt(kFirstParadeLayer, kLastParadeLayer);
    lastParadeTruck = k;
    Node* truck = getTruckLayer(k);
    if (!truck) return;
    WheelAction();
    // The bounce outlives the run; starting another on every run would stack them for as long
    // as the menu stays open.
    if (!truck->getActionByTag(kParadeBounceTag)) {
        Action* bounce = RepeatForever::create(JumpBy::create(0.2f, Vec2::ZERO, 2, 1));
        bounce->setTag(kParadeBounceTag);
        truck->runAction(bounce);
    }
    truck->runAction(Sequence::create(MoveTo::create(8, paradeEnd), MoveTo::create(0, paradeStart),
                                      CallFunc::create([this] { WheelStopAction(); }), DelayTime::create(10),
                                      CallFunc::create([this] { CandyStoreAction(); })));
}

// Turns the tyres of the four parade layers, including the three that are waiting, and leaves the
// parked trucks still. The loop counts layers, hence the - 1 for the array slot. The minus sign
// goes with driving left, as in the level select.
void MainScreen::WheelAction() {
    for (int i = kFirstParadeLayer; i <= kLastParadeLayer; ++i) trucks[static_cast<std::size_t>(i - 1)].StartTyres(-360);
}

void MainScreen::WheelStopAction() {
    for (int i = kFirstParadeLayer; i <= kLastParadeLayer; ++i) trucks[static_cast<std::size_t>(i - 1)].StopTyres();
}

// isBgPlay outlives the scene, so coming back to the menu does not start the track over. The music
// is started even when it is switched off; in that case the volume is left as it is.
void MainScreen::LoadBgMusic() {
    Audio* audio = Audio::getInstance();
    if (!isBgPlay) {
        isBgPlay = true;
        audio->playBackgroundMusic("BackgroundMusic.mp3", true);
    }
    if (isBG_Sound) audio->setBackgroundMusicVolume(BG_Music_Vol);
}

// Plays a 0.4 s press and runs `then`, if given, at its end. Since this is one sequence, the
// button stays busy until `then` has been called, and callers that test for idle ignore a second
// tap until that point.
void MainScreen::pulse(Sprite* button, FiniteTimeAction* then) {
    std::vector<FiniteTimeAction*> steps = {ScaleXY(0.2f, 0.9f, 0.9f), ScaleXY(0.2f, 1, 1)};
    if (then) steps.push_back(then);
    button->runAction(Sequence::create(steps));
}

bool MainScreen::onTouchBegan(Touch* touch, Event*) {
    touchPoint = convertTouchToNodeSpace(touch);
    auto hit = [this](Sprite* button) { return button->getBoundingBox().containsPoint(touchPoint); };
    auto idle = [](Node* node) { return node->getNumberOfRunningActions() == 0; };
    Audio* audio = Audio::getInstance();

    // Full opacity is the test here, so play cannot be pressed before its fade-in is complete.
    if (hit(playButton) && playButton->getOpacity() == 255) {
        // One step below full looks the same but fails the test above, so play can be taken once.
        playButton->setOpacity(254);
        audio->playEffect("PARTICLE1.mp3");
        // Switches input off altogether, and this scene does not switch it on again; the loading
        // screen does so when it opens.
        getEventDispatcher()->setEnabled(false);
        // Pending one-shot calls (a tint, a share, more apps) must not fire into the next scene;
        // the parade is made of actions and simply ends with the scene.
        unscheduleAllCallbacks();
        if (tapParticle) tapParticle->resetSystem();
        // The scene changes after 1.7 s (0.2 + 0.2 + 1.3), which gives the particle and the sound
        // time to play. The flag makes the loading screen go on to the level select.
        playButton->runAction(Sequence::create(ScaleXY(0.2f, 0.9f, 0.9f), ScaleXY(0.2f, 1, 1),
                                               DelayTime::create(1.3f), CallFunc::create([] {
                                                   isComeFromMS = true;
                                                   Director::getInstance()->replaceScene(LoadingScreen::createScene());
                                               })));
    } else if (hit(rateButton) && idle(rateButton)) {
        audio->playEffect("common tap.mp3");
        // Keeps the background busy a little longer than the 0.4 s press, and during that time
        // onKeyReleased() does not exit the game.
        background->runAction(DelayTime::create(0.5f));
        pulse(rateButton, CallFunc::create([] { platform::openURL(ShellConfig::RateUsAddress()); }));
    } else if (hit(shareButton) && idle(shareButton)) {
        audio->playEffect("common tap.mp3");
        pulse(shareButton);
        background->runAction(DelayTime::create(0.7f));
        // The picture is taken within this call, so screenshotPath is settled before CallShare()
        // runs. The share itself follows after 0.2 s and another 0.4 s, inside the 0.7 s for which
        // the background is busy.
        takeScreenshot();
        scheduleOnce([this](float) { CallShare(); }, 0.2f, "CallShare");
    } else if (hit(soundButton) && idle(soundButton)) {
        audio->playEffect("common tap.mp3");
        pulse(soundButton);
        background->runAction(DelayTime::create(0.7f));
        // The switch returns the picture that belongs to the new state.
        soundButton->setTexture(ToggleMusic());
    } else if (hit(moreAppsButton) && MoreAppsButton::Ready(moreAppsButton)) {
        MoreAppsButton::Press(this, moreAppsButton, background, [this] { OpenMoreApp(); });
    } else if (hit(privacyButton) && idle(privacyButton)) {
        audio->playEffect("common tap.mp3");
        background->runAction(DelayTime::create(0.5f));
        pulse(privacyButton, CallFunc::create([] { platform::openURL(ShellConfig::PrivacyPolicyAddress()); }));
    }
    return true;
}

void MainScreen::onTouchMoved(Touch* touch, Event*) { touchPoint = convertTouchToNodeSpace(touch); }

void MainScreen::onTouchEnded(Touch* touch, Event*) { touchPoint = convertTouchToNodeSpace(touch); }

void MainScreen::onKeyReleased(KeyCode key, Event*) {
    // A tap still being carried out keeps the background busy, so the back key is ignored until it
    // is done.
    if (key == KeyCode::KEY_BACK && background->getNumberOfRunningActions() == 0) NativeBridge::getInstance()->ExitGame();
}

// Takes the buttons out of the shared picture and puts them back. The pointers need no check here
// because init() fails when one of the six is missing.
void MainScreen::setCaptureButtonsVisible(bool visible) {
    for (Sprite* button : {playButton, shareButton, rateButton, privacyButton, soundButton, moreAppsButton})
        button->setVisible(visible);
}

// Draws the menu without its buttons into a texture, saves it, and leaves the full path in
// screenshotPath, or an empty one on failure.
void MainScreen::takeScreenshot() {
    // Cleared first, so a failed attempt cannot leave the path of an earlier picture for
    // CallShare() to pass on.
    screenshotPath.clear();
    // Has to be paired with CaptureScaleResetAfter(), which is why the early return for a failed
    // save comes after that call.
    CaptureScaleResetBefore(this);
    Director* director = Director::getInstance();
    director->getTextureCache()->removeAllTextures();

    bool saved = false;
    if (RenderTexture* capture = RenderTexture::create(768, 1024, PixelFormat::RGBA8888)) {
        // This is the middle of the 768 x 1024 design area, the same size as the texture.
        capture->setPosition(DesignPoint(384, 512));
        setCaptureButtonsVisible(false);
        capture->begin();
        visit();
        capture->end();
        // Draws what was recorded between begin() and end() right now, without waiting for the
        // next frame, since saveToFile() needs the finished picture.
        Renderer::shared()->render();
        setCaptureButtonsVisible(true);
        saved = capture->saveToFile(kScreenshotFile, true);
    }
    CaptureScaleResetAfter(this);

    if (!saved) {
        log("MainScreen: the screenshot \"%s\" was not written; nothing to share", kScreenshotFile);
        return;
    }
    std::string folder = FileUtils::getInstance()->getWritablePath();
    // A trailing slash is dropped because one is added below: "/data/files/" and "/data/files"
    // give the same path.
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    screenshotPath = folder + "/" + kScreenshotFile;
}

// Waits 0.4 s and reads screenshotPath when the wait is over, not when the call is made.
void MainScreen::CallShare() {
    runAction(Sequence::create(DelayTime::create(0.4f), CallFunc::create([this] {
                                   // Sharing a file that was not written would hand the host a stale
                                   // or missing image.
                                   if (screenshotPath.empty()) {
                                       log("MainScreen: no screenshot to share");
                                       return;
                                   }
                                   NativeBridge::getInstance()->ShareMenuOpen(screenshotPath.c_str());
                               })));
}

void MainScreen::OpenMoreApp() { platform::openURL(ShellConfig::MoreAppsAddress()); }
