#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// Owns the scene stack and runs the frame: input, actions, timers, the pending scene change,
// an optional render, then the autorelease pool.
class Director {
public:
    static Director* getInstance();

    void setOpenGLView(GLView* view);
    [[nodiscard]] GLView* getOpenGLView() const { return view_; }
    // The design size once a design resolution is set, else the frame size.
    [[nodiscard]] Size getWinSize() const;
    [[nodiscard]] Size getVisibleSize() const { return getWinSize(); }
    [[nodiscard]] Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    [[nodiscard]] Vec2 convertToGL(Vec2 viewPoint) const;
    [[nodiscard]] Vec2 convertToUI(Vec2 glPoint) const;

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    [[nodiscard]] double getAnimationInterval() const { return animationInterval_; }

    // Scene changes take effect inside the next frame, after actions and timers ran and
    // before any input reaches the new scene. The first scene starts at once.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    [[nodiscard]] Scene* getRunningScene() const { return running_; }
    [[nodiscard]] std::size_t getSceneCount() const { return stack_.size(); }
    [[nodiscard]] bool hasPendingSceneChange() const { return pending_.kind != Change::None; }

    // The frame loop: a stopped loop ignores mainLoop until started again.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    [[nodiscard]] bool isAnimating() const { return animating_; }

    void mainLoop(float dt);
    [[nodiscard]] uint64_t getTotalFrames() const { return frames_; }
    [[nodiscard]] double getTotalTime() const { return totalTime_; }

    // Render step of the frame; set by whoever wants pictures (window host, screenshot).
    void setRenderHook(std::function<void(Scene*)> hook) { renderHook_ = std::move(hook); }
    void setRenderEveryFrame(bool every) { renderEveryFrame_ = every; }
    void requestRender() { renderRequested_ = true; }
    // The renderer drawing now (a render texture between begin and end), for "render at once".
    [[nodiscard]] Renderer* getRenderer() const;

    void end() { endRequested_ = true; }
    [[nodiscard]] bool isEndRequested() const { return endRequested_; }

    [[nodiscard]] Scheduler* getScheduler() const { return scheduler_.get(); }
    [[nodiscard]] ActionManager* getActionManager() const { return actionManager_.get(); }
    [[nodiscard]] EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    [[nodiscard]] TextureCache* getTextureCache() const { return textureCache_.get(); }

    // Drops every scene, action, timer, listener and cached texture (tests, shutdown).
    void reset();

private:
    Director();
    ~Director();
    enum class Change { None, Replace, Push, Pop };
    struct Pending {
        Change kind = Change::None;
        Scene* scene = nullptr;  // retained
    };
    void applyPendingScene();
    void setPending(Change kind, Scene* scene);
    void setRunning(Scene* scene);
    // Off the stack for good: exit, cleanup, and the stack's reference dropped.
    static void dismiss(Scene* scene);

    GLView* view_ = nullptr;
    std::vector<Scene*> stack_;  // retained
    Scene* running_ = nullptr;
    Pending pending_;
    double animationInterval_ = 1.0 / 60;
    bool animating_ = true;
    bool endRequested_ = false;
    bool renderEveryFrame_ = false;
    bool renderRequested_ = false;
    uint64_t frames_ = 0;
    double totalTime_ = 0;
    std::function<void(Scene*)> renderHook_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<TextureCache> textureCache_;
};

}  // namespace engine
