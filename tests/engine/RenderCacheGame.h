#pragma once

// The renderer's caches against whole redraws on the game's own scenes: a Comparer draws every
// frame the director renders with caching and dirty tiles on, and a sample of them again whole
// with everything off, and keeps where the first difference came.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/render/SoftwareRenderer.h"
#include "tests/support/Harness.h"

namespace rendercache {

using engine::SoftwareRenderer;

// Draws every frame with caching on; every `sample`th frame it also draws the frame whole with
// caching off and counts the frames whose pixels differ. The first differing pair is written to
// the test output folder as <name>-cached.png and <name>-whole.png for a person to look at.
class Comparer {
public:
    explicit Comparer(int sample, std::string name = "render-cache-diff") : sample_(sample), name_(std::move(name)) {
        const engine::Size size = engine::Director::getInstance()->getWinSize();
        cached_ = std::make_unique<SoftwareRenderer>(int(size.width), int(size.height));
        whole_ = std::make_unique<SoftwareRenderer>(int(size.width), int(size.height));
        whole_->setCaching(false);
        engine::Director::getInstance()->setRenderEveryFrame(true);
        engine::Director::getInstance()->setRenderHook([this](engine::Scene* scene) { frame(scene); });
    }
    ~Comparer() {
        engine::Director::getInstance()->setRenderHook(nullptr);
        engine::Director::getInstance()->setRenderEveryFrame(false);
    }
    Comparer(const Comparer&) = delete;
    Comparer& operator=(const Comparer&) = delete;

    int frames = 0, compared = 0, differing = 0, firstDiffering = -1;
    std::string where;  // the stage of the script
    std::string firstWhere;
    // Of the first differing frame: how many pixels differ and the box around them (rows top-down).
    int64_t firstPixels = 0;
    SoftwareRenderer::Box firstBox;

    // Frames the cached renderer drew only in part (nothing, or some boxes short of the whole
    // window): a run with few of them proves little about the caches.
    int partial = 0;

    [[nodiscard]] std::string report() const {
        std::ostringstream out;
        out << differing << " of " << compared << " compared frames differ";
        if (differing > 0)
            out << "; the first at frame " << firstDiffering << " in the " << firstWhere << ", " << firstPixels
                << " pixels in x " << firstBox.x0 << ".." << firstBox.x1 << ", rows " << firstBox.y0 << ".."
                << firstBox.y1 << " (" << name_ << "-cached.png / -whole.png)";
        return out.str();
    }

private:
    void frame(engine::Scene* scene) {
        cached_->renderScene(scene);
        int64_t changed = 0;
        for (const SoftwareRenderer::Box& b : cached_->changedBoxes()) changed += int64_t(b.width()) * b.height();
        const engine::Image& surface = cached_->surface();
        if (changed < int64_t(surface.width) * surface.height) ++partial;
        if (frames++ % sample_ != 0) return;
        ++compared;
        whole_->renderScene(scene);
        const engine::Image& a = cached_->surface();
        const engine::Image& b = whole_->surface();
        if (a.pixels == b.pixels || differing++ > 0) return;
        firstDiffering = frames - 1;
        firstWhere = where;
        SoftwareRenderer::Box box{a.width, a.height, 0, 0};
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                if (a.at(x, y) == b.at(x, y)) continue;
                ++firstPixels;
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
            }
        firstBox = box;
        const std::string dir = harness::Harness::outputDir();
        EXPECT_TRUE(engine::savePNG(a, dir + name_ + "-cached.png"));
        EXPECT_TRUE(engine::savePNG(b, dir + name_ + "-whole.png"));
    }

    int sample_;
    std::string name_;
    std::unique_ptr<SoftwareRenderer> cached_, whole_;
};

}  // namespace rendercache
