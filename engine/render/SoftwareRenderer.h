#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/textures/Image.h"

typedef union pixman_image pixman_image_t;
struct pixman_box32;
struct pixman_region32;
typedef struct pixman_box32 pixman_box32_t;

namespace engine {

class Scene;

// Draws the scene graph on the CPU with pixman into a premultiplied ARGB image, one design
// unit per pixel. GL space is y up and image rows run top-down: the flip happens once, in the
// mapping from target space to rows, so node transforms stay as the game wrote them.
//
// Blend functions give GL's result on premultiplied colour: a source factor of src alpha
// weighs a texel that already carries its alpha by it once more, as GL does with premultiplied
// textures, so soft edges under (src alpha, one) come out fainter than under (one, one).
// Factor pairs that match a Porter-Duff operator go to pixman, the two src-alpha blends that
// particles use have their own paths, and the rest are blended pixel by pixel.
class SoftwareRenderer : public Renderer {
public:
    // Owns a surface of width x height pixels.
    SoftwareRenderer(int width, int height);
    // Draws into an image someone else owns (a render texture's); the image must outlive this.
    explicit SoftwareRenderer(Image& target);
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    // Clears to opaque black and draws the scene (nothing else when it is null). With caching
    // on, only the tiles whose drawing differs from the last frame's are drawn again; the
    // pixels come out the same as a whole redraw.
    void renderScene(Scene* scene);
    // Off: every frame is a whole redraw (benchmarks and exactness tests compare the two).
    void setCaching(bool on);
    [[nodiscard]] bool caching() const { return caching_; }
    // Resampling two pixels at once in 256-bit registers, where the processor has them (the
    // default); the pixels are the same either way. Returns whether they are used now.
    static bool setWideVectors(bool on);
    // Within those, rotated quads eight pixels at once in 512-bit registers where the processor
    // has them (the default). Returns whether they are used now.
    static bool setWidestVectors(bool on);
    // Forgets the last frame, so that the next one is drawn whole.
    void invalidate() {
        last_.valid = false;
        bottom_.valid = false;
    }
    [[nodiscard]] const Image& surface() const { return *target_; }
    // PNG with alpha; false (and a log line) when it cannot be written.
    bool saveScreenshot(const std::string& path) const;

    // Fills the whole target with a premultiplied ARGB value.
    void clear(uint32_t premultipliedArgb);

    void drawQuad(const DrawQuad& quad) override;
    void pushClipRect(const Rect& rect) override;
    void popClip() override;
    void pushStencil(const std::function<void(Renderer&)>& drawStencil, float alphaThreshold,
                     bool inverted) override;
    void popStencil() override;

    // A render texture drawing its own image reads `before` (a copy taken when its drawing
    // began) wherever `own` is asked for, instead of the pixels being written.
    void setSelfImage(const Texture2D* own, const Texture2D* before) {
        selfTexture_ = own;
        selfBefore_ = before;
    }

    // What the last frames cost; tests read it to see that hidden work was skipped.
    // Tables the upright filter rebuilds for each quad, kept to spare their allocations.
    struct FilterTables {
        std::vector<int32_t> columns, weights, spans, from;
        std::vector<uint64_t> line;
    };

    struct Stats {
        uint64_t quadsDrawn = 0;
        uint64_t quadsSkipped = 0;
        uint64_t pixelsTouched = 0;
        uint64_t tilesRedrawn = 0;
        uint64_t scaledMade = 0;
        uint64_t scaledReused = 0;
        uint64_t bottomMade = 0;    // the kept bottom layers drawn anew
        uint64_t bottomCopied = 0;  // frames whose damage was copied from them
    };
    [[nodiscard]] const Stats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }

    // A box of target pixels, [x0, x1) x [y0, y1), rows top-down.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        [[nodiscard]] bool empty() const { return x1 <= x0 || y1 <= y0; }
        [[nodiscard]] int width() const { return x1 - x0; }
        [[nodiscard]] int height() const { return y1 - y0; }
        [[nodiscard]] Box intersect(const Box& o) const {
            const Box r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
            return r.empty() ? Box{} : r;
        }
        [[nodiscard]] Box unite(const Box& o) const {
            if (empty()) return o;
            if (o.empty()) return *this;
            return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
        }
        bool operator==(const Box&) const = default;
    };

    // The boxes the last renderScene() changed (none for an unchanged frame), for a window
    // that uploads only what changed.
    [[nodiscard]] const std::vector<Box>& changedBoxes() const { return changed_; }
    // renderScene() calls so far, so that a consumer of changedBoxes() sees a frame it missed.
    [[nodiscard]] uint64_t framesRendered() const { return rendered_; }

    static constexpr int kTile = 8;
    // Scaled images kept at most, and the frames one is kept undrawn.
    static constexpr std::size_t kScaledBudget = 64u << 20;
    static constexpr uint64_t kScaledFrames = 120;
    [[nodiscard]] std::size_t scaledBytes() const { return scaledBytes_; }

private:
    // One drawing call of a frame, kept to compare the next frame with and to draw it again.
    struct Op {
        enum class Kind : uint8_t { Quad, PushClip, PopClip, PushStencil, PopStencil };
        Kind kind = Kind::Quad;
        DrawQuad quad;
        uint64_t version = 0;  // the texture's, when the quad was recorded
        Rect clip;
        float threshold = 0;
        bool inverted = false;
        std::vector<Op> inner;  // a stencil's own drawing
        // Spelled out, so that recording a frame fills in each op without clearing it first.
        Op() {}
        Op(const DrawQuad& q, uint64_t v) : quad(q), version(v) {}
        explicit Op(Kind k) : kind(k) {}
        bool operator==(const Op& o) const;
        [[nodiscard]] uint64_t hash() const;
    };
    class Recorder;
    // Where an op of a frame draws, and whether the other frame drew it the same.
    struct Placed {
        uint64_t hash = 0;       // of the op's own values, to find it again cheaply
        bool hashed = false;     // whether `hash` is taken yet
        Box clip;                // the clip it is drawn through
        int stencil = -1;        // the push of the stencil it is drawn through, -1 for none
        int end = -1;            // a stencil push: its pop (or the end of the frame)
        Box footprint;           // a quad: where it lands inside its clip
        int match = -1;          // the same op in the other frame
        bool kept = false;       // drawn as in the other frame: same op, same clip and stencil
        bool touched = false;    // a stencil push: some quad inside it is redrawn
        int placement = -1;      // a quad placed this frame: its entry in placements_
    };
    struct Frame {
        bool valid = false;
        std::vector<Op> ops;
        std::vector<Placed> placed;  // one for each op
    };

    // A sprite's scaled image, kept across frames: what decides its pixels, but where it lands.
    struct ScaledKey {
        const Texture2D* texture;
        uint64_t version;
        int sx0, sy0, sx1, sy1;
        Color3B color;
        uint8_t opacity;
        int32_t a, c, b, d;  // the map to texels, 16.16
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        std::size_t operator()(const ScaledKey& k) const;
    };
    // An image kept, or (without pixels) one asked for once and not made.
    struct Scaled {
        int32_t tx = 0, ty = 0;  // the map's translation for `at`
        Box at;
        uint64_t lastUse = 0;
        std::unique_ptr<uint32_t[]> pixels;
        std::size_t bytes = 0;  // of the buffer, which may be larger than the image
    };
    // Buffers of dropped images, for the next ones: a pulsing sprite makes and drops images all
    // the time, and fresh memory costs page faults each time.
    struct Spare {
        std::size_t bytes;
        std::unique_ptr<uint32_t[]> pixels;
    };
    static constexpr std::size_t kSpareBudget = 4u << 20;
    [[nodiscard]] Spare takeBuffer(std::size_t bytes);
    void giveBack(Scaled& s);
    // The kept image for `key` at `at`, made now when `mayMake`, or (with `notes`) when it was
    // asked for before and not made; `worth` says an image would pay for itself (the quad is mostly
    // drawn). A new image (`fresh`) holds no pixels yet: the caller draws the quad into it.
    Scaled* scaledImage(const ScaledKey& key, int32_t tx, int32_t ty, const Box& at, bool mayMake, bool worth,
                        bool notes, bool& fresh);
    bool dropOldestScaled();
    void dropStaleScaled();

    // The first quads of a frame, drawn alone and kept while they stay the same: a frame's damage
    // is copied from them and only the ops after them are drawn again. Made once they have stood
    // still for a few frames.
    struct Bottom {
        bool valid = false;
        Image image;
        std::vector<Op> ops;
        std::vector<uint8_t> filled;  // the tiles of the image drawn so far
        int frames = 0;               // frames served since made
        bool whole = false;           // every tile drawn
    };
    static constexpr int kBottomSteadyFrames = 3;
    // Frames after which kept layers that still stand are drawn wherever they are missing, at once.
    static constexpr int kBottomWholeFrames = 60;
    // Frames more layers must stand still before the kept ones are made again to hold them.
    static constexpr int kBottomGrowFrames = 30;
    // How many of next_'s first ops the kept bottom layers hold, after making or dropping them
    // and drawing them where the frame's changed tiles need them.
    std::size_t keepBottom();
    [[nodiscard]] int tileColumns() const { return (target_->width + kTile - 1) / kTile; }
    [[nodiscard]] int tileRows() const { return (target_->height + kTile - 1) / kTile; }

    void renderCached(Scene* scene);
    // Pairs the ops of next_ with the same ops of last_, in order; the first `repeated` of each
    // are known to be the same.
    void matchOps(std::size_t repeated);
    // Clips, stencils and footprints of next_'s ops, and which ops draw as last frame did.
    void placeOps();
    // Where a quad lands: its placement (trimmed quad, corners, box; `placed` false when it draws
    // nothing) and its footprint inside `clip`, which is returned.
    struct Placement {
        DrawQuad quad;
        Vec2 corners[4];
        Box box;
        bool placed = false;
    };
    Box footprint(const DrawQuad& quad, const Box& clip, Placement* placement = nullptr) const;
    [[nodiscard]] Box clipBoxOf(const Rect& rect, const Box& outer) const;
    void replay(Renderer& into, const std::vector<Op>& ops);
    // Draws next_'s ops [first, end) again inside damage_: ops that touch none of it are left out.
    void replayDamaged(bool wholeFrame, std::size_t first, std::size_t end);
    void redrawInside(std::size_t from, std::size_t to, bool wholeFrame, const Image* under);
    // damageRects_ and reach_ for `spots` (boxes that may overlap): disjoint boxes that hold them,
    // a row of tiles at a time, top-down.
    void coverSpots(const std::vector<pixman_box32_t>& spots);

    struct StencilLevel {
        std::vector<uint8_t> mask;  // one byte a pixel, rows of maskStride_ bytes: 255 shows
        pixman_image_t* image = nullptr;
        Box bounds;  // drawing outside it cannot show
    };

    void bindTarget();
    [[nodiscard]] Box targetBox() const { return {0, 0, target_->width, target_->height}; }
    [[nodiscard]] Box currentClip() const;
    void drawCoverage(const Vec2 corners[4], const Box& box);
    // Where a quad lands; without `trim`, by its whole rect, which needs no pixels.
    bool placeQuad(DrawQuad& quad, Vec2 corners[4], Box& box, bool trim = true) const;
    // Draws the part `box` of a quad that lands on `ref`.
    void drawQuadPart(const DrawQuad& quad, const Vec2 corners[4], const Box& ref, const Box& box);
    template <class Draw>
    void eachPart(const Box& box, Draw&& draw);
    template <class Draw>
    void eachDamaged(const Box& box, Draw&& draw) const;
    void blendGeneric(const BlendFunc& blend, const uint32_t* src, const uint8_t* coverage, const Box& box);
    SoftwareRenderer& stencilPainter();

    std::unique_ptr<Image> owned_;
    Image* target_ = nullptr;
    pixman_image_t* dest_ = nullptr;
    const uint32_t* boundPixels_ = nullptr;
    int boundWidth_ = 0, boundHeight_ = 0;

    std::vector<Box> clips_;
    std::vector<StencilLevel> stencils_;
    std::size_t stencilDepth_ = 0;  // levels in use; the rest are kept for reuse
    int maskStride_ = 0;

    // Draws with coverage only (every quad as an opaque shape): stencils whose threshold
    // takes their quads whole.
    bool coverageOnly_ = false;
    bool paintsStencil_ = false;
    Box dirty_;  // what has been drawn since the last clear of a stencil painter
    std::unique_ptr<SoftwareRenderer> stencilPainter_;

    std::vector<uint32_t> scratch_;
    FilterTables filterTables_;
    std::vector<uint8_t> coverage_;

    bool caching_ = true;
    bool inScene_ = false;
    Frame last_, next_;
    std::vector<Box> changed_;
    const std::vector<Box>* damage_ = nullptr;  // while replaying: draw only inside these
    Box reach_;                                 // and their bounding box
    bool insideDamage_ = false;                 // the quad drawn now lies wholly inside the damage
    // While replaying: pixman's drawing into the target is to be clipped to the damage, and
    // whether it is yet (damageRegion_ holds the damage then).
    bool clipsDamage_ = false, damageClipped_ = false;
    pixman_region32* damageRegion_ = nullptr;  // the replay's own, made by clipToDamage
    void clipToDamage();
    std::vector<Box> damageRects_;
    std::vector<uint64_t> nextHashes_, lastHashes_;  // matchOps' tables
    // The placements of next_'s quads found this frame, and the one the quad being replayed has.
    std::vector<Placement> placements_;
    const Placement* placedAhead_ = nullptr;
    std::vector<Box> spans_;                   // coverSpots' spans of each row of tiles
    std::vector<int> bandStart_, bandFill_;
    uint64_t frame_ = 0;
    uint64_t rendered_ = 0;
    std::unordered_map<ScaledKey, std::vector<Scaled>, ScaledKeyHash> scaled_;
    bool makesScaled_ = true;  // the quad drawn now may get a scaled image
    Bottom bottom_;
    std::size_t steadyBottom_ = 0;  // the first ops that were kept, last frame
    int steadyFrames_ = 0;          // frames in a row with that many
    std::size_t scaledBytes_ = 0;
    std::vector<Spare> spare_;  // oldest first
    std::size_t spareBytes_ = 0;

    const Texture2D* selfTexture_ = nullptr;
    const Texture2D* selfBefore_ = nullptr;
    Stats stats_;
};

}  // namespace engine
