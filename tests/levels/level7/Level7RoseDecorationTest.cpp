// Level 7's rose (the flavour shelf and the nine petals) and its decoration and eating, each
// group brought in as its step before would bring it, then played through input and time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/ScrollView.h"
#include "tests/levels/level7/Level7Fixture.h"

using namespace engine;
using level7::Level;
using level7::Level7Test;
using level7::Player;

namespace {

// Starts at group 8 through ToolCome(8), without playing the batter first. SetUp waits for the
// spoon but not for the shelf, so a test that dips calls waitShelf() itself, while the test of a
// release during the opening depends on the shelf not being ready yet.
class Level7Rose : public Level7Test {
protected:
    void SetUp() override {
        Level7Test::SetUp();
        // A fatal assertion in the base SetUp returns only from that function. Without this check
        // the lines below would go on with a level or player that may not exist.
        if (HasFatalFailure()) return;
        level->ToolCome(8);
        player->waitSpoon();
    }
    [[nodiscard]] Sprite* spoon() const { return level->RoseNodes().chocolateSpoon; }
    [[nodiscard]] Sprite* tip() const { return level->RoseNodes().spoonTip; }
    [[nodiscard]] ScrollView* shelf() const { return level->RoseNodes().flavourScroll; }
    [[nodiscard]] Sprite* petal(int p) const { return level->RoseNodes().petals[p]; }
    // Touch is off while the shelf opens and also while the spoon is dragged, so call this with no
    // drag under way. A failure here ends only this helper, not the test that called it.
    void waitShelf() { ASSERT_TRUE(h->runUntil([&] { return shelf()->isTouchEnabled(); }, 4)); }
};

TEST_F(Level7Rose, ADipAfterScrollingTakesTheTubUnderTheFinger) {
    waitShelf();
    EXPECT_EQ(petal(1)->getOpacity(), 0) << "no petal blinks before the first dip";
    // The player scrolls the shelf by hand, 300 to the left.
    player->drag(Vec2(600, 800), Vec2(300, 800), 6);
    // Scrolling left makes the offset negative. The check is fatal because the tub position worked
    // out next depends on it.
    ASSERT_FLOAT_EQ(shelf()->getContentOffset().x, -300);
    // Tub 5 now stands where tub 3 stood before the scroll.
    const Vec2 over5 = player->tubOnLayer(5);
    // The bounds are 150 apart about x 452, the place tub 3 had before the scroll. A hit test that
    // forgot the offset would therefore choose 3 here and not 5.
    ASSERT_GT(over5.x, 377);
    ASSERT_LT(over5.x, 527);
    player->drag(spoon()->getPosition(), over5);
    EXPECT_EQ(level->ChosenFlavour(), 5);
    EXPECT_EQ(plays("Panel Entry.mp3"), 0);
    player->waitSpoon();
    EXPECT_TRUE(tip()->isVisible());
    EXPECT_EQ(tip()->getResourceName(), "V7_Chocolate_Spoon_Flavour_5.png");
    EXPECT_EQ(petal(1)->getOpacity(), 150) << "the first petal blinks once the spoon is loaded";
    // A running action tells a blinking petal from one merely left at opacity 150.
    EXPECT_GT(petal(1)->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(petal(2)->getOpacity(), 0);
}

// Where an empty spoon is let go without a dip: it is back home at once, still empty.
TEST_F(Level7Rose, AnEmptySpoonLetGoAwayFromATubComesBackEmpty) {
    struct Release {
        const char* what;
        Vec2 at;  // on the level layer, with the shelf at rest and unscrolled
    };
    // The order matters: the first release has to happen before anything waits for the shelf, so
    // it must stay the first row. The last row shares its x, 92, with the first and differs only
    // in height.
    const Release releases[] = {
        {"during the shelf's opening", {92, 633}},
        {"outside the shelf", {600, 300}},
        {"between two tubs", {182, 633}},
        {"above the tubs, in the shelf", {92, 850}},
    };
    for (const Release& release : releases) {
        SCOPED_TRACE(release.what);
        // The text is wrapped in std::string because comparing two char pointers would compare
        // addresses and not words.
        if (std::string(release.what) != "during the shelf's opening") waitShelf();
        player->drag(spoon()->getPosition(), release.at);
        // No time passes between the release and this check, so the spoon has to jump home and not
        // glide there. The next row's drag also starts from this spot.
        EXPECT_EQ(spoon()->getPosition(), Vec2(652, 409));
        EXPECT_EQ(spoon()->getOpacity(), 255) << "the player may try again at once";
        EXPECT_EQ(level->ChosenFlavour(), 0);
        EXPECT_FALSE(tip()->isVisible());
        // The first row passes either way, since the shelf may still be opening. In the other rows
        // the drag must have given the shelf its touch back.
        EXPECT_TRUE(shelf()->isTouchEnabled() || std::string(release.what) == "during the shelf's opening");
    }
}

TEST_F(Level7Rose, OnlyTheNextPetalTakesTheCreamAndALoadedSpoonKeepsItsFlavour) {
    waitShelf();
    player->dip(2);
    player->waitSpoon();
    // Loaded, let go over another tub: no new dip.
    player->drag(spoon()->getPosition(), player->tubOnLayer(4));
    EXPECT_EQ(level->ChosenFlavour(), 2);
    EXPECT_EQ(tip()->getResourceName(), "V7_Chocolate_Spoon_Flavour_2.png");
    // Over petals 4 and 6 (clear of petal 1): nothing lands, only petal 1 takes it.
    h->touchDown(level, spoon()->getPosition());
    // These moves belong to one unbroken drag, with no release between them, so the spoon stays
    // loaded as it passes the wrong petals.
    for (int p : {4, 6}) {
        h->touchMove(level, petal(p)->getPosition());
        EXPECT_EQ(level->NextPetal(), 1);
    }
    h->touchMove(level, petal(1)->getPosition());
    // The petal is taken during the move, while the finger is still down; the release below plays
    // no part in it.
    EXPECT_EQ(level->NextPetal(), 2);
    EXPECT_EQ(spoon()->getPosition(), Vec2(429, 395)) << "the spoon stands at petal 1's spot";
    h->touchUp(level, petal(1)->getPosition());
    h->run(0.6f);
    // The picture's name holds the petal first and the flavour second: petal 1 in flavour 2.
    EXPECT_EQ(petal(1)->getResourceName(), "V7_Cone_Cream_add_Part_1_2.png");
    EXPECT_EQ(petal(1)->getOpacity(), 255);
    EXPECT_EQ(petal(2)->getOpacity(), 0) << "the next petal waits for the next dip";
    player->waitSpoon();
    // Landing the petal used up the load, so the spoon needs a new dip before petal 2 can take
    // anything.
    EXPECT_FALSE(tip()->isVisible());
    // The empty spoon over petal 2 drops nothing.
    player->drag(spoon()->getPosition(), petal(2)->getPosition() + Vec2(-40, 0));
    EXPECT_EQ(level->NextPetal(), 2);
}

TEST_F(Level7Rose, ACancelledDragGivesTheShelfItsTouchBack) {
    waitShelf();
    h->touchDown(level, spoon()->getPosition());
    h->touchMove(level, Vec2(500, 700));
    ASSERT_FALSE(shelf()->isTouchEnabled()) << "the shelf holds still under the spoon";
    // A cancelled touch gets no touchUp, so the cancel has to do the release's clearing up itself.
    // Otherwise the shelf would stay deaf to touches after the drag.
    h->touchCancel(level, Vec2(500, 300));
    EXPECT_TRUE(shelf()->isTouchEnabled());
    EXPECT_EQ(spoon()->getPosition(), Vec2(652, 409));
}

TEST_F(Level7Rose, TheNinthPetalEndsTheRoseAndBringsTheDecoration) {
    waitShelf();
    // The list runs through all six flavours and starts over. No petal has a flavour equal to its
    // own number, so a name with the two swapped would fail: petal 8 must give Part_8_5.
    const std::vector<int> flavours{6, 5, 4, 3, 2, 1, 6, 5, 4};
    player->rose(flavours);
    EXPECT_EQ(level->NextPetal(), 10);
    for (int p = 1; p <= 9; ++p)
        EXPECT_EQ(petal(p)->getResourceName(), "V7_Cone_Cream_add_Part_" + std::to_string(p) + "_" +
                                                   std::to_string(flavours[size_t(p - 1)]) + ".png");
    h->run(0.8f);  // the spoon is back
    // An opacity of 255 marks a spoon that can be picked up, as after an empty release. The 254
    // looks the same to the eye but tells that the spoon was not armed.
    EXPECT_EQ(spoon()->getOpacity(), 254) << "never armed again";
    // Clears the log so that the single play counted next can only come from group 9 arriving.
    Audio::getInstance()->clearCalls();
    h->run(1.1f);
    EXPECT_EQ(plays("Tool Entry & Exit 1.mp3"), 1) << "group 9, 1 s after the spoon came back";
    // Time for the layers to finish sliding: the rose ends at y 400 and the decoration at 0.
    h->run(0.4f);
    EXPECT_FLOAT_EQ(level->RoseNodes().roseLayer->getPositionY(), 400);
    EXPECT_FLOAT_EQ(level->DecoLayer()->getPositionY(), 0);
}

// --- decoration and eating ---------------------------------------------------------------------

class Level7Decoration : public Level7Test {
protected:
    void SetUp() override {
        Level7Test::SetUp();
        if (HasFatalFailure()) return;
        level->ToolCome(9);
        // View() is used here without a null test, so ToolCome(9) must have created the view by
        // the time it returns. The playthrough, which starts waiting earlier, does test it.
        ASSERT_TRUE(h->runUntil([&] { return deco().View()->isTouchEnabled(); }, 3));
    }
    [[nodiscard]] const TabbedDecorationPanel& deco() const { return level->Decoration(); }
};

TEST_F(Level7Decoration, NoToppingIsChosenOrPlacedOnceEatingBegins) {
    EXPECT_FALSE(deco().DoneButton()->isVisible()) << "nothing placed, no way on";
    h->tapNode(deco().Item(1, 3));
    EXPECT_TRUE(deco().ItemPicked());
    EXPECT_EQ(level->Hand()->getPosition(), Vec2(377, 683)) << "hint 21";
    // The left edge of the rectangle, x 186, is inclusive, and 185 falls outside. Of these two
    // taps only the first places a topping, hence the count of 1.
    player->tap(Vec2(186, 654));  // the placement rectangle's corner counts
    player->tap(Vec2(185, 654));  // just outside
    EXPECT_EQ(deco().PlacedCount(), 1);
    Node* placed = h->findByTag(4001);
    ASSERT_NE(placed, nullptr);
    // The topping hangs on the level and not on the rose layer, so hiding that layer does not hide
    // it. That is why its own visibility is checked at the end.
    EXPECT_EQ(placed->getParent(), level);
    EXPECT_EQ(placed->getLocalZOrder(), 50);
    ASSERT_TRUE(deco().DoneButton()->isVisible());

    h->tapNode(deco().DoneButton());
    EXPECT_EQ(level->Hand()->getPosition(), Vec2(390, 762)) << "hint 16";
    // The panel is still leaving: a late pick, tab or placement must not land on the canvas.
    h->tapNode(deco().Item(1, 5));
    h->tapNode(deco().Tab(2));
    // This point lies where a topping can be placed, so only the start of eating can be what turns
    // the tap away.
    player->tap(Vec2(300, 750));
    EXPECT_FALSE(deco().ItemPicked());
    EXPECT_EQ(deco().CurrentTab(), 1);
    EXPECT_EQ(deco().PlacedCount(), 1);
    // The three late touches above must come before this wait, while the panel is on its way out
    // and eat mode has not yet been reached.
    h->run(0.6f);
    ASSERT_TRUE(level->EatMode());
    EXPECT_FALSE(level->RoseNodes().roseLayer->isVisible());
    EXPECT_FALSE(placed->isVisible()) << "the topping went into the canvas";
}

TEST_F(Level7Decoration, AfterTheLevelEndTouchesBiteNothing) {
    h->tapNode(deco().Item(1, 1));
    player->tap(Vec2(300, 750));
    h->tapNode(deco().DoneButton());
    h->run(0.6f);
    player->tap(Vec2(300, 750));
    EXPECT_EQ(plays("eat_cake.mp3"), 1);
    ASSERT_TRUE(deco().DoneButton()->isVisible()) << "a bite shows the button again";
    h->run(0.5f);
    h->tapNode(deco().DoneButton());
    EXPECT_FALSE(level->EatMode());
    h->run(0.5f);
    // The pixels are copied, not referenced: a reference into the live image would compare the
    // canvas with itself and could never show a bite.
    const std::vector<uint32_t> before = level->Canvas()->getTexture()->getImage().pixels;
    player->tap(Vec2(320, 760));
    EXPECT_EQ(plays("eat_cake.mp3"), 1);
    EXPECT_EQ(level->Canvas()->getTexture()->getImage().pixels, before) << "no bite after the end";
    EXPECT_FALSE(deco().DoneButton()->isVisible());
    for (Sprite* next : h->findSprites("Btn_next.png")) {
        // The panel's button and the frame's share one picture, so they are told apart by pointer.
        if (next == deco().DoneButton()) continue;
        EXPECT_FALSE(next->isVisible()) << "the frame's next button never shows";
    }
}

}  // namespace
