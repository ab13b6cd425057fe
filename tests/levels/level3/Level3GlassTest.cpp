// Level 3's phases 1 and 2 opened as the rebuild opens them, played through input and time:
// the fruits into the glass, the juice shelf's window and pour rule, the full glass and the
// snapshots that carry both into the next phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/render/ProgressTimer.h"
#include "engine/ui/ScrollView.h"
#include "tests/levels/level3/Level3Player.h"

using namespace engine;
using level3::AlphaAt;

namespace {

class Level3Glass : public level3::Phase {
protected:
    [[nodiscard]] ProgressTimer* layer(int n) const {
        Sprite* glass = sprite("V3_Glass_1.png");
        return glass ? dynamic_cast<ProgressTimer*>(glass->getChildByTag(10000 + n)) : nullptr;
    }
    [[nodiscard]] Sprite* switchOf(int k) const { return dynamic_cast<Sprite*>(h->findByTag(2000 + k)); }
    // Bottle k shows one of its two frames.
    [[nodiscard]] Sprite* bottle(int k) const {
        const std::string name = "V3_Juice_Bottol_" + std::to_string(k) + "_";
        Sprite* shown = sprite(name + "1.png");
        return shown ? shown : sprite(name + "2.png");
    }
    [[nodiscard]] ScrollView* shelf() const {
        ScrollView* found = nullptr;
        level->forEachInTree([&](Node* n) {
            if (auto* view = dynamic_cast<ScrollView*>(n)) found = view;
        });
        return found;
    }
    [[nodiscard]] int taps() const { return h->plays("main panel tap.mp3"); }
    [[nodiscard]] int pours() const { return h->plays("pour_water.mp3"); }
    void openShelf() {
        open(2);
        player->waitForShelf();
    }
    // Writes a picture standing for an earlier play's snapshot.
    void writeOld(const char* file) const {
        Image old;
        old.width = 768;
        old.height = 1024;
        old.pixels.assign(std::size_t(768) * 1024, packARGB(255, 0, 0, 255));
        ASSERT_TRUE(savePNG(old, h->writablePath() + file));
    }
};

// --- phase 1 -------------------------------------------------------------------------------------

TEST_F(Level3Glass, FruitsFlyIntoCyclicSlotsWithTagsWithoutGaps) {
    open(1);
    Sprite* next = player->nextButton();
    player->waitForBoxes();
    EXPECT_FALSE(next->isVisible());
    player->tap(level3::BoxCentre(3));
    EXPECT_TRUE(next->isVisible()) << "shown with the first fruit";
    player->tap(level3::BoxCentre(3));  // the box still squashes: ignored
    h->run(0.35f);
    for (int box : {5, 8, 1}) player->tapBox(box);
    h->run(0.7f);
    const Vec2 slots[] = {{392, 413}, {392, 454}, {392, 493}, {392, 413}, {392, 454}};
    for (int n = 1; n <= 4; ++n) {
        Node* fruit = level->getChildByTag(1000 + n);
        ASSERT_NE(fruit, nullptr) << n;
        EXPECT_EQ(fruit->getPosition(), slots[n - 1]) << "fruit " << n;
        EXPECT_EQ(fruit->getLocalZOrder(), 1) << "behind the glass";
    }
    EXPECT_EQ(level->getChildByTag(1005), nullptr) << "the ignored tap made no fruit";
    EXPECT_EQ(level3::Praises(*h), 4);
    player->tapBox(2);
    h->run(0.7f);
    EXPECT_EQ(level->getChildByTag(1005)->getPosition(), slots[4]) << "the fifth goes to slot 2";
}

TEST_F(Level3Glass, BoxesWaitForTheGlassAndNextPhotographsAFruitInFlight) {
    open(1);
    h->run(0.7f);
    player->tap(level3::BoxCentre(1));
    EXPECT_EQ(level->getChildByTag(1001), nullptr) << "boxes are armed when the glass comes";
    h->run(0.7f);
    player->tap(level3::BoxCentre(1));
    player->pressNext();  // the photo comes 0.5 s later, with the fruit 0.6 s on its way
    EXPECT_TRUE(level->Leaving());
    player->tap(level3::BoxCentre(2));
    EXPECT_EQ(level->getChildByTag(1002), nullptr) << "no touch counts once leaving";
    h->run(0.5f);
    Image photo;
    ASSERT_TRUE(loadPNG(h->writablePath() + View3_MakeCandy::kFruitSnapshot, photo));
    int lowest = 1024;
    for (int y = 0; y < 1024; ++y)
        if (AlphaAt(photo, Vec2(392, float(y))) > 0) lowest = std::min(lowest, y);
    EXPECT_LT(lowest, 600) << "past the waypoint, on its way down";
    EXPECT_GT(lowest, 413 + 27) << "not yet in its slot";
}

// --- phase 2 -------------------------------------------------------------------------------------

TEST_F(Level3Glass, NoBottleStartsWhileTheShelfSlidesIn) {
    open(2);
    EXPECT_EQ(shelf()->getContentOffset(), Vec2(-1209, 0)) << "the far end first";
    for (float at : {1.0f, 1.2f}) {  // about 1.0 s and 2.25 s after the phase opened
        h->run(at);
        player->tapSwitchAt(430);
    }
    EXPECT_EQ(pours(), 0);
    EXPECT_EQ(taps(), 0) << "refused without a sound";
    h->run(0.1f);
    player->tapSwitchAt(430);
    EXPECT_EQ(pours(), 1);
}

TEST_F(Level3Glass, TheWindowAndTheTapTestDecideWithoutASound) {
    openShelf();
    player->scrollShelf(-28);  // switch 1 now spans x 357..447
    ASSERT_FLOAT_EQ(shelf()->getContentOffset().x, -28);

    struct Case {
        float x;
        bool pours;
    };
    for (const Case c : {Case{364, false}, Case{441, false}, Case{365, true}, Case{440, true}}) {
        SCOPED_TRACE(c.x);
        const int before = pours(), tapsBefore = taps();
        player->tapSwitchAt(c.x);
        EXPECT_EQ(pours() - before, c.pours ? 1 : 0);
        EXPECT_EQ(taps() - tapsBefore, c.pours ? 1 : 0);
        if (c.pours) player->tapSwitchAt(c.x);  // stop again
    }
    // A tap that moved 10 points between down and up is a slide, even inside the window.
    const int before = pours();
    h->touchDown(level, Vec2(400, level3::kSwitchY));
    h->touchUp(level, Vec2(406, level3::kSwitchY + 8));
    EXPECT_EQ(pours(), before);
}

TEST_F(Level3Glass, AStopTapOnTheNeighbourStopsTheBottleThatPours) {
    openShelf();
    player->scrollShelf(-60);  // switch 1 spans 325..415, switch 2 400..490
    player->tapSwitchAt(370);  // bottle 1
    ASSERT_EQ(switchOf(1)->getResourceName(), "V3_Juice_Bottol_Off_2.png");
    h->run(1.0f);
    player->tapSwitchAt(430);  // in the window, on switch 2 only
    EXPECT_EQ(switchOf(1)->getResourceName(), "V3_Juice_Bottol_Off_1.png") << "the pouring bottle is off";
    ASSERT_NE(bottle(1), nullptr);
    EXPECT_EQ(bottle(1)->getNumberOfRunningActions(), 0u) << "and no longer animates";
    EXPECT_EQ(switchOf(2)->getResourceName(), "V3_Juice_Bottol_Off_1.png");
    EXPECT_EQ(bottle(2)->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(Audio::getInstance()->activeLoops().empty());
    const float stopped = layer(1)->getPercentage();
    h->run(1.0f);
    EXPECT_FLOAT_EQ(layer(1)->getPercentage(), stopped) << "the juice stopped with it";
    EXPECT_TRUE(shelf()->isTouchEnabled());
}

TEST_F(Level3Glass, LayersStackFromTheBottomAndTheNewestFillsTheGlass) {
    openShelf();
    player->scrollShelf(-150);  // bottle 3 over the glass
    player->tapSwitchAt(430);
    EXPECT_FALSE(shelf()->isTouchEnabled()) << "no scrolling while it pours";
    h->run(2.0f);
    player->tapSwitchAt(430);
    const float first = layer(1)->getPercentage();
    EXPECT_NEAR(first, 40, 1);
    player->scrollShelf(-150);  // bottle 5
    player->tapSwitchAt(430);
    ASSERT_NE(layer(2), nullptr);
    // It starts where the newest stood and moves on in the frame it starts.
    EXPECT_NEAR(layer(2)->getPercentage(), first, 0.4f) << "starts where the newest stood";
    EXPECT_LT(layer(2)->getLocalZOrder(), layer(1)->getLocalZOrder()) << "behind the one before";
    h->run(4.9f);
    EXPECT_FALSE(player->nextButton()->isVisible());
    h->run(0.2f);
    EXPECT_FLOAT_EQ(layer(2)->getPercentage(), 100) << "full in 5 s";
    EXPECT_FLOAT_EQ(layer(1)->getPercentage(), first) << "a paused layer never completes";
    auto* foam = dynamic_cast<ProgressTimer*>(sprite("V3_Glass_1.png")->getChildByTag(9001));
    ASSERT_NE(foam, nullptr);
    EXPECT_EQ(foam->getSprite()->getResourceName(), "V2_TOP_Juice_Friot_1_5.png") << "bottle 5's foam";
    EXPECT_FLOAT_EQ(foam->getPercentage(), 100);
    EXPECT_TRUE(player->nextButton()->isVisible());
    EXPECT_TRUE(h->fileExists(View3_MakeCandy::kJuiceSnapshot));

    // Full: no more choices, no scrolling.
    const int before = pours(), tapsBefore = taps();
    player->tapSwitchAt(430);
    EXPECT_EQ(pours(), before);
    EXPECT_EQ(taps(), tapsBefore);
    EXPECT_FALSE(shelf()->isTouchEnabled());
    const Vec2 offset = shelf()->getContentOffset();
    player->scrollShelf(200);
    EXPECT_EQ(shelf()->getContentOffset(), offset);
}

TEST_F(Level3Glass, ASecondPlayShowsItsOwnPicturesAndAFailedSaveNone) {
    open(1);
    // An earlier play's snapshots lie in the writable path under the same names.
    writeOld(View3_MakeCandy::kFruitSnapshot);
    writeOld(View3_MakeCandy::kJuiceSnapshot);
    player->waitForBoxes();
    player->tapBox(1);
    h->run(0.7f);
    player->pressNext();
    h->run(0.6f);
    reopen(2);
    Sprite* fruitImage = nullptr;
    for (Node* child : sprite("V3_Glass_1.png")->getChildren())
        if (child->getLocalZOrder() == -1) fruitImage = dynamic_cast<Sprite*>(child);
    ASSERT_NE(fruitImage, nullptr);
    const Image& picture = fruitImage->getTexture()->getImage();
    EXPECT_EQ(AlphaAt(picture, Vec2(600, 200)), 0) << "this play's fruits, not the old picture";
    EXPECT_GT(AlphaAt(picture, Vec2(392, 413)), 0);

    // The juice save fails (a folder stands where its temporary goes): the old file goes too,
    // so the next phase shows an empty picture rather than the earlier play's juice.
    std::filesystem::create_directory(h->writablePath() + std::string(View3_MakeCandy::kJuiceSnapshot) + ".tmp");
    player->waitForShelf();
    player->tapSwitchAt(430);
    h->run(5.2f);
    EXPECT_FALSE(h->fileExists(View3_MakeCandy::kJuiceSnapshot));
    reopen(3);
    h->run(1.0f);
    Sprite* juice = nullptr;
    for (Node* child : sprite("V3_Glass_1.png")->getChildren())
        if (child->getAnchorPoint() == Vec2::ZERO) juice = dynamic_cast<Sprite*>(child);
    ASSERT_NE(juice, nullptr) << "an empty picture, never no sprite";
    for (uint32_t p : juice->getTexture()->getImage().pixels) ASSERT_EQ(alphaOf(p), 0);
}

}  // namespace
