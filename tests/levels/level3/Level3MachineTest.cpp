// Level 3's phases 3 and 4 opened as the rebuild opens them, played through input and time:
// the stick into the glass, then the glass frozen in the candy machine and spun out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/render/ClippingNode.h"
#include "tests/levels/level3/Level3Player.h"

using namespace engine;

namespace {

// Plays the stick and candy machine phases through touches and elapsed time, then reads the
// sprites, the sound log and the hint hand to see where the game stands. Each test opens its phase
// on a fresh game and lets the intro finish before touching anything. Sprite opacity doubles as
// game state here: 255 marks an armed stick or door, 200 an armed frozen glass, and one less means
// the piece has just been taken. Sound counts are cumulative until the log is cleared, so a test
// either clears it or compares with a count taken earlier.
class Level3Machine : public level3::Phase {
protected:
    [[nodiscard]] Sprite* stick() const { return sprite("V1_Candy_Kulfi_Big_Strick.png"); }
    // Opening and shutting swap the door's picture, so the sprite is looked up under the closed
    // image first and the open one second. Calling this anew after a tap works in both states.
    [[nodiscard]] Sprite* door() const {
        Sprite* closed = sprite("V3_Candy_Machine_Door_1.png");
        return closed ? closed : sprite("V3_Candy_Machine_Door_2.png");
    }
    [[nodiscard]] Sprite* frozenGlass() const { return sprite("V3_Glass_White_JuiceBlank.png"); }
    [[nodiscard]] Sprite* hand() const { return sprite("Common_hand.png"); }
    // Ends with the door armed: the 0.6 s covers the phase's entry, and a tap sent earlier could
    // go unanswered.
    void openMachine() {
        open(4);
        h->run(0.6f);
    }
    // Needs openMachine() first. The 1.1 s outlasts the glass's 0.5 s wait and its slide, so the
    // drag can start at kGlassHome; the last 0.4 s let the glass settle and the door arm again.
    // The door is left open.
    void glassIntoMachine() {
        player->tap(level3::kDoorTap);
        h->run(1.1f);
        player->drag(level3::kGlassHome, Vec2(338, 520));
        h->run(0.4f);
    }
};

// --- phase 3 -------------------------------------------------------------------------------------

TEST_F(Level3Machine, TheStickHangsAboveTheFingerAndGoesHomeWhenItMisses) {
    open(3);
    h->run(1.1f);
    ASSERT_EQ(stick()->getOpacity(), 255) << "armed once it has come in";
    // The gesture is sent as separate down, move and up, because the position in mid-drag has to
    // be read before the release sends the stick home.
    h->touchDown(level, level3::kStickHome);
    h->touchMove(level, Vec2(200, 760));
    EXPECT_EQ(stick()->getPosition(), Vec2(200, 780)) << "20 above the finger";
    EXPECT_EQ(hand()->getPosition(), Vec2(100000, 100000)) << "the hint hand is parked";
    h->touchUp(level, Vec2(200, 760));
    EXPECT_EQ(stick()->getPosition(), level3::kStickHome) << "home at once";
    // A parked hand is idle, so a running action together with a position near the stick's home
    // shows that the hint restarted and was not merely moved back.
    EXPECT_GT(hand()->getNumberOfRunningActions(), 0u) << "the hint runs again";
    EXPECT_LT(hand()->getPosition().distance(level3::kStickHome), 10) << "from the stick's home";
}

TEST_F(Level3Machine, AStickWhoseCornerMeetsTheTargetLandsInTheGlass) {
    open(3);
    h->run(1.1f);
    // The 34 x 220 stick's box then spans x 336..370 and y 589..809: only its lower-right
    // corner meets the target (370, 569, 40, 20).
    const Vec2 finger(370 - 17, 589 + 110 - 20);
    // The finger ends at (353, 679). Held 20 higher, the stick has its centre at (353, 699), and
    // half of 34 x 220 either way gives a lower-right corner of (370, 589), which is exactly the
    // target's upper-left corner. Touching edges therefore count as a hit.
    player->drag(level3::kStickHome, finger, 8);
    // 254 is read before any time passes: the drop is accepted on release, and the landing only
    // finishes in the 0.35 s that follow.
    EXPECT_EQ(stick()->getOpacity(), 254);
    h->run(0.35f);
    EXPECT_EQ(stick()->getOpacity(), 0) << "the big stick stays, unseen";
    EXPECT_EQ(stick()->getPosition(), Vec2(393, 673));
    EXPECT_TRUE(sprite("V1_Candy_Kulfi_Half_Strick.png")->isVisible()) << "the stick in the glass";
    EXPECT_TRUE(player->nextButton()->isVisible());
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);
    EXPECT_EQ(level3::Praises(*h), 1);
}

// --- phase 4 -------------------------------------------------------------------------------------

TEST_F(Level3Machine, TheDoorTakesTapsOnlyInsideItsRectangleAndWithoutTheTapSound) {
    openMachine();
    ASSERT_EQ(door()->getOpacity(), 255);
    // x 234 and x 235 sit on either side of the rectangle's left edge, so this pair of taps pins
    // the edge to one point.
    player->tap(Vec2(234, 530));  // beside the rectangle, on the door's picture
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 0);
    EXPECT_EQ(door()->getResourceName(), "V3_Candy_Machine_Door_1.png");
    player->tap(Vec2(235, 530));
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 1);
    EXPECT_EQ(door()->getResourceName(), "V3_Candy_Machine_Door_2.png");
    EXPECT_EQ(door()->getLocalZOrder(), 0) << "opened, the door drops behind the glass";
    EXPECT_EQ(h->plays("main panel tap.mp3"), 0);
    player->tap(Vec2(300, 530));
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 1) << "disarmed until the glass is in";
}

TEST_F(Level3Machine, TheFrozenGlassIsArmedAt200AlsoWhileItSlidesIn) {
    openMachine();
    Sprite* glass = frozenGlass();
    EXPECT_EQ(glass->getOpacity(), 200);
    player->tap(level3::kDoorTap);
    // The glass has to be caught in motion: 0.7 s is past the wait but before the slide ends,
    // which the running action on the next line confirms.
    h->run(0.7f);  // 0.5 s wait, then sliding
    ASSERT_GT(glass->getNumberOfRunningActions(), 0u);
    const Vec2 sliding = glass->getPosition();
    h->touchDown(level, sliding);
    EXPECT_EQ(h->plays("main panel tap.mp3"), 1) << "picked while it slides in";
    h->touchMove(level, Vec2(150, 600));
    h->touchUp(level, Vec2(150, 600));
    EXPECT_LT(glass->getPosition().distance(level3::kGlassHome), 10) << "a miss puts it home at once";
    h->run(0.5f);  // the slide goes on from where the glass was put
    EXPECT_EQ(glass->getOpacity(), 200);
    // The grip is the glass's present position, not kGlassHome, because the resumed slide has
    // carried it away from its home.
    player->drag(glass->getPosition(), Vec2(231, 520));  // its box reaches x 307
    EXPECT_EQ(glass->getOpacity(), 199);
    h->run(0.35f);
    EXPECT_EQ(glass->getPosition(), Vec2(338, 500));
    EXPECT_FLOAT_EQ(glass->getScale(), 0.8f);
    EXPECT_EQ(door()->getOpacity(), 255) << "the door takes the next tap";
    // The count so far is kept because the earlier grips already sounded; only an unchanged number
    // shows that this touch was ignored.
    const int taps = h->plays("main panel tap.mp3");
    h->touchDown(level, Vec2(395, 430));  // on the glass, clear of the door's rectangle
    h->touchMove(level, Vec2(150, 600));
    h->touchUp(level, Vec2(150, 600));
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps) << "the glass in the machine takes no touch";
    EXPECT_EQ(glass->getPosition(), Vec2(338, 500));
}

TEST_F(Level3Machine, FreezingGlittersEveryTwoSecondsAndUnmouldingSpinsTheCandyOut) {
    openMachine();
    glassIntoMachine();
    // Drops the door sound of the first opening, so the counts below start with the shutting.
    Audio::getInstance()->clearCalls();
    player->tap(level3::kDoorTap);  // shut
    EXPECT_EQ(door()->getLocalZOrder(), 2) << "shut, the door covers the glass";
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 1);
    // 0.95 s and then 0.1 s more bracket the first glitter: none at 0.95 s, one at 1.05 s. The
    // later 8.9 s bring the clock to about 9.95 s, after the fifth glitter at 9 s and before one
    // could fall at 11 s.
    h->run(0.95f);
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 0);
    h->run(0.1f);
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 1) << "1 s after closing";
    EXPECT_TRUE(sprite("Freez_snow.png")->isVisible());
    player->tap(level3::kDoorTap);
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 1) << "no door tap while it freezes";
    h->run(8.9f);
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 5) << "at 1, 3, 5, 7 and 9 s";
    EXPECT_EQ(door()->getOpacity(), 255) << "frozen: the door is armed";

    Sprite* glass = frozenGlass();
    // Read before the tap, since the 80 point lift happens within the tap itself.
    const float y = glass->getPositionY();
    player->tap(level3::kDoorTap);  // open: unmoulding
    EXPECT_FLOAT_EQ(glass->getPositionY(), y + 80);
    EXPECT_FALSE(sprite("V3_Glass_1.png")->isVisible()) << "the glass is gone, the frozen juice stays";
    h->run(1.1f);
    // The spin may include whole turns. fmod removes them, so 180 and 540 both pass as upside
    // down.
    EXPECT_NEAR(std::fmod(glass->getRotation(), 360.0f), 180, 0.01) << "upside down";
    EXPECT_FLOAT_EQ(glass->getScale(), 1.5f);
    EXPECT_EQ(h->plays("cheer.mp3"), 1);
    EXPECT_TRUE(player->nextButton()->isVisible());
    // Longer than the 2 s between glitters, so a timer still running would raise the count above
    // 5.
    h->run(3.0f);
    EXPECT_EQ(h->plays("spa_glitter.mp3"), 5) << "the glitter ended with the opening";
    player->tap(level3::kDoorTap);
    EXPECT_EQ(h->plays("fridge_Door.mp3"), 2) << "no door tap after unmoulding";
}

TEST_F(Level3Machine, TheFrozenJuiceIsTheSnapshotCutByTheStencil) {
    open(4);
    ClippingNode* mask = nullptr;
    // The clipping node is found by type among the glass's direct children, since it has no
    // picture name to search by.
    for (Node* child : frozenGlass()->getChildren())
        if (auto* clip = dynamic_cast<ClippingNode*>(child)) mask = clip;
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getPosition(), Vec2::ZERO);
    ASSERT_NE(mask->getStencil(), nullptr);
    EXPECT_EQ(dynamic_cast<Sprite*>(mask->getStencil())->getResourceName(), "V3_Glass_White_Juice.png");
    ASSERT_EQ(mask->getChildren().size(), 1u);
    // On a fresh game opened straight at phase 4 no juice has been poured, so there is no snapshot
    // file to load and the fallback picture is what gets clipped.
    EXPECT_NE(dynamic_cast<Sprite*>(mask->getChildren().front()), nullptr)
        << "a picture stands in for a missing snapshot";
    Sprite* inner = sprite("V3_Glass_1.png");
    EXPECT_EQ(inner->getParent(), frozenGlass());
    EXPECT_EQ(inner->getPosition() - Vec2(76, 104), Vec2::ZERO) << "its corner on the frozen glass's";
}

}  // namespace

namespace {

// The hint table of phases 3 and 4, each hint read where the game shows it.
TEST_F(Level3Machine, HintsShowTheNextGestureWhereItIsMade) {
    openMachine();
    Sprite* hand = sprite("Common_hand.png");
    EXPECT_FLOAT_EQ(hand->getPositionX(), 315) << "the door's jump hint, jumping in place";
    // The hand is jumping, so its height changes from frame to frame; the 16 point tolerance
    // covers the jump, while x must match.
    EXPECT_LT(hand->getPosition().distance(Vec2(315, 526)), 16);
    EXPECT_FALSE(hand->isFlippedY());
    player->tap(level3::kDoorTap);
    EXPECT_EQ(hand->getPosition(), Vec2(100000, 100000)) << "parked by the tap";
    h->run(1.05f);
    EXPECT_LT(hand->getPosition().distance(level3::kGlassHome), 30) << "the glass's drag hint starts at its home";
    h->run(0.5f);
    const Vec2 along = hand->getPosition();
    EXPECT_GT(along.x, level3::kGlassHome.x + 60) << "on its way to (336, 526)";
    // The hand must lie on the straight line from (76, 509) to (336, 526), which climbs 17 over
    // 260. At x 206, halfway, y would be 509 + 130 * 17 / 260 = 517.5.
    EXPECT_NEAR(along.y, 509 + (along.x - 76) * 17 / 260, 1);
    player->drag(level3::kGlassHome, Vec2(338, 520));
    h->run(0.4f);
    EXPECT_LT(hand->getPosition().distance(Vec2(315, 526)), 16) << "back to the door";
}

}  // namespace
