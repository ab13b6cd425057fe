// Level 3's decoration phase opened as the rebuild opens it, played through input and time:
// the juice mask on the candy, colours and their photos, sprinkles, the stick decoration and
// eating.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/RenderTexture.h"
#include "tests/levels/level3/Level3Player.h"

using namespace engine;
using level3::AlphaAt;

namespace {

// Opens phase 5 afresh for every test and keeps the three nodes they all use: the candy, the layer
// it lies on and the next button. The usual path is a colour from row 1 and a brush stroke, which
// brings up the next button, then rows 2 and 3, then eat mode. Choosing a second colour
// photographs the candy, so the tests compare nodes on screen with the file on disk and with the
// canvas's pixels.
class Level3Decoration : public level3::Phase {
protected:
    void SetUp() override {
        open(5);
        candyBase = sprite("V3_Glass_White_JuiceBlank.png");
        // A fatal failure here skips the test body, so no test starts with a null candy.
        ASSERT_NE(candyBase, nullptr);
        candyLayer = candyBase->getParent();
        phaseNext = h->findSprites("Btn_next.png").back();
        h->run(2.4f);  // the panel slides in
    }
    // Tags join row and number: row 2, item 1 is 2001. Null if the tag is missing or its node is
    // no sprite.
    [[nodiscard]] Sprite* item(int row, int n) const { return dynamic_cast<Sprite*>(h->findByTag(1000 * row + n)); }
    [[nodiscard]] RenderTexture* canvas() const { return dynamic_cast<RenderTexture*>(h->findByTag(3000)); }
    [[nodiscard]] ClippingNode* juiceMask() const {
        for (Node* child : candyBase->getChildren())
            if (auto* mask = dynamic_cast<ClippingNode*>(child)) return mask;
        return nullptr;
    }
    // Counts direct children of the candy's layer, so a photo's surface adds one for as long as it
    // hangs there: 1 at rest, 2 while one photo waits.
    [[nodiscard]] int surfacesOnTheCandy() const {
        int n = 0;
        for (Node* child : candyLayer->getChildren())
            if (dynamic_cast<RenderTexture*>(child)) ++n;
        return n;  // the canvas is one of them
    }
    // The panel takes taps again once this background sprite has no action left to run.
    [[nodiscard]] bool guardIdle() const {
        return sprite("V3_Candy_Background.png")->getNumberOfRunningActions() == 0;
    }
    // The candy base shows the window-sized photo file as it is on disk.
    [[nodiscard]] bool ShowsThePhoto() const {
        Image photo;
        if (!loadPNG(h->writablePath() + View3_MakeCandy::kDoneSnapshot, photo)) return false;
        const Image& shown = candyBase->getTexture()->getImage();
        return shown.width == 768 && shown.height == 1024 && shown.pixels == photo.pixels;
    }
    void brush(float y) { harness::Brush(*h, level, y); }
    void firstColour(int n) {
        h->tapNode(item(1, n));
        // Must outlast the 1 s for which the brush rests after a new colour, or the stroke would
        // paint nothing and the next button would stay hidden.
        h->run(1.05f);
        brush(700);
    }
    void pressNext() {
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(phaseNext->isVisible());
        h->tapNode(phaseNext);
        h->run(2.9f);
    }

    Sprite* candyBase = nullptr;
    Node* candyLayer = nullptr;
    Sprite* phaseNext = nullptr;
};

TEST_F(Level3Decoration, TheCandyShowsTheJuiceThroughItsMaskUntilTheFirstPhoto) {
    ClippingNode* mask = juiceMask();
    ASSERT_NE(mask, nullptr);
    // Scaled by -1 from y = 212, a mask point at height y shows at 212 - y: 0 lands at 212 and 212
    // at 0. That is the same turn as the base's vertical flip.
    EXPECT_EQ(mask->getPosition(), Vec2(0, 212));
    EXPECT_FLOAT_EQ(mask->getScaleY(), -1) << "turned about the frozen glass's height";
    EXPECT_TRUE(candyBase->isFlippedY());
    EXPECT_EQ(candyBase->getPosition(), Vec2(368, 630));
    firstColour(3);
    EXPECT_TRUE(mask->isVisible());
    h->tapNode(item(1, 2));
    EXPECT_FALSE(mask->isVisible()) << "the photo holds the masked juice from now on";
    h->run(0.4f);
    EXPECT_TRUE(ShowsThePhoto()) << "the photo, read back, is the candy now";
    EXPECT_FALSE(candyBase->isFlippedY());
    EXPECT_FLOAT_EQ(candyBase->getScaleX(), 1);
    h->run(1.0f);
    EXPECT_FALSE(mask->isVisible()) << "for good";
}

TEST_F(Level3Decoration, TheColourAlreadyChosenOnlyTurnsTheBrushBackOn) {
    firstColour(3);
    // Read before clearObserved and compared after it, so the check relies on that call leaving
    // the play counts alone; it is there to empty the list of written files.
    const int taps = h->plays("main panel tap.mp3");
    h->clearObserved();
    h->tapNode(item(1, 3));
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps) << "no sound";
    EXPECT_TRUE(h->writtenFiles().empty()) << "no photo";
    EXPECT_EQ(item(1, 3)->getNumberOfRunningActions(), 0u) << "no squash";
    const int brushes = h->plays("brush.mp3");
    h->run(1.2f);
    brush(650);
    EXPECT_EQ(h->plays("brush.mp3"), brushes + 1) << "the brush paints again";
}

TEST_F(Level3Decoration, EachPhotoParksAndReleasesItsOwnSurface) {
    firstColour(3);
    ASSERT_EQ(surfacesOnTheCandy(), 1);
    h->tapNode(item(1, 2));
    EXPECT_EQ(surfacesOnTheCandy(), 2) << "the photo shows over the candy until it is laid in";
    // A third colour as soon as the panel takes a tap again, while the first photo's surface
    // may still wait for its own call.
    ASSERT_TRUE(h->runUntil([&] { return guardIdle(); }, 1));
    h->tapNode(item(1, 1));
    h->run(0.7f);
    EXPECT_EQ(surfacesOnTheCandy(), 1) << "every photo's surface is gone, only the canvas stays";
    EXPECT_TRUE(ShowsThePhoto());
    h->run(0.4f);  // the brush rests for 1 s after a new colour
    brush(600);
    EXPECT_TRUE(phaseNext->isVisible());
}

TEST_F(Level3Decoration, AFailedPhotoKeepsTheCandyAndBringsBackNoOlderPicture) {
    Image old;
    old.width = 768;
    old.height = 1024;
    old.pixels.assign(std::size_t(768) * 1024, packARGB(255, 0, 0, 255));
    ASSERT_TRUE(savePNG(old, h->writablePath() + View3_MakeCandy::kDoneSnapshot));
    // A folder under the temporary file's name makes the coming photo's save fail. The older
    // picture is already in place by then, so the test can tell whether it gets removed or shown.
    std::filesystem::create_directory(h->writablePath() + View3_MakeCandy::kDoneSnapshot + ".tmp");
    firstColour(3);
    h->tapNode(item(1, 2));
    h->run(0.5f);
    EXPECT_FALSE(h->fileExists(View3_MakeCandy::kDoneSnapshot)) << "the older photo is gone";
    // A loaded photo would have made this 768 x 1024.
    EXPECT_EQ(candyBase->getContentSize(), Size(152, 212)) << "the frozen glass as it was";
    EXPECT_TRUE(juiceMask()->isVisible()) << "the juice still shows";
    EXPECT_EQ(surfacesOnTheCandy(), 1);
    // The old picture is opaque everywhere, so this point well away from the candy would read 255
    // if it had been laid in as the cover.
    EXPECT_EQ(AlphaAt(canvas()->getTexture()->getImage(), Vec2(100, 900)), 0) << "no old picture as the cover";
}

TEST_F(Level3Decoration, SprinklesStayInTheirRectangleAndAreEatenWithTheCandy) {
    firstColour(3);
    pressNext();
    h->tapNode(item(2, 1));
    EXPECT_FALSE(phaseNext->isVisible()) << "hidden until the first sprinkle";
    // The rectangle spans x 273 to 459 and y 496 to 826, so 272 and 827 each miss by one point,
    // while the two corners tapped below still count.
    player->tap(Vec2(272, 600));  // left of (273, 496, 186, 330)
    player->tap(Vec2(380, 827));  // above it
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 0);
    EXPECT_FALSE(phaseNext->isVisible());
    for (Vec2 p : {Vec2(273, 496), Vec2(459, 826), Vec2(380, 700)}) player->tap(p);
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 3) << "edges included";
    std::vector<Node*> sprinkles;
    for (int n = 1; n <= 3; ++n) {
        // Accepted sprinkles are numbered 5001 to 5003; had the two refused taps used up numbers,
        // 5001 would be missing.
        Node* s = candyLayer->getChildByTag(5000 + n);
        ASSERT_NE(s, nullptr) << n;
        EXPECT_EQ(s->getLocalZOrder(), 50);
        sprinkles.push_back(s);
    }
    EXPECT_TRUE(phaseNext->isVisible());
    pressNext();
    h->tapNode(item(3, 1));
    h->run(0.5f);
    Sprite* decoration = sprite("V2_CandyDeco_Use_Itm_3_1.png");
    ASSERT_NE(decoration, nullptr);
    EXPECT_TRUE(decoration->isVisible());
    h->tapNode(phaseNext);  // eat mode
    h->run(0.6f);
    for (Node* s : sprinkles) EXPECT_FALSE(s->isVisible()) << "drawn into the canvas";
    EXPECT_FALSE(candyBase->isVisible());
    EXPECT_TRUE(decoration->isVisible()) << "the stick decoration stays below the canvas";
    const Image& dish = canvas()->getTexture()->getImage();
    // Tapped at y 700, the sprinkle lands 20 lower, at 680.
    EXPECT_GT(AlphaAt(dish, Vec2(380, 680)), 200) << "the sprinkle where it landed";
    EXPECT_GT(AlphaAt(dish, Vec2(368, 520)), 200) << "the candy";
    EXPECT_EQ(AlphaAt(dish, Vec2(100, 300)), 0) << "nothing around it";
    player->tap(Vec2(368, 520));
    // The canvas image is fetched again after the tap, so the check does not depend on the earlier
    // reference showing the bite. The same point was above 200 before it.
    EXPECT_EQ(AlphaAt(canvas()->getTexture()->getImage(), Vec2(368, 520)), 0) << "a bite";
    EXPECT_EQ(h->plays("eat_cake.mp3"), 1);
}

}  // namespace

namespace {

TEST_F(Level3Decoration, HintsShowTheBrushTheSprinklesAndTheBite) {
    Sprite* hand = sprite("Common_hand.png");
    h->tapNode(item(1, 3));
    // A tolerance, not equality, because this gesture travels; the tap pulses further down stay in
    // place and are compared exactly.
    EXPECT_LT(hand->getPosition().distance(Vec2(331, 729)), 10) << "the brush gesture";
    h->run(1.05f);
    EXPECT_GT(hand->getPosition().distance(Vec2(331, 729)), 50) << "moving along its path";
    brush(700);
    // Far outside the 768 x 1024 window, so the hand is out of sight without being hidden.
    EXPECT_EQ(hand->getPosition(), Vec2(100000, 100000)) << "parked by the brush";
    pressNext();
    h->tapNode(item(2, 1));
    EXPECT_EQ(hand->getPosition(), Vec2(380, 620)) << "the tap pulse over the candy";
    player->tap(Vec2(380, 700));
    pressNext();
    h->tapNode(item(3, 1));
    h->run(0.5f);
    h->tapNode(phaseNext);  // eat mode
    EXPECT_EQ(hand->getPosition(), Vec2(380, 620)) << "the tap pulse to eat";
    EXPECT_GT(hand->getNumberOfRunningActions(), 0u);
}

}  // namespace
