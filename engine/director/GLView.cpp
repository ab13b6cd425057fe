/*
 * Maps window pixels to design units and back, with one scale per axis that is recomputed whenever
 * the frame or design size is set.
 */
#include "engine/director/GLView.h"

namespace engine {

GLView* GLView::create(const std::string& viewName) {
    auto* view = new GLView();
    view->name_ = viewName;
    view->autorelease();
    return view;
}

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect) {
    GLView* view = create(viewName);
    view->setFrameSize(rect.size.width, rect.size.height);
    return view;
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = {width, height};
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    designSize_ = {width, height};
    policy_ = policy;
    updateScale();
}

Size GLView::getDesignResolutionSize() const {
    // Both sides must be positive; otherwise the frame size stands in and both scales come out as
    // 1.
    return designSize_.width > 0 && designSize_.height > 0 ? designSize_ : frameSize_;
}

void GLView::updateScale() {
    Size design = getDesignResolutionSize();
    // A 1536 x 2048 frame with a 768 x 1024 design gives a scale of 2 on each axis.
    scaleX_ = design.width > 0 ? frameSize_.width / design.width : 1;
    scaleY_ = design.height > 0 ? frameSize_.height / design.height : 1;
    // An empty frame would give 0, and viewToGL divides by the scale.
    if (scaleX_ <= 0) scaleX_ = 1;
    if (scaleY_ <= 0) scaleY_ = 1;
}

Vec2 GLView::viewToGL(Vec2 view) const {
    Size design = getDesignResolutionSize();
    // Scaling comes before the flip: at scale 2 and design height 1024, pixel (200, 400) becomes
    // (100, 1024 - 200) = (100, 824), and glToView takes it back.
    return {view.x / scaleX_, design.height - view.y / scaleY_};
}

Vec2 GLView::glToView(Vec2 gl) const {
    Size design = getDesignResolutionSize();
    return {gl.x * scaleX_, (design.height - gl.y) * scaleY_};
}

}  // namespace engine
