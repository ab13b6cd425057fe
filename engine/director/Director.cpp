/*
 * Runs the frame and applies scene changes at one fixed point in it. Once a scene is running,
 * replaceScene, pushScene and popScene only record a request in pending_; mainLoop carries it out
 * through applyPendingScene after input, actions and timers, so a scene is not torn down from
 * inside one of those callbacks. The stack and the pending slot each hold a reference on their
 * scenes, while running_ merely borrows the stack's.
 */
#include "engine/director/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/textures/Texture2D.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes freed during static destruction still reach their managers.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      textureCache_(std::make_unique<TextureCache>()) {}

Director::~Director() { reset(); }

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(768, 1024); }

Vec2 Director::convertToGL(Vec2 viewPoint) const {
    if (view_) return view_->viewToGL(viewPoint);
    // Only y is flipped, against the default height of 1024: (100, 200) becomes (100, 824).
    return {viewPoint.x, getWinSize().height - viewPoint.y};
}

Vec2 Director::convertToUI(Vec2 glPoint) const {
    if (view_) return view_->glToView(glPoint);
    return {glPoint.x, getWinSize().height - glPoint.y};
}

Renderer* Director::getRenderer() const { return Renderer::shared(); }

void Director::setPending(Change kind, Scene* scene) {
    // Retaining before releasing keeps a scene that is asked for twice from being freed in
    // between. There is a single slot, so a later request in the same frame replaces the earlier
    // one.
    if (scene) scene->retain();
    if (pending_.scene) pending_.scene->release();
    pending_ = {kind, scene};
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // Hands over only when a scene is running, and replaceScene hands back only when none is, so
    // the two do not call each other endlessly.
    if (running_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    stack_.push_back(scene);
    setRunning(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("replaceScene: no scene; ignored");
        return;
    }
    // Both tests are needed: while applyPendingScene dismisses the old scenes, running_ is null
    // but the stack already holds the new one, so a call made from onExit is queued instead of
    // started on the spot.
    if (stack_.empty() && !running_) {
        runWithScene(scene);
        return;
    }
    setPending(Change::Replace, scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("pushScene: no scene; ignored");
        return;
    }
    setPending(Change::Push, scene);
}

void Director::popScene() {
    // Counts the stack as applied so far; a push that is still pending is not included.
    if (stack_.size() <= 1) {
        log("popScene: only one scene left; ignored");
        return;
    }
    setPending(Change::Pop, nullptr);
}

void Director::dismiss(Scene* scene) {
    // The release comes last because it may delete the scene.
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
    scene->release();
}

void Director::setRunning(Scene* scene) {
    running_ = scene;
    // A scene that is already running, such as one replaced by itself, gets no second onEnter.
    if (scene && !scene->isRunning()) scene->onEnter();
}

void Director::applyPendingScene() {
    if (pending_.kind == Change::None) return;
    Pending change = pending_;
    // Cleared before any scene callback runs, so a change asked for in onEnter or onExit survives
    // as a new request for the next frame.
    pending_ = {};
    switch (change.kind) {
        case Change::Replace: {
            // The whole stack goes: a replace from a pushed scene leaves nothing paused behind.
            std::vector<Scene*> old;
            old.swap(stack_);
            running_ = nullptr;
            stack_.push_back(change.scene);
            for (auto it = old.rbegin(); it != old.rend(); ++it) {
                Scene* s = *it;
                if (s == change.scene) {
                    // Replaced by itself: it stays, unpaused, on the pending reference.
                    s->resumeTree();
                    s->release();
                    continue;
                }
                dismiss(s);
            }
            setRunning(change.scene);
            return;  // the stack took the pending reference
        }
        case Change::Push: {
            // The covered scene stays on the stack without an onExit, paused until a pop resumes
            // it.
            if (running_) running_->pauseTree();
            stack_.push_back(change.scene);
            setRunning(change.scene);
            return;
        }
        case Change::Pop: {
            Scene* top = stack_.back();
            stack_.pop_back();
            dismiss(top);
            // popScene accepts a request only with two or more scenes on the stack, so one is left
            // here; it is resumed, not entered again.
            running_ = stack_.back();
            running_->resumeTree();
            return;
        }
        case Change::None:
            return;
    }
}

void Director::mainLoop(float dt) {
    // A stopped loop also counts no frame and leaves the autorelease pool undrained.
    if (!animating_) return;
    ++frames_;
    totalTime_ += dt;
    eventDispatcher_->deliverQueued();
    actionManager_->update(dt);
    scheduler_->update(dt);
    applyPendingScene();
    if ((renderEveryFrame_ || renderRequested_) && renderHook_ && running_) renderHook_(running_);
    renderRequested_ = false;
    Audio::getInstance()->update();
    // Drained last, so objects autoreleased during this frame live through its render step.
    AutoreleasePool::drain();
}

// Scenes are dismissed first, top down, while the managers can still serve their onExit and
// cleanup. Emptying the managers afterwards also removes whatever those callbacks added.
void Director::reset() {
    setPending(Change::None, nullptr);
    std::vector<Scene*> old;
    old.swap(stack_);
    running_ = nullptr;
    for (auto it = old.rbegin(); it != old.rend(); ++it) dismiss(*it);
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->clearQueued();
    eventDispatcher_->setEnabled(true);
    AutoreleasePool::drain();
    textureCache_->removeAllTextures();
    setOpenGLView(nullptr);
    renderHook_ = nullptr;
    renderEveryFrame_ = renderRequested_ = false;
    animating_ = true;
    endRequested_ = false;
    frames_ = 0;
    totalTime_ = 0;
    animationInterval_ = 1.0 / 60;
}

}  // namespace engine
