#pragma once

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

// Draws the overlay into `frame` (premultiplied ARGB).
void drawOverlay(engine::Image& frame, const OverlayState& state);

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
[[nodiscard]] int textWidth(const std::string& text, int scale);

}  // namespace fondelix
