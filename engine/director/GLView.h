#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL };

// Stands in for the GL surface: a frame size in pixels and a design resolution mapped onto it.
class GLView : public Ref {
public:
    static GLView* create(const std::string& viewName);
    static GLView* createWithRect(const std::string& viewName, const Rect& rect);

    [[nodiscard]] const std::string& getViewName() const { return name_; }
    void setFrameSize(float width, float height);
    [[nodiscard]] Size getFrameSize() const { return frameSize_; }
    // Exact fit stretches each axis on its own; the other policies are approximated by exact fit.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    [[nodiscard]] Size getDesignResolutionSize() const;
    [[nodiscard]] float getScaleX() const { return scaleX_; }
    [[nodiscard]] float getScaleY() const { return scaleY_; }
    [[nodiscard]] ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // View points are window pixels, y down; GL points are design units, y up.
    [[nodiscard]] Vec2 viewToGL(Vec2 view) const;
    [[nodiscard]] Vec2 glToView(Vec2 gl) const;

private:
    void updateScale();

    std::string name_;
    Size frameSize_{768, 1024};
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
    float scaleX_ = 1, scaleY_ = 1;
};

}  // namespace engine
