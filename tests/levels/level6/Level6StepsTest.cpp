// Level 6's steps opened as the loading screen opens the level, played through input and time
// to the step under test: the edge cases of the bowl, the machine, the chocolate, the box row
// and the decoration.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/DragTool.h"
#include "engine/engine.h"
#include "shell/GameGlobals.h"
#include "tests/levels/level6/Level6Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;

namespace {

// Each test gets a freshly booted game with level 6 open and no level time played by the fixture.
// References to the level's node groups may be taken before playTo(), since they refer to the
// level's own members and show later changes.
class Level6 : public testing::Test {
protected:
    void SetUp() override {
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        // Set before the level opens, as it would be when the player comes from the level select.
        // The player is made last because it works on the level running in this harness.
        WhichLevel = 6;
        level = harness::OpenLevel<View6_MakeIceCream>(*h);
        ASSERT_NE(level, nullptr);
        player = std::make_unique<level6::Player>(*h);
    }

    // Plays every group before `group` and waits until it has entered.
    void playTo(int group) {
        // Groups 1 to 3 share the bowl, so to stop inside it the steps of playBowl() are repeated
        // below without the mixing. From group 4 on the whole bowl is played, and the wait at the
        // end of mix() lets the machine come in.
        if (group > 3) {
            player->playBowl();
        } else {
            h->run(1.1f);
            if (group >= 2) {
                player->pourSugar();
                player->spoonButter();
                player->spoonButter();
                h->run(1.6f);
            }
            if (group >= 3) {
                player->pourMilk();
                player->spoonCream();
                h->run(1.0f);
            }
        }
        if (group > 4) player->playMachine();
        // The box is always number 1 here, which tests of the later groups may rely on for its
        // colour. The 1.4 s lets the row enter before it is tapped.
        if (group > 5) {
            h->run(1.4f);
            player->chooseBox(1);
            player->pressNext();
            h->run(1.9f);
        }
        if (group > 6) {
            for (int s = 0; s < 4; ++s) player->scoop();
            player->pressNext();
            h->run(1.5f);
        }
        // Only group 5 still needs this wait: for later groups the branch above has already spent
        // the same 1.4 s before choosing a box.
        if (group == 5) h->run(1.4f);
    }
    // Empties the recorded calls, so that the play counts read afterwards cover just the step
    // under test.
    void audioFromNow() { Audio::getInstance()->clearCalls(); }

    std::unique_ptr<GameBoot> boot;
    harness::Harness* h = nullptr;
    View6_MakeIceCream* level = nullptr;
    std::unique_ptr<level6::Player> player;
};

// The far-off spot where the hand is put when no hint shows. The comparison is exact, as the
// position is set and not reached by a move.
bool Parked(const Node* node) { return node->getPosition() == Vec2(100000, 100000); }

// --- the bowl ---------------------------------------------------------------------------------------

TEST_F(Level6, NothingRespondsUntilTheBowlArrivesThenOnlyTheSugarPack) {
    const auto& mix = level->mixingNodes();
    audioFromNow();
    // No time has passed since the level opened, so the drag goes to where the pack will stand,
    // not to where it is.
    player->drag(level6::kSugarPack, level6::kPourDropCentre);
    h->run(0.3f);
    EXPECT_EQ(h->plays("main panel tap.mp3"), 0) << "nothing takes a touch while the tools slide in";
    h->run(0.6f);
    // Opacity doubles as a switch: a tool at 255 can be taken, while one at 254 looks the same to
    // the eye but ignores touches. Tests must therefore compare it exactly.
    EXPECT_EQ(mix.panelTools[0]->getOpacity(), 255) << "the sugar pack is armed";
    for (int n : {2, 3, 4, 5, 6}) EXPECT_EQ(mix.panelTools[n - 1]->getOpacity(), 254) << "tool " << n;
    // The layer is 768 points wide, so a larger x is past its right edge.
    EXPECT_GT(mix.butterSpoon->getPositionX(), 768) << "the spoons wait off screen";
    EXPECT_GT(mix.creamSpoon->getPositionX(), 768);
    player->tap(level6::kTub);
    EXPECT_TRUE(mix.tubLid->isVisible()) << "the tub does not open before the sugar";
    // The lid is also checked for actions, because a lid that had just begun to open would still
    // be visible.
    EXPECT_EQ(mix.tubLid->getNumberOfRunningActions(), 0u);
}

TEST_F(Level6, APourToolReleasedBesideTheBowlIsHomeAtOnceWithItsPanelPicture) {
    const auto& mix = level->mixingNodes();
    h->run(1.1f);
    player->press(level6::kSugarPack);
    EXPECT_EQ(mix.panelTools[0]->getResourceName(), "V6_UseTool_1.png");
    EXPECT_GT(mix.panelTools[0]->getNumberOfRunningActions(), 0u) << "the pack squashes as it is taken";
    player->moveTo(level6::kSugarPack, Vec2(600, 800));
    player->release(Vec2(600, 800));
    // No time runs between the release and these checks, so the pack must have been set home at
    // once; a glide back would still be far off.
    EXPECT_EQ(mix.panelTools[0]->getPosition(), level6::kSugarPack);
    EXPECT_EQ(mix.panelTools[0]->getResourceName(), "V6_PanelTool_1.png");
    EXPECT_LT(level->handSprite()->getPosition().distance(level6::kSugarPack), 10) << "hint 1 again, from the pack";
    EXPECT_GT(level->handSprite()->getNumberOfRunningActions(), 0u);
    h->run(0.4f);  // the pick's squash ends: a tool in motion cannot be taken

    player->pourSugar();
    player->spoonButter();
    player->spoonButter();
    h->run(1.6f);
    // The milk bottle is the contrast to the sugar pack: the same miss, but without the squash on
    // the pick and without the hint after it.
    player->press(level6::kMilkBottle);
    EXPECT_EQ(mix.panelTools[2]->getNumberOfRunningActions(), 0u) << "the bottle does not squash";
    player->moveTo(level6::kMilkBottle, Vec2(600, 800));
    player->release(Vec2(600, 800));
    EXPECT_EQ(mix.panelTools[2]->getPosition(), level6::kMilkBottle);
    EXPECT_EQ(mix.panelTools[2]->getResourceName(), "V4_Make_Cream_Panel_Tool_1.png");
    EXPECT_TRUE(Parked(level->handSprite())) << "the milk bottle shows no hint";
    player->pourMilk();
    EXPECT_FLOAT_EQ(mix.bowlLayers[3]->getScale(), 1) << "a later drag still pours";
}

TEST_F(Level6, EachButterTripEndsWithTheSpoonBackInTheTubAndTheCreamSpoonWaitsForItsDip) {
    const auto& mix = level->mixingNodes();
    h->run(1.1f);
    player->pourSugar();
    player->tap(level6::kTub);
    h->run(0.7f);
    player->drag(level6::kButterSpoon, level6::kSpoonDropCentre);
    // Brackets the 1.6 s trip home: the spoon is still out at 1.5 s and put away at 1.65 s.
    h->run(1.5f);
    EXPECT_TRUE(mix.butterSpoon->isVisible()) << "still on its way home";
    h->run(0.15f);
    EXPECT_FALSE(mix.butterSpoon->isVisible()) << "home and put away 1.6 s after the drop";
    EXPECT_TRUE(mix.tubLid->isVisible());
    EXPECT_EQ(mix.panelTools[1]->getOpacity(), 255) << "the tub opens again";
    EXPECT_TRUE(level->ringSprite()->isVisible());
    EXPECT_EQ(level->ringSprite()->getPosition(), level6::kTub);
    // Layers 1 and 2 are the two butters, one for each trip, so the second stays clear until the
    // tub has been opened again.
    EXPECT_EQ(mix.bowlLayers[2]->getOpacity(), 0) << "one butter so far";

    player->spoonButter();
    h->run(1.6f);
    player->pourMilk();
    player->tap(level6::kCreamSpoon);
    h->run(0.5f);
    // Half a second into the dip the spoon is off its resting place, so the finger goes down 20
    // points lower. The drag must achieve nothing, as the spoon carries no cream yet.
    player->drag(level6::kCreamSpoon + Vec2(0, -20), level6::kSpoonDropCentre);
    EXPECT_EQ(mix.bowlLayers[4]->getOpacity(), 0) << "no cream before the dip ends";
    // 0.5 s and 0.6 s make the 1.1 s that spoonCream() allows for the dip, after which the same
    // drag does drop the cream.
    h->run(0.6f);
    EXPECT_TRUE(mix.spoonCream->isVisible());
    player->drag(level6::kCreamSpoon, level6::kSpoonDropCentre);
    h->run(1.1f);
    EXPECT_EQ(mix.bowlLayers[4]->getOpacity(), 255);
}

// Tool numbers count from 1, so the sprite is panelTools[n - 1]. otherMovesBy is a signed distance
// in x, positive to the right.
struct MixerCase {
    const char* name;
    Vec2 picked;
    int pickedTool, otherTool;
    float otherMovesBy;
};

class Level6Mixers : public Level6, public testing::WithParamInterface<MixerCase> {};

TEST_P(Level6Mixers, PickingOneSendsTheOtherAwayAndThePickedOneComesBackAfterAMiss) {
    const MixerCase& c = GetParam();
    const auto& mix = level->mixingNodes();
    playTo(3);
    Sprite* other = mix.panelTools[c.otherTool - 1];
    // Read before the pick, because picking one mixer already starts the other on its way out.
    const Vec2 otherHome = other->getPosition();
    player->drag(c.picked, Vec2(150, 900));
    h->run(0.6f);
    EXPECT_EQ(other->getOpacity(), 254);
    EXPECT_FLOAT_EQ(other->getPositionX(), otherHome.x + c.otherMovesBy);
    Sprite* picked = mix.panelTools[c.pickedTool - 1];
    EXPECT_EQ(picked->getPosition(), c.picked) << "the miss put it home";
    EXPECT_EQ(picked->getOpacity(), 255);
    // The count still has to reach kMixEnd after the miss, which shows that the returned mixer is
    // armed and not just back in its place.
    player->mix(c.picked);
    EXPECT_EQ(level->mixCountValue(), View6_MakeIceCream::kMixEnd) << "picked again, it mixes";
}

// The mixer not picked leaves by its own side: the whisk goes from x 590 to 1390, the beater from
// 189 to -611, both outside the 768 wide layer. The last argument turns the case's name into the
// test's suffix, so names must stay unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Level6, Level6Mixers,
                         testing::Values(MixerCase{"beater", level6::kBeater, 5, 6, 800},
                                         MixerCase{"whisk", level6::kWhisk, 6, 5, -800}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Level6, MixingCountsOnlyInTheBowlGoesOnAfterAReleaseAndEndsAtExactly160) {
    const auto& mix = level->mixingNodes();
    playTo(3);
    player->press(level6::kBeater);
    // rub() alternates between x 400 and 500 starting at 400, so an odd number of moves ends at
    // 400. The sparkle's place checked below, (325, 390), depends on that.
    player->rub(31);
    ParticleSystemQuad* magic = harness::ParticleOn(level, "MagicParticle.plist");
    ASSERT_NE(magic, nullptr);
    EXPECT_TRUE(magic->isActive()) << "the held mixer sparkles";
    EXPECT_EQ(magic->getPosition(), Vec2(400, 490) + Vec2(-75, -100)) << "by the mixing head (the last move was at x 400)";
    EXPECT_EQ(mix.bowlLayers[3]->getResourceName(), "V6_Bowl_Items_3_Milk_1.png") << "set at 30 and 31";
    // Each counted move takes 5 off the opacity: 31 moves take 155 and leave 100.
    EXPECT_EQ(mix.bowlLayers[0]->getOpacity(), 255 - 31 * 5) << "each counted move fades the sugar";
    // The mixer is still held here, so it is the place of the moves, not a missing grip, that
    // keeps the count at 31.
    for (int i = 0; i < 5; ++i) h->touchMove(level, Vec2(150, 900));
    EXPECT_EQ(level->mixCountValue(), 31) << "moves away from the bowl count nothing";
    player->release(Vec2(150, 900));
    EXPECT_EQ(mix.panelTools[4]->getResourceName(), "V4_Make_Cream_Panel_Tool_6.png");
    h->run(2.0f);

    player->press(level6::kBeater);
    // 31 + 128 = 159, one move short of the end. The last milk picture is already on, so the
    // picture does not tell that the mixing is over.
    player->rub(128);
    EXPECT_EQ(level->mixCountValue(), 159);
    EXPECT_EQ(mix.bowlLayers[3]->getResourceName(), "V6_Bowl_Items_3_Milk_4.png");
    // The first of these five moves is the 160th; the other four must not push the count past the
    // end.
    player->rub(5);
    player->release(Vec2(450, 490));
    EXPECT_EQ(level->mixCountValue(), 160) << "the 160th move ends it; the mixer is no longer held";
    EXPECT_EQ(mix.bowlLayers[3]->getOpacity(), 255) << "the milk layer keeps its opacity";
    h->run(1.2f);
    EXPECT_EQ(level->machineNodes().machineLayer->getPosition(), Vec2::ZERO) << "the machine came";
}

// --- the machine ----------------------------------------------------------------------------------------

TEST_F(Level6, AMachineToolOutOfTurnDoesNothingAndJumpsHome) {
    // Part 1 is due after playTo(4), so tools 3 and 2 are both out of turn.
    const auto& machine = level->machineNodes();
    playTo(4);
    Sprite* part1 = machine.machineParts[0];
    ASSERT_EQ(part1->getOpacity(), 150);
    for (int tool : {3, 2}) {
        SCOPED_TRACE("tool " + std::to_string(tool));
        player->press(level6::kMachineTools[tool - 1]);
        // The tool is led over the blinking part first and then over its own part, so that neither
        // a wrong tool on the right part nor a right tool at the wrong time can fix anything.
        player->moveTo(level6::kMachineTools[tool - 1], level6::kMachineParts[0]);
        player->moveTo(level6::kMachineParts[0], level6::kMachineParts[tool - 1]);
        EXPECT_EQ(machine.machineTools[tool - 1]->getPosition(), level6::kMachineParts[tool - 1])
            << "it follows the finger";
        player->release(level6::kMachineParts[tool - 1]);
        EXPECT_EQ(machine.machineTools[tool - 1]->getPosition(), level6::kMachineTools[tool - 1]);
        EXPECT_EQ(machine.machineTools[tool - 1]->getOpacity(), 255);
    }
    EXPECT_EQ(level->nextPartValue(), 1);
    EXPECT_EQ(part1->getOpacity(), 150);
    EXPECT_GT(part1->getNumberOfRunningActions(), 0u) << "part 1 keeps blinking";
    // A part stays fully clear until its turn comes; 150 marks the one that is due and 255 one
    // that is fixed.
    EXPECT_EQ(machine.machineParts[1]->getOpacity(), 0);
    player->fixPart(1);
    EXPECT_EQ(level->nextPartValue(), 2);
    EXPECT_EQ(machine.machineParts[1]->getOpacity(), 150) << "the next part blinks at once";
}

TEST_F(Level6, PartFoursExtraPieceBlinksWithItAndTurnsWhiteWithIt) {
    const auto& machine = level->machineNodes();
    playTo(4);
    for (int k = 1; k <= 3; ++k) player->fixPart(k);
    Sprite* extra = machine.part4Extra;
    EXPECT_EQ(extra->getOpacity(), 150);
    // The blink runs through the colour, so it has to be caught away from white. Otherwise the
    // check for white after the drop would pass even if nobody had reset the colour.
    h->run(0.25f);  // half way to grey
    ASSERT_LT(extra->getColor().r, 255);
    // drag() is used instead of fixPart() because the latter waits 0.6 s, and the pieces are to be
    // seen right at the drop.
    player->drag(level6::kMachineTools[3], level6::kMachineParts[3]);
    for (Sprite* piece : {machine.machineParts[3], extra}) {
        EXPECT_EQ(piece->getOpacity(), 255);
        EXPECT_EQ(piece->getColor(), Color3B(255, 255, 255));
    }
    EXPECT_EQ(extra->getNumberOfRunningActions(), 0u);
    // The extra piece belongs to part 4 and does not take a turn of its own, so the order goes
    // from 4 straight to 5.
    EXPECT_EQ(machine.machineParts[4]->getOpacity(), 150) << "part 5, not a sixth, blinks next";
}

// --- the chocolate ------------------------------------------------------------------------------------------

TEST_F(Level6, TheSmallBowlsMixPopsUpInTheMachineAndTheCupsComeIn) {
    const auto& machine = level->machineNodes();
    playTo(4);
    for (int k = 1; k <= 5; ++k) player->fixPart(k);
    player->press(level6::kSmallBowl);
    player->moveTo(level6::kSmallBowl, level6::kSmallBowlDropCentre, 1);  // lands on this move
    player->release(level6::kSmallBowlDropCentre);
    // Cleared after the drop, so the one play counted below is that of the pop-up. The looks at
    // 0.75 s and 0.85 s bracket the 0.8 s delay.
    audioFromNow();
    h->run(0.75f);
    EXPECT_FALSE(machine.machineCream->isVisible());
    h->run(0.1f);
    EXPECT_TRUE(machine.machineCream->isVisible()) << "0.8 s after the drop";
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);
    h->run(2.0f);
    EXPECT_FLOAT_EQ(machine.machineCream->getScale(), 1);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(level->chocolateNodes().chocolateCups[k - 1]->getPosition(), level6::kCups[k - 1]);
        EXPECT_EQ(level->chocolateNodes().chocolateCups[k - 1]->getOpacity(), 255);
    }
}

// Starts with all five parts fixed and the small bowl emptied, when the three cups stand on the
// plate. The base SetUp() has to run first, since it makes the player used here.
class Level6Chocolate : public Level6 {
protected:
    void SetUp() override {
        Level6::SetUp();
        playTo(4);
        for (int k = 1; k <= 5; ++k) player->fixPart(k);
        player->pourSmallBowl();
    }
    [[nodiscard]] Sprite* cup(int k) const { return level->chocolateNodes().chocolateCups[k - 1]; }
};

TEST_F(Level6Chocolate, TheNextCupIsRefusedWhileACupPours) {
    // Without the two taps on the pouring cup the pour stays open, and the plate is held at 254
    // for as long as that lasts.
    player->drag(level6::kCups[0], level6::kCupDropCentre);
    EXPECT_EQ(level->chocolateNodes().chocolatePlate->getOpacity(), 254);
    EXPECT_EQ(level->chocolateNodes().pouringCup->getOpacity(), 255);
    player->drag(level6::kCups[1], level6::kCupDropCentre);
    EXPECT_EQ(cup(2)->getPosition(), level6::kCups[1]) << "cup 2 stays on the plate";
    EXPECT_EQ(cup(2)->getOpacity(), 255);
}

TEST_F(Level6Chocolate, ACupDroppedRightAfterAPourWaitsForTheCupToComeBackAndThenPours) {
    const auto& choc = level->chocolateNodes();
    player->drag(level6::kCups[0], level6::kCupDropCentre);
    player->tap(level6::kPouringCup);
    h->run(0.4f);
    player->tap(level6::kPouringCup);
    // pourCup() allows 0.7 s after the second tap. This stops at 0.4 s, in the middle of the move,
    // and the 0.3 s further down completes it.
    h->run(0.4f);  // the pouring cup is still on its way down
    player->drag(level6::kCups[1], level6::kCupDropCentre);
    EXPECT_EQ(cup(2)->getPosition(), level6::kCups[1]) << "not taken during the pour's move";
    h->run(0.3f);
    EXPECT_EQ(choc.pouringCup->getPosition(), level6::kPouringCup);
    EXPECT_EQ(choc.chocolatePlate->getOpacity(), 255) << "the plate takes cups again";
    player->pourCup(2);
    EXPECT_TRUE(level->machineNodes().chocolateLayers[1]->isVisible()) << "the second cup poured";
    player->pourCup(3);
    h->run(0.6f);
    EXPECT_EQ(level->machineNodes().machineSwitch->getOpacity(), 255) << "the switch is ready";
    EXPECT_GT(choc.chocolatePlate->getPositionX(), 768) << "the plate left";
    // The hint stands 15 right of and 36 below the point where the switch is tapped, so kSwitch
    // cannot be used for this check.
    EXPECT_EQ(level->handSprite()->getPosition(), Vec2(385, 349)) << "the hand pulses over the switch";
}

// --- the box row ------------------------------------------------------------------------------------------------

TEST_F(Level6, TheSameBoxTwiceDoesNothingAndAnotherOnlyChangesPictures) {
    const auto& box = level->boxNodes();
    playTo(5);
    audioFromNow();
    player->chooseBox(2);
    EXPECT_EQ(box.boxLayer->getPosition(), Vec2::ZERO);
    EXPECT_EQ(box.boxSpoon->getPosition(), Vec2(386, 459)) << "the spoon lies in the box";
    EXPECT_TRUE(level->nextButtonSprite()->isVisible());
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 1);

    // Cleared again so that the empty list below speaks for the repeated choice alone. As that
    // choice adds nothing, the counts after box 4 are box 4's own.
    audioFromNow();
    player->chooseBox(2);
    EXPECT_TRUE(Audio::getInstance()->calls().empty()) << "the same box: not even a sound";

    player->chooseBox(4);
    EXPECT_EQ(level->chosenBoxValue(), 4);
    EXPECT_EQ(box.boxFront->getResourceName(), "V6_IceCreamUseBox_4.png");
    // Front and body are two sprites with the same picture, and both have to change along with the
    // spoon.
    EXPECT_EQ(box.boxBody->getResourceName(), "V6_IceCreamUseBox_4.png");
    EXPECT_EQ(box.boxSpoon->getResourceName(), "V6_IceCreamUseBoxSpoon_4.png");
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 0) << "the box does not slide in again";
}

TEST_F(Level6, TheNextPressRollsTheRowBackAndAwayAndBringsTheSpatula) {
    const auto& box = level->boxNodes();
    playTo(5);
    player->chooseBox(2);
    player->pressNext();
    // Cleared after the press, so the entry sound counted below is the one that goes with the
    // row's leaving.
    audioFromNow();
    h->run(0.35f);
    EXPECT_EQ(box.boxScroll->getContentOffset(), Vec2::ZERO);
    EXPECT_EQ(h->plays("Panel Entry.mp3"), 1);
    h->run(1.0f);
    EXPECT_EQ(box.boxScroll->getPosition(), Vec2(2000, 430)) << "the row slid out to the right";
    EXPECT_GT(box.boxSpoon->getNumberOfRunningActions(), 0u) << "the spoon flies off";
    EXPECT_GT(level->fillingNodes().spatula->getNumberOfRunningActions(), 0u) << "the spatula comes at once";
    h->run(1.0f);
    EXPECT_EQ(box.boxSpoon->getPosition(), Vec2(-300, 600));
    EXPECT_EQ(level->fillingNodes().spatula->getPosition(), level6::kSpatula);
    EXPECT_EQ(level->fillingNodes().creamBox->getPosition(), Vec2(647, 564));
}

TEST_F(Level6, TheLastBoxScrollsIntoViewAndCanBeChosen) {
    const auto& box = level->boxNodes();
    playTo(5);
    // Box 13 starts at x 130 + 160 * 12 = 2050 with its right edge at 2125, so the row has to move
    // more than 1357 points to show it whole. Two drags of 600 give 1200; the third makes up the
    // rest.
    for (int i = 0; i < 3; ++i) {
        player->drag(Vec2(700, 580), Vec2(100, 580), 20);
        h->run(0.5f);
    }
    Sprite* last = box.boxThumbs[View6_MakeIceCream::kBoxes - 1];
    // The thumbnail's position is in the scrolled content's own coordinates, while taps are in the
    // level's, so it goes through world space to include the scroll.
    const Vec2 shown = level->convertToNodeSpace(last->getParent()->convertToWorldSpace(last->getPosition()));
    ASSERT_LT(shown.x + last->getContentSize().width / 2, 768) << "box 13 came into the view";
    player->tap(shown);
    h->run(1.1f);
    EXPECT_EQ(level->chosenBoxValue(), View6_MakeIceCream::kBoxes);
}

TEST_F(Level6, EachScoopMovesOneCreamIntoTheBoxAndTheRingComesBackUntilTheLast) {
    playTo(6);
    const auto& fill = level->fillingNodes();
    const auto& box = level->boxNodes();
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE("scoop " + std::to_string(s));
        player->scoop();
        // After s scoops, pieces 1 to s have moved and the rest wait. With s = 2, pieces 1 and 2
        // are gone from the cream box and show in the player's box, while 3 and 4 are the other
        // way round.
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(fill.creamInBox[k - 1]->isVisible(), k > s);
            EXPECT_EQ(box.boxScoops[k - 1]->isVisible(), k <= s);
        }
        EXPECT_EQ(level->ringSprite()->isVisible(), s < 4);
        EXPECT_EQ(level->nextButtonSprite()->isVisible(), s == 4);
    }
    // The next button is showing but has not been pressed: the last scoop by itself sends the
    // tools away.
    h->run(0.6f);
    EXPECT_GT(fill.spatula->getPositionX(), 768) << "the spatula and the cream box leave";
    EXPECT_GT(fill.creamBox->getPositionX(), 768);
}

// --- the decoration --------------------------------------------------------------------------------------------------

TEST_F(Level6, TheDoneButtonWaitsForAPlacementOrAPour) {
    playTo(7);
    const TabbedDecorationPanel& deco = level->decorationPanel();
    EXPECT_FALSE(deco.DoneButton()->isVisible());
    // The first tab's row is on show from the start, so no tab is tapped first.
    player->tap(level6::DecoItem(1));
    h->run(0.5f);
    EXPECT_FALSE(deco.DoneButton()->isVisible()) << "a picked item alone";
    player->tap(Vec2(100, 900));
    EXPECT_FALSE(deco.DoneButton()->isVisible()) << "a tap outside the box places nothing";
    EXPECT_EQ(level->getChildByTag(4001), nullptr);
    // The item is not picked again, so this also shows that the tap outside left the pick in
    // place.
    player->tap(Vec2(380, 500));
    EXPECT_TRUE(deco.DoneButton()->isVisible());
    EXPECT_NE(level->getChildByTag(4001), nullptr);
}

TEST_F(Level6, ASecondToppingReplacesTheFirstAndOneTooSoonOnlyShowsTheButton) {
    playTo(7);
    const auto& box = level->boxNodes();
    EXPECT_EQ(level->decorationPanel().Tab(4)->getResourceName(), "V4_Corn_Decoration_Panel_Item_5.png");
    player->tap(level6::Tab(4));
    h->run(1.4f);
    EXPECT_EQ(level->decorationPanel().Item(4, 1)->getResourceName(), "V6_IceCream_Deco_Panel_Cream_5_1.png");
    player->tap(level6::DecoItem(3));
    // The second topping is tapped 0.45 s after the first and is refused. At 0.95 s the first is
    // done, so the third tap is taken and replaces the picture.
    h->run(0.45f);
    player->tap(level6::DecoItem(4));  // within the first topping's 0.7 s
    h->run(0.5f);
    EXPECT_EQ(box.boxTopping->getResourceName(), "V6_IceCream_Deco_Use_Cream_5_3.png");
    player->tap(level6::DecoItem(5));
    h->run(0.5f);
    EXPECT_EQ(box.boxTopping->getResourceName(), "V6_IceCream_Deco_Use_Cream_5_5.png");
    // Searching the whole scene shows that the old topping was replaced and not covered by a
    // second sprite.
    EXPECT_EQ(h->findSprites("V6_IceCream_Deco_Use_Cream_5_5.png").size(), 1u) << "one topping, on the box";
    EXPECT_EQ(h->findSprite("V6_IceCream_Deco_Use_Cream_5_3.png"), nullptr);
    EXPECT_TRUE(level->decorationPanel().DoneButton()->isVisible());
}

TEST_F(Level6, EatingDrawsTheBoxFrontOverTheItemsPlacedOnIt) {
    playTo(7);  // box 1, red
    player->tap(level6::DecoItem(1));
    h->run(0.5f);
    // One star goes on the red front and one on the cream above it, because eating draws the front
    // over the first and leaves the second in sight.
    const Vec2 onFront(300, 552), onCream(386, 470);
    player->tap(onFront);
    player->tap(onCream);
    h->run(0.5f);
    h->tapNode(level->decorationPanel().DoneButton());
    const Image& dish = level->canvasTexture()->getTexture()->getImage();
    // Image rows count from the top and layer points from the bottom, so y is flipped: y 0 is row
    // height - 1.
    auto pixel = [&](Vec2 p) { return dish.at(int(p.x), dish.height - 1 - int(p.y)); };
    EXPECT_GT(redOf(pixel(onFront)), 180);
    // Green tells the two apart: yellow is high in both red and green, the box front in red alone.
    EXPECT_LT(greenOf(pixel(onFront)), 120) << "the red front over the yellow star";
    EXPECT_GT(greenOf(pixel(onCream)), 180) << "the star on the cream shows";
    EXPECT_FALSE(level->getChildByTag(4001)->isVisible()) << "the canvas shows it now";
}

TEST_F(Level6, AfterTheLevelEndTouchesDoNothingOfTheLevel) {
    playTo(7);
    player->tap(level6::DecoItem(1));
    h->run(0.5f);
    player->tap(Vec2(380, 500));
    h->run(0.5f);
    const TabbedDecorationPanel& deco = level->decorationPanel();
    h->tapNode(deco.DoneButton());
    h->run(0.6f);
    ASSERT_TRUE(level->eatModeOn());
    EXPECT_GT(level->handSprite()->getNumberOfRunningActions(), 0u) << "the eat hint pulses";
    // One bite before the end proves that this spot does respond in eat mode, so the silence
    // afterwards comes from the level being over.
    player->tap(Vec2(386, 470));
    h->run(0.5f);
    h->tapNode(deco.DoneButton());
    EXPECT_FALSE(level->eatModeOn());
    h->run(0.5f);
    audioFromNow();
    // The first point is the one bitten above; the others try another place on the dish and one
    // well away from it.
    for (Vec2 p : {Vec2(386, 470), Vec2(300, 500), Vec2(700, 900)}) player->tap(p);
    EXPECT_EQ(h->plays("eat_cake.mp3"), 0) << "no more bites";
    EXPECT_FALSE(deco.DoneButton()->isVisible());
}

// --- the frame -----------------------------------------------------------------------------------------------------------

TEST_F(Level6, GroupsAndHintsOutsideTheirTablesOnlyPlayTheSoundOrStopTheHand) {
    h->run(1.1f);
    Sprite* hand = level->handSprite();
    ASSERT_GT(hand->getNumberOfRunningActions(), 0u) << "hint 1 runs";
    const Vec2 machineAt = level->machineNodes().machineLayer->getPosition();
    audioFromNow();
    // The groups run from 1 to 7, so these lie just below, just above and well below the range.
    // Each call still plays the entry sound, hence three plays.
    for (int group : {0, 8, -3}) level->ToolCome(group);
    EXPECT_EQ(h->plays("Tool Entry & Exit 1.mp3"), 3);
    // Long enough for a real group to have come in, so an unmoved machine means that none was
    // started.
    h->run(1.1f);
    EXPECT_EQ(level->machineNodes().machineLayer->getPosition(), machineAt);
    for (int n : {12, 0, 14}) {
        // Hint 1 is started afresh each time, so that the hand has something to stop and the
        // result does not carry over from the previous number.
        level->CallHandIndication(1);
        level->CallHandIndication(n);
        EXPECT_EQ(hand->getNumberOfRunningActions(), 0u) << "hint " << n;
    }
}

}  // namespace
