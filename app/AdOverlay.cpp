#include "app/AdOverlay.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Ads.h"

namespace fondelix {

namespace {

using engine::Image;

// 5x7 glyphs, one byte a row, the top row first, bit 4 the leftmost pixel.
struct Glyph {
    char c;
    std::array<uint8_t, 7> rows;
};
// The space has no entry: drawText() moves the pen on for a character without a glyph, which gives
// the gap between words.
constexpr Glyph kGlyphs[] = {
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
    {':', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000}},
    {'!', {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000, 0b00100}},
    {'/', {0b00001, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b10000}},
    {'_', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b11111}},
    {'?', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b00000, 0b00100}},
};

// Folds ASCII lower case to upper, then searches the table in order. Null means there is nothing
// to draw for this character, so callers must test for it.
const Glyph* glyphFor(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

// Source-over of a straight-alpha colour onto a premultiplied pixel.
uint32_t over(uint32_t dst, uint32_t argb) {
    const uint32_t a = argb >> 24;
    // With full alpha the straight and the premultiplied colour are the same number, so it can be
    // stored as it is.
    if (a == 255) return argb;
    if (a == 0) return dst;
    const uint32_t keep = 255 - a;
    auto channel = [&](int shift) -> uint32_t {
        // The colour channels are multiplied by alpha here, while the alpha channel is taken as it
        // stands. For 0x99000000 alpha is 153 and keep is 102: a channel of 200 becomes 0 + 200 *
        // 102 / 255 = 80, and an opaque pixel stays opaque with 153 + 102 = 255.
        const uint32_t src = shift == 24 ? a : ((argb >> shift) & 0xFF) * a / 255;
        return std::min<uint32_t>(255, src + ((dst >> shift) & 0xFF) * keep / 255);
    };
    return channel(24) << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

// Boxes that only touch count as not meeting, and the size is then zero, never negative. {0, 0,
// 10, 10} and {8, 4, 10, 10} meet in {8, 4, 2, 6}.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// `rect` is in picture coordinates and may reach outside the target. pixman counts from the first
// pixel of the memory and takes its stride in 32-bit words, hence the subtracted area origin and
// the pitch divided by 4.
void fill(const PixelTarget& t, const PixelRect& rect, uint32_t argb) {
    const PixelRect r = intersect(rect, t.area);
    if (r.w <= 0 || r.h <= 0) return;
    // An opaque colour replaces what is under it: pixman fills it in one pass.
    if (argb >> 24 == 255 &&
        pixman_fill(t.pixels, t.pitch / 4, 32, r.x - t.area.x, r.y - t.area.y, r.w, r.h, argb))
        return;
    // Translucent colours are blended here, and so are opaque ones when pixman_fill() declines the
    // job.
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* row = t.at(r.x, y);
        for (int x = 0; x < r.w; ++x) row[x] = over(row[x], argb);
    }
}

// A square-ended stroke from (ax, ay) to (bx, by), `thick` pixels wide.
void line(const PixelTarget& t, float ax, float ay, float bx, float by, float thick, uint32_t argb) {
    // The box around the stroke, widened by its thickness and cut to the target's area, so that
    // at() below is never asked for a pixel outside it.
    const int x0 = std::max(t.area.x, int(std::floor(std::min(ax, bx) - thick)));
    const int x1 = std::min(t.area.x + t.area.w, int(std::ceil(std::max(ax, bx) + thick)));
    const int y0 = std::max(t.area.y, int(std::floor(std::min(ay, by) - thick)));
    const int y1 = std::min(t.area.y + t.area.h, int(std::ceil(std::max(ay, by) + thick)));
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Distances are measured from the pixel's centre, half a pixel in from its corner.
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // How far along the segment the nearest point lies, 0 at the start and 1 at the end. A
            // segment of no length would divide by zero, so it counts as its start point.
            float t0 = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
            t0 = std::clamp(t0, 0.0f, 1.0f);
            const float ex = ax + t0 * dx - px, ey = ay + t0 * dy - py;
            // Compares squares to avoid a root: a thickness of 8 covers centres up to 4 pixels
            // away, a squared distance of 16. Each pixel is visited once, so a translucent stroke
            // does not darken itself.
            if (ex * ex + ey * ey <= thick * thick / 4) {
                uint32_t* p = t.at(x, y);
                *p = over(*p, argb);
            }
        }
}

void centredText(const PixelTarget& t, int cx, int y, int scale, uint32_t argb, const std::string& text) {
    drawText(t, cx - textWidth(text, scale) / 2, y, scale, argb, text);
}

// The largest pixel-font scale at which `text` fits in `width` and 7 rows fit in `height`.
int fitScale(const std::string& text, int width, int height, int most) {
    // Scale 1 is the floor even if the text does not fit, or the room is zero or negative, so the
    // result is always usable for drawing. Text may then run past `width`.
    int s = most;
    while (s > 1 && (textWidth(text, s) > width || 7 * s > height)) --s;
    return s;
}

// Where the banner's parts go in a `width` x `height` picture.
struct BannerLayout {
    PixelRect strip, topLine;
    std::string label;
    int scale = 1, textY = 0;
};

// Depends on the picture's size and the state but not on a target's area. That lets drawBanner()
// and BannerStrip::drawInto() work out the same places separately.
BannerLayout bannerLayout(int width, int height, const OverlayState& state) {
    BannerLayout l;
    l.strip = bannerRect(width, height, state.bannerHeight);
    l.topLine = {l.strip.x, l.strip.y, l.strip.w, std::max(1, l.strip.h / 25)};
    l.label = "TEST AD - " + state.banner;
    // The label may take half the picture's width and half the strip's height. On a strip 50 high,
    // scale 4 needs 28 rows of the 25 allowed, so 3 is the most, and the text starts (50 - 21) / 2
    // = 14 rows down.
    l.scale = fitScale(l.label, width / 2, l.strip.h / 2, 4);
    // Lies above the strip when the letters are taller than it: with a strip of 3 rows and scale 1
    // the offset is (3 - 7) / 2 = -2.
    l.textY = l.strip.y + (l.strip.h - 7 * l.scale) / 2;
    return l;
}

bool showsBanner(const OverlayState& state) { return !state.banner.empty() && state.bannerHeight > 0; }

}  // namespace

// A snapshot of the ad platform's state. Banner and card are filled in independently, so both can
// be set at once, and a part that is not showing keeps its empty defaults.
OverlayState OverlayState::current() {
    OverlayState s;
    if (platform::Ads::isBannerShowing()) {
        s.banner = platform::Ads::bannerPlacement();
        s.bannerHeight = platform::Ads::bannerHeight();
    }
    if (platform::Ads::isShowing()) {
        s.card = platform::Ads::showingPlacement();
        s.rewarded = platform::Ads::getConfig().lookup(s.card).kind == platform::PlacementConfig::Kind::Rewarded;
    }
    return s;
}

// A banner taller than the picture covers all of it, and a negative height gives an empty strip at
// the bottom edge. `height` itself must not be negative, as std::clamp needs its bounds in order.
PixelRect bannerRect(int width, int height, int bannerHeight) {
    const int h = std::clamp(bannerHeight, 0, height);
    return {0, height - h, width, h};
}

PixelRect closeButtonRect(int width, int height) {
    // A tenth of the short side, but at least 32 pixels to hit with a mouse (half the window
    // on tiny ones).
    const int shortSide = std::max(1, std::min(width, height));
    // In a 1280x720 window the side is 72 and the margin 24, which puts the button at (1184, 24).
    // In a 40x40 one the side is 20 and the margin 6.
    const int side = std::max(std::min(32, shortSide / 2), shortSide / 10);
    const int margin = side / 3;
    return {width - side - margin, margin, side, side};
}

// The target borrows the image's memory, so it must not be used after the image is destroyed or
// its pixels are reallocated.
PixelTarget PixelTarget::of(Image& image) {
    // The product is taken in size_t so that large dimensions do not overflow an int. The empty
    // target returned here has null pixels and fails valid().
    if (image.empty() || image.pixels.size() < std::size_t(image.width) * std::size_t(image.height)) return {};
    return {image.pixels.data(), image.width * 4, {0, 0, image.width, image.height}, image.width, image.height};
}

bool PixelTarget::valid() const {
    return pixels && area.w > 0 && area.h > 0 && area.x >= 0 && area.y >= 0 && area.x + area.w <= width &&
           area.y + area.h <= height && pitch % 4 == 0 && pitch / 4 >= area.w;
}

// `width` and `height` stay those of the whole picture, so a layout made for the part matches one
// made for the whole.
PixelTarget PixelTarget::part(const PixelRect& r) const {
    PixelTarget p = *this;
    p.area = intersect(area, r);
    // Here at() still counts from this target's own area, which is what turns the new corner into
    // an address. Without an overlap the pointer is left alone and the empty area makes the result
    // not valid().
    if (p.area.w > 0 && p.area.h > 0) p.pixels = at(p.area.x, p.area.y);
    return p;
}

void drawOverlay(Image& frame, const OverlayState& state) { drawOverlay(PixelTarget::of(frame), state); }

// The card must come second: its dimming and its panel have to cover the banner too.
void drawOverlay(const PixelTarget& target, const OverlayState& state) {
    drawBanner(target, state);
    drawCard(target, state);
}

void drawBanner(const PixelTarget& target, const OverlayState& state) {
    if (!target.valid() || !showsBanner(state)) return;
    const BannerLayout l = bannerLayout(target.width, target.height, state);
    // Covers every pixel of the strip with an opaque colour. BannerStrip's plain copy and
    // composeArea(), which leaves out the game under the strip, depend on that.
    fill(target, l.strip, 0xFF1F4E79);
    fill(target, l.topLine, 0xFF6FA8DC);
    centredText(target, target.width / 2, l.textY, l.scale, 0xFFFFFFFF, l.label);
}

void drawCard(const PixelTarget& target, const OverlayState& state) {
    if (!target.valid() || state.card.empty()) return;
    const int w = target.width, h = target.height;
    // This blends with what is already there, so it must run once per freshly composed picture: a
    // second pass would dim the game again.
    fill(target, {0, 0, w, h}, 0x99000000);  // the game dimmed behind the card
    // For a 1280x720 picture the margin is 720 / 40 = 18, the card 1244x684 and its header 684 / 9
    // = 76 rows high.
    const int margin = std::max(4, std::min(w, h) / 40);
    const PixelRect card{margin, margin, w - 2 * margin, h - 2 * margin};
    fill(target, card, 0xFFF7F1E3);
    const int header = std::max(24, card.h / 9);
    fill(target, {card.x, card.y, card.w, header}, state.rewarded ? 0xFF8E44AD : 0xFFD9534F);
    const std::string title = state.rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT";
    const PixelRect close = closeButtonRect(w, h);
    // The title's room ends a margin short of the close button, so it shrinks before it runs under
    // the button.
    const int titleScale = fitScale(title, close.x - card.x - 2 * margin, header - 8, 5);
    drawText(target, card.x + margin, card.y + (header - 7 * titleScale) / 2, titleScale, 0xFFFFFFFF, title);

    const std::string big = "TEST AD";
    const int bigScale = fitScale(big, card.w - 2 * margin, card.h / 4, 16);
    // The two middle texts hang on this line: the large one ends on it and the placement's name
    // starts two of its own font pixels below.
    const int mid = card.y + card.h / 2;
    centredText(target, w / 2, mid - 7 * bigScale, bigScale, 0xFF333333, big);
    const int nameScale = fitScale(state.card, card.w - 2 * margin, card.h / 12, 6);
    centredText(target, w / 2, mid + 2 * nameScale, nameScale, 0xFF777777, state.card);
    const std::string hint = "CLICK X TO CLOSE";
    const int hintScale = fitScale(hint, card.w - 2 * margin, card.h / 16, 4);
    centredText(target, w / 2, card.y + card.h - margin - 7 * hintScale, hintScale, 0xFF999999, hint);

    // Drawn after the header and the texts so that nothing covers the button. Its cross is two
    // strokes between opposite corners, set in by 28% of the side.
    fill(target, close, 0xFF333333);
    const float inset = float(close.w) * 0.28f;
    const float thick = std::max(2.0f, float(close.w) / 9);
    line(target, float(close.x) + inset, float(close.y) + inset, float(close.x + close.w) - inset,
         float(close.y + close.h) - inset, thick, 0xFFFFFFFF);
    line(target, float(close.x + close.w) - inset, float(close.y) + inset, float(close.x) + inset,
         float(close.y + close.h) - inset, thick, 0xFFFFFFFF);
}

void BannerStrip::drawInto(const PixelTarget& target, const OverlayState& state) {
    if (!target.valid() || !showsBanner(state)) return;
    const BannerLayout l = bannerLayout(target.width, target.height, state);
    // The target's area is not part of the comparison, so repainting different parts of one
    // picture reuses the same strip. The empty image covers the first call.
    if (state.banner != banner_ || state.bannerHeight != bannerHeight_ || target.width != width_ ||
        target.height != height_ || image_.empty()) {
        banner_ = state.banner;
        bannerHeight_ = state.bannerHeight;
        width_ = target.width;
        height_ = target.height;
        image_.width = l.strip.w;
        image_.height = l.strip.h;
        image_.pixels.assign(std::size_t(l.strip.w) * std::size_t(l.strip.h), 0u);
        // The area is the strip while the picture keeps its full size, so drawBanner() finds the
        // same layout as on the window and its writes land inside this image.
        drawBanner({image_.pixels.data(), image_.width * 4, l.strip, width_, height_}, state);
    }
    const PixelTarget strip = target.part(l.strip);
    if (strip.area.w > 0 && strip.area.h > 0) {
        // The strip is opaque: a plain copy of its part.
        pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, image_.width, image_.height,
                                                        image_.pixels.data(), image_.width * 4);
        pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, strip.area.w, strip.area.h, strip.pixels,
                                                      strip.pitch);
        if (from && to)
            pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, strip.area.x - l.strip.x,
                                     strip.area.y - l.strip.y, 0, 0, 0, 0, strip.area.w, strip.area.h);
        // Releases only pixman's own wrappers; the pixels belong to the image and to the target.
        if (from) pixman_image_unref(from);
        if (to) pixman_image_unref(to);
    }
    // On a strip lower than the letters, their top rows stand over the game, outside the strip.
    if (l.textY < l.strip.y)
        centredText(target.part({0, 0, target.width, l.strip.y}), target.width / 2, l.textY, l.scale, 0xFFFFFFFF,
                    l.label);
}

// Asks for the overlay's state only when a touch begins. Later phases follow the owner chosen
// then, even if an ad has appeared or gone in between.
bool TouchRouter::route(engine::TouchPhase phase, float x, float y, int width, int height) {
    if (phase == engine::TouchPhase::Began) {
        const OverlayState s = OverlayState::current();
        if (!s.card.empty()) {
            // Set before the ad is closed, so the rest of this touch stays away from the game
            // although the card is gone by then. The button acts on the press, not on the lift.
            owner_ = Owner::Overlay;
            if (closeButtonRect(width, height).contains(x, y)) platform::Ads::close();
            return false;
        }
        if (!s.banner.empty() && bannerRect(width, height, s.bannerHeight).contains(x, y)) {
            owner_ = Owner::Overlay;
            return false;
        }
        owner_ = Owner::Game;
        return true;
    }
    // Read before the owner is cleared, so the ending phase still reaches whoever had the touch.
    // Phases that arrive with no beginning find no owner and are not given to the game.
    const bool game = owner_ == Owner::Game;
    if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled) owner_ = Owner::None;
    return game;
}

void drawText(Image& image, int x, int y, int scale, uint32_t argb, const std::string& text) {
    drawText(PixelTarget::of(image), x, y, scale, argb, text);
}

// (x, y) is the top left corner of the first letter. Each set bit becomes a square of `scale`
// pixels through fill(), so text partly outside the target is simply cut off.
void drawText(const PixelTarget& target, int x, int y, int scale, uint32_t argb, const std::string& text) {
    if (!target.valid()) return;
    if (scale < 1) scale = 1;
    int penX = x;
    for (char c : text) {
        if (const Glyph* g = glyphFor(c)) {
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[std::size_t(row)] & (0x10 >> col))
                        fill(target, {penX + col * scale, y + row * scale, scale, scale}, argb);
        }
        // Five columns and one of space. This and the minimum scale of 1 must match textWidth(),
        // or centred text drifts.
        penX += 6 * scale;
    }
}

// The gap after the last letter is not counted: 16 characters at scale 2 take (96 - 1) * 2 = 190
// pixels. Empty text needs its own case, as the formula would give a negative width.
int textWidth(const std::string& text, int scale) {
    if (text.empty()) return 0;
    return (int(text.size()) * 6 - 1) * std::max(1, scale);
}

}  // namespace fondelix
