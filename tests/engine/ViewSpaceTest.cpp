// Window pixels against design units under the exact-fit policy: each axis stretches on its
// own, so a window of another shape must not bend touches.

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/EngineTestSupport.h"

namespace {

using namespace enginetest;

struct WindowCase {
    const char* name;
    int width, height;  // pixels
};

const std::vector<WindowCase> kWindows = {
    {"the design itself", 768, 1024},
    {"narrow and tall", 576, 1280},
    {"wide and short", 1536, 768},
};

TEST(ExactFit, StretchesEachAxisOnItsOwn) {
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.name);
        harness::Options options;
        options.width = c.width;
        options.height = c.height;
        harness::Harness h(options);
        GLView* view = GLView::createWithRect("fit", Rect(0, 0, float(c.width), float(c.height)));
        view->setDesignResolutionSize(768, 1024, ResolutionPolicy::EXACT_FIT);
        Director* director = Director::getInstance();
        director->setOpenGLView(view);

        EXPECT_EQ(director->getWinSize(), Size(768, 1024));
        EXPECT_EQ(view->getFrameSize(), Size(float(c.width), float(c.height)));
        const float w = float(c.width), hgt = float(c.height);
        // Top left of the window is the top left of the design; y turns round.
        expectNear(director->convertToGL({0, 0}), {0, 1024});
        expectNear(director->convertToGL({w, hgt}), {768, 0});
        expectNear(director->convertToGL({w / 2, hgt / 4}), {384, 768});
        expectNear(director->convertToGL({w / 4, hgt / 2}), {192, 512});
        expectNear(director->convertToUI({192, 768}), {w / 4, hgt / 4});

        // A touch aimed at a point of a node reaches the node at that point.
        Scene* scene = runNewScene();
        Node* target = Node::create();
        target->setContentSize({200, 100});
        target->setPosition(300, 700);
        scene->addChild(target);
        std::vector<Vec2> seen;
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&](Touch* touch, Event*) {
            seen.push_back(target->convertTouchToNodeSpace(touch));
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, target);
        expectNear(h.toView(target, {50, 25}), {350 * w / 768, (1024 - 725) * hgt / 1024});
        h.touchDown(target, {50, 25});
        ASSERT_EQ(seen.size(), 1u);
        expectNear(seen[0], {50, 25}, 0.01f);
    }
}

}  // namespace
