#include "engine/render/SoftwareRenderer.h"

#include <pixman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/nodes/Scene.h"
#include "engine/textures/Texture2D.h"

namespace engine {

namespace {

// --- per-texture state ----------------------------------------------------------------------

// Kept in the texture's renderer slot: whether it is opaque (so pixman can copy instead of
// blend) and a few tinted copies (a tint must scale colour but not alpha, which no pixman
// mask does for every operator).
struct TextureState {
    uint64_t version = 0;
    bool opaque = false;
    SoftwareRenderer::Box visible;  // texels with any alpha
    struct Tint {
        Color3B color;
        uint64_t version = 0;
        uint64_t lastUse = 0;
        std::vector<uint32_t> pixels;
    };
    std::vector<Tint> tints;
    // Rects of the texture with a border of one texel copied from their edges, for resampling
    // without clamping each texel.
    struct Padded {
        SoftwareRenderer::Box rect;
        uint64_t version = 0;
        uint64_t lastUse = 0;
        std::vector<uint32_t> pixels;  // rows of rect.width() + 2
    };
    std::vector<Padded> padded;
    // Each row's runs of texels that are not all zero, as [start, end) pairs from runs[runAt[y]]
    // to runs[runAt[y + 1]]: what lies between them adds nothing under a bounded blend.
    // Found the second time an upright scale asks for them in one version: a render texture
    // drawn anew every frame is never scanned for them.
    std::vector<uint32_t> runAt;
    std::vector<uint16_t> runs;
    bool runsFound = false;
    int runsAsked = 0;
    uint64_t uses = 0;
};

constexpr std::size_t kMaxTints = 4;
constexpr std::size_t kMaxPadded = 4;
// Larger rects are clamped texel by texel at their edges rather than copied.
constexpr int kMaxPaddedTexels = 256 * 256;

// A row with more runs than this keeps one, from its first texel to its last.
constexpr std::size_t kMaxRunsPerRow = 8;

// Whether the runs are there (see TextureState).
bool findRuns(const Image& image, TextureState& state) {
    if (state.runsFound) return true;
    if (++state.runsAsked < 2) return false;
    state.runsFound = true;
    state.runAt.assign(static_cast<std::size_t>(image.height) + 1, 0);
    state.runs.clear();
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
        const std::size_t first = state.runs.size();
        for (int x = 0; x < image.width;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width && row[x] != 0) ++x;
            state.runs.push_back(uint16_t(start));
            state.runs.push_back(uint16_t(x));
        }
        if (state.runs.size() - first > 2 * kMaxRunsPerRow) {
            const uint16_t end = state.runs.back();
            state.runs.resize(first + 2);
            state.runs[first + 1] = end;
        }
        state.runAt[std::size_t(y) + 1] = uint32_t(state.runs.size());
    }
    return true;
}

TextureState& stateOf(const Texture2D* texture) {
    auto* state = static_cast<TextureState*>(texture->getRendererData());
    if (!state) {
        state = new TextureState();
        // The slot belongs to the renderer, even on a texture handed over as const.
        const_cast<Texture2D*>(texture)->setRendererData(
            state, [](void* p) { delete static_cast<TextureState*>(p); });
    }
    const Image& image = texture->getImage();
    if (state->version != texture->getVersion()) {
        state->version = texture->getVersion();
        bool opaque = true;
        int x0 = image.width, x1 = 0, y0 = image.height, y1 = 0;
        for (int y = 0; y < image.height; ++y) {
            const uint32_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
            int first = 0;
            while (first < image.width && alphaOf(row[first]) == 0) ++first;
            if (first == image.width) {
                opaque = false;
                continue;
            }
            int last = image.width - 1;
            while (alphaOf(row[last]) == 0) --last;
            if (opaque && (first > 0 || last < image.width - 1 ||
                           !std::all_of(row, row + image.width, [](uint32_t p) { return alphaOf(p) == 255; })))
                opaque = false;
            x0 = std::min(x0, first);
            x1 = std::max(x1, last + 1);
            y0 = std::min(y0, y);
            y1 = y + 1;
        }
        state->opaque = opaque;
        state->visible = SoftwareRenderer::Box{x0, y0, x1, y1}.intersect({0, 0, image.width, image.height});
        state->runsFound = false;
        state->runsAsked = 0;
    }
    ++state->uses;
    return *state;
}

// The slot of a texture's derived copies that `matches`, or else a new one (up to `most`) or the
// least recently used, handed to `claim` and marked as not made yet; either way marked as used now.
template <class Slot, class Matches, class Claim>
Slot* slotFor(std::vector<Slot>& slots, std::size_t most, uint64_t now, Matches matches, Claim claim) {
    Slot* slot = nullptr;
    for (Slot& s : slots)
        if (matches(s)) slot = &s;
    if (!slot) {
        if (slots.size() < most) {
            slot = &slots.emplace_back();
        } else {
            slot = &*std::min_element(slots.begin(), slots.end(),
                                      [](const Slot& a, const Slot& b) { return a.lastUse < b.lastUse; });
        }
        claim(*slot);
        slot->version = 0;
    }
    slot->lastUse = now;
    return slot;
}

const uint32_t* tintedPixels(const Texture2D* texture, TextureState& state, Color3B color) {
    const Image& image = texture->getImage();
    TextureState::Tint* slot = slotFor(
        state.tints, kMaxTints, state.uses, [&](const TextureState::Tint& t) { return t.color == color; },
        [&](TextureState::Tint& t) { t.color = color; });
    if (slot->version != state.version || slot->pixels.size() != image.pixels.size()) {
        slot->version = state.version;
        slot->pixels.resize(image.pixels.size());
        const unsigned r = color.r, g = color.g, b = color.b;
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            uint32_t p = image.pixels[i];
            slot->pixels[i] = packARGB(alphaOf(p), uint8_t((redOf(p) * r + 127) / 255),
                                       uint8_t((greenOf(p) * g + 127) / 255), uint8_t((blueOf(p) * b + 127) / 255));
        }
    }
    return slot->pixels.data();
}

// The texel at the rect's corner in a copy of the rect with its edges repeated once around it,
// rows of rect.width() + 2.
const uint32_t* paddedRect(const Texture2D* texture, TextureState& state, const SoftwareRenderer::Box& rect) {
    const Image& image = texture->getImage();
    TextureState::Padded* slot = slotFor(
        state.padded, kMaxPadded, state.uses, [&](const TextureState::Padded& p) { return p.rect == rect; },
        [&](TextureState::Padded& p) { p.rect = rect; });
    const int w = rect.width(), h = rect.height(), stride = w + 2;
    if (slot->version != state.version || slot->pixels.empty()) {
        slot->version = state.version;
        slot->pixels.resize(static_cast<std::size_t>(stride) * (h + 2));
        for (int y = -1; y <= h; ++y) {
            const std::size_t row = static_cast<std::size_t>(rect.y0 + std::clamp(y, 0, h - 1));
            const uint32_t* from = &image.pixels[row * image.width + rect.x0];
            uint32_t* to = &slot->pixels[static_cast<std::size_t>(y + 1) * stride];
            to[0] = from[0];
            std::copy(from, from + w, to + 1);
            to[w + 1] = from[w - 1];
        }
    }
    return slot->pixels.data() + stride + 1;
}

// --- blend functions ------------------------------------------------------------------------

// (src alpha, one) and (src alpha, one - src alpha): GL multiplies the premultiplied texel by
// its alpha once more. No pixman operator does that in one pass, but the source masked by its
// own alpha does it: added for the first, added after an erase by the source for the second.
bool weightsSourceByItsAlpha(BlendFactor src, BlendFactor dst) {
    return src == BlendFactor::SrcAlpha && (dst == BlendFactor::One || dst == BlendFactor::OneMinusSrcAlpha);
}

// Whether a transparent source leaves the destination as it is.
bool keepsDestinationUnderNothing(BlendFactor dst) {
    return dst == BlendFactor::One || dst == BlendFactor::OneMinusSrcAlpha || dst == BlendFactor::OneMinusSrcColor;
}

std::optional<pixman_op_t> pixmanOperator(BlendFactor src, BlendFactor dst) {
    using F = BlendFactor;
    struct Entry {
        F src, dst;
        pixman_op_t op;
    };
    static constexpr Entry table[] = {
        {F::One, F::OneMinusSrcAlpha, PIXMAN_OP_OVER},
        {F::One, F::One, PIXMAN_OP_ADD},
        {F::Zero, F::OneMinusSrcAlpha, PIXMAN_OP_OUT_REVERSE},
        {F::OneMinusDstAlpha, F::One, PIXMAN_OP_OVER_REVERSE},
        {F::DstAlpha, F::OneMinusSrcAlpha, PIXMAN_OP_ATOP},
        {F::OneMinusDstAlpha, F::OneMinusSrcAlpha, PIXMAN_OP_XOR},
        {F::One, F::Zero, PIXMAN_OP_SRC},
        {F::DstAlpha, F::Zero, PIXMAN_OP_IN},
        {F::OneMinusDstAlpha, F::Zero, PIXMAN_OP_OUT},
        {F::Zero, F::SrcAlpha, PIXMAN_OP_IN_REVERSE},
        {F::Zero, F::Zero, PIXMAN_OP_CLEAR},
    };
    for (const Entry& e : table)
        if (e.src == src && e.dst == dst) return e.op;
    return std::nullopt;
}

// One factor for one channel; `c` is the channel index (0 = alpha).
inline unsigned factorValue(BlendFactor f, const uint8_t s[4], const uint8_t d[4], int c) {
    switch (f) {
        case BlendFactor::Zero: return 0;
        case BlendFactor::One: return 255;
        case BlendFactor::SrcColor: return s[c];
        case BlendFactor::OneMinusSrcColor: return 255u - s[c];
        case BlendFactor::SrcAlpha: return s[0];
        case BlendFactor::OneMinusSrcAlpha: return 255u - s[0];
        case BlendFactor::DstAlpha: return d[0];
        case BlendFactor::OneMinusDstAlpha: return 255u - d[0];
        case BlendFactor::DstColor: return d[c];
        case BlendFactor::OneMinusDstColor: return 255u - d[c];
    }
    return 0;
}

inline void split(uint32_t p, uint8_t out[4]) {
    out[0] = alphaOf(p);
    out[1] = redOf(p);
    out[2] = greenOf(p);
    out[3] = blueOf(p);
}

inline unsigned mul255(unsigned a, unsigned b) {
    unsigned t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// --- geometry -------------------------------------------------------------------------------

struct Affine {
    double a, b, c, d, tx, ty;  // x' = a x + c y + tx, y' = b x + d y + ty
};

pixman_transform_t toPixman(const Affine& m) {
    pixman_transform_t t;
    t.matrix[0][0] = pixman_double_to_fixed(m.a);
    t.matrix[0][1] = pixman_double_to_fixed(m.c);
    t.matrix[0][2] = pixman_double_to_fixed(m.tx);
    t.matrix[1][0] = pixman_double_to_fixed(m.b);
    t.matrix[1][1] = pixman_double_to_fixed(m.d);
    t.matrix[1][2] = pixman_double_to_fixed(m.ty);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    return t;
}

bool near(double v, double target, double eps) { return std::fabs(v - target) <= eps; }

// Translations by whole or half pixels (centred sprites of odd size) are drawn unfiltered.
bool snapsToPixels(double t) {
    double f = t - std::floor(t);
    return f < 1e-3 || f > 1 - 1e-3 || near(f, 0.5, 1e-3);
}

// GL's fill rule in its own y-up space: a pixel is covered when its centre lies on or past the
// left / bottom edge and before the right / top one. Rows run top-down here, so a row is
// covered when its centre lies below the top edge and on or above the bottom one.
int firstColumn(double edge) { return int(std::ceil(edge - 0.5 - 1e-4)); }
int firstRow(double edge) { return int(std::floor(edge - 0.5 + 1e-4)) + 1; }

struct PixmanImage {
    pixman_image_t* image = nullptr;
    PixmanImage() = default;
    explicit PixmanImage(pixman_image_t* i) : image(i) {}
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    ~PixmanImage() {
        if (image) pixman_image_unref(image);
    }
};

// Narrows a quad to the texels that have alpha, with a texel of margin so that filtering at the
// edge is unchanged; false when nothing is left.
bool trimToVisible(DrawQuad& quad, const SoftwareRenderer::Box& visible) {
    if (visible.empty()) return false;
    const Rect& r = quad.rect;
    const float x0 = std::max(r.getMinX(), float(visible.x0 - 1)), x1 = std::min(r.getMaxX(), float(visible.x1 + 1));
    const float y0 = std::max(r.getMinY(), float(visible.y0 - 1)), y1 = std::min(r.getMaxY(), float(visible.y1 + 1));
    if (x1 <= x0 || y1 <= y0) return false;
    if (x0 == r.getMinX() && x1 == r.getMaxX() && y0 == r.getMinY() && y1 == r.getMaxY()) return true;
    // Quad space runs y up from the rect's bottom edge; flips mirror it.
    const float lx = quad.flipX ? r.getMaxX() - x1 : x0 - r.getMinX();
    const float ly = quad.flipY ? y0 - r.getMinY() : r.getMaxY() - y1;
    quad.transform = quad.transform * AffineTransform::translation(lx, ly);
    quad.rect = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

#if defined(__SSE2__)
// The four texels around a sample, weighted in 16-bit lanes with each channel of a left texel
// next to the same channel of its right neighbour.
using Texel = __m128i;  // one premultiplied pixel, a channel per 16-bit lane (b, g, r, a)

inline Texel bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t wx, uint32_t wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(tl)), _mm_cvtsi32_si128(int(tr))), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bl)), _mm_cvtsi32_si128(int(br))), zero);
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - wy))),
                              _mm_mullo_epi16(bottom, _mm_set1_epi16(short(wy))));
    v = _mm_srli_epi16(v, 8);
    v = _mm_madd_epi16(v, _mm_set1_epi32(int((wx << 16) | (256 - wx))));
    v = _mm_srli_epi32(v, 8);
    return _mm_packs_epi32(v, v);
}
#else
using Texel = uint32_t;

// Per-channel a + (b - a) * w / 256, two channels per multiply.
inline uint32_t lerpPixel(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0x00ff00ffu) * iw + (b & 0x00ff00ffu) * w) >> 8) & 0x00ff00ffu;
    const uint32_t ag = (((a >> 8) & 0x00ff00ffu) * iw + ((b >> 8) & 0x00ff00ffu) * w) & 0xff00ff00u;
    return rb | ag;
}

inline uint32_t bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t wx, uint32_t wy) {
    return lerpPixel(lerpPixel(tl, tr, wx), lerpPixel(bl, br, wx), wy);
}
#endif

#if defined(__SSE2__)
inline __m128i widen(uint32_t p) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p)), _mm_setzero_si128()); }
inline uint32_t narrow(__m128i v) { return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v))); }
// x / 255 rounded, for products of two bytes in 16-bit lanes.
inline __m128i div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
using Modulation = __m128i;
inline Modulation modulation(uint32_t by) { return widen(by); }
// Each channel times the same channel of the modulation / 255 (tint and opacity in one).
inline Texel modulate(Texel t, Modulation m) { return div255(_mm_mullo_epi16(t, m)); }
inline uint32_t toPixel(Texel t) { return narrow(t); }
// d * (1 - source alpha), widened.
inline __m128i underAlpha(uint32_t d, Texel s) {
    const __m128i alpha = _mm_shufflelo_epi16(s, 0xff);
    return div255(_mm_mullo_epi16(widen(d), _mm_sub_epi16(_mm_set1_epi16(255), alpha)));
}
inline uint32_t overPixel(Texel s, uint32_t d) { return narrow(_mm_add_epi16(s, underAlpha(d, s))); }
inline uint32_t erasePixel(Texel s, uint32_t d) { return narrow(underAlpha(d, s)); }
inline uint32_t addPixel(Texel s, uint32_t d) {
    return uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(int(d)), _mm_packus_epi16(s, s))));
}
// s * source alpha, every channel.
inline Texel byOwnAlpha(Texel s) { return div255(_mm_mullo_epi16(s, _mm_shufflelo_epi16(s, 0xff))); }
// GL's (src alpha, one - src alpha) and (src alpha, one) on a premultiplied source.
inline uint32_t overByAlphaPixel(Texel s, uint32_t d) {
    return narrow(_mm_add_epi16(byOwnAlpha(s), underAlpha(d, s)));
}
inline uint32_t addByAlphaPixel(Texel s, uint32_t d) { return addPixel(byOwnAlpha(s), d); }

#else
inline uint32_t scalePixel(uint32_t p, uint32_t s) {
    uint32_t rb = (p & 0x00ff00ffu) * s + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((p >> 8) & 0x00ff00ffu) * s + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

using Modulation = uint32_t;
inline Modulation modulation(uint32_t by) { return by; }
inline Texel modulate(Texel p, Modulation by) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t t = ((p >> shift) & 0xff) * ((by >> shift) & 0xff) + 128;
        out |= (((t + (t >> 8)) >> 8) & 0xff) << shift;
    }
    return out;
}
inline uint32_t toPixel(Texel t) { return t; }
inline uint32_t overPixel(Texel s, uint32_t d) { return s + scalePixel(d, 255 - alphaOf(s)); }
inline uint32_t erasePixel(Texel s, uint32_t d) { return scalePixel(d, 255 - alphaOf(s)); }
inline uint32_t addPixel(Texel s, uint32_t d) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t t = ((s >> shift) & 0xff) + ((d >> shift) & 0xff);
        out |= std::min(t, 255u) << shift;
    }
    return out;
}
inline uint32_t overByAlphaPixel(Texel s, uint32_t d) {
    return scalePixel(s, alphaOf(s)) + scalePixel(d, 255 - alphaOf(s));
}
inline uint32_t addByAlphaPixel(Texel s, uint32_t d) { return addPixel(scalePixel(s, alphaOf(s)), d); }
#endif

// Where a resampled pixel goes: blended straight into the target for the common blends, or
// kept in a scratch image for the stencil and GL-formula paths.
enum class Sink { Over, Add, Erase, OverByAlpha, AddByAlpha, Scratch };

std::optional<Sink> directSink(pixman_op_t op) {
    switch (op) {
        case PIXMAN_OP_OVER: return Sink::Over;
        case PIXMAN_OP_ADD: return Sink::Add;
        case PIXMAN_OP_OUT_REVERSE: return Sink::Erase;
        default: return std::nullopt;
    }
}

struct Resample {
    const uint32_t* pixels;  // the rect image
    int stride, width, height;
    Affine m;                // target pixels -> rect image
    double u0, u1, v0, v1;   // the quad in rect-image pixels
    bool wholeBox;           // an upright quad is its box, by GL's fill rule
    bool snap;               // whole- or half-pixel placement at unit scale: texels unfiltered
    uint32_t modulate;       // tint and opacity, 0xffffffff for none
    bool padded;             // the rect's edges are repeated once around it, outside `width` x `height`
};

// Resamples a quad under any affine map: bilinear, clamped at the rect's edges as GL clamps,
// only at the pixels whose centres the quad covers. `out` is the target (rows of `outStride`)
// at the box's corner; with Sink::Scratch the box is cleared first and `cover` (optional)
// gets 255 where the quad is. Rows start stepping at `ref`'s left edge whatever part `box`
// (inside it) asks for, so a part drawn alone has the pixels the whole would have.
#if defined(__x86_64__) && defined(__GNUC__)
// Code built for 256-bit vectors, used only where the processor has AVX2. Each 128-bit half does
// lane by lane what the one-pixel SSE2 code above does, so the bits come out the same.
#define FONDELIX_AVX2 __attribute__((target("avx2")))
// Each lane into [0, last].
FONDELIX_AVX2 inline __m128i clampLanes(__m128i x, __m128i last) {
    return _mm_min_epi32(_mm_max_epi32(x, _mm_setzero_si128()), last);
}

// What a quad's samplers of either width share: the rect, the steps along a row, and 32-bit
// lanes of `lanes` samples holding what all rows start from.
template <int lanes>
struct LaneVectors;
template <>
struct LaneVectors<4> {
    using V = __m128i;
    FONDELIX_AVX2 static V splat(int32_t x) { return _mm_set1_epi32(x); }
    FONDELIX_AVX2 static V steps(int64_t d) { return _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3), splat(int32_t(d))); }
};
template <>
struct LaneVectors<8> {
    using V = __m256i;
    FONDELIX_AVX2 static V splat(int32_t x) { return _mm256_set1_epi32(x); }
    FONDELIX_AVX2 static V steps(int64_t d) {
        return _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), splat(int32_t(d)));
    }
};

template <int lanes>
struct SamplerBase {
    using L = LaneVectors<lanes>;
    using V = typename L::V;
    FONDELIX_AVX2 SamplerBase(const uint32_t* pixels, int stride, int width, int height, int64_t du, int64_t dv,
                              bool modulated, bool padded)
        : pixels_(pixels),
          stride_(stride),
          du_(du),
          dv_(dv),
          modulated_(modulated),
          padded_(padded),
          inner_(width >= 2 && height >= 2),
          stepsU_(L::steps(du)),
          stepsV_(L::steps(dv)),
          nextU_(L::splat(int32_t(lanes * du))),
          nextV_(L::splat(int32_t(lanes * dv))),
          lastX_(L::splat(width - 1)),
          lastY_(L::splat(height - 1)),
          innerX_(L::splat(width - 2)),
          innerY_(L::splat(height - 2)),
          rowStride_(L::splat(stride)) {}

    // Whether `count` samples from (su, sv) stay near enough the rect for 32-bit lanes.
    [[nodiscard]] bool reachable(int64_t su, int64_t sv, int count) const {
        constexpr int64_t kReach = int64_t(1) << 30;
        auto near = [](int64_t x) { return x >= -kReach && x <= kReach; };
        return near(su) && near(sv) && near(su + du_ * count) && near(sv + dv_ * count);
    }

    const uint32_t* pixels_;
    int stride_;
    int64_t du_, dv_;
    bool modulated_, padded_, inner_;
    // Each lane's step from a row's first sample, one group's step, and the rect's limits.
    V stepsU_, stepsV_, nextU_, nextV_, lastX_, lastY_, innerX_, innerY_, rowStride_;
};

// A quad's rows four neighbouring samples at a time, lane by lane as the one-pixel code, their
// texels clamped at the rect's edges as it clamps them. What all rows share is set up once: a
// mote's rows are a few groups long. The last group of a row may be short: its lanes past the row
// are computed (clamped, so inside the image) but not written.
template <Sink sink>
class QuadSampler : SamplerBase<4> {
public:
    FONDELIX_AVX2 QuadSampler(const uint32_t* pixels, int stride, int width, int height, int64_t du, int64_t dv,
                              bool modulated, uint32_t modulate, bool padded)
        : SamplerBase(pixels, stride, width, height, du, dv, modulated, padded),
          by_(_mm256_cvtepu8_epi16(_mm_set1_epi32(int(modulate)))) {}

    // `count` samples from (su, sv) into dst. Returns the samples it did: all of them, or none
    // when the coordinates are too far from the rect for 32-bit lanes.
    FONDELIX_AVX2 int row(int64_t su, int64_t sv, int count, uint32_t* dst) const;

private:
    __m256i by_;
};

// x / 255 rounded, exactly as (x + 128 + ((x + 128) >> 8)) >> 8, for x up to 255 * 255.
FONDELIX_AVX2 inline __m256i div255x(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// a + ((b - a) w >> 8) in each 16-bit lane, for a and b in [0, 255] and `w128` 128 times an
// 8-bit weight: the multiply high of 2 (b - a) by 128 w gives that last term, floor and sign
// included. It is (a (256 - w) + b w) >> 8, the one-pixel code's weighting.
FONDELIX_AVX2 inline __m256i lerp16(__m256i a, __m256i b, __m256i w128) {
    return _mm256_add_epi16(a, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 1), w128));
}

template <Sink sink>
FONDELIX_AVX2 int QuadSampler<sink>::row(int64_t su, int64_t sv, int count, uint32_t* dst) const {
    if (!reachable(su, sv, count)) return 0;
    __m128i u = _mm_add_epi32(_mm_set1_epi32(int32_t(su)), stepsU_);
    __m128i v = _mm_add_epi32(_mm_set1_epi32(int32_t(sv)), stepsV_);
    const __m128i one = _mm_set1_epi32(1), border = _mm_set1_epi32(-1), weightBits = _mm_set1_epi32(0xff << 7);
    // Each sample's left texels beside each other, then its right ones: a texel per 32 bits.
    const __m256i sides = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    // A sample's weight over its four channels, samples 0, 1 | 2, 3.
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 8, 9, 8, 9, 8, 9, 8, 9, 12,
                                            13, 12, 13, 12, 13, 12, 13);
    const __m256i k255 = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
    const uint32_t* pixels = pixels_;
    const std::ptrdiff_t stride = stride_;
    auto pair = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    for (int done = 0; done < count; done += 4) {
        __m128i x = _mm_srai_epi32(u, 16), y = _mm_srai_epi32(v, 16);
        // Four samples' texels, the rows of each in `top` and `bottom`: samples 0, 1 in the low
        // half, 2, 3 in the high one, left texels then right ones.
        __m256i top, bottom;
        // Inside the rect but for its last row and column, no texel needs clamping. With a
        // border, a sample clamped to it reads the texels that clamping each texel would.
        bool direct = padded_;
        if (padded_) {
            x = _mm_min_epi32(_mm_max_epi32(x, border), lastX_);
            y = _mm_min_epi32(_mm_max_epi32(y, border), lastY_);
        } else {
            const __m128i in = _mm_and_si128(_mm_cmpeq_epi32(_mm_min_epu32(x, innerX_), x),
                                             _mm_cmpeq_epi32(_mm_min_epu32(y, innerY_), y));
            direct = inner_ && _mm_movemask_ps(_mm_castsi128_ps(in)) == 0xf;
        }
        if (direct) {
            const __m128i at = _mm_add_epi32(_mm_mullo_epi32(y, rowStride_), x);
            const uint32_t* p0 = pixels + _mm_cvtsi128_si32(at);
            const uint32_t* p1 = pixels + _mm_extract_epi32(at, 1);
            const uint32_t* p2 = pixels + _mm_extract_epi32(at, 2);
            const uint32_t* p3 = pixels + _mm_extract_epi32(at, 3);
            top = _mm256_set_m128i(_mm_unpacklo_epi32(pair(p2), pair(p3)), _mm_unpacklo_epi32(pair(p0), pair(p1)));
            bottom = _mm256_set_m128i(_mm_unpacklo_epi32(pair(p2 + stride), pair(p3 + stride)),
                                      _mm_unpacklo_epi32(pair(p0 + stride), pair(p1 + stride)));
        } else {
            // At the rect's edges (and past the end of a short group) the texels clamp, as GL clamps.
            const __m128i xa = clampLanes(x, lastX_), xb = clampLanes(_mm_add_epi32(x, one), lastX_);
            const __m128i ra = _mm_mullo_epi32(clampLanes(y, lastY_), rowStride_);
            const __m128i rb = _mm_mullo_epi32(clampLanes(_mm_add_epi32(y, one), lastY_), rowStride_);
            alignas(32) int32_t t[8], b[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(t),
                               _mm256_set_m128i(_mm_add_epi32(ra, xb), _mm_add_epi32(ra, xa)));
            _mm256_store_si256(reinterpret_cast<__m256i*>(b),
                               _mm256_set_m128i(_mm_add_epi32(rb, xb), _mm_add_epi32(rb, xa)));
            for (int k = 0; k < 8; ++k) {
                t[k] = int32_t(pixels[t[k]]);
                b[k] = int32_t(pixels[b[k]]);
            }
            top = _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(t)), sides);
            bottom = _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(b)), sides);
        }
        const __m128i gu = u, gv = v;
        u = _mm_add_epi32(u, nextU_);
        v = _mm_add_epi32(v, nextV_);
        // Transparent texels change nothing.
        if (_mm256_testz_si256(_mm256_or_si256(top, bottom), _mm256_or_si256(top, bottom))) continue;
        // Weights times 128, each sample's over its own lanes.
        const __m256i wy = _mm256_shuffle_epi8(
            _mm256_broadcastsi128_si256(_mm_and_si128(_mm_srli_epi32(gv, 1), weightBits)), spread);
        const __m256i wx = _mm256_shuffle_epi8(
            _mm256_broadcastsi128_si256(_mm_and_si128(_mm_srli_epi32(gu, 1), weightBits)), spread);
        // Rows first, then columns: a channel per 16-bit lane, samples 0, 1 | 2, 3.
        const __m256i left =
            lerp16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero), wy);
        const __m256i right =
            lerp16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero), wy);
        __m256i p = lerp16(left, right, wx);
        if (modulated_) p = div255x(_mm256_mullo_epi16(p, by_));
        const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xff), 0xff);
        uint32_t* d = dst + done;
        const bool whole = count - done >= 4;
        const __m128i written = _mm_cmpgt_epi32(_mm_set1_epi32(count - done), steps);
        int* at = reinterpret_cast<int*>(d);
        const __m128i was =
            whole ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)) : _mm_maskload_epi32(at, written);
        __m256i out;
        if constexpr (sink == Sink::Over || sink == Sink::OverByAlpha || sink == Sink::Erase) {
            const __m256i kept = div255x(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(was), _mm256_sub_epi16(k255, alpha)));
            if constexpr (sink == Sink::Over)
                out = _mm256_add_epi16(p, kept);
            else if constexpr (sink == Sink::OverByAlpha)
                out = _mm256_add_epi16(div255x(_mm256_mullo_epi16(p, alpha)), kept);
            else
                out = kept;
            out = _mm256_packus_epi16(out, out);
        } else {
            if constexpr (sink == Sink::AddByAlpha) p = div255x(_mm256_mullo_epi16(p, alpha));
            out = _mm256_packus_epi16(p, p);
        }
        __m128i packed = _mm256_castsi256_si128(_mm256_permute4x64_epi64(out, 0x08));
        if constexpr (sink == Sink::Add || sink == Sink::AddByAlpha) packed = _mm_adds_epu8(was, packed);
        if (whole)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), packed);
        else
            _mm_maskstore_epi32(at, written, packed);
    }
    return count;
}

// The same rows eight samples at a time in 512-bit registers, where the processor has them:
// samples 2j and 2j + 1 in 128-bit lane j, so that each lane does what a half does above.
#define FONDELIX_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
#if !defined(__clang__)
#pragma GCC diagnostic push
// GCC 12's 512-bit intrinsics pass an undefined vector through their masks, and say so.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
FONDELIX_AVX512 inline __m512i div255x(__m512i x) {
    return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}
FONDELIX_AVX512 inline __m512i lerp16(__m512i a, __m512i b, __m512i w128) {
    return _mm512_add_epi16(a, _mm512_mulhi_epi16(_mm512_slli_epi16(_mm512_sub_epi16(b, a), 1), w128));
}
FONDELIX_AVX512 inline __m256i clampLanes(__m256i x, __m256i last) {
    return _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), last);
}

// Four 128-bit lanes, q0 the lowest.
FONDELIX_AVX512 inline __m512i join(__m128i q0, __m128i q1, __m128i q2, __m128i q3) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_set_m128i(q1, q0)), _mm256_set_m128i(q3, q2), 1);
}

template <Sink sink>
class QuadSampler512 : SamplerBase<8> {
public:
    FONDELIX_AVX512 QuadSampler512(const uint32_t* pixels, int stride, int width, int height, int64_t du, int64_t dv,
                                   bool modulated, uint32_t modulate, bool padded)
        : SamplerBase(pixels, stride, width, height, du, dv, modulated, padded),
          by_(_mm512_cvtepu8_epi16(_mm256_set1_epi32(int(modulate)))) {}

    FONDELIX_AVX512 int row(int64_t su, int64_t sv, int count, uint32_t* dst) const;

private:
    __m512i by_;
};

template <Sink sink>
FONDELIX_AVX512 int QuadSampler512<sink>::row(int64_t su, int64_t sv, int count, uint32_t* dst) const {
    if (!reachable(su, sv, count)) return 0;
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(int32_t(su)), stepsU_);
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(int32_t(sv)), stepsV_);
    const __m256i one = _mm256_set1_epi32(1), border = _mm256_set1_epi32(-1);
    const __m256i weightBits = _mm256_set1_epi32(0xff << 7);
    // Lane j: samples 2j and 2j + 1, left texels then right ones.
    const __m512i sides = _mm512_setr_epi32(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    // A sample's weight (the low half of its 32 bits) over its four channels.
    const __m512i spread = _mm512_set_epi16(14, 14, 14, 14, 12, 12, 12, 12, 10, 10, 10, 10, 8, 8, 8, 8, 6, 6, 6, 6, 4,
                                            4, 4, 4, 2, 2, 2, 2, 0, 0, 0, 0);
    const __m512i k255 = _mm512_set1_epi16(255), zero = _mm512_setzero_si512();
    const uint32_t* pixels = pixels_;
    const std::ptrdiff_t stride = stride_;
    auto pair = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    auto lanePair = [&](const uint32_t* a, const uint32_t* b) { return _mm_unpacklo_epi32(pair(a), pair(b)); };
    for (int done = 0; done < count; done += 8) {
        __m256i x = _mm256_srai_epi32(u, 16), y = _mm256_srai_epi32(v, 16);
        __m512i top, bottom;
        bool direct = padded_;
        if (padded_) {
            x = _mm256_min_epi32(_mm256_max_epi32(x, border), lastX_);
            y = _mm256_min_epi32(_mm256_max_epi32(y, border), lastY_);
        } else {
            const __m256i in = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(x, innerX_), x),
                                                _mm256_cmpeq_epi32(_mm256_min_epu32(y, innerY_), y));
            direct = inner_ && _mm256_movemask_ps(_mm256_castsi256_ps(in)) == 0xff;
        }
        if (direct) {
            const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(y, rowStride_), x);
            const __m128i lo = _mm256_castsi256_si128(at), hi = _mm256_extracti128_si256(at, 1);
            const uint32_t* p[8] = {pixels + _mm_cvtsi128_si32(lo), pixels + _mm_extract_epi32(lo, 1),
                                    pixels + _mm_extract_epi32(lo, 2), pixels + _mm_extract_epi32(lo, 3),
                                    pixels + _mm_cvtsi128_si32(hi), pixels + _mm_extract_epi32(hi, 1),
                                    pixels + _mm_extract_epi32(hi, 2), pixels + _mm_extract_epi32(hi, 3)};
            top = join(lanePair(p[0], p[1]), lanePair(p[2], p[3]), lanePair(p[4], p[5]), lanePair(p[6], p[7]));
            bottom = join(lanePair(p[0] + stride, p[1] + stride), lanePair(p[2] + stride, p[3] + stride),
                          lanePair(p[4] + stride, p[5] + stride), lanePair(p[6] + stride, p[7] + stride));
        } else {
            // At the rect's edges (and past the end of a short group) the texels clamp.
            const __m256i xa = clampLanes(x, lastX_), xb = clampLanes(_mm256_add_epi32(x, one), lastX_);
            const __m256i ra = _mm256_mullo_epi32(clampLanes(y, lastY_), rowStride_);
            const __m256i rb = _mm256_mullo_epi32(clampLanes(_mm256_add_epi32(y, one), lastY_), rowStride_);
            alignas(64) int32_t t[16], b[16];
            _mm512_store_si512(t, _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_add_epi32(ra, xa)),
                                                     _mm256_add_epi32(ra, xb), 1));
            _mm512_store_si512(b, _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_add_epi32(rb, xa)),
                                                     _mm256_add_epi32(rb, xb), 1));
            for (int k = 0; k < 16; ++k) {
                t[k] = int32_t(pixels[t[k]]);
                b[k] = int32_t(pixels[b[k]]);
            }
            top = _mm512_permutexvar_epi32(sides, _mm512_load_si512(t));
            bottom = _mm512_permutexvar_epi32(sides, _mm512_load_si512(b));
        }
        const __m256i gu = u, gv = v;
        u = _mm256_add_epi32(u, nextU_);
        v = _mm256_add_epi32(v, nextV_);
        // Transparent texels change nothing.
        const __m512i any = _mm512_or_si512(top, bottom);
        if (_mm512_test_epi64_mask(any, any) == 0) continue;
        // Weights times 128, each sample's over its own lanes.
        const __m512i wy = _mm512_permutexvar_epi16(
            spread, _mm512_castsi256_si512(_mm256_and_si256(_mm256_srli_epi32(gv, 1), weightBits)));
        const __m512i wx = _mm512_permutexvar_epi16(
            spread, _mm512_castsi256_si512(_mm256_and_si256(_mm256_srli_epi32(gu, 1), weightBits)));
        const __m512i left = lerp16(_mm512_unpacklo_epi8(top, zero), _mm512_unpacklo_epi8(bottom, zero), wy);
        const __m512i right = lerp16(_mm512_unpackhi_epi8(top, zero), _mm512_unpackhi_epi8(bottom, zero), wy);
        __m512i p = lerp16(left, right, wx);
        if (modulated_) p = div255x(_mm512_mullo_epi16(p, by_));
        const __m512i alpha = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(p, 0xff), 0xff);
        uint32_t* d = dst + done;
        const bool whole = count - done >= 8;
        const __mmask8 written = whole ? __mmask8(0xff) : __mmask8((1u << (count - done)) - 1);
        const __m256i was = _mm256_maskz_loadu_epi32(written, d);
        __m512i out;
        if constexpr (sink == Sink::Over || sink == Sink::OverByAlpha || sink == Sink::Erase) {
            const __m512i kept = div255x(_mm512_mullo_epi16(_mm512_cvtepu8_epi16(was), _mm512_sub_epi16(k255, alpha)));
            if constexpr (sink == Sink::Over)
                out = _mm512_add_epi16(p, kept);
            else if constexpr (sink == Sink::OverByAlpha)
                out = _mm512_add_epi16(div255x(_mm512_mullo_epi16(p, alpha)), kept);
            else
                out = kept;
        } else {
            if constexpr (sink == Sink::AddByAlpha) p = div255x(_mm512_mullo_epi16(p, alpha));
            out = p;
        }
        __m256i packed = _mm512_cvtusepi16_epi8(out);
        if constexpr (sink == Sink::Add || sink == Sink::AddByAlpha) packed = _mm256_adds_epu8(was, packed);
        _mm256_mask_storeu_epi32(d, written, packed);
    }
    return count;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// What sampleRows steps its rows with: a QuadSampler where rows are blended several samples at a
// time, nothing otherwise.
struct NoSampler {
    NoSampler(const uint32_t*, int, int, int, int64_t, int64_t, bool, uint32_t, bool) {}
};
template <Sink sink, bool wide, bool widest>
using RowSampler =
    std::conditional_t<!wide || sink == Sink::Scratch, NoSampler,
                       std::conditional_t<widest, QuadSampler512<sink>, QuadSampler<sink>>>;

// An upright scale filtered as pixman filters it, bit for bit: 7-bit weights, the two rows of
// texels weighted first (exact in 16 bits), then each pair of columns, one truncation at the end,
// texels clamped at the rect's edges. Four target pixels at a time, in 256-bit registers.
struct UprightScale {
    const uint32_t* pixels;  // the rect image
    int stride, width, height;
    pixman_transform_t transform;  // target pixel centres to texels, as pixman is given it
    uint32_t opacity;              // 255 for none
    // The texture's runs of texels that are not clear (see TextureState), and the rect's corner
    // in it; without them every sample is taken.
    const uint32_t* runAt = nullptr;
    const uint16_t* runs = nullptr;
    int runX = 0, runY = 0;
};

// Only a scale without turning or mirroring, with rows and columns stepping by whole fixed-point
// units, keeps pixman's results when stepped here.
bool steppable(const pixman_transform_t& t) {
    return t.matrix[0][1] == 0 && t.matrix[1][0] == 0 && t.matrix[2][0] == 0 && t.matrix[2][1] == 0 &&
           t.matrix[2][2] == pixman_fixed_1 && t.matrix[0][0] > 0 && t.matrix[1][1] > 0;
}

// Target pixels [x0, x0 + columns) x [y0, y0 + rows) into `out` (rows of `outStride`): blended
// over what is there, or (`over` false) written as they are. Groups of samples whose texels are
// all clear are not taken (blended, they change nothing; written, they are clear).
template <bool over>
FONDELIX_AVX2 void scaleUpright(const UprightScale& s, int x0, int y0, int columns, int rows, uint32_t* out,
                                int outStride, SoftwareRenderer::FilterTables& tables) {
    if (columns <= 0 || rows <= 0 || s.width <= 0 || s.height <= 0) return;
    pixman_vector_t start{{pixman_int_to_fixed(x0) + pixman_fixed_1 / 2, pixman_int_to_fixed(y0) + pixman_fixed_1 / 2,
                           pixman_fixed_1}};
    pixman_transform_point_3d(&s.transform, &start);
    const int64_t u0 = int64_t(start.vector[0]) - pixman_fixed_1 / 2, v0 = int64_t(start.vector[1]) - pixman_fixed_1 / 2;
    const int64_t du = s.transform.matrix[0][0], dv = s.transform.matrix[1][1];
    const int width = s.width, height = s.height;

    // Each column's left texel (from -1, so that both texels of a pair are side by side in
    // `line`, the edges repeated) and its weights, in groups of four: columns 0 and 2 in one
    // register's halves, 1 and 3 in another's. A short last group repeats its last column.
    std::vector<int32_t>&at = tables.columns, &weights = tables.weights, &spans = tables.spans;
    std::vector<uint64_t>& line = tables.line;  // a texel's two rows weighted, a channel per 16 bits
    const int groups = (columns + 3) / 4;
    at.resize(static_cast<std::size_t>(groups) * 4);
    weights.resize(static_cast<std::size_t>(groups) * 16);
    auto texelOf = [&](int64_t u) { return int(std::clamp<int64_t>(u >> 16, -1, width - 1)); };
    for (int k = 0; k < groups * 4; ++k) {
        const int64_t u = u0 + du * std::min(k, columns - 1);
        at[std::size_t(k)] = texelOf(u) + 1;
        const int32_t wx = int32_t((u >> 9) & 0x7f), pair = (wx << 16) | (128 - wx);
        static constexpr int kSlot[4] = {0, 8, 4, 12};  // column k % 4 -> its four lanes
        int32_t* w = &weights[std::size_t(k / 4) * 16 + std::size_t(kSlot[k % 4])];
        w[0] = w[1] = w[2] = w[3] = pair;
    }
    line.resize(static_cast<std::size_t>(width) + 6);
    // The first column whose `at` is at least e, for each e in [0, width + 2].
    std::vector<int32_t>& from = tables.from;
    from.resize(static_cast<std::size_t>(width) + 3);
    for (int e = 0, k = 0; e <= width + 2; ++e) {
        while (k < columns && at[std::size_t(k)] < e) ++k;
        from[std::size_t(e)] = k;
    }
    const int32_t* firstFrom = from.data();

    const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                                10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i alphas = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                                            6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i k255 = _mm256_set1_epi16(255), k128 = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257);
    const bool faded = s.opacity != 255;
    const __m256i fade = _mm256_set1_epi16(short(s.opacity));
    auto lanes = [](int n) { return _mm_setr_epi32(-1, n > 1 ? -1 : 0, n > 2 ? -1 : 0, n > 3 ? -1 : 0); };
    const char* weighted = reinterpret_cast<const char*>(line.data());
    uint64_t* weightedRow = line.data();
    const int32_t* columnAt = at.data();
    const int32_t* columnWeights = weights.data();

    // The groups a row takes, as [first, end) pairs in `spans`: those whose columns sample a run of
    // either texel row (a sample reads its left texel and the next).
    auto takeSpans = [&](int a, int b) {
        spans.clear();
        if (!s.runAt) {
            spans.push_back(0);
            spans.push_back(groups);
            return;
        }
        const uint16_t *ra = s.runs + s.runAt[s.runY + a], *ea = s.runs + s.runAt[s.runY + a + 1];
        const uint16_t *rb = s.runs + s.runAt[s.runY + b], *eb = s.runs + s.runAt[s.runY + b + 1];
        while (ra != ea || rb != eb) {
            const uint16_t*& r = (rb == eb || (ra != ea && ra[0] <= rb[0])) ? ra : rb;
            const int r0 = std::max(int(r[0]) - s.runX, 0), r1 = std::min(int(r[1]) - s.runX, width);
            r += 2;
            if (r0 >= r1) continue;
            // Columns whose left texel lies in [r0 - 1, r1 - 1]: `at` holds texel + 1, never falling.
            const int k0 = firstFrom[r0], k1 = firstFrom[r1 + 1];
            if (k0 >= k1) continue;
            const int g0 = k0 / 4, g1 = (k1 + 3) / 4;
            if (!spans.empty() && g0 <= spans.back())
                spans.back() = std::max(spans.back(), g1);
            else {
                spans.push_back(g0);
                spans.push_back(g1);
            }
        }
    };
    auto clearColumns = [&](uint32_t* dst, int from, int to) {
        if constexpr (!over) {
            if (to > from) std::memset(dst + from, 0, static_cast<std::size_t>(to - from) * 4);
        }
    };

    int rowsAbove = -1, rowsBelow = -1, weightAbove = -1;
    for (int j = 0; j < rows; ++j) {
        const int64_t v = v0 + dv * j;
        const int y = int(std::clamp<int64_t>(v >> 16, -1, height - 1));
        const int a = std::max(y, 0), b = std::min(y + 1, height - 1), wy = int((v >> 9) & 0x7f);
        uint32_t* dst = out + static_cast<std::size_t>(j) * outStride;
        // The rows and weight of the row above again: the same groups, and `line` as it is.
        const bool again = a == rowsAbove && b == rowsBelow && wy == weightAbove;
        rowsAbove = a;
        rowsBelow = b;
        weightAbove = wy;
        if (!again) takeSpans(a, b);
        if (spans.empty()) {
            clearColumns(dst, 0, columns);
            continue;
        }
        if (!again) {
            // The texels each span's groups read, from its first group's left texel to its last
            // one's right: a ring's rows leave out its clear middle.
            const uint32_t* ra = s.pixels + static_cast<std::size_t>(a) * s.stride;
            const uint32_t* rb = s.pixels + static_cast<std::size_t>(b) * s.stride;
            const __m256i wa = _mm256_set1_epi16(short(128 - wy)), wb = _mm256_set1_epi16(short(wy));
            for (std::size_t r = 0; r < spans.size(); r += 2) {
                const int t0 = std::max(columnAt[std::size_t(spans[r]) * 4] - 1, 0);
                const int t1 = std::min(int(columnAt[std::size_t(spans[r + 1]) * 4 - 1]), width - 1);
                for (int t = t0; t <= t1; t += 4) {
                    const int n = std::min(4, width - t);
                    const __m128i pa = n == 4 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(ra + t))
                                              : _mm_maskload_epi32(reinterpret_cast<const int*>(ra + t), lanes(n));
                    const __m128i pb = n == 4 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb + t))
                                              : _mm_maskload_epi32(reinterpret_cast<const int*>(rb + t), lanes(n));
                    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(pa), wa),
                                                         _mm256_mullo_epi16(_mm256_cvtepu8_epi16(pb), wb));
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(weightedRow + t + 1), sum);
                }
            }
            // Texels -1 and `width` are the edges again; read only where the edge texels were
            // weighted above.
            weightedRow[0] = weightedRow[1];
            weightedRow[width + 1] = weightedRow[width];
        }
        int cleared = 0;  // columns before it are written (or cleared)
        for (std::size_t r = 0; r < spans.size(); r += 2) {
            clearColumns(dst, cleared, std::min(spans[r] * 4, columns));
            cleared = std::min(spans[r + 1] * 4, columns);
            for (int g = spans[r]; g < spans[r + 1]; ++g) {
                const int32_t* c = columnAt + std::size_t(g) * 4;
                auto pairOf = [&](int i) {
                    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(weighted + std::size_t(c[i]) * 8));
                };
                const int32_t* w = columnWeights + std::size_t(g) * 16;
                const int n = std::min(4, columns - 4 * g);
                uint32_t* d = dst + 4 * g;
                __m256i even = _mm256_inserti128_si256(_mm256_castsi128_si256(pairOf(0)), pairOf(2), 1);
                __m256i odd = _mm256_inserti128_si256(_mm256_castsi128_si256(pairOf(1)), pairOf(3), 1);
                if (_mm256_testz_si256(_mm256_or_si256(even, odd), _mm256_or_si256(even, odd))) {
                    // Clear texels: nothing to blend, or a clear group to write.
                    if constexpr (!over) clearColumns(d, 0, n);
                    continue;
                }
                even = _mm256_srli_epi32(
                    _mm256_madd_epi16(_mm256_shuffle_epi8(even, interleave),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w))),
                    14);
                odd = _mm256_srli_epi32(
                    _mm256_madd_epi16(_mm256_shuffle_epi8(odd, interleave),
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 8))),
                    14);
                __m256i src = _mm256_packs_epi32(even, odd);  // columns 0, 1 | 2, 3, a channel per 16 bits
                if (faded) src = _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(src, fade), k128), k257);
                if constexpr (over) {
                    const __m128i was = n == 4 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(d))
                                               : _mm_maskload_epi32(reinterpret_cast<const int*>(d), lanes(n));
                    const __m256i under = _mm256_sub_epi16(k255, _mm256_shuffle_epi8(src, alphas));
                    const __m256i kept = _mm256_mulhi_epu16(
                        _mm256_adds_epu16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(was), under), k128), k257);
                    src = _mm256_add_epi16(src, kept);
                }
                const __m256i packed = _mm256_packus_epi16(src, src);
                const __m128i four = _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
                if (n == 4)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), four);
                else
                    _mm_maskstore_epi32(reinterpret_cast<int*>(d), lanes(n), four);
            }
        }
        clearColumns(dst, cleared, columns);
    }
}

bool wideVectors = [] {
    __builtin_cpu_init();  // this runs before the library's own constructors may have
    return __builtin_cpu_supports("avx2") != 0;
}();
bool hasWidestVectors() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
}
bool widestVectors = hasWidestVectors();
#endif

// std::floor and std::ceil: inside code built for 256-bit vectors (`rounds`) a rounding
// instruction; otherwise without a call into the maths library (the baseline instruction set has
// no rounding instruction), the same for every value the rows take.
template <bool rounds>
inline double floorOf(double x) {
    if constexpr (rounds) return std::floor(x);
    if (!(std::fabs(x) < 4.5e15)) return std::floor(x);
    const double t = double(int64_t(x));
    return t > x ? t - 1 : t;
}
template <bool rounds>
inline double ceilOf(double x) {
    if constexpr (rounds) return std::ceil(x);
    if (!(std::fabs(x) < 4.5e15)) return std::ceil(x);
    const double t = double(int64_t(x));
    return t < x ? t + 1 : t;
}

// Where a row of a resampled quad starts: its first and last covered columns, and the first
// sample in 16.16.
struct RowStart {
    int i0 = 0, i1 = 0;
    int64_t su = 0, sv = 0;
};

#if defined(__x86_64__) && defined(__GNUC__)
// Narrows [lo, hi) to the columns whose `start + i * step` lies in [min, max), four rows at once,
// with the comparisons and the order of operations of the one-row code.
FONDELIX_AVX2 inline void limitRows(__m256d start, double step, double min, double max, __m256d& lo, __m256d& hi) {
    if (std::fabs(step) < 1e-12) {
        const __m256d out = _mm256_or_pd(_mm256_cmp_pd(start, _mm256_set1_pd(min), _CMP_LT_OQ),
                                         _mm256_cmp_pd(start, _mm256_set1_pd(max), _CMP_GE_OQ));
        hi = _mm256_blendv_pd(hi, lo, out);
        return;
    }
    const __m256d s = _mm256_set1_pd(step);
    __m256d a = _mm256_div_pd(_mm256_sub_pd(_mm256_set1_pd(min), start), s);
    __m256d b = _mm256_div_pd(_mm256_sub_pd(_mm256_set1_pd(max), start), s);
    if (step < 0) std::swap(a, b);
    lo = _mm256_max_pd(a, lo);  // std::max(lo, a)
    hi = _mm256_min_pd(b, hi);  // std::min(hi, b)
}

// floor((start + step * first - 0.5) * 65536 + 0.5): the first sample of four rows in 16.16.
FONDELIX_AVX2 inline __m256d fixedRows(__m256d start, double step, __m256d first) {
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d x = _mm256_sub_pd(_mm256_add_pd(start, _mm256_mul_pd(_mm256_set1_pd(step), first)), half);
    return _mm256_round_pd(_mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(65536.0)), half),
                           _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// The starts of four rows from `firstRow` on, the same values the one-row code finds.
FONDELIX_AVX2 inline void rowStarts(const Resample& r, int bw, double xc, int firstRow, RowStart out[4]) {
    const __m128i rows = _mm_add_epi32(_mm_set1_epi32(firstRow), _mm_setr_epi32(0, 1, 2, 3));
    const __m256d yc = _mm256_add_pd(_mm256_cvtepi32_pd(rows), _mm256_set1_pd(0.5));
    // a xc + c yc + tx, in that order.
    const __m256d u = _mm256_add_pd(
        _mm256_add_pd(_mm256_set1_pd(r.m.a * xc), _mm256_mul_pd(_mm256_set1_pd(r.m.c), yc)), _mm256_set1_pd(r.m.tx));
    const __m256d v = _mm256_add_pd(
        _mm256_add_pd(_mm256_set1_pd(r.m.b * xc), _mm256_mul_pd(_mm256_set1_pd(r.m.d), yc)), _mm256_set1_pd(r.m.ty));
    __m256d lo = _mm256_setzero_pd(), hi = _mm256_set1_pd(double(bw));
    if (!r.wholeBox) {
        limitRows(u, r.m.a, r.u0, r.u1, lo, hi);
        limitRows(v, r.m.b, r.v0, r.v1, lo, hi);
    }
    constexpr int up = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;
    const __m256d eps = _mm256_set1_pd(1e-9);
    const __m128i i0 =
        _mm256_cvttpd_epi32(_mm256_max_pd(_mm256_round_pd(_mm256_sub_pd(lo, eps), up), _mm256_setzero_pd()));
    const __m128i i1 = _mm256_cvttpd_epi32(
        _mm256_min_pd(_mm256_round_pd(_mm256_sub_pd(hi, eps), up), _mm256_set1_pd(double(bw))));
    const __m256d first = _mm256_cvtepi32_pd(i0);
    alignas(32) double su[4], sv[4];
    alignas(16) int a[4], b[4];
    _mm256_store_pd(su, fixedRows(u, r.m.a, first));
    _mm256_store_pd(sv, fixedRows(v, r.m.b, first));
    _mm_store_si128(reinterpret_cast<__m128i*>(a), i0);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), i1);
    for (int k = 0; k < 4; ++k) out[k] = {a[k], b[k], int64_t(su[k]), int64_t(sv[k])};
}
#endif

// The rows of sampleAffine, built three times: for any processor, and (`wide`) inside code built
// for 256-bit vectors, four pixels at a time, or (`widest`) for 512-bit ones, eight.
template <Sink sink, bool wide, bool widest = false>
[[gnu::always_inline]] inline void sampleRows(const Resample& r, const SoftwareRenderer::Box& ref,
                                              const SoftwareRenderer::Box& box, uint32_t* out, int outStride,
                                              uint8_t* cover) {
    const int bw = ref.width(), c0 = box.x0 - ref.x0, c1 = box.x1 - ref.x0;
    const int width = r.width, height = r.height, stride = r.stride;
    const uint32_t* pixels = r.pixels;
    const bool modulated = r.modulate != 0xffffffffu;
    const Modulation by = modulation(r.modulate);
    // 16.16 fixed point, texel centres at whole numbers.
    auto fixed = [](double x) { return int64_t(floorOf<wide>(x * 65536.0 + 0.5)); };
    const int64_t stepU = fixed(r.m.a), stepV = fixed(r.m.b);
    // Samples on texel boundaries take the texel a mirror image of the unflipped placement
    // would (below): whole texels, so the steps are too.
    const int64_t du = r.snap ? (r.m.a > 0 ? 65536 : -65536) : stepU, dv = r.snap ? 0 : stepV;
    // Found for a block of rows before any of them is drawn: rows a few samples long would
    // otherwise wait on each fourth row's arithmetic in turn.
    constexpr int kBlock = 32;
    [[maybe_unused]] RowStart starts[kBlock];
#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__)
    [[maybe_unused]] const RowSampler<sink, wide, widest> sampler(pixels, stride, width, height, du, dv,
                                                                  modulated, r.modulate, r.padded);
#endif
    for (int j = 0; j < box.height(); ++j) {
        uint32_t* dst = out + static_cast<std::size_t>(j) * outStride;
        if constexpr (sink == Sink::Scratch) std::fill(dst, dst + box.width(), 0u);
        const double yc = box.y0 + j + 0.5, xc = ref.x0 + 0.5;
        RowStart start;
#if defined(__x86_64__) && defined(__GNUC__)
        if constexpr (wide) {
            if (!r.snap) {
                if (j % kBlock == 0)
                    for (int k = 0; k < kBlock && j + k < box.height(); k += 4)
                        rowStarts(r, bw, xc, box.y0 + j + k, starts + k);
                start = starts[j % kBlock];
            }
        }
#endif
        const double u = r.m.a * xc + r.m.c * yc + r.m.tx, v = r.m.b * xc + r.m.d * yc + r.m.ty;
        if (!wide || r.snap) {
            // Columns whose centre maps inside the quad: lo <= i < hi for both coordinates.
            double lo = 0, hi = bw;
            auto limit = [&](double start, double step, double min, double max) {
                if (std::fabs(step) < 1e-12) {
                    if (start < min || start >= max) hi = lo;
                    return;
                }
                double a = (min - start) / step, b = (max - start) / step;
                if (step < 0) std::swap(a, b);
                lo = std::max(lo, a);
                hi = std::min(hi, b);
            };
            if (!r.wholeBox) {
                limit(u, r.m.a, r.u0, r.u1);
                limit(v, r.m.b, r.v0, r.v1);
            }
            start.i0 = int(std::max(0.0, ceilOf<wide>(lo - 1e-9)));
            start.i1 = int(std::min(double(bw), ceilOf<wide>(hi - 1e-9)));
            start.su = fixed(u + r.m.a * start.i0 - 0.5);
            start.sv = fixed(v + r.m.b * start.i0 - 0.5);
        }
        int i0 = start.i0, i1 = start.i1;
        if (std::max(i0, c0) >= std::min(i1, c1)) continue;
        int64_t su = start.su, sv = start.sv;
        if (r.snap) {
            // Columns round half up going right, rows half down going down.
            auto halfUp = [](double x) { return floorOf<wide>(x + 0.5 + 1e-3); };
            auto halfDown = [](double x) { return ceilOf<wide>(x - 0.5 - 1e-3); };
            const double x = u + r.m.a * i0 - 0.5, y = v - 0.5;
            su = int64_t(r.m.a > 0 ? halfUp(x) : halfDown(x)) * 65536;
            sv = int64_t(r.m.d > 0 ? halfDown(y) : halfUp(y)) * 65536;
        }
        if (i0 < c0) {
            su += du * (c0 - i0);
            sv += dv * (c0 - i0);
            i0 = c0;
        }
        i1 = std::min(i1, c1);
        if (cover) {
            uint8_t* row = cover + static_cast<std::size_t>(j) * box.width();
            std::fill(row + (i0 - c0), row + (i1 - c0), 255);
        }

        auto put = [&](int column, Texel p) {
            const int i = column - c0;
            if (modulated) p = modulate(p, by);
            if constexpr (sink == Sink::Scratch) {
                dst[i] = toPixel(p);
            } else if constexpr (sink == Sink::Over) {
                dst[i] = overPixel(p, dst[i]);
            } else if constexpr (sink == Sink::Add) {
                dst[i] = addPixel(p, dst[i]);
            } else if constexpr (sink == Sink::OverByAlpha) {
                dst[i] = overByAlphaPixel(p, dst[i]);
            } else if constexpr (sink == Sink::AddByAlpha) {
                dst[i] = addByAlphaPixel(p, dst[i]);
            } else {
                dst[i] = erasePixel(p, dst[i]);
            }
        };
        auto inside = [&](int64_t fu, int64_t fv) {
            return (fu >> 16) >= 0 && (fu >> 16) < width - 1 && (fv >> 16) >= 0 && (fv >> 16) < height - 1;
        };
        auto clamped = [&](int i, int64_t fu, int64_t fv) {
            const int x = int(fu >> 16), y = int(fv >> 16);
            const int xa = std::clamp(x, 0, width - 1), xb = std::clamp(x + 1, 0, width - 1);
            const uint32_t* ra = pixels + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * stride;
            const uint32_t* rb = pixels + static_cast<std::size_t>(std::clamp(y + 1, 0, height - 1)) * stride;
            // A clear edge, as particles and cut-outs have, changes nothing.
            if ((ra[xa] | ra[xb] | rb[xa] | rb[xb]) == 0) return;
            put(i, bilinear(ra[xa], ra[xb], rb[xa], rb[xb], uint32_t(fu >> 8) & 0xff, uint32_t(fv >> 8) & 0xff));
        };
#if defined(__x86_64__) && defined(__GNUC__) && defined(__SSE2__)
        if constexpr (sink != Sink::Scratch && wide) {
            // The whole row several samples at a time (one at a time far from the rect).
            const int done = sampler.row(su, sv, i1 - i0, dst + (i0 - c0));
            su += du * done;
            sv += dv * done;
            for (int i = i0 + done; i < i1; ++i, su += du, sv += dv) clamped(i, su, sv);
            continue;
        }
#endif
        // Samples near the rect's edges clamp; along a row they sit at the two ends of the
        // span, and the middle needs no clamping.
        int a = i0;
        while (a < i1 && !inside(su, sv)) {
            clamped(a++, su, sv);
            su += du;
            sv += dv;
        }
        int b = i1;
        int64_t eu = su + du * (b - 1 - a), ev = sv + dv * (b - 1 - a);
        while (b > a && !inside(eu, ev)) {
            clamped(--b, eu, ev);
            eu -= du;
            ev -= dv;
        }
        int i = a;
        for (; i < b; ++i, su += du, sv += dv) {
            const uint32_t* ra = pixels + static_cast<std::size_t>(sv >> 16) * stride + (su >> 16);
            const uint32_t* rb = ra + stride;
            // Transparent texels change nothing (scratch rows start transparent): cut-out
            // images and particles are full of them.
            if ((ra[0] | ra[1] | rb[0] | rb[1]) == 0) continue;
            put(i, bilinear(ra[0], ra[1], rb[0], rb[1], uint32_t(su >> 8) & 0xff, uint32_t(sv >> 8) & 0xff));
        }
    }
}

template <Sink sink>
void sampleAffine(const Resample& r, const SoftwareRenderer::Box& ref, const SoftwareRenderer::Box& box, uint32_t* out,
                  int outStride, uint8_t* cover) {
    sampleRows<sink, false>(r, ref, box, out, outStride, cover);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <Sink sink>
FONDELIX_AVX2 void sampleAffineWide(const Resample& r, const SoftwareRenderer::Box& ref,
                                    const SoftwareRenderer::Box& box, uint32_t* out, int outStride, uint8_t* cover) {
    sampleRows<sink, true>(r, ref, box, out, outStride, cover);
}
template <Sink sink>
FONDELIX_AVX512 void sampleAffineWidest(const Resample& r, const SoftwareRenderer::Box& ref,
                                        const SoftwareRenderer::Box& box, uint32_t* out, int outStride,
                                        uint8_t* cover) {
    sampleRows<sink, true, true>(r, ref, box, out, outStride, cover);
}
#endif

// Resamples a quad under any affine map (see sampleRows), several pixels at a time where the
// processor can.
template <Sink sink>
void resampleInto(const Resample& r, const SoftwareRenderer::Box& ref, const SoftwareRenderer::Box& box, uint32_t* out,
              int outStride, uint8_t* cover) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (wideVectors && widestVectors && sink != Sink::Scratch)
        return sampleAffineWidest<sink>(r, ref, box, out, outStride, cover);
    if (wideVectors) return sampleAffineWide<sink>(r, ref, box, out, outStride, cover);
#endif
    sampleAffine<sink>(r, ref, box, out, outStride, cover);
}

// The damage is mostly short runs (a particle's width), copied here without a call each: whole
// vectors, the last one overlapping the one before rather than a tail of single pixels.
template <class Move>
[[gnu::always_inline]] inline void copyRows(uint32_t* to, const uint32_t* from, std::size_t stride, int width,
                                            int rows, int lanes, Move&& move) {
    for (int y = 0; y < rows; ++y, to += stride, from += stride) {
        if (width > 256) {
            std::memcpy(to, from, static_cast<std::size_t>(width) * 4);
        } else if (width >= lanes) {
            for (int i = 0; i + lanes < width; i += lanes) move(to + i, from + i);
            move(to + width - lanes, from + width - lanes);
        } else {
            for (int i = 0; i < width; ++i) to[i] = from[i];
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
struct Move8 {  // a lambda would not be built for 256-bit vectors
    FONDELIX_AVX2 void operator()(uint32_t* t, const uint32_t* f) const {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f)));
    }
};
FONDELIX_AVX2 void copyBoxWide(uint32_t* to, const uint32_t* from, std::size_t stride, int width, int rows) {
    copyRows(to, from, stride, width, rows, 8, Move8{});
}

// `rows` rows of `width` premultiplied pixels of `from` over `to`, rounded as pixman's OVER
// rounds: to + from (255 - alpha) / 255, saturated.
FONDELIX_AVX2 void overRows(uint32_t* to, std::size_t toStride, const uint32_t* from, std::size_t fromStride, int width,
                            int rows) {
    const __m256i alphas = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                                            6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i k255 = _mm256_set1_epi16(255), k128 = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257);
    for (int y = 0; y < rows; ++y, to += toStride, from += fromStride)
        for (int x = 0; x < width; x += 4) {
            const int n = std::min(4, width - x);
            const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3));
            int* d = reinterpret_cast<int*>(to + x);
            const int* f = reinterpret_cast<const int*>(from + x);
            const __m128i s =
                n == 4 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(f)) : _mm_maskload_epi32(f, lanes);
            const __m128i was =
                n == 4 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)) : _mm_maskload_epi32(d, lanes);
            const __m256i src = _mm256_cvtepu8_epi16(s);
            const __m256i under = _mm256_sub_epi16(k255, _mm256_shuffle_epi8(src, alphas));
            const __m256i kept = _mm256_mulhi_epu16(
                _mm256_adds_epu16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(was), under), k128), k257);
            const __m256i out = _mm256_add_epi16(src, kept);
            const __m128i four = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(out, out), 0x08));
            if (n == 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), four);
            else
                _mm_maskstore_epi32(d, lanes, four);
        }
}
#endif

// `b` of `from` onto `to`, both the same size.
void copyBox(Image& to, const Image& from, const SoftwareRenderer::Box& b) {
    const std::size_t stride = static_cast<std::size_t>(to.width);
    uint32_t* t = &to.pixels[static_cast<std::size_t>(b.y0) * stride + b.x0];
    const uint32_t* f = &from.pixels[static_cast<std::size_t>(b.y0) * stride + b.x0];
#if defined(__x86_64__) && defined(__GNUC__)
    if (wideVectors) return copyBoxWide(t, f, stride, b.width(), b.height());
#endif
#if defined(__SSE2__)
    copyRows(t, f, stride, b.width(), b.height(), 4, [](uint32_t* d, const uint32_t* s) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    });
#else
    copyRows(t, f, stride, b.width(), b.height(), 1, [](uint32_t* d, const uint32_t* s) { *d = *s; });
#endif
}

pixman_image_t* createSolid(uint8_t alpha, bool white) {
    const uint16_t a = uint16_t(alpha * 257), c = white ? a : 0;
    pixman_color_t color{c, c, c, a};
    return pixman_image_create_solid_fill(&color);
}

}  // namespace

// --- boxes ----------------------------------------------------------------------------------

// --- set-up ---------------------------------------------------------------------------------

SoftwareRenderer::SoftwareRenderer(int width, int height) : owned_(std::make_unique<Image>()) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        log("SoftwareRenderer: size %dx%d is not drawable; using 1x1", width, height);
        width = height = 1;
    }
    owned_->width = width;
    owned_->height = height;
    owned_->pixels.assign(static_cast<std::size_t>(width) * height, 0);
    target_ = owned_.get();
    bindTarget();
}

SoftwareRenderer::SoftwareRenderer(Image& target) : target_(&target) { bindTarget(); }

SoftwareRenderer::~SoftwareRenderer() {
    for (StencilLevel& level : stencils_)
        if (level.image) pixman_image_unref(level.image);
    if (dest_) pixman_image_unref(dest_);
}

// Render textures own their image: re-wrap it whenever its storage moved.
void SoftwareRenderer::bindTarget() {
    if (dest_ && boundPixels_ == target_->pixels.data() && boundWidth_ == target_->width &&
        boundHeight_ == target_->height)
        return;
    if (dest_) pixman_image_unref(dest_);
    dest_ = nullptr;
    for (StencilLevel& level : stencils_) {
        if (level.image) pixman_image_unref(level.image);
        level.image = nullptr;
        level.mask.clear();
    }
    boundPixels_ = target_->pixels.data();
    boundWidth_ = target_->width;
    boundHeight_ = target_->height;
    maskStride_ = (target_->width + 3) & ~3;
    if (target_->empty() || target_->pixels.size() != static_cast<std::size_t>(target_->width) * target_->height)
        return;
    dest_ = pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, target_->width, target_->height,
                                              target_->pixels.data(), target_->width * 4);
}

void SoftwareRenderer::clear(uint32_t premultipliedArgb) {
    last_.valid = false;
    if (target_->empty()) return;
    if (!pixman_fill(target_->pixels.data(), target_->width, 32, 0, 0, target_->width, target_->height,
                     premultipliedArgb))
        std::fill(target_->pixels.begin(), target_->pixels.end(), premultipliedArgb);
    dirty_ = {};
}

void SoftwareRenderer::renderScene(Scene* scene) {
    ++rendered_;
    clips_.clear();
    stencilDepth_ = 0;
    if (caching_) {
        renderCached(scene);
    } else {
        clear(packARGB(255, 0, 0, 0));
        if (scene) scene->visit(*this, AffineTransform::IDENTITY);
        changed_.assign(1, targetBox());
    }
    clips_.clear();
    stencilDepth_ = 0;
}

bool SoftwareRenderer::setWideVectors(bool on) {
#if defined(__x86_64__) && defined(__GNUC__)
    wideVectors = on && __builtin_cpu_supports("avx2");
    return wideVectors;
#else
    (void)on;
    return false;
#endif
}

bool SoftwareRenderer::setWidestVectors(bool on) {
#if defined(__x86_64__) && defined(__GNUC__)
    widestVectors = on && hasWidestVectors();
    return widestVectors;
#else
    (void)on;
    return false;
#endif
}

void SoftwareRenderer::setCaching(bool on) {
    caching_ = on;
    last_ = {};
    next_ = {};
    bottom_ = {};
    scaled_.clear();
    scaledBytes_ = 0;
    spare_.clear();
    spareBytes_ = 0;
}

// --- frames kept --------------------------------------------------------------------------

namespace {
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameQuad(const DrawQuad& a, const DrawQuad& b) {
    return a.texture == b.texture && sameBits(a.rect, b.rect) && sameBits(a.transform, b.transform) &&
           a.color == b.color && a.opacity == b.opacity && a.blend == b.blend && a.flipX == b.flipX &&
           a.flipY == b.flipY;
}
}  // namespace

bool SoftwareRenderer::Op::operator==(const Op& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case Kind::Quad: return version == o.version && sameQuad(quad, o.quad);
        case Kind::PushClip: return sameBits(clip, o.clip);
        case Kind::PushStencil: return sameBits(threshold, o.threshold) && inverted == o.inverted && inner == o.inner;
        case Kind::PopClip:
        case Kind::PopStencil: return true;
    }
    return false;
}

// Keeps a frame's drawing calls instead of drawing them. Given the last frame's, it only counts
// the calls that repeat them from the start, and copies those in at the first that differs: a
// frame like the last costs no copy.
class SoftwareRenderer::Recorder final : public Renderer {
public:
    explicit Recorder(std::vector<Op>& ops, const std::vector<Op>* last = nullptr) : ops_(ops), last_(last) {}
    void drawQuad(const DrawQuad& quad) override {
        const uint64_t version = quad.texture ? quad.texture->getVersion() : 0;
        if (last_) {
            if (repeated_ < last_->size()) {
                const Op& was = (*last_)[repeated_];
                if (was.kind == Op::Kind::Quad && was.version == version && sameQuad(was.quad, quad)) {
                    ++repeated_;
                    return;
                }
            }
            differ();
        }
        ops_.emplace_back(quad, version);
    }
    void pushClipRect(const Rect& rect) override {
        Op op(Op::Kind::PushClip);
        op.clip = rect;
        add(std::move(op));
    }
    void popClip() override { add(Op(Op::Kind::PopClip)); }
    void pushStencil(const std::function<void(Renderer&)>& drawStencil, float alphaThreshold, bool inverted) override {
        Op op;
        op.kind = Op::Kind::PushStencil;
        op.threshold = alphaThreshold;
        op.inverted = inverted;
        Recorder inner(op.inner);
        if (drawStencil) drawStencil(inner);
        add(std::move(op));
    }
    void popStencil() override { add(Op(Op::Kind::PopStencil)); }
    // How many calls from the start were the last frame's, as they were.
    [[nodiscard]] std::size_t repeated() const { return repeated_; }
    // Whether the frame drew exactly what the last one did; otherwise the ops hold the frame.
    bool finish() {
        if (!last_) return false;
        if (repeated_ == last_->size()) return true;
        differ();
        return false;
    }

private:
    void add(Op&& op) {
        if (last_) {
            if (repeated_ < last_->size() && (*last_)[repeated_] == op) {
                ++repeated_;
                return;
            }
            differ();
        }
        ops_.push_back(std::move(op));
    }
    void differ() {
        ops_.assign(last_->begin(), last_->begin() + std::ptrdiff_t(repeated_));
        last_ = nullptr;
    }

    std::vector<Op>& ops_;
    const std::vector<Op>* last_;
    std::size_t repeated_ = 0;
};

void SoftwareRenderer::replay(Renderer& into, const std::vector<Op>& ops) {
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::Kind::Quad: into.drawQuad(op.quad); break;
            case Op::Kind::PushClip: into.pushClipRect(op.clip); break;
            case Op::Kind::PopClip: into.popClip(); break;
            case Op::Kind::PushStencil:
                into.pushStencil([this, &op](Renderer& painter) { replay(painter, op.inner); }, op.threshold,
                                 op.inverted);
                break;
            case Op::Kind::PopStencil: into.popStencil(); break;
        }
    }
}

SoftwareRenderer::Box SoftwareRenderer::footprint(const DrawQuad& drawn, const Box& clip,
                                                  Placement* placement) const {
    Placement own;
    Placement& p = placement ? *placement : own;
    p.quad = drawn;
    p.placed = false;
    // A quad off its clip needs no pixels, so it is not trimmed to them either.
    if (drawn.texture && !drawn.texture->isDecoded()) {
        if (!placeQuad(p.quad, p.corners, p.box, false) || p.box.intersect(clip).empty()) return {};
        p.quad = drawn;
    }
    if (!placeQuad(p.quad, p.corners, p.box)) return {};
    p.placed = true;
    return p.box.intersect(clip);
}

namespace {
uint64_t mixed(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull; }
uint64_t bitsOf(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
}  // namespace

uint64_t SoftwareRenderer::Op::hash() const {
    uint64_t h = mixed(0xcbf29ce484222325ull, uint64_t(kind));
    auto two = [&](float x, float y) { h = mixed(h, bitsOf(x) | bitsOf(y) << 32); };
    switch (kind) {
        case Kind::Quad: {
            const DrawQuad& q = quad;
            h = mixed(h, reinterpret_cast<uintptr_t>(q.texture) ^ version << 48 ^ version);
            two(q.rect.origin.x, q.rect.origin.y);
            two(q.rect.size.width, q.rect.size.height);
            two(q.transform.a, q.transform.b);
            two(q.transform.c, q.transform.d);
            two(q.transform.tx, q.transform.ty);
            return mixed(h, uint64_t(q.color.r) | uint64_t(q.color.g) << 8 | uint64_t(q.color.b) << 16 |
                                uint64_t(q.opacity) << 24 | uint64_t(q.blend.src) << 32 | uint64_t(q.blend.dst) << 40 |
                                uint64_t(q.flipX) << 48 | uint64_t(q.flipY) << 49);
        }
        case Kind::PushClip:
            two(clip.origin.x, clip.origin.y);
            two(clip.size.width, clip.size.height);
            return h;
        case Kind::PushStencil:
            h = mixed(mixed(h, bitsOf(threshold)), uint64_t(inverted));
            for (const Op& o : inner) h = mixed(h, o.hash());
            return h;
        case Kind::PopClip:
        case Kind::PopStencil: return h;
    }
    return h;
}

// Greedy, in order: an op that differs is looked for a little further on either side, so that
// ops added or removed (a particle born, a sprite shown) leave the ones after them paired.
void SoftwareRenderer::matchOps(std::size_t repeated) {
    std::vector<Placed>&a = next_.placed, &b = last_.placed;
    const std::vector<Op>&x = next_.ops, &y = last_.ops;
    for (Placed& p : b) p.match = -1;
    // The ops the recorder found repeated pair as they stand; nothing before them is looked at again.
    repeated = std::min({repeated, x.size(), y.size()});
    for (std::size_t k = 0; k < repeated; ++k) {
        a[k].match = int(k);
        b[k].match = int(k);
    }
    // In order, ops are compared as they are; hashes are taken only for the look-ahead.
    auto hashOf = [](const Op& op, Placed& p) {
        if (!p.hashed) {
            p.hash = op.hash();
            p.hashed = true;
        }
        return p.hash;
    };
    auto same = [&](std::size_t i, std::size_t j) { return hashOf(x[i], a[i]) == hashOf(y[j], b[j]) && x[i] == y[j]; };
    // Each frame's hashes in a small open table, made at the first difference: an op whose hash
    // the other frame has nowhere cannot turn up by looking ahead, and most ops that differ have
    // simply changed (a drifting particle).
    bool tabled = false;
    auto table = [&](std::vector<uint64_t>& t, const std::vector<Op>& ops, std::vector<Placed>& places) {
        std::size_t size = 16;
        while (size < 2 * (ops.size() - repeated)) size *= 2;
        t.assign(size, 0);
        for (std::size_t k = repeated; k < ops.size(); ++k) {
            const uint64_t h = hashOf(ops[k], places[k]) | 1;
            std::size_t at = std::size_t(h >> 7) & (size - 1);
            while (t[at] != 0 && t[at] != h) at = (at + 1) & (size - 1);
            t[at] = h;
        }
    };
    auto has = [](const std::vector<uint64_t>& t, uint64_t hash) {
        const uint64_t h = hash | 1;
        for (std::size_t at = std::size_t(h >> 7) & (t.size() - 1);; at = (at + 1) & (t.size() - 1)) {
            if (t[at] == h) return true;
            if (t[at] == 0) return false;
        }
    };
    constexpr std::size_t kLook = 48;
    std::size_t i = repeated, j = repeated;
    while (i < x.size() && j < y.size()) {
        if (x[i] == y[j]) {
            a[i].match = int(j);
            b[j].match = int(i);
            ++i;
            ++j;
            continue;
        }
        if (!tabled) {
            table(nextHashes_, x, a);
            table(lastHashes_, y, b);
            tabled = true;
        }
        std::size_t added = 0, removed = 0;
        const bool lastAhead = has(nextHashes_, hashOf(y[j], b[j])), nextAhead = has(lastHashes_, hashOf(x[i], a[i]));
        for (std::size_t k = 1; lastAhead && k <= kLook && i + k < x.size() && !added; ++k)
            if (same(i + k, j)) added = k;
        for (std::size_t k = 1; nextAhead && k <= kLook && j + k < y.size() && !removed; ++k)
            if (same(i, j + k)) removed = k;
        if (added && (!removed || added <= removed)) {
            i += added;
        } else if (removed) {
            j += removed;
        } else {
            ++i;
            ++j;
        }
    }
}

// An op is kept when last frame drew the same op through the same clip and a kept stencil:
// it draws the same pixels in the same place. Footprints of kept quads are last frame's.
void SoftwareRenderer::placeOps() {
    std::vector<Placed>& placed = next_.placed;
    const std::vector<Op>& ops = next_.ops;
    std::vector<Box> clips{targetBox()};
    std::vector<int> stencils;
    std::vector<std::size_t> clipDepth;  // of each open stencil, at its push
    std::vector<std::size_t> fresh;      // quads whose footprint is not known
    for (std::size_t i = 0; i < ops.size(); ++i) {
        Placed& p = placed[i];
        p.clip = clips.back();
        p.stencil = stencils.empty() ? -1 : stencils.back();
        p.end = -1;
        p.kept = false;
        p.touched = false;
        if (p.match >= 0) {
            const Placed& q = last_.placed[std::size_t(p.match)];
            const bool sameStencil = p.stencil < 0 ? q.stencil < 0
                                                   : placed[std::size_t(p.stencil)].kept &&
                                                         placed[std::size_t(p.stencil)].match == q.stencil;
            p.kept = p.clip == q.clip && sameStencil;
        }
        const Op& op = ops[i];
        switch (op.kind) {
            case Op::Kind::Quad:
                if (p.match >= 0 && p.clip == last_.placed[std::size_t(p.match)].clip)
                    p.footprint = last_.placed[std::size_t(p.match)].footprint;
                else
                    fresh.push_back(i);
                break;
            case Op::Kind::PushClip: clips.push_back(clipBoxOf(op.clip, clips.back())); break;
            case Op::Kind::PopClip:
                if (clips.size() > 1) clips.pop_back();
                break;
            case Op::Kind::PushStencil:
                stencils.push_back(int(i));
                clipDepth.push_back(clips.size());
                break;
            case Op::Kind::PopStencil:
                if (stencils.empty()) break;
                // Only a push whose pop closes the clips opened since can be left out whole.
                if (clipDepth.back() == clips.size()) placed[std::size_t(stencils.back())].end = int(i);
                stencils.pop_back();
                clipDepth.pop_back();
                break;
        }
    }
    if (fresh.empty()) return;
    // What the new quads show is decoded together, before any of them is placed.
    std::vector<const Texture2D*> shown;
    for (std::size_t i : fresh) {
        const DrawQuad& q = ops[i].quad;
        if (!q.texture || q.texture->isDecoded()) continue;
        DrawQuad rough = q;
        Vec2 corners[4];
        Box box;
        if (placeQuad(rough, corners, box, false) && !box.intersect(placed[i].clip).empty()) shown.push_back(q.texture);
    }
    Texture2D::decodeAll(shown);
    // Kept for the replay, which would place the same quads again.
    placements_.resize(fresh.size());
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        Placed& p = placed[fresh[k]];
        p.footprint = footprint(ops[fresh[k]].quad, p.clip, &placements_[k]);
        p.placement = int(k);
    }
}

// --- scaled images ------------------------------------------------------------------------

std::size_t SoftwareRenderer::ScaledKeyHash::operator()(const ScaledKey& k) const {
    uint64_t h = reinterpret_cast<uintptr_t>(k.texture) * 0x9e3779b97f4a7c15ull;
    for (int64_t v : {int64_t(k.version), int64_t(k.sx0), int64_t(k.sy0), int64_t(k.sx1), int64_t(k.sy1),
                      int64_t(k.color.r << 16 | k.color.g << 8 | k.color.b), int64_t(k.opacity), int64_t(k.a),
                      int64_t(k.c), int64_t(k.b), int64_t(k.d)})
        h = (h ^ uint64_t(v)) * 0x100000001b3ull;
    return std::size_t(h);
}

// pixman maps a target pixel centre p to texels by M p in 16.16 fixed point, exactly. A quad
// moved by whole pixels (k, j) with a translation of exactly t - M (k, j) samples every pixel
// as before, so the image kept at the old place is the new one moved.
SoftwareRenderer::Scaled* SoftwareRenderer::scaledImage(const ScaledKey& key, int32_t tx, int32_t ty,
                                                        const Box& at, bool mayMake, bool worth, bool notes,
                                                        bool& fresh) {
    fresh = false;
    auto found = scaled_.find(key);
    if (found == scaled_.end() && !worth) return nullptr;
    std::vector<Scaled>& kept = found != scaled_.end() ? found->second : scaled_[key];
    Scaled* seen = nullptr;
    for (Scaled& s : kept) {
        if (s.at.width() != at.width() || s.at.height() != at.height()) continue;
        const int64_t k = at.x0 - s.at.x0, j = at.y0 - s.at.y0;
        if (int64_t(tx) == int64_t(s.tx) - int64_t(key.a) * k - int64_t(key.c) * j &&
            int64_t(ty) == int64_t(s.ty) - int64_t(key.b) * k - int64_t(key.d) * j) {
            s.lastUse = frame_;
            if (s.pixels) {
                ++stats_.scaledReused;
                return &s;
            }
            seen = &s;
            break;
        }
    }
    const std::size_t bytes = static_cast<std::size_t>(at.width()) * at.height() * 4;
    if (!worth || bytes > kScaledBudget / 4) return nullptr;
    if (!mayMake && !seen) {
        // A quad that changes from frame to frame is drawn without an image; one drawn the same
        // way again before long (a sprite that pulses, or runs the same path over and over) gets
        // one then, where drawing it costs enough. What it looked like is noted here, without pixels.
        if (!notes) return nullptr;
        Scaled& note = kept.emplace_back();
        note.tx = tx;
        note.ty = ty;
        note.at = at;
        note.lastUse = frame_;
        return nullptr;
    }
    Spare buffer = takeBuffer(bytes);
    if (seen) {
        // Making room may drop other images, never the entry being filled: take it out first.
        Scaled filling = std::move(*seen);
        kept.erase(kept.begin() + (seen - kept.data()));
        while (scaledBytes_ + buffer.bytes > kScaledBudget && dropOldestScaled()) {
        }
        std::vector<Scaled>& list = scaled_[key];
        seen = &list.emplace_back(std::move(filling));
    } else {
        while (scaledBytes_ + buffer.bytes > kScaledBudget && dropOldestScaled()) {
        }
        seen = &scaled_[key].emplace_back();
        seen->tx = tx;
        seen->ty = ty;
        seen->lastUse = frame_;
    }
    ++stats_.scaledMade;
    Scaled& s = *seen;
    s.at = at;
    s.tx = tx;
    s.ty = ty;
    s.pixels = std::move(buffer.pixels);
    s.bytes = buffer.bytes;
    scaledBytes_ += s.bytes;
    fresh = true;
    return &s;
}

SoftwareRenderer::Spare SoftwareRenderer::takeBuffer(std::size_t bytes) {
    // The smallest spare that holds the image without wasting more than it.
    auto best = spare_.end();
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if (it->bytes >= bytes && it->bytes <= 2 * bytes && (best == spare_.end() || it->bytes < best->bytes))
            best = it;
    if (best == spare_.end()) return {bytes, std::unique_ptr<uint32_t[]>(new uint32_t[bytes / 4])};
    Spare taken = std::move(*best);
    spare_.erase(best);
    spareBytes_ -= taken.bytes;
    return taken;
}

void SoftwareRenderer::giveBack(Scaled& s) {
    scaledBytes_ -= s.bytes;
    if (!s.pixels || s.bytes > kSpareBudget) return;
    spareBytes_ += s.bytes;
    spare_.push_back({s.bytes, std::move(s.pixels)});
    s.bytes = 0;
    while (spareBytes_ > kSpareBudget) {
        spareBytes_ -= spare_.front().bytes;
        spare_.erase(spare_.begin());
    }
}

bool SoftwareRenderer::dropOldestScaled() {
    std::vector<Scaled>* oldestList = nullptr;
    std::size_t oldest = 0;
    for (auto& [key, list] : scaled_)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].pixels && (!oldestList || list[i].lastUse < (*oldestList)[oldest].lastUse)) {
                oldestList = &list;
                oldest = i;
            }
    if (!oldestList) return false;
    giveBack((*oldestList)[oldest]);
    oldestList->erase(oldestList->begin() + std::ptrdiff_t(oldest));
    return true;
}

// Images not drawn for a while go: those of a texture that is gone or changed among them, as
// versions are never reused.
void SoftwareRenderer::dropStaleScaled() {
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        std::vector<Scaled>& list = it->second;
        std::erase_if(list, [&](Scaled& s) {
            if (frame_ - s.lastUse <= kScaledFrames) return false;
            giveBack(s);
            return true;
        });
        it = list.empty() ? scaled_.erase(it) : std::next(it);
    }
}

void SoftwareRenderer::renderCached(Scene* scene) {
    bindTarget();
    next_.ops.clear();
    Recorder recorder(next_.ops, last_.valid ? &last_.ops : nullptr);
    if (scene) scene->visit(recorder, AffineTransform::IDENTITY);
    if (recorder.finish()) {
        // The same drawing of the same textures: the surface already shows it.
        changed_.clear();
        return;
    }
    next_.placed.assign(next_.ops.size(), {});
    ++frame_;
    if (last_.valid) matchOps(recorder.repeated());
    placeOps();

    // What may show differently: where the quads that changed, came or went land, now or before.
    std::vector<pixman_box32_t> spots;
    if (!last_.valid) {
        spots.push_back({0, 0, target_->width, target_->height});
    } else {
        auto spot = [&](const Box& f) {
            if (!f.empty()) spots.push_back({f.x0, f.y0, f.x1, f.y1});
        };
        for (std::size_t i = 0; i < next_.ops.size(); ++i)
            if (next_.ops[i].kind == Op::Kind::Quad && !next_.placed[i].kept) spot(next_.placed[i].footprint);
        for (std::size_t j = 0; j < last_.ops.size(); ++j) {
            const Placed& q = last_.placed[j];
            if (last_.ops[j].kind == Op::Kind::Quad && (q.match < 0 || !next_.placed[std::size_t(q.match)].kept))
                spot(q.footprint);
        }
    }

    // The tiles those touch, as boxes for whoever shows the surface: runs along each row of
    // tiles, merged with the run below when equal. The damage that covers the spots lies in rows
    // of tiles, sorted along each, so the runs are its boxes widened to whole tiles.
    changed_.clear();
    auto tileRun = [&](int tx0, int ty0, int tx1, int ty1) {
        stats_.tilesRedrawn += uint64_t(tx1 - tx0 + 1) * uint64_t(ty1 - ty0 + 1);
        return Box{tx0 * kTile, ty0 * kTile, (tx1 + 1) * kTile, (ty1 + 1) * kTile}.intersect(targetBox());
    };
    if (!spots.empty()) coverSpots(spots);
    if (spots.size() == 1) {
        // The damage is that spot, whatever rows of tiles it spans.
        const Box& d = damageRects_.front();
        changed_.push_back(tileRun(d.x0 / kTile, d.y0 / kTile, (d.x1 - 1) / kTile, (d.y1 - 1) / kTile));
    } else if (!spots.empty()) {
        std::vector<std::size_t> open, stillOpen;  // boxes of changed_ that end at the row above
        int rowAbove = -2;
        for (std::size_t i = 0; i < damageRects_.size();) {
            const int ty = damageRects_[i].y0 / kTile;
            if (ty != rowAbove + 1) open.clear();
            rowAbove = ty;
            stillOpen.clear();
            auto inRow = [&](std::size_t k) { return k < damageRects_.size() && damageRects_[k].y0 / kTile == ty; };
            while (inRow(i)) {
                const int tx0 = damageRects_[i].x0 / kTile;
                int tx1 = (damageRects_[i].x1 - 1) / kTile;
                for (++i; inRow(i) && damageRects_[i].x0 / kTile <= tx1 + 1; ++i)
                    tx1 = std::max(tx1, (damageRects_[i].x1 - 1) / kTile);
                const Box run = tileRun(tx0, ty, tx1, ty);
                auto above = std::find_if(open.begin(), open.end(), [&](std::size_t k) {
                    return changed_[k].x0 == run.x0 && changed_[k].x1 == run.x1;
                });
                if (above != open.end()) {
                    changed_[*above].y1 = run.y1;
                    stillOpen.push_back(*above);
                } else {
                    changed_.push_back(run);
                    stillOpen.push_back(changed_.size() - 1);
                }
            }
            open.swap(stillOpen);
        }
    }

    // A whole frame says nothing of what stood still.
    if (!last_.valid) steadyFrames_ = 0;
    if (!spots.empty()) {
        const std::size_t bottom = last_.valid ? keepBottom() : 0;
        redrawInside(bottom, next_.ops.size(), !last_.valid, bottom > 0 ? &bottom_.image : nullptr);
        if (bottom > 0) ++stats_.bottomCopied;
    }
    std::swap(last_, next_);
    last_.valid = true;
    dropStaleScaled();
}

// Inside the damage (coverSpots), next_'s ops [from, to) are drawn again over what `under` holds
// there, or over black. Only about the spots is drawn again, not their whole tiles: the rest
// would come out as it is.
void SoftwareRenderer::redrawInside(std::size_t from, std::size_t to, bool wholeFrame, const Image* under) {

    if (under) {
        for (const Box& b : damageRects_) copyBox(*target_, *under, b);
    } else {
        // Under an opaque backdrop drawn first, whatever was there never shows: no clear.
        Box backdrop;
        const auto first = std::find_if(next_.placed.begin(), next_.placed.end(), [&](const Placed& p) {
            return next_.ops[std::size_t(&p - next_.placed.data())].kind == Op::Kind::Quad && !p.footprint.empty();
        });
        if (first != next_.placed.end()) {
            const DrawQuad& q = next_.ops[std::size_t(first - next_.placed.begin())].quad;
            const bool upright = std::fabs(q.transform.b) < 1e-6f && std::fabs(q.transform.c) < 1e-6f &&
                                 q.transform.a > 0 && q.transform.d > 0 && !q.flipX && !q.flipY;
            const bool replaces = q.blend == BlendFunc{BlendFactor::One, BlendFactor::OneMinusSrcAlpha} ||
                                  q.blend == BlendFunc{BlendFactor::One, BlendFactor::Zero};
            if (first->clip == targetBox() && first->stencil < 0 && upright && replaces && q.opacity == 255 &&
                q.color == Color3B::WHITE && stateOf(q.texture).opaque)
                backdrop = first->footprint;
        }
        for (const Box& b : damageRects_)
            if (!(b.intersect(backdrop) == b))
                pixman_fill(target_->pixels.data(), target_->width, 32, b.x0, b.y0, b.width(), b.height(),
                            packARGB(255, 0, 0, 0));
    }
    damage_ = &damageRects_;
    inScene_ = true;
    replayDamaged(wholeFrame, from, to);
    inScene_ = false;
    makesScaled_ = true;
    damage_ = nullptr;
    clips_.clear();
    stencilDepth_ = 0;
}

void SoftwareRenderer::coverSpots(const std::vector<pixman_box32_t>& spots) {
    damageRects_.clear();
    reach_ = {};
    for (const pixman_box32_t& b : spots) reach_ = reach_.unite({b.x1, b.y1, b.x2, b.y2});
    if (spots.size() == 1) {
        damageRects_.push_back(reach_);
        return;
    }
    // The spots' spans in each row of tiles, sorted by row (counting) and then by x.
    const int rows = tileRows();
    bandStart_.assign(static_cast<std::size_t>(rows) + 1, 0);
    for (const pixman_box32_t& b : spots)
        for (int ty = b.y1 / kTile; ty <= (b.y2 - 1) / kTile; ++ty) ++bandStart_[std::size_t(ty) + 1];
    for (int ty = 0; ty < rows; ++ty) bandStart_[std::size_t(ty) + 1] += bandStart_[std::size_t(ty)];
    spans_.resize(std::size_t(bandStart_.back()));
    std::vector<int>& next = bandFill_;
    next.assign(bandStart_.begin(), bandStart_.end() - 1);
    for (const pixman_box32_t& b : spots)
        for (int ty = b.y1 / kTile; ty <= (b.y2 - 1) / kTile; ++ty)
            spans_[std::size_t(next[std::size_t(ty)]++)] = {b.x1, std::max(b.y1, ty * kTile), b.x2,
                                                           std::min(b.y2, (ty + 1) * kTile)};
    for (int ty = 0; ty < rows; ++ty) {
        const auto first = spans_.begin() + bandStart_[std::size_t(ty)];
        const auto end = spans_.begin() + bandStart_[std::size_t(ty) + 1];
        if (first == end) continue;
        std::sort(first, end, [](const Box& a, const Box& b) { return a.x0 < b.x0; });
        int y0 = first->y0, y1 = first->y1;
        for (auto it = first; it != end; ++it) {
            y0 = std::min(y0, it->y0);
            y1 = std::max(y1, it->y1);
        }
        const std::size_t band = damageRects_.size();
        for (auto it = first; it != end; ++it) {
            if (damageRects_.size() > band && it->x0 <= damageRects_.back().x1)
                damageRects_.back().x1 = std::max(damageRects_.back().x1, it->x1);
            else
                damageRects_.push_back({it->x0, y0, it->x1, y1});
        }
    }
}

std::size_t SoftwareRenderer::keepBottom() {
    const std::vector<Op>& ops = next_.ops;
    std::size_t steady = 0;
    while (steady < ops.size() && ops[steady].kind == Op::Kind::Quad && next_.placed[steady].kept) ++steady;
    steadyFrames_ = steady == steadyBottom_ ? steadyFrames_ + 1 : 0;
    steadyBottom_ = steady;
    Image& image = bottom_.image;
    const bool sized = image.width == target_->width && image.height == target_->height;
    if (bottom_.valid && (!sized || bottom_.ops.size() > steady ||
                          !std::equal(bottom_.ops.begin(), bottom_.ops.end(), ops.begin())))
        bottom_.valid = false;
    // Layers that have just come to rest, or more of them than those kept, after a while longer.
    const bool grows = bottom_.valid && steady > bottom_.ops.size() && steadyFrames_ >= kBottomGrowFrames;
    if (steady > 0 && (grows || (!bottom_.valid && steadyFrames_ >= kBottomSteadyFrames))) {
        ++stats_.bottomMade;
        if (!sized) {
            image.width = target_->width;
            image.height = target_->height;
            image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
        }
        bottom_.ops.assign(ops.begin(), ops.begin() + std::ptrdiff_t(steady));
        bottom_.filled.assign(static_cast<std::size_t>(tileColumns()) * tileRows(), 0);
        bottom_.valid = true;
        bottom_.frames = 0;
        bottom_.whole = false;
    }
    if (!bottom_.valid) return 0;
    if (bottom_.whole) return bottom_.ops.size();

    // The layers are drawn into their image only where a frame needs them (its changed tiles),
    // a tile at a time, until they have lasted a while: then wherever they are still missing,
    // which costs less than a little every frame for as long as they last.
    std::vector<pixman_box32_t> missing;
    const int columns = tileColumns();
    // The tiles of row `ty` in [tx0, tx1] not drawn yet, in runs, now counted as drawn.
    auto claim = [&](int ty, int tx0, int tx1) {
        uint8_t* row = &bottom_.filled[static_cast<std::size_t>(ty) * columns];
        for (int tx = tx0; tx <= tx1;) {
            if (row[tx]) {
                ++tx;
                continue;
            }
            const int start = tx;
            for (; tx <= tx1 && !row[tx]; ++tx) row[tx] = 1;
            missing.push_back({start * kTile, ty * kTile, std::min(tx * kTile, target_->width),
                               std::min((ty + 1) * kTile, target_->height)});
        }
    };
    if (++bottom_.frames >= kBottomWholeFrames) {
        for (int ty = 0; ty < tileRows(); ++ty) claim(ty, 0, columns - 1);
        bottom_.whole = true;
    } else {
        for (const Box& b : changed_)
            for (int ty = b.y0 / kTile; ty <= (b.y1 - 1) / kTile; ++ty) claim(ty, b.x0 / kTile, (b.x1 - 1) / kTile);
    }
    if (!missing.empty()) {
        Image* frame = target_;
        target_ = &image;
        bindTarget();
        // The frame's own damage is kept for its redraw.
        std::vector<Box> damage;
        std::swap(damage, damageRects_);
        const Box reach = reach_;
        coverSpots(missing);
        redrawInside(0, bottom_.ops.size(), false, nullptr);
        damageRects_ = std::move(damage);
        reach_ = reach;
        target_ = frame;
        bindTarget();
    }
    return bottom_.ops.size();
}

void SoftwareRenderer::replayDamaged(bool wholeFrame, std::size_t first, std::size_t end) {
    const std::vector<Op>& ops = next_.ops;
    std::vector<Placed>& placed = next_.placed;
    // Whether `f` meets the damage: the first rectangle it meets answers.
    auto damaged = [&](const Box& f) {
        if (f.intersect(reach_).empty()) return false;
        const std::vector<Box>& rects = *damage_;
        auto it = std::partition_point(rects.begin(), rects.end(), [&](const Box& r) { return r.y1 <= f.y0; });
        for (; it != rects.end() && it->y0 < f.y1; ++it)
            if (!f.intersect(*it).empty()) return true;
        return false;
    };
    std::vector<uint8_t> drawn(ops.size(), 0);
    // What changed is drawn whole, inside the damage anyway: only what is drawn as before, and
    // what a stencil cuts, are drawn in parts.
    bool inParts = false;
    for (std::size_t i = first; i < end; ++i) {
        if (ops[i].kind != Op::Kind::Quad || !damaged(placed[i].footprint)) continue;
        drawn[i] = 1;
        inParts = inParts || placed[i].kept || placed[i].stencil >= 0;
        for (int s = placed[i].stencil; s >= 0 && !placed[std::size_t(s)].touched; s = placed[std::size_t(s)].stencil)
            placed[std::size_t(s)].touched = true;
    }
    // pixman's drawing into the target stays inside the damage by itself, once a quad drawn in
    // parts asks for it (clipToDamage).
    pixman_region32_t region;
    damageRegion_ = &region;
    clipsDamage_ = inParts && damageRects_.size() > 1;
    for (std::size_t i = first; i < end; ++i) {
        const Op& op = ops[i];
        switch (op.kind) {
            case Op::Kind::Quad:
                if (!drawn[i]) break;
                // A quad that changes from frame to frame (drifting, growing, turning) would use
                // an image made now once: only what was drawn the same last frame gets one.
                makesScaled_ = wholeFrame || placed[i].kept;
                // Where a quad that changed lands is damage through and through: it is drawn whole.
                insideDamage_ = !placed[i].kept;
                placedAhead_ = placed[i].placement >= 0 ? &placements_[std::size_t(placed[i].placement)] : nullptr;
                drawQuad(op.quad);
                placedAhead_ = nullptr;
                insideDamage_ = false;
                break;
            case Op::Kind::PushClip: pushClipRect(op.clip); break;
            case Op::Kind::PopClip: popClip(); break;
            case Op::Kind::PushStencil:
                if (!placed[i].touched && placed[i].end >= 0) {
                    // Nothing inside shows in the damage: neither the mask nor its content is needed.
                    i = std::size_t(placed[i].end);
                    break;
                }
                pushStencil([this, &op](Renderer& painter) { replay(painter, op.inner); }, op.threshold, op.inverted);
                break;
            case Op::Kind::PopStencil: popStencil(); break;
        }
    }
    if (damageClipped_) {
        pixman_image_set_clip_region32(dest_, nullptr);
        pixman_region32_fini(&region);
    }
    damageRegion_ = nullptr;
    damageClipped_ = false;
    clipsDamage_ = false;
}

void SoftwareRenderer::clipToDamage() {
    if (!clipsDamage_ || damageClipped_ || !damageRegion_) return;
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(damageRects_.size());
    for (const Box& b : damageRects_) boxes.push_back({b.x0, b.y0, b.x1, b.y1});
    pixman_region32_init_rects(damageRegion_, boxes.data(), int(boxes.size()));
    pixman_image_set_clip_region32(dest_, damageRegion_);
    damageClipped_ = true;
}

bool SoftwareRenderer::saveScreenshot(const std::string& path) const {
    if (!savePNG(*target_, path)) {
        log("screenshot \"%s\" was not saved", path.c_str());
        return false;
    }
    return true;
}

// --- clipping -------------------------------------------------------------------------------

SoftwareRenderer::Box SoftwareRenderer::currentClip() const {
    Box box = clips_.empty() ? targetBox() : clips_.back();
    if (stencilDepth_ > 0) box = box.intersect(stencils_[stencilDepth_ - 1].bounds);
    return box;
}

SoftwareRenderer::Box SoftwareRenderer::clipBoxOf(const Rect& rect, const Box& outer) const {
    if (!(std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
          std::isfinite(rect.size.height)))
        return {};
    const double h = target_->height;
    double minX = std::min(rect.getMinX(), rect.getMaxX()), maxX = std::max(rect.getMinX(), rect.getMaxX());
    double minY = std::min(rect.getMinY(), rect.getMaxY()), maxY = std::max(rect.getMinY(), rect.getMaxY());
    auto clampInt = [](double v) { return int(std::clamp(std::lround(v), -1L << 24, 1L << 24)); };
    return Box{clampInt(minX), clampInt(h - maxY), clampInt(maxX), clampInt(h - minY)}.intersect(outer);
}

void SoftwareRenderer::pushClipRect(const Rect& rect) {
    if (!(std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
          std::isfinite(rect.size.height)))
        log("clip rect %s is not a rectangle; nothing shows inside it", toString(rect).c_str());
    clips_.push_back(clipBoxOf(rect, clips_.empty() ? targetBox() : clips_.back()));
}

void SoftwareRenderer::popClip() {
    if (clips_.empty()) {
        log("popClip without a clip rect");
        return;
    }
    clips_.pop_back();
}

// --- stencils -------------------------------------------------------------------------------

SoftwareRenderer& SoftwareRenderer::stencilPainter() {
    if (!stencilPainter_ || stencilPainter_->target_->width != target_->width ||
        stencilPainter_->target_->height != target_->height) {
        stencilPainter_ = std::make_unique<SoftwareRenderer>(target_->width, target_->height);
        stencilPainter_->clear(0);
        stencilPainter_->paintsStencil_ = true;
    }
    return *stencilPainter_;
}

void SoftwareRenderer::pushStencil(const std::function<void(Renderer&)>& drawStencil, float alphaThreshold,
                                   bool inverted) {
    bindTarget();
    if (!inScene_) last_.valid = false;
    if (!std::isfinite(alphaThreshold)) alphaThreshold = 1;
    alphaThreshold = std::clamp(alphaThreshold, 0.0f, 1.0f);

    SoftwareRenderer& painter = stencilPainter();
    painter.clips_.assign(1, currentClip());
    painter.stencilDepth_ = 0;
    painter.coverageOnly_ = alphaThreshold >= 1;
    painter.dirty_ = {};
    // A render texture's own image used as a stencil inside its drawing is the one from before.
    painter.setSelfImage(selfTexture_, selfBefore_);
    if (drawStencil) drawStencil(painter);
    const Box drawn = painter.dirty_;

    if (stencils_.size() <= stencilDepth_) stencils_.emplace_back();
    StencilLevel& level = stencils_[stencilDepth_];
    const StencilLevel* outer = stencilDepth_ > 0 ? &stencils_[stencilDepth_ - 1] : nullptr;
    const std::size_t maskSize = static_cast<std::size_t>(maskStride_) * target_->height;
    if (level.mask.size() != maskSize || !level.image) {
        level.mask.assign(maskSize, 0);
        if (level.image) pixman_image_unref(level.image);
        level.image = pixman_image_create_bits_no_clear(PIXMAN_a8, target_->width, target_->height,
                                                        reinterpret_cast<uint32_t*>(level.mask.data()), maskStride_);
    }
    std::fill(level.mask.begin(), level.mask.end(), uint8_t(inverted ? 255 : 0));
    // Whole quads count from half coverage, so a quad's edge falls where GL would put it.
    const float limit = painter.coverageOnly_ ? 127.5f : alphaThreshold * 255.0f;
    for (int y = drawn.y0; y < drawn.y1; ++y) {
        const uint32_t* row = &painter.target_->pixels[static_cast<std::size_t>(y) * target_->width];
        uint8_t* out = &level.mask[static_cast<std::size_t>(y) * maskStride_];
        for (int x = drawn.x0; x < drawn.x1; ++x) {
            const bool inside = float(alphaOf(row[x])) > limit;
            out[x] = (inside != inverted) ? 255 : 0;
        }
    }
    if (outer) {
        for (std::size_t i = 0; i < maskSize; ++i) level.mask[i] = std::min(level.mask[i], outer->mask[i]);
        level.bounds = inverted ? outer->bounds : drawn.intersect(outer->bounds);
    } else {
        level.bounds = inverted ? targetBox() : drawn;
    }
    ++stencilDepth_;

    // Leave the painter transparent for the next stencil.
    if (!painter.dirty_.empty()) {
        for (int y = painter.dirty_.y0; y < painter.dirty_.y1; ++y) {
            uint32_t* row = &painter.target_->pixels[static_cast<std::size_t>(y) * target_->width];
            std::fill(row + painter.dirty_.x0, row + painter.dirty_.x1, 0u);
        }
    }
    painter.dirty_ = {};
}

void SoftwareRenderer::popStencil() {
    if (stencilDepth_ == 0) {
        log("popStencil without a stencil");
        return;
    }
    --stencilDepth_;
}

// --- quads ----------------------------------------------------------------------------------

// Opaque white over the quad's shape, for stencils taken by their quads.
void SoftwareRenderer::drawCoverage(const Vec2 corners[4], const Box& box) {
    PixmanImage solid(createSolid(255, true));
    pixman_triangle_t tris[2];
    auto p = [&](int i) {
        return pixman_point_fixed_t{pixman_double_to_fixed(corners[i].x), pixman_double_to_fixed(corners[i].y)};
    };
    tris[0] = {p(0), p(1), p(2)};
    tris[1] = {p(0), p(2), p(3)};
    pixman_region32_t region;
    pixman_region32_init_rect(&region, box.x0, box.y0, unsigned(box.width()), unsigned(box.height()));
    pixman_image_set_clip_region32(dest_, &region);
    pixman_composite_triangles(PIXMAN_OP_OVER, solid.image, dest_, PIXMAN_a8, 0, 0, 0, 0, 2, tris);
    pixman_image_set_clip_region32(dest_, nullptr);
    pixman_region32_fini(&region);
}

// Where a quad lands, before clipping: false when it draws nothing.
bool SoftwareRenderer::placeQuad(DrawQuad& quad, Vec2 corners[4], Box& box, bool trim) const {
    const Texture2D* texture = quad.texture;
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return false;
    if (!(quad.rect.size.width > 0) || !(quad.rect.size.height > 0)) return false;

    // A stencil takes the alpha each quad brings (GL tests it before blending), so it is
    // painted normally whatever the sprite's blend; whole-quad stencils take every quad.
    const BlendFactor srcFactor = paintsStencil_ ? BlendFactor::One : quad.blend.src;
    const BlendFactor dstFactor = paintsStencil_ ? BlendFactor::OneMinusSrcAlpha : quad.blend.dst;
    const bool bounded = keepsDestinationUnderNothing(dstFactor);
    if (!coverageOnly_) {
        if (srcFactor == BlendFactor::Zero && dstFactor == BlendFactor::One) return false;
        if (quad.opacity == 0 && bounded) return false;
    }
    // Transparent margins change nothing under a bounded blend: draw only the part of the rect
    // that has alpha (plus a texel, so filtering at the edge stays the same).
    if (trim && bounded && !coverageOnly_ && !trimToVisible(quad, stateOf(texture).visible)) return false;

    // Target space (y up) to rows (y down): y' = H - y.
    const AffineTransform& t = quad.transform;
    const float w = quad.rect.size.width, h = quad.rect.size.height;
    const double H = target_->height;
    const double det = double(t.a) * t.d - double(t.b) * t.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return false;
    const Vec2 local[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        Vec2 g = t.apply(local[i]);
        corners[i] = {g.x, float(H - g.y)};
        minX = std::min(minX, double(corners[i].x));
        maxX = std::max(maxX, double(corners[i].x));
        minY = std::min(minY, double(corners[i].y));
        maxY = std::max(maxY, double(corners[i].y));
    }
    if (!std::isfinite(minX + maxX + minY + maxY)) return false;
    const bool axisAligned = near(t.b, 0, 1e-6) && near(t.c, 0, 1e-6);
    auto clampCoord = [](double v) { return std::clamp(v, -1e7, 1e7); };
    if (axisAligned) {
        box = {firstColumn(clampCoord(minX)), firstRow(clampCoord(minY)), firstColumn(clampCoord(maxX)),
               firstRow(clampCoord(maxY))};
    } else {
        box = {int(std::floor(clampCoord(minX))), int(std::floor(clampCoord(minY))), int(std::ceil(clampCoord(maxX))),
               int(std::ceil(clampCoord(maxY)))};
    }
    return true;
}

void SoftwareRenderer::drawQuad(const DrawQuad& drawn) {
    bindTarget();
    if (!inScene_) last_.valid = false;
    // A replayed quad placed when its frame was matched is not placed again.
    const Placement* ahead = placedAhead_;
    placedAhead_ = nullptr;
    DrawQuad quad = ahead ? ahead->quad : drawn;
    if (quad.texture && quad.texture == selfTexture_ && selfBefore_) {
        ahead = nullptr;
        quad = drawn;
        quad.texture = selfBefore_;
    }
    Vec2 corners[4];
    Box box;
    if (ahead) {
        std::copy(std::begin(ahead->corners), std::end(ahead->corners), corners);
        box = ahead->box;
    }
    if (!dest_ || (ahead ? !ahead->placed : !placeQuad(quad, corners, box))) {
        ++stats_.quadsSkipped;
        return;
    }
    // `ref` is where the quad lands; a replay draws only its part inside the damage, each
    // pixel as the whole would have drawn it.
    const Box ref = box.intersect(currentClip());
    const Box inside = damage_ ? ref.intersect(reach_) : ref;
    if (inside.empty()) {
        ++stats_.quadsSkipped;
        return;
    }
    ++stats_.quadsDrawn;
    drawQuadPart(quad, corners, ref, inside);
}

// Calls `draw` for the parts of `box` inside the damage (all of it outside a replay).
template <class Draw>
void SoftwareRenderer::eachPart(const Box& box, Draw&& draw) {
    if (!damage_ || insideDamage_) return draw(box);
    eachDamaged(box, draw);
}

// The damage is a region's rectangles, in bands top-down: only the bands `box` spans are looked at.
template <class Draw>
void SoftwareRenderer::eachDamaged(const Box& box, Draw&& draw) const {
    const std::vector<Box>& rects = *damage_;
    auto it = std::partition_point(rects.begin(), rects.end(), [&](const Box& r) { return r.y1 <= box.y0; });
    for (; it != rects.end() && it->y0 < box.y1; ++it) {
        const Box inside = box.intersect(*it);
        if (!inside.empty()) draw(inside);
    }
}

// A replay clips pixman's drawing into the target to the damage, so a quad drawn by pixman
// alone takes one call; pixels written here take the parts one by one.
void SoftwareRenderer::drawQuadPart(const DrawQuad& quad, const Vec2 corners[4], const Box& ref, const Box& box) {
    const Texture2D* texture = quad.texture;
    const Image& image = texture->getImage();
    const BlendFactor srcFactor = paintsStencil_ ? BlendFactor::One : quad.blend.src;
    const BlendFactor dstFactor = paintsStencil_ ? BlendFactor::OneMinusSrcAlpha : quad.blend.dst;
    const bool bounded = keepsDestinationUnderNothing(dstFactor);
    TextureState& state = stateOf(texture);
    const AffineTransform& t = quad.transform;
    const double H = target_->height;
    const double det = double(t.a) * t.d - double(t.b) * t.c;
    const bool axisAligned = near(t.b, 0, 1e-6) && near(t.c, 0, 1e-6);

    if (coverageOnly_) {
        eachPart(box, [&](const Box& part) {
            stats_.pixelsTouched += static_cast<uint64_t>(part.width()) * part.height();
            dirty_ = dirty_.unite(part);
            drawCoverage(corners, part);
        });
        return;
    }

    // The texture rect as its own image, so that filtering never reaches a neighbour in an
    // atlas and clamps at the rect's own edge.
    const int sx0 = std::clamp(int(std::floor(quad.rect.getMinX())), 0, image.width);
    const int sy0 = std::clamp(int(std::floor(quad.rect.getMinY())), 0, image.height);
    const int sx1 = std::clamp(int(std::ceil(quad.rect.getMaxX())), 0, image.width);
    const int sy1 = std::clamp(int(std::ceil(quad.rect.getMaxY())), 0, image.height);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const bool tinted = !(quad.color == Color3B::WHITE);

    // Rows of the target to pixels of the rect image: rows -> target space -> quad space ->
    // texture, with flips mirroring the texture inside the quad.
    const double ia = t.d / det, ib = -t.b / det, ic = -t.c / det, id = t.a / det;
    const double itx = (double(t.c) * t.ty - double(t.d) * t.tx) / det;
    const double ity = (double(t.b) * t.tx - double(t.a) * t.ty) / det;
    const double fx = quad.flipX ? -1 : 1, fy = quad.flipY ? 1 : -1;
    const double ox = (quad.flipX ? quad.rect.getMaxX() : quad.rect.getMinX()) - sx0;
    const double oy = (quad.flipY ? quad.rect.getMinY() : quad.rect.getMaxY()) - sy0;
    const Affine m{fx * ia, fy * ib, -fx * ic, -fy * id, fx * (ic * H + itx) + ox, fy * (id * H + ity) + oy};

    const auto op = pixmanOperator(srcFactor, dstFactor);
    const StencilLevel* stencil = stencilDepth_ > 0 ? &stencils_[stencilDepth_ - 1] : nullptr;
    const bool pixelExact = near(m.a, 1, 1e-6) && near(m.d, 1, 1e-6) && near(m.b, 0, 1e-6) && near(m.c, 0, 1e-6) &&
                            snapsToPixels(m.tx) && snapsToPixels(m.ty);
    const bool upright = axisAligned && m.a > 0 && m.d > 0;
    const bool byOwnAlpha = weightsSourceByItsAlpha(srcFactor, dstFactor);
    auto touch = [&](const Box& part) {
        stats_.pixelsTouched += static_cast<uint64_t>(part.width()) * part.height();
        dirty_ = dirty_.unite(part);
    };

    // What a scratch image of `part` holds goes into the target: `coverage` (optional) says
    // where the quad is.
    auto fromScratch = [&](const Box& part, bool needCoverage) {
        PixmanImage scratch(pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, part.width(), part.height(),
                                                              scratch_.data(), part.width() * 4));
        if (byOwnAlpha) {
            // The stencil's mask is all or nothing, so cutting the source by it first is exact.
            if (stencil)
                pixman_image_composite32(PIXMAN_OP_IN_REVERSE, stencil->image, nullptr, scratch.image, part.x0,
                                         part.y0, 0, 0, 0, 0, part.width(), part.height());
            if (dstFactor == BlendFactor::OneMinusSrcAlpha)
                pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, scratch.image, nullptr, dest_, 0, 0, 0, 0, part.x0,
                                         part.y0, part.width(), part.height());
            pixman_image_composite32(PIXMAN_OP_ADD, scratch.image, scratch.image, dest_, 0, 0, 0, 0, part.x0, part.y0,
                                     part.width(), part.height());
            return;
        }
        if (op && bounded) {
            pixman_image_composite32(*op, scratch.image, stencil ? stencil->image : nullptr, dest_, 0, 0, part.x0,
                                     part.y0, part.x0, part.y0, part.width(), part.height());
            return;
        }
        // GL's formula pixel by pixel, only where the quad (and the stencil) lets fragments through.
        const std::size_t count = static_cast<std::size_t>(part.width()) * part.height();
        if (stencil) {
            if (!needCoverage) coverage_.assign(count, 255);
            for (int y = 0; y < part.height(); ++y) {
                uint8_t* row = &coverage_[static_cast<std::size_t>(y) * part.width()];
                const uint8_t* srow = &stencil->mask[static_cast<std::size_t>(y + part.y0) * maskStride_ + part.x0];
                for (int x = 0; x < part.width(); ++x) row[x] = uint8_t(mul255(row[x], srow[x]));
            }
            needCoverage = true;
        }
        blendGeneric(BlendFunc{srcFactor, dstFactor}, scratch_.data(), needCoverage ? coverage_.data() : nullptr, part);
    };

    if (pixelExact || upright) {
        // pixman's own paths: a plain copy for whole-pixel placements, its scaled bilinear
        // loops for the rest.
        const uint32_t* pixels = (tinted ? tintedPixels(texture, state, quad.color) : image.pixels.data()) +
                                 static_cast<std::size_t>(sy0) * image.width + sx0;
        PixmanImage src(pixman_image_create_bits_no_clear(state.opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8,
                                                          sx1 - sx0, sy1 - sy0, const_cast<uint32_t*>(pixels),
                                                          image.width * 4));
        if (!src.image) return;
        // Where the target's pixel (0, 0) reads the source, for a whole-pixel placement.
        int srcX = 0, srcY = 0;
        const pixman_transform_t pt = toPixman(m);
        if (pixelExact) {
            // The same fill rule: the first covered column and row read texel 0.
            srcX = int(std::floor(m.tx + 0.5 + 1e-3));
            srcY = int(std::ceil(m.ty - 0.5 - 1e-3));
        } else {
            pixman_image_set_transform(src.image, &pt);
            pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(src.image, PIXMAN_REPEAT_PAD);
        }
        PixmanImage opacityMask(quad.opacity < 255 ? createSolid(quad.opacity, false) : nullptr);
#if defined(__x86_64__) && defined(__GNUC__)
        // Our own filter gives pixman's bits for an upright scale, several pixels at a time.
        std::optional<UprightScale> fast;
        if (!pixelExact && wideVectors) {
            if (steppable(pt)) {
                fast = UprightScale{pixels, image.width, sx1 - sx0, sy1 - sy0, pt, quad.opacity};
                if (findRuns(image, state)) {
                    fast->runAt = state.runAt.data();
                    fast->runs = state.runs.data();
                    fast->runX = sx0;
                    fast->runY = sy0;
                }
            }
        }
        // It blends straight into the target only over, and outside stencils.
        const bool ownDirect = fast && op && *op == PIXMAN_OP_OVER && !stencil;
#else
        const bool ownDirect = false;
#endif
        if (!pixelExact && op && (bounded || !stencil) && caching_ && inScene_) {
            // The scaled image kept from an earlier frame, or made now for the whole of `ref`.
            const ScaledKey key{texture, state.version, sx0, sy0, sx1, sy1, tinted ? quad.color : Color3B::WHITE,
                                quad.opacity, pt.matrix[0][0], pt.matrix[0][1], pt.matrix[1][0], pt.matrix[1][1]};
            // Making one for a small part of a large sprite would cost more than it saves.
            uint64_t drawn = 0;
            eachPart(box, [&](const Box& part) { drawn += uint64_t(part.width()) * part.height(); });
            const bool worth = drawn * 2 >= uint64_t(ref.width()) * ref.height();
            // Drawn by our own filter, a quad costs less than making and keeping its image for
            // the few times it comes round again; by pixman's, more.
            bool fresh = false;
            if (Scaled* scaled = scaledImage(key, pt.matrix[0][2], pt.matrix[1][2], ref, makesScaled_ && worth,
                                                   worth, !ownDirect, fresh)) {
                if (fresh) {
                    uint32_t* out = scaled->pixels.get();
                    bool filtered = false;
#if defined(__x86_64__) && defined(__GNUC__)
                    if (fast) {
                        scaleUpright<false>(*fast, ref.x0, ref.y0, ref.width(), ref.height(), out, ref.width(),
                                            filterTables_);
                        filtered = true;
                    }
#endif
                    if (!filtered) {
                        PixmanImage made(pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, ref.width(), ref.height(),
                                                                           out, ref.width() * 4));
                        // Over a clear image, which gives SRC's pixels: pixman's scaled OVER is twice as
                        // fast as its SRC.
                        std::memset(out, 0, static_cast<std::size_t>(ref.width()) * ref.height() * 4);
                        pixman_image_composite32(PIXMAN_OP_OVER, src.image, opacityMask.image, made.image, ref.x0,
                                                 ref.y0, 0, 0, 0, 0, ref.width(), ref.height());
                    }
                }
#if defined(__x86_64__) && defined(__GNUC__)
                if (damage_ && !insideDamage_ && *op == PIXMAN_OP_OVER && !stencil && wideVectors) {
                    // Under the damage, part by part: cheaper than pixman's clip to its many boxes.
                    eachPart(box, [&](const Box& part) {
                        touch(part);
                        const std::size_t from = static_cast<std::size_t>(part.y0 - ref.y0) * ref.width() +
                                                 std::size_t(part.x0 - ref.x0);
                        overRows(&target_->pixels[static_cast<std::size_t>(part.y0) * target_->width + part.x0],
                                 std::size_t(target_->width), scaled->pixels.get() + from, std::size_t(ref.width()),
                                 part.width(), part.height());
                    });
                    return;
                }
#endif
                PixmanImage image(pixman_image_create_bits_no_clear(
                    PIXMAN_a8r8g8b8, ref.width(), ref.height(), scaled->pixels.get(),
                    ref.width() * 4));
                eachPart(box, touch);
                if (damage_ && (!insideDamage_ || stencil)) clipToDamage();
                pixman_image_composite32(*op, image.image, stencil ? stencil->image : nullptr, dest_, box.x0 - ref.x0,
                                         box.y0 - ref.y0, box.x0, box.y0, box.x0, box.y0, box.width(), box.height());
                return;
            }
        }
        // The box is the quad here, so even unbounded operators touch only its pixels.
        if (op && !stencil) {
#if defined(__x86_64__) && defined(__GNUC__)
            if (ownDirect) {
                eachPart(box, [&](const Box& part) {
                    touch(part);
                    scaleUpright<true>(*fast, part.x0, part.y0, part.width(), part.height(),
                                       &target_->pixels[static_cast<std::size_t>(part.y0) * target_->width + part.x0],
                                       target_->width, filterTables_);
                });
                return;
            }
#endif
            eachPart(box, touch);
            if (damage_ && (!insideDamage_ || stencil)) clipToDamage();
            pixman_image_composite32(*op, src.image, opacityMask.image, dest_, box.x0 + srcX, box.y0 + srcY, 0, 0,
                                     box.x0, box.y0, box.width(), box.height());
            return;
        }
        eachPart(box, [&](const Box& part) {
            touch(part);
            scratch_.resize(static_cast<std::size_t>(part.width()) * part.height());
            PixmanImage scratch(pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, part.width(), part.height(),
                                                                  scratch_.data(), part.width() * 4));
            pixman_image_composite32(PIXMAN_OP_SRC, src.image, opacityMask.image, scratch.image, part.x0 + srcX,
                                     part.y0 + srcY, 0, 0, 0, 0, part.width(), part.height());
            fromScratch(part, false);  // the box is the quad
        });
        return;
    }

    // Rotated, skewed or mirrored: our own resampling, several times faster than pixman's
    // generic affine path. Tint and opacity apply per sample, so no tinted copy is made.
    const bool padded = (sx1 - sx0) * (sy1 - sy0) <= kMaxPaddedTexels;
    const uint32_t* plain = padded ? paddedRect(texture, state, {sx0, sy0, sx1, sy1})
                                   : image.pixels.data() + static_cast<std::size_t>(sy0) * image.width + sx0;
    const uint32_t modulate =
        (quad.opacity == 255 && !tinted)
            ? 0xffffffffu
            : packARGB(quad.opacity, uint8_t((quad.color.r * quad.opacity + 127) / 255),
                       uint8_t((quad.color.g * quad.opacity + 127) / 255),
                       uint8_t((quad.color.b * quad.opacity + 127) / 255));
    const Resample resample{plain,
                            padded ? sx1 - sx0 + 2 : image.width,
                            sx1 - sx0,
                            sy1 - sy0,
                            m,
                            quad.rect.getMinX() - sx0,
                            quad.rect.getMaxX() - sx0,
                            quad.rect.getMinY() - sy0,
                            quad.rect.getMaxY() - sy0,
                            axisAligned,
                            axisAligned && near(std::fabs(m.a), 1, 1e-6) && near(std::fabs(m.d), 1, 1e-6) &&
                                snapsToPixels(m.tx) && snapsToPixels(m.ty),
                            modulate,
                            padded};
    auto sink = op && bounded && !stencil ? directSink(*op) : std::nullopt;
    if (byOwnAlpha && !stencil) sink = dstFactor == BlendFactor::One ? Sink::AddByAlpha : Sink::OverByAlpha;
    // The scratch image is transparent outside the quad, which is all a bounded blend needs.
    const bool needCoverage = !(op || byOwnAlpha) || !bounded;
    eachPart(box, [&](const Box& part) {
        touch(part);
        uint32_t* at = &target_->pixels[static_cast<std::size_t>(part.y0) * target_->width + part.x0];
        const int stride = target_->width;
        switch (sink.value_or(Sink::Scratch)) {
            case Sink::Over: return resampleInto<Sink::Over>(resample, ref, part, at, stride, nullptr);
            case Sink::Add: return resampleInto<Sink::Add>(resample, ref, part, at, stride, nullptr);
            case Sink::Erase: return resampleInto<Sink::Erase>(resample, ref, part, at, stride, nullptr);
            case Sink::OverByAlpha: return resampleInto<Sink::OverByAlpha>(resample, ref, part, at, stride, nullptr);
            case Sink::AddByAlpha: return resampleInto<Sink::AddByAlpha>(resample, ref, part, at, stride, nullptr);
            case Sink::Scratch: break;
        }
        const std::size_t count = static_cast<std::size_t>(part.width()) * part.height();
        scratch_.resize(count);
        if (needCoverage) coverage_.assign(count, 0);
        resampleInto<Sink::Scratch>(resample, ref, part, scratch_.data(), part.width(),
                                    needCoverage ? coverage_.data() : nullptr);
        fromScratch(part, needCoverage);
    });
}

void SoftwareRenderer::blendGeneric(const BlendFunc& blend, const uint32_t* src, const uint8_t* coverage,
                                    const Box& box) {
    const int srcStride = box.width(), coverageStride = box.width();
    for (int y = 0; y < box.height(); ++y) {
        uint32_t* drow = &target_->pixels[static_cast<std::size_t>(y + box.y0) * target_->width + box.x0];
        const uint32_t* srow = src + static_cast<std::size_t>(y) * srcStride;
        const uint8_t* crow = coverage ? coverage + static_cast<std::size_t>(y) * coverageStride : nullptr;
        for (int x = 0; x < box.width(); ++x) {
            unsigned m = crow ? crow[x] : 255u;
            if (m == 0) continue;
            uint8_t s[4], d[4];
            split(srow[x], s);
            split(drow[x], d);
            unsigned r[4];
            for (int c = 0; c < 4; ++c) {
                unsigned v = mul255(s[c], factorValue(blend.src, s, d, c)) + mul255(d[c], factorValue(blend.dst, s, d, c));
                v = std::min(v, 255u);
                r[c] = d[c] + ((int(v) - int(d[c])) * int(m) + (int(v) >= int(d[c]) ? 127 : -127)) / 255;
            }
            // Stay a valid premultiplied colour whatever the factors did.
            for (int c = 1; c < 4; ++c) r[c] = std::min(r[c], r[0]);
            drow[x] = packARGB(uint8_t(r[0]), uint8_t(r[1]), uint8_t(r[2]), uint8_t(r[3]));
        }
    }
}

}  // namespace engine
