#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "engine/textures/Image.h"

// The ad stand-in on screen: a banner strip along the bottom while a banner shows, and a card
// over the whole window while a full-screen ad covers the game, with a close button. Drawn in
// frame pixels on top of the game's frame, so the window and the screenshots show the same.
namespace fondelix {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  // top-left origin
    [[nodiscard]] bool contains(float px, float py) const {
        return px >= float(x) && py >= float(y) && px < float(x + w) && py < float(y + h);
    }
};

// What the stand-in shows right now.
struct OverlayState {
    std::string banner;  // placement of the banner on screen, or ""
    int bannerHeight = 0;
    std::string card;    // placement of the full-screen ad on screen, or ""
    bool rewarded = false;

    [[nodiscard]] static OverlayState current();
    [[nodiscard]] bool empty() const { return banner.empty() && card.empty(); }
};

[[nodiscard]] PixelRect bannerRect(int width, int height, int bannerHeight);
[[nodiscard]] PixelRect closeButtonRect(int width, int height);

// Memory holding the part `area` of a `width` x `height` picture: `pixels` is the pixel at
// (area.x, area.y), rows `pitch` bytes apart (a locked texture's rectangle, or an image).
// Drawing into it writes inside `area` only.
struct PixelTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    PixelRect area;
    int width = 0, height = 0;

    // The whole of `image`; not valid() when the image is empty or short of pixels.
    [[nodiscard]] static PixelTarget of(engine::Image& image);
    // Memory given, a pitch of whole pixels that holds the area's rows, and an area inside the picture.
    [[nodiscard]] bool valid() const;
    // The pixel at (x, y) of the picture, which must lie inside `area`.
    [[nodiscard]] uint32_t* at(int x, int y) const {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(pixels) + std::ptrdiff_t(y - area.y) * pitch) +
               (x - area.x);
    }
    // The same memory drawing only where `r` meets `area` (an empty area when they do not meet).
    [[nodiscard]] PixelTarget part(const PixelRect& r) const;
};

// Draws the overlay into `frame` (premultiplied ARGB).
void drawOverlay(engine::Image& frame, const OverlayState& state);
void drawOverlay(const PixelTarget& target, const OverlayState& state);
// The two layers of the overlay: the banner, and the card over everything.
void drawBanner(const PixelTarget& target, const OverlayState& state);
void drawCard(const PixelTarget& target, const OverlayState& state);

// The banner drawn once into an image of its strip and copied from there wherever the window
// needs it, instead of filled and lettered again pixel by pixel each frame. It is drawn again
// only when its text, its height or the picture's size change.
class BannerStrip {
public:
    // What drawBanner() draws into `target`, pixel for pixel.
    void drawInto(const PixelTarget& target, const OverlayState& state);

private:
    std::string banner_;
    int bannerHeight_ = 0, width_ = 0, height_ = 0;
    engine::Image image_;  // the strip's pixels
};

// Where a touch goes while the overlay is up. The card takes every touch that begins while it
// shows, and a touch on its close button closes it; a banner takes the touches that begin on
// it; the rest are the game's. A touch stays with whoever took its beginning, so a finger
// already down in the game still lifts in the game when a card appears.
class TouchRouter {
public:
    // True when the game should get this phase. May close the full-screen ad.
    bool route(engine::TouchPhase phase, float x, float y, int width, int height);
    void reset() { owner_ = Owner::None; }

private:
    enum class Owner { None, Game, Overlay };
    Owner owner_ = Owner::None;
};

// A few pixel-font letters for labels: A-Z, 0-9 and " -.:!/_?"; lower case is drawn upper case.
void drawText(engine::Image& image, int x, int y, int scale, uint32_t argb, const std::string& text);
void drawText(const PixelTarget& target, int x, int y, int scale, uint32_t argb, const std::string& text);
[[nodiscard]] int textWidth(const std::string& text, int scale);

}  // namespace fondelix
