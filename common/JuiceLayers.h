#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ProgressTimer;
}  // namespace engine

// Stacked juice layers: every pour is a new bar that fills from the bottom up, added behind all
// earlier layers and starting where the stack's newest layer stands, so only the part above
// the earlier layers shows and each interrupted pour leaves a stripe of its own juice.
//
// One layer depth is shared by every stack of a scene and lowered before each new layer, so
// a scene's layers lie behind each other in the order they were poured, whatever the stack.
class JuiceStack {
public:
    static constexpr int kTagBase = 10000;  // layer n (1-based) is tagged 10000 + n

    // A bar over `image`, filling from the bottom up (midpoint (0, 0), rate (0, 1)), at 0 %.
    // nullptr (logged by the engine) when the picture cannot be made.
    static engine::ProgressTimer* MakeBar(const std::string& image);

    // The stack lives on `parent` at `point`; `depth` is the scene's shared layer depth.
    void Attach(engine::Node* parent, engine::Vec2 point, int* depth, float fillSeconds);

    // A new layer of `image` from the newest layer's percentage (0 for the first) to 100 % in
    // the fill time, then `full`. The layer, or nullptr (nothing changes) when it cannot be made.
    engine::ProgressTimer* Start(const std::string& image, std::function<void()> full);
    // The newest layer stops where it stands and never resumes. False when there is none.
    bool Stop();

    // A foam top over the stack: a bar of `image` at 100 %, on the stack's parent.
    engine::ProgressTimer* AddFoam(const std::string& image, int tag, engine::Vec2 point, int z);

    [[nodiscard]] int Count() const { return count_; }
    [[nodiscard]] engine::ProgressTimer* Layer(int n) const;  // 1-based; nullptr outside
    [[nodiscard]] engine::ProgressTimer* Newest() const { return Layer(count_); }
    [[nodiscard]] float NewestPercentage() const;
    // Newest (backmost) first: the order in which a snapshot draws them.
    [[nodiscard]] std::vector<engine::Node*> LayersNewestFirst() const;
    // Every layer to `point` (a snapshot moves them and puts them back).
    void MoveLayers(engine::Vec2 point);
    [[nodiscard]] engine::Vec2 Point() const { return point_; }
    [[nodiscard]] engine::Node* Parent() const { return parent_; }

private:
    engine::Node* parent_ = nullptr;
    engine::Vec2 point_;
    int* depth_ = nullptr;
    int ownDepth_ = -1;  // used when no shared depth is given
    float fillSeconds_ = 3;
    int count_ = 0;
};
