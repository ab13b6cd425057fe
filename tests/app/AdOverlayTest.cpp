/*
 * Checks who gets a touch while an ad is on screen and what the composed window picture shows. A
 * test loads a placement by ticking, shows it, and then asks the router, where true means the
 * touch belongs to the game, or reads pixels of the composed frame. The ad state is static and
 * shared by the tests, so the fixture resets it before and after each one.
 */
#include "app/AdOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "engine/base/Log.h"
#include "engine/textures/Image.h"
#include "platform/Ads.h"
#include "tests/support/Harness.h"

namespace {

using engine::Image;
using engine::TouchPhase;
using fondelix::OverlayState;
using fondelix::TouchRouter;
using platform::AdMob;
using platform::Ads;

constexpr int kW = 576, kH = 768;

// Ticks the stand-in until a placement has loaded.
void load(const std::string& name) {
    AdMob::cache(name);
    // At most 600 ticks of 1/60 s, or 10 simulated seconds, so a placement that does not load ends
    // the loop instead of hanging the run.
    for (int i = 0; i < 600 && !AdMob::isAvailable(name); ++i) Ads::tick(1.0f / 60);
}

class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        Ads::reset();
        AdMob::init();
        AdMob::setListener(&listener);
    }
    void TearDown() override {
        Ads::reset();
        engine::setLogToStderr(true);
    }
    // Records dismissals only, in order and with the placement's name, as in "diddismiss
    // gameover".
    struct Listener : platform::AdMobListener {
        std::vector<std::string> seen;
        void adDidDismiss(const std::string& n) override { seen.push_back("diddismiss " + n); }
    } listener;
    TouchRouter router;
};

// The point is 5 pixels above the bottom edge, where a banner would lie if one were showing.
TEST_F(AdOverlayTest, WithNothingOnScreenEveryTouchIsTheGames) {
    for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended})
        EXPECT_TRUE(router.route(p, 10, kH - 5, kW, kH));
}

TEST_F(AdOverlayTest, BannerTakesOnlyTouchesThatBeginOnIt) {
    load("home");
    AdMob::show("home");
    const fondelix::PixelRect strip = fondelix::bannerRect(kW, kH, Ads::bannerHeight());
    ASSERT_EQ(strip.h, Ads::bannerHeight());
    ASSERT_EQ(strip.y + strip.h, kH);

    // The touch begins one pixel inside the strip. Its later phases are at y 100, far above the
    // strip, and are still refused: the owner is chosen at Began and kept until Ended.
    EXPECT_FALSE(router.route(TouchPhase::Began, 100, float(strip.y) + 1, kW, kH));
    EXPECT_FALSE(router.route(TouchPhase::Moved, 100, 100, kW, kH)) << "the rest of that touch stays with the banner";
    EXPECT_FALSE(router.route(TouchPhase::Ended, 100, 100, kW, kH));

    // The reverse case begins one pixel above the strip and stays with the game even when it moves
    // 5 pixels into the strip.
    EXPECT_TRUE(router.route(TouchPhase::Began, 100, float(strip.y) - 1, kW, kH));
    EXPECT_TRUE(router.route(TouchPhase::Moved, 100, float(strip.y) + 5, kW, kH)) << "a game touch may slide over it";
    EXPECT_TRUE(router.route(TouchPhase::Ended, 100, float(strip.y) + 5, kW, kH));
}

TEST_F(AdOverlayTest, CardSwallowsTouchesAndItsCloseButtonClosesIt) {
    load("gameover");
    AdMob::show("gameover");
    ASSERT_TRUE(Ads::isShowing());
    const fondelix::PixelRect close = fondelix::closeButtonRect(kW, kH);

    EXPECT_FALSE(router.route(TouchPhase::Began, kW / 2.0f, kH / 2.0f, kW, kH));
    EXPECT_FALSE(router.route(TouchPhase::Ended, kW / 2.0f, kH / 2.0f, kW, kH));
    EXPECT_TRUE(Ads::isShowing()) << "only the close button closes it";

    // The card closes on Began. The matching Ended arrives when no card is showing any more, yet
    // it must still be withheld, or the game would see a finger lift that it never saw go down.
    EXPECT_FALSE(router.route(TouchPhase::Began, float(close.x + close.w / 2), float(close.y + close.h / 2), kW, kH));
    EXPECT_FALSE(Ads::isShowing());
    EXPECT_FALSE(router.route(TouchPhase::Ended, float(close.x + 1), float(close.y + 1), kW, kH));
    EXPECT_TRUE(listener.seen.empty()) << "its callbacks come on the tick";
    // A tick of zero seconds advances no time but delivers the waiting callback.
    Ads::tick(0);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"diddismiss gameover"}));
}

// The card appears in the middle of a touch. The router goes by the owner from Began, not by what
// is showing now, so the game gets its Ended; the next Began goes to the card.
TEST_F(AdOverlayTest, FingerAlreadyDownInTheGameLiftsInTheGame) {
    load("gameover");
    EXPECT_TRUE(router.route(TouchPhase::Began, 50, 50, kW, kH));
    AdMob::show("gameover");
    EXPECT_TRUE(router.route(TouchPhase::Moved, 60, 60, kW, kH));
    EXPECT_TRUE(router.route(TouchPhase::Ended, 60, 60, kW, kH));
    EXPECT_FALSE(router.route(TouchPhase::Began, 60, 60, kW, kH));
}

TEST_F(AdOverlayTest, CloseButtonLiesInsideTheWindowAtEverySize) {
    for (auto [w, h] : {std::pair{576, 768}, {320, 240}, {16, 16}, {4000, 3000}}) {
        const fondelix::PixelRect r = fondelix::closeButtonRect(w, h);
        // The least width is 32 pixels or half the shorter side, whichever is smaller: 32 for
        // 320x240, but 8 for 16x16.
        EXPECT_GE(r.w, std::min(32, std::min(w, h) / 2)) << w << "x" << h;
        EXPECT_GE(r.x, 0) << w << "x" << h;
        EXPECT_LE(r.x + r.w, w) << w << "x" << h;
        EXPECT_LE(r.y + r.h, h) << w << "x" << h;
    }
}

Image solid(int w, int h, uint32_t argb) {
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(std::size_t(w) * std::size_t(h), argb);
    return img;
}

TEST_F(AdOverlayTest, ComposedFrameScalesTheGameAndDrawsWhatShows) {
    // The game picture is scaled by 0.75 to fit the window. It has one colour, so scaling cannot
    // change a pixel and a difference can only come from the overlay.
    const Image game = solid(768, 1024, 0xFF10A040);
    Image out;
    fondelix::composeFrame(game, kW, kH, OverlayState{}, out);
    ASSERT_EQ(out.width, kW);
    ASSERT_EQ(out.height, kH);
    EXPECT_EQ(out.at(0, 0), 0xFF10A040u);
    EXPECT_EQ(out.at(kW - 1, kH - 1), 0xFF10A040u);

    load("home");
    AdMob::show("home");
    fondelix::composeFrame(game, kW, kH, OverlayState::current(), out);
    EXPECT_EQ(out.at(kW / 2, kH / 2), 0xFF10A040u) << "the banner covers only the bottom";
    EXPECT_NE(out.at(2, kH - 2), 0xFF10A040u);
    // This is the last row above the strip, so a banner drawn one row too high fails here.
    EXPECT_EQ(out.at(2, kH - Ads::bannerHeight() - 1), 0xFF10A040u);

    load("gameover");
    AdMob::show("gameover");
    fondelix::composeFrame(game, kW, kH, OverlayState::current(), out);
    for (auto [x, y] : {std::pair{kW / 2, kH / 3}, {kW / 8, kH - kH / 8}, {2, 2}})
        EXPECT_NE(out.at(x, y), 0xFF10A040u) << "the card covers " << x << "," << y;
    const fondelix::PixelRect close = fondelix::closeButtonRect(kW, kH);
    EXPECT_NE(out.at(close.x + 2, close.y + 2), out.at(kW / 2, kH / 2)) << "the close button stands out";
    // The top byte of an ARGB pixel is its alpha.
    for (uint32_t p : out.pixels) ASSERT_EQ(p >> 24, 0xFFu) << "the picture stays opaque";
    EXPECT_TRUE(engine::savePNG(out, harness::Harness::outputDir() + "ad_card.png"));
}

TEST_F(AdOverlayTest, DrawingIntoAnEmptyOrShortImageIsHarmless) {
    load("gameover");
    AdMob::show("gameover");
    Image empty;
    fondelix::drawOverlay(empty, OverlayState::current());
    Image broken;
    broken.width = 100;
    broken.height = 100;
    // The image claims 100x100, which is 10000 pixels, but holds 10. There is nothing to compare
    // afterwards; the check is that drawing returns without touching memory it does not have.
    broken.pixels.resize(10);
    fondelix::drawOverlay(broken, OverlayState::current());
    Image out;
    // Without a game picture the output still gets its full 8x8 size, filled with opaque black.
    fondelix::composeFrame(empty, 8, 8, OverlayState{}, out);
    EXPECT_EQ(out.pixels.size(), 64u);
    EXPECT_EQ(out.at(3, 3), 0xFF000000u);
}

}  // namespace
