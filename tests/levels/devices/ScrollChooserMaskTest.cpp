// The scroll chooser by position and the mask builder: level 3's shelf and juice mask, which
// later levels reuse with their own windows and pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/MaskBuilder.h"
#include "common/ScrollChooser.h"
#include "engine/actions/Actions.h"
#include "engine/engine.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/GameBoot.h"
#include "tests/support/LevelKit.h"

using namespace engine;
using harness::GameBoot;

namespace {

Sprite* Solid(int w, int h, uint32_t argb) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(std::size_t(w) * std::size_t(h), argb);
    return Sprite::createWithTexture(Texture2D::createWithImage(std::move(image)));
}

using DevicesOnStage = harness::Stage;

// A shelf laid out as level 3's: the host's corner at (0, 365), the view 791 x 500 at (0, 230)
// on it, switches 90 wide every 75 from content x 430 at content y 100 (layer y 695).
class ShelfChooser : public DevicesOnStage {
protected:
    void SetUp() override {
        DevicesOnStage::SetUp();
        host = Node::create();
        host->setPosition(0, 365);
        stage->addChild(host);
        view = ScrollView::create(Size(791, 500));
        view->setContentSize(Size(2000, 400));
        view->setAnchorPoint(Vec2::ZERO);
        view->setPosition(0, 230);
        view->setDirection(ScrollView::Direction::HORIZONTAL);
        host->addChild(view);
        for (int k = 1; k <= 8; ++k) {
            Sprite* item = Solid(90, 40, 0xff808080u);
            item->setPosition(430.0f + 75.0f * float(k - 1), 100);
            view->addChild(item, 1, 2000 + k);
            items.push_back(item);
        }
        busy = Node::create();
        stage->addChild(busy);
        h->step();
    }
    [[nodiscard]] ScrollChooser chooser(float lo = 365, float hi = 440) const {
        return {stage, host, view, busy, 2000, lo, hi};
    }

    Node* host = nullptr;
    ScrollView* view = nullptr;
    Node* busy = nullptr;
    std::vector<Node*> items;
};

TEST_F(ShelfChooser, ChoosesTheItemUnderTheFingerOnlyInsideTheWindow) {
    struct Case {
        const char* name;
        float offset;  // content offset x
        float x;       // finger x in the layer
        int chosen;
    };
    // At offset -28 switch 1 spans x 357..447 and switch 2 432..522.
    const Case cases[] = {
        {"centre of switch 1 at rest", 0, 430, 1},
        {"left end of the window", -28, 365, 1},
        {"just left of the window", -28, 364, 0},
        {"right end of the window, where two overlap: the first in order", -28, 440, 1},
        {"just right of the window", -28, 441, 0},
        {"in the window but on no switch", 0, 370, 0},
        {"switch 2 alone at offset -60", -60, 430, 2},
        {"switch 3 brought over the glass", -150, 430, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setContentOffset(Vec2(c.offset, 0));
        const Vec2 finger(c.x, 695);
        EXPECT_EQ(chooser().Choose(items, finger, finger), c.chosen);
    }
}

TEST_F(ShelfChooser, RefusesSlidesBusyTimesFramesAndForeignTags) {
    const Vec2 finger(430, 695);
    EXPECT_EQ(chooser().Choose(items, finger + Vec2(9.9f, 0), finger), 1) << "a tap moves less than 10";
    EXPECT_EQ(chooser().Choose(items, finger + Vec2(6, 8), finger), 0) << "10 points is a slide";

    busy->runAction(DelayTime::create(1));
    EXPECT_EQ(chooser().Choose(items, finger, finger), 0) << "no choice while the busy node runs";
    busy->stopAllActions();

    // Scrolled so that switch 1 stands left of the view's frame; with a window that lets the
    // finger through, the frame alone refuses it.
    view->setContentOffset(Vec2(-430, 0));
    EXPECT_EQ(chooser(-100, 900).Choose(items, Vec2(-5, 695), Vec2(-5, 695)), 0);
    EXPECT_EQ(chooser(-100, 900).Choose(items, Vec2(5, 695), Vec2(5, 695)), 1);
    view->setContentOffset(Vec2::ZERO);

    items[0]->setTag(7);
    EXPECT_EQ(chooser().Choose(items, finger, finger), 0) << "an item counts only with its own tag";
    items[0]->setTag(2001);

    // The window tests the layer's x: the same switch under a squeezed layer still counts by the
    // finger's place in the layer.
    stage->setScaleY(0.8f);
    EXPECT_EQ(chooser().Choose(items, finger, finger), 1);
}

class JuiceMask : public DevicesOnStage {};

TEST_F(JuiceMask, ShowsTheContentOnlyWhereTheStencilIsAndLinesBothUpOnTheirCorners) {
    // The juice stencil is a 152 x 208 rounded rectangle; the content a window-sized picture.
    Sprite* content = Solid(400, 400, 0xff00c000u);
    ClippingNode* mask = MaskBuilder::Build("V3_Glass_White_Juice.png", Vec2::ZERO, content, Vec2::ZERO);
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(mask->isInverted());
    EXPECT_FLOAT_EQ(mask->getAlphaThreshold(), 0);
    EXPECT_EQ(content->getParent(), mask);
    EXPECT_EQ(content->getAnchorPoint(), Vec2::ZERO);
    ASSERT_NE(mask->getStencil(), nullptr);
    EXPECT_EQ(mask->getStencil()->getAnchorPoint(), Vec2::ZERO);

    RenderTexture* target = RenderTexture::create(300, 300);
    ASSERT_NE(target, nullptr);
    target->begin();
    mask->visit();
    target->end();
    const Image& image = target->getTexture()->getImage();
    auto alpha = [&](int x, int glY) { return alphaOf(image.at(x, image.height - 1 - glY)); };
    EXPECT_EQ(alpha(76, 104), 255) << "inside the stencil";
    EXPECT_EQ(alpha(200, 104), 0) << "right of the stencil, where the content still is";
    EXPECT_EQ(alpha(76, 250), 0) << "above it";
    EXPECT_EQ(alpha(1, 1), 0) << "the stencil's rounded corner";
}

TEST_F(JuiceMask, NoContentGivesNoMask) {
    EXPECT_EQ(MaskBuilder::Build("V3_Glass_White_Juice.png", Vec2::ZERO, nullptr, Vec2::ZERO), nullptr);
}

}  // namespace
