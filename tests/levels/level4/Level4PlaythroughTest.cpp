// Level 4 played from the level select through the cream maker to its end and back, through
// input and time only; a screenshot of each phase and cream-maker group lands in the test
// output folder.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/render/RenderTexture.h"
#include "tests/levels/level4/Level4Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::AlphaAt;
using harness::GameBoot;
using level4::Player;

namespace {

// Whether the last play of `loop` was stopped, by itself or with every effect.
bool Stopped(harness::Harness& h, const std::string& loop) {
    const unsigned id = harness::LastPlay(h, loop);
    // An id of 0 is taken as no play at all, so a loop that never started counts as not stopped
    // and the checks below fail for it.
    if (id == 0) return false;
    // A StopEffect counts just when it carries the id of the last play, so the stop of another
    // play does not pass for it. A StopAllEffects counts whatever its id is.
    for (const AudioCall& call : h.audio())
        if ((call.kind == AudioCall::Kind::StopEffect && call.id == id) || call.kind == AudioCall::Kind::StopAllEffects)
            return true;
    return false;
}

// This is one continuous run in which each phase starts from the state the last one left. ASSERT
// stands where going on would mean using a null or outdated scene pointer, EXPECT where the later
// steps can still run.
TEST(Level4Playthrough, FromTheLevelSelectThroughTheCreamMakerToTheEndAndBack) {
    GameBoot boot;
    harness::Harness& h = boot.harness();
    Player p(h);
    ASSERT_TRUE(p.enterLevel4());

    // --- phase 1: a cone ------------------------------------------------------------------------
    View4_ClassicIceCreamCorn* cone = p.cone();
    EXPECT_EQ(CandyViewNum, 1);
    h.run(1.5f);
    p.tap(Player::conePoint(3));
    EXPECT_EQ(V4_ClassicSelectedCorn, 3);
    h.run(1.4f);
    EXPECT_TRUE(cone->next()->isVisible());
    level4::Screenshot(h, "level4-phase1.png");
    p.pressNext();
    // The next phase is recognised by a cone scene at another address than the old one, and the
    // null test covers moments when no cone scene runs. After this, `cone` has to be fetched again
    // before it is used.
    ASSERT_TRUE(h.runUntil([&] { return p.cone() && p.cone() != cone; }, 2));
    EXPECT_EQ(CandyViewNum, 2);

    // --- phase 2: a flavour onto the cone, then a locked one ------------------------------------
    cone = p.cone();
    h.run(1.5f);
    p.scoopOnto(2);
    EXPECT_TRUE(cone->scoop()->isVisible()) << "the scoop landed on the cone";
    EXPECT_EQ(V4_ClassicSelectedCornFlavour, 2);
    p.scrollRow(-400);
    EXPECT_LT(cone->chooser()->getContentOffset().x, -300.0f);
    EXPECT_TRUE(cone->plusButton(6)->isVisible());
    // Taken before the cream maker opens, so that praise earned on the cone scenes does not
    // satisfy the comparison made after the return.
    const int praiseBefore = level4::Praises(h);
    p.tap(p.boxPoint(6));
    ASSERT_TRUE(h.runUntil([&] { return p.maker() != nullptr; }, 1)) << "the cream maker is pushed";
    EXPECT_EQ(V4_WhichColorCornCreamOpn, 6);

    // --- the cream maker ---------------------------------------------------------------------------
    View4_ClassicCreamMaker* maker = p.maker();
    EXPECT_EQ(maker->bottleColour(3), 4) << "flavour 6's colours";
    h.run(1.1f);
    EXPECT_EQ(maker->panelTool(View4_ClassicCreamMaker::Milk)->getOpacity(), 255) << "the milk waits armed";
    level4::Screenshot(h, "level4-maker-group1.png");
    p.milkSugarEggs();
    EXPECT_TRUE(Stopped(h, "pour_milk.mp3"));
    EXPECT_TRUE(Stopped(h, "maker_pouring_sugar.mp3"));
    EXPECT_EQ(h.plays("egg_crack.mp3"), 2);
    EXPECT_EQ(maker->bowlLayer(4)->getOpacity(), 255) << "both eggs in";
    level4::Screenshot(h, "level4-maker-group2.png");
    p.butterAndSalt();
    EXPECT_EQ(maker->bowlLayer(8)->getOpacity(), 255) << "four butter slices in";
    EXPECT_EQ(maker->bowlLayer(9)->getOpacity(), 255) << "the salt in";
    EXPECT_TRUE(Stopped(h, "salt.mp3"));
    level4::Screenshot(h, "level4-maker-group3.png");
    p.mix(true);
    EXPECT_EQ(maker->mixCount(), 180);
    EXPECT_EQ(maker->bowlLayer(1)->getResourceName(), "V4_make_Cream_Milk_Anim_7.png");
    EXPECT_GT(h.plays("spa_steam machine.mp3"), 0);
    level4::Screenshot(h, "level4-maker-group4.png");
    p.ladleIntoBowls();
    EXPECT_EQ(h.plays("Liquid_Pouring.mp3"), 4);
    level4::Screenshot(h, "level4-maker-group5.png");
    p.colourBowls();
    EXPECT_EQ(h.plays("Drop.mp3"), 12);
    level4::Screenshot(h, "level4-maker-group6.png");
    p.pourOntoPlate();
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(maker->plateColour(k)->isVisible()) << "colour " << k;
    level4::Screenshot(h, "level4-maker-group7.png");
    p.stirPlate();
    EXPECT_EQ(maker->mixture()->getOpacity(), 255);
    level4::Screenshot(h, "level4-maker-group8.png");
    p.shakeToppings();
    // The ninth group has started as soon as the toppings are done, before the freezer is touched.
    EXPECT_EQ(maker->groupsStarted(), 9);
    level4::Screenshot(h, "level4-maker-group9.png");
    p.openFreezerAndLoad();
    p.runFreezer();
    EXPECT_TRUE(Stopped(h, "machine.mp3"));
    h.run(0.9f);
    EXPECT_EQ(h.plays("cheer.mp3"), 1);
    level4::Screenshot(h, "level4-maker-finale.png");
    EXPECT_EQ(p.maker(), maker) << "the pop waits 3 s";
    // The runs since the freezer add up to 0.9 + 2.0 = 2.9 s, just under the 3 s wait, so the
    // maker must still be there. The following wait of at most 1.1 s then has to see it go.
    h.run(2.0f);
    EXPECT_EQ(p.maker(), maker);
    ASSERT_TRUE(h.runUntil([&] { return p.maker() == nullptr; }, 1.1f)) << "the cream maker popped itself";
    // The cone scene stayed alive under the pushed cream maker, so the pointer taken in phase 2
    // still holds for the unlock checks below.
    ASSERT_EQ(p.cone(), cone) << "the same cone scene resumes";
    EXPECT_GT(level4::Praises(h), praiseBefore);

    // --- the unlock, then the new flavour onto the cone --------------------------------------------
    const int sparkles = h.plays("PARTICLE1.mp3");
    h.run(0.1f);
    EXPECT_TRUE(cone->plusButton(6)->isVisible()) << "the plus waits 0.2 s after the return";
    // 0.1 + 0.15 = 0.25 s brings the clock past the 0.2 s wait, while the check before it stood at
    // 0.1 s.
    h.run(0.15f);
    EXPECT_FALSE(cone->plusButton(6)->isVisible());
    EXPECT_EQ(h.plays("PARTICLE1.mp3"), sparkles + 1);
    h.run(0.4f);
    EXPECT_EQ(cone->flavourBox(6)->getColor().r, 255) << "the box in colour";
    EXPECT_TRUE(cone->plusButton(7)->isVisible()) << "the others stay locked";
    p.scoopOnto(6);
    EXPECT_EQ(V4_ClassicSelectedCornFlavour, 6);
    level4::Screenshot(h, "level4-phase2.png");
    h.run(0.5f);
    p.pressNext();
    ASSERT_TRUE(h.runUntil([&] { return p.cone() && p.cone() != cone; }, 2));
    EXPECT_EQ(CandyViewNum, 3);

    // --- phase 3: tabs, placements, a sauce, eating ---------------------------------------------------
    cone = p.cone();
    TabbedDecorationPanel& panel = cone->panel();
    h.run(2.5f);
    // The picture ends in the flavour scooped in phase 2, which shows that the choice survived the
    // change of scene.
    EXPECT_EQ(cone->scoop()->getResourceName(), "V4_UseCorn_IceCream_6.png");
    // Items count from 1 and lie 100 points apart, so item 4 is at x = 176 + 300 = 476. The same
    // positions serve the three tabs tapped here.
    const auto itemPoint = [](int j) { return Vec2(176.0f + 100.0f * float(j - 1), 235); };
    p.tap(itemPoint(1));
    // A picked item stays picked after a placement, so one choice gives two pieces, tagged 4001
    // and 4002. The piece from tab 2 then takes 4003.
    for (Vec2 at : {Vec2(330, 650), Vec2(430, 690)}) p.tap(at);
    p.tap(Vec2(288, 313));  // tab 2
    // Waits out the scroll intro of the new tab, during which a tap on an item picks nothing.
    h.run(1.5f);
    p.tap(itemPoint(4));
    p.tap(Vec2(380, 610));
    EXPECT_EQ(panel.PlacedCount(), 3);
    for (int tag = 4001; tag <= 4003; ++tag) EXPECT_NE(cone->dish()->getChildByTag(tag), nullptr) << tag;
    p.tap(Vec2(603, 313));  // tab 5, the sauces
    h.run(1.5f);
    p.tap(itemPoint(2));
    h.run(0.8f);
    EXPECT_EQ(cone->sauce()->getResourceName(), "V4_Corn_Deco_Use_Itm_5_2.png");
    EXPECT_EQ(cone->sauce()->getScaleY(), 1.0f);
    level4::Screenshot(h, "level4-phase3-decorated.png");

    h.tapNode(panel.DoneButton());
    // Eating starts about half a second after the done press, once the panel has left, so a bite
    // tapped sooner would not count.
    h.run(0.6f);
    EXPECT_EQ(h.plays("tap to eat.mp3"), 1);
    EXPECT_TRUE(panel.EatMode());
    const Image& dish = panel.Canvas()->getTexture()->getImage();
    const Vec2 scoopCentre(386, 226 + 423);
    EXPECT_GT(AlphaAt(dish, scoopCentre), 200) << "the canvas holds the dish";
    for (Vec2 bite : {scoopCentre, Vec2(386, 420)}) p.tap(bite);
    // The bites change the canvas, so its image is asked for again instead of reading the one from
    // before.
    const Image& eaten = panel.Canvas()->getTexture()->getImage();
    EXPECT_EQ(AlphaAt(eaten, scoopCentre), 0) << "a hole where the bite was";
    // This point lies 109 below the first bite at y 649 and 120 above the second at y 420, so it
    // stays opaque just as long as a bite reaches less far than that.
    EXPECT_GT(AlphaAt(eaten, Vec2(386, 540)), 200) << "the dish between the bites";
    EXPECT_EQ(h.plays("eat_cake.mp3"), 2);
    level4::Screenshot(h, "level4-phase3-eaten.png");

    h.run(0.5f);
    h.tapNode(panel.DoneButton());
    // The count runs over the whole test: the first cheer was the cream maker's finale, the second
    // is the end of the level.
    EXPECT_EQ(h.plays("cheer.mp3"), 2);
    Sprite* home = harness::EndOverlayHome(h);
    ASSERT_NE(home, nullptr);
    level4::Screenshot(h, "level4-end.png");

    ASSERT_TRUE(harness::GoHome(h, home));
    // Asked last, so that it covers the pictures and sounds of the whole path, including the way
    // back to the level select.
    EXPECT_TRUE(h.missingResources().empty());
}

}  // namespace
