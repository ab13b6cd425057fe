// Level 2's phases, each opened from its CandyViewNum with the selections a player would have
// made, and played through input and time: the edges of the choice, the cutting ways, the
// blender, the juice layers and the snapshots, and the failures the level must survive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "engine/engine.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/ProgressTimer.h"
#include "shell/GameGlobals.h"
#include "tests/levels/level2/Level2Player.h"
#include "tests/support/GameBoot.h"

using namespace engine;
using harness::GameBoot;

namespace {

// A hint hand that is not in use sits at exactly this point, far outside the layer's coordinates.
// The cutting test compares with it to show that no hint is running.
constexpr Vec2 kParked{100000, 100000};

// Every test goes through open() before it touches h, level or player. Tests that need a second
// scene call open() again or follow the scene change with WaitForScene.
class Level2Phase : public testing::Test {
protected:
    // Opens `phase` with mould `mould` and `fruits` chosen, as the previous scene would.
    void open(int phase, std::vector<int> fruits = {1}, int mould = 1, std::function<void()> before = {}) {
        // The player holds a reference to the harness inside the boot, so it goes first. The old
        // boot is dropped before the new one is built, because make_unique would otherwise
        // construct the second game while the first was still alive; this matters when one test
        // calls open() in a loop.
        player.reset();
        boot.reset();
        boot = std::make_unique<GameBoot>();
        ASSERT_TRUE(boot->launched());
        h = &boot->harness();
        // The globals are written after the launch and before the scene is created, so the scene
        // starts from these values whatever the launch left behind.
        WhichLevel = 2;
        CandyViewNum = phase;
        V2_WhichGlassSelect = mould;
        CountNoOfFruitSelected = static_cast<int>(fruits.size());
        // The chosen fruits are stored from slot 1: {2, 7} gives V2_SelectedFruit[1] = 2 and [2] =
        // 7. Slots past the last fruit keep what they held, so the count says how many are valid.
        for (std::size_t i = 0; i < fruits.size(); ++i) V2_SelectedFruit[i + 1] = fruits[i];
        V2_CountFruitCutting = 0;
        CountNoofFruitJuiceDone = 0;
        // The hook runs after the defaults, so it can replace one of them or plant files the scene
        // will find while opening. It runs before the clearing below, so what it does is not
        // counted as the level's own work.
        if (before) before();
        h->clearObserved();
        Audio::getInstance()->clearCalls();
        level = harness::OpenLevel<View2_MakeCandy>(*h);
        ASSERT_NE(level, nullptr);
        player = std::make_unique<level2::Player>(*h);
    }
    [[nodiscard]] Sprite* sprite(const std::string& image) const { return h->findSprite(image); }
    [[nodiscard]] bool logged(const std::string& part) const { return harness::Logged(*h, part); }
    [[nodiscard]] ParticleSystemQuad* successParticle() const {
        return harness::ParticleOn(level, "tool_complete");
    }
    // The first number in the name is fixed at 1, and the tests that use this open the level with
    // mould 1; k is the cavity, 1 to 3.
    [[nodiscard]] Sprite* mouldLayer(int k) const { return sprite("V2_GlassForLiqDrop_1_" + std::to_string(k) + ".png"); }
    // Gives the n-th stripe poured into a cavity, found by its tag: the second stripe has tag
    // 10002. The result is null when the layer or the stripe does not exist, and the pour tests
    // read that null as proof that no pour has started.
    [[nodiscard]] ProgressTimer* juice(int cavity, int n) const {
        Sprite* layer = mouldLayer(cavity);
        return layer ? dynamic_cast<ProgressTimer*>(layer->getChildByTag(10000 + n)) : nullptr;
    }
    // Plants a file as an earlier play might have left it, replacing one of the same name. The
    // folder is created first because fopen does not create it.
    void writeFile(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(h->writablePath());
        std::FILE* f = std::fopen((h->writablePath() + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }

    // Members are destroyed in reverse order, so the player declared last goes before the boot
    // whose harness it refers to. Keep the boot above it.
    std::unique_ptr<GameBoot> boot;
    harness::Harness* h = nullptr;
    // Stays at the scene that open() created, even after the game has moved on. The tests hand it
    // to WaitForScene as the previous scene, so that a fresh one can be told from it.
    View2_MakeCandy* level = nullptr;
    std::unique_ptr<level2::Player> player;
};

// --- phase 1 ----------------------------------------------------------------------------------

TEST_F(Level2Phase, FruitsAreKeptInBoxOrderAndAFifthIsRefused) {
    open(1, {});
    player->chooseMould(2);
    EXPECT_EQ(V2_WhichGlassSelect, 2);
    Sprite* next = player->nextButton();
    EXPECT_FALSE(next->isVisible());
    // The taps are out of order on purpose. With fruit 8 taken back further down, tap order would
    // store 7, 2, 4, while box order stores 2, 4, 7.
    for (int f : {7, 2, 8, 4}) player->toggleFruit(f);
    EXPECT_EQ(CountNoOfFruitSelected, 4);
    const int taps = h->plays("main panel tap.mp3");
    player->tap(level2::kFruitBoxes[4]);  // a fifth: refused, but it squashes and sounds
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps + 1);
    EXPECT_GT(sprite("V2_Box_PanelFriuit_5.png")->getNumberOfRunningActions(), 0u);
    // The count is read once the squash is over, so a toggle that came only at its end would be
    // caught as well. The tick at index 4 belongs to fruit 5, as the lists start at 0.
    h->run(0.35f);
    EXPECT_EQ(CountNoOfFruitSelected, 4);
    EXPECT_FALSE(h->findSprites("V2_Choose_Fruit_Right.png")[4]->isVisible());

    player->toggleFruit(8);  // and one taken back
    player->pressNext(next);
    ASSERT_NE(level2::WaitForScene(*h, 2, level), nullptr);
    EXPECT_EQ(V2_SelectedFruit[1], 2) << "box order, not tap order";
    EXPECT_EQ(V2_SelectedFruit[2], 4);
    EXPECT_EQ(V2_SelectedFruit[3], 7);
    EXPECT_EQ(CountNoOfFruitSelected, 3);
    EXPECT_EQ(V2_CountFruitCutting, 1);
}

TEST_F(Level2Phase, AQuickDoubleTapTogglesOnceAndNoFruitHidesNext) {
    open(1, {});
    player->chooseMould(1);
    // Index 2 is fruit 3, the same box that toggleFruit(3) taps below. If both quick taps counted,
    // the second would undo the first and the count would be 0 instead of 1.
    player->tap(level2::kFruitBoxes[2]);
    h->run(0.1f);
    player->tap(level2::kFruitBoxes[2]);  // still squashing: ignored
    h->run(0.35f);
    EXPECT_EQ(CountNoOfFruitSelected, 1);
    EXPECT_TRUE(player->nextButton()->isVisible());
    player->toggleFruit(3);
    EXPECT_EQ(CountNoOfFruitSelected, 0);
    EXPECT_FALSE(player->nextButton()->isVisible());
    player->toggleFruit(3);
    EXPECT_TRUE(player->nextButton()->isVisible());
    player->tap(level2::kMouldTaps[1]);  // a second mould: the first choice stands
    EXPECT_EQ(V2_WhichGlassSelect, 1);
}

TEST_F(Level2Phase, OnceNextIsPressedNoFruitTapChangesTheChoice) {
    open(1, {});
    player->chooseMould(1);
    player->toggleFruit(4);
    player->pressNext(player->nextButton());
    // A tenth of a second puts the next tap inside the press, while the old scene and its boxes
    // are still there. The tapped box is that of fruit 4, the single fruit chosen.
    h->run(0.1f);
    player->tap(level2::kFruitBoxes[3]);  // during the press: would leave no fruit at all
    EXPECT_EQ(CountNoOfFruitSelected, 1);
    EXPECT_TRUE(h->findSprites("V2_Choose_Fruit_Right.png")[3]->isVisible());
    View2_MakeCandy* cutting = level2::WaitForScene(*h, 2, level);
    ASSERT_NE(cutting, nullptr);
    EXPECT_EQ(V2_SelectedFruit[1], 4);
    EXPECT_NE(sprite("V2_Plat_Set_Cut_Fruit_4_1.png"), nullptr) << "fruit 4 on the plate";
}

TEST_F(Level2Phase, AllMouldsWaitAsLongAsTheChosenNumberSays) {
    for (int mould : {1, 3}) {
        SCOPED_TRACE("mould " + std::to_string(mould));
        open(1, {});
        // The mould is tapped directly here, because chooseMould() lets 3.3 s pass after its tap
        // and the whole shrink would be over before it could be looked at.
        h->run(2.5f);
        player->tap(level2::kMouldTaps[mould - 1]);
        Sprite* first = sprite("V2_Table_Glass_1.png");
        const float wait = 0.1f * float(mould);
        // This stops 0.04 s before the shrink is due. For mould 1 that is 0.56 s against a start
        // at 0.6 s, for mould 3 it is 0.76 s against 0.8 s. The next 0.1 s ends 0.06 s past the
        // start, so a wait that ignored the mould number would fail one of the two rounds.
        h->run(0.5f + wait - 0.04f);
        EXPECT_FLOAT_EQ(first->getScale(), 1) << "still waiting";
        h->run(0.1f);
        EXPECT_NE(first->getScale(), 1) << "shrinking";
        h->run(0.3f);
        EXPECT_LT(first->getScale(), 0.05f);
    }
}

// --- phase 2 ----------------------------------------------------------------------------------

TEST_F(Level2Phase, OnlyTheCurrentMarkerCutsAndEachCutRewardsAtTheNextPiece) {
    open(2, {2});
    h->run(1.0f);
    const std::vector<Vec2>& cuts = level2::kCutPoints[2];
    // Onto marker 2 while cut 1 is pending, around marker 1.
    player->down(level2::kKnifeHome);
    // The knife travels at height 720 to x 345 and then drops straight down, so it does not cross
    // marker 1 at (399, 435) on the way. A straight drag from its home could touch that marker and
    // make a proper cut.
    player->move(level2::kKnifeHome, Vec2(cuts[1].x, 720));
    player->move(Vec2(cuts[1].x, 720), cuts[1]);
    player->up(cuts[1]);
    EXPECT_EQ(sprite("V2_Knife.png")->getPosition(), level2::kKnifeHome) << "home at once";
    h->run(1.5f);
    EXPECT_EQ(h->plays("knife_cut.mp3"), 0);

    Sprite* hand = sprite("Common_hand.png");
    // cuts starts at 0, so cuts[0] is the marker of cut 1. The 1.45 s after each drag covers the
    // stroke, the cut and the way home; the knife is armed for the next marker by then.
    player->drag(level2::kKnifeHome, cuts[0], 10);
    h->run(1.45f);
    EXPECT_EQ(h->plays("knife_cut.mp3"), 1);
    EXPECT_TRUE(DragTool::IsArmed(sprite("V2_Knife.png"))) << "armed for cut 2";
    EXPECT_EQ(hand->getPosition(), kParked) << "with no hint";
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1);
    EXPECT_EQ(successParticle()->getPosition(), sprite("V2_Plat_Set_Cut_Fruit_2_2.png")->getPosition())
        << "the reward after cut 1 is given at piece 2";

    player->drag(level2::kKnifeHome, cuts[1], 10);
    h->run(1.45f);
    player->drag(level2::kKnifeHome, cuts[2], 10);
    h->run(1.45f);
    EXPECT_EQ(h->plays("knife_cut.mp3"), 3);
    EXPECT_NE(sprite("V2_Plat_Cut_Fruit_2_3.png"), nullptr);
    EXPECT_NE(sprite("V2_Plat_Cut_Fruit_2_4.png"), nullptr) << "the last cut frees the last piece too";
    // Fruit 2 has three markers but four pieces. Cut 3 therefore has to change piece 3 and piece 4
    // together, since no further cut would reach the last one.
    EXPECT_EQ(sprite("V2_Plat_Set_Cut_Fruit_2_4.png"), nullptr);
    EXPECT_EQ(sprite("V2_Cut_Friuit_Bowl_1.png")->getPosition(), Vec2(656, 458)) << "the bowl came in";

    // A miss with the pieces goes back, shows its hint; a drop into the bowl ends the fruit.
    h->run(0.8f);
    player->drag(level2::kPieceHomes[2], Vec2(200, 700), 6);
    h->run(0.6f);
    EXPECT_EQ(sprite("V2_Plat_Cut_Fruit_2_1.png")->getPosition(), Vec2(351, 445));
    EXPECT_GT(hand->getNumberOfRunningActions(), 0u);
    player->drag(level2::kPieceHomes[2], Vec2(652, 487), 12);
    h->run(2.3f);
    // One put sound is played for each of the four pieces that land in the bowl; the miss before
    // it adds none.
    EXPECT_EQ(h->plays("common put.mp3"), 4);
    EXPECT_NE(level2::WaitForScene(*h, 3, level), nullptr) << "one fruit: on to blending";
}

TEST_F(Level2Phase, TheSpoonFruitShowsNoKnifeAndEndsAfterThreeScoops) {
    open(2, {3});
    h->run(0.8f);
    EXPECT_GT(sprite("V2_Knife.png")->getPositionX(), 1000) << "the knife stays off screen";
    // The position is checked straight after the release, so the spoon has to be home without a
    // return flight. The miss is not counted as a scoop either: three good drags are still needed
    // below.
    player->drag(level2::kSpoonHome, Vec2(600, 300), 6);  // a miss
    EXPECT_EQ(sprite("V2_Cut_Fruite_Spoon.png")->getPosition(), level2::kSpoonHome);
    for (int k = 0; k < 3; ++k) {
        player->drag(level2::kSpoonHome, Vec2(358, 499), 10);
        h->run(1.8f);
    }
    EXPECT_EQ(h->findSprites("V2_Plat_Cut_Fruit_3_3.png").size(), 1u);
    EXPECT_NE(level2::WaitForScene(*h, 3, level), nullptr);
}

// flightStart is where a piece of this fruit leaves for the bowl, and entrySounds is how often the
// entry sound has played once the fruit is in place.
struct TapCase {
    int fruit;
    Vec2 flightStart;
    int entrySounds;
};

class TapFruits : public Level2Phase, public testing::WithParamInterface<TapCase> {};

TEST_P(TapFruits, SixTapsFillTheBowlFromTheirOwnStart) {
    const TapCase& c = GetParam();
    open(2, {c.fruit});
    h->run(0.9f);
    EXPECT_EQ(h->plays("Tool Entry & Exit 1.mp3"), c.entrySounds) << "fruit 5 comes in silently";
    const std::string piece = "V2_Bowl_Cut_Friute_" + std::to_string(c.fruit) + "_1.png";
    player->tap(level2::kTapFruit);
    h->run(0.32f);  // the squash, then the piece flies
    Sprite* flying = nullptr;
    // The pieces lying in the bowl use the same picture, so the name alone does not find the right
    // sprite. The one in flight is a direct child of the level.
    for (Sprite* s : h->findSprites(piece))
        if (s->getParent() == level) flying = s;
    ASSERT_NE(flying, nullptr);
    {
        // A few frames into its flight to (363, 438): on that line, near its start.
        const Vec2 line = Vec2(363, 438) - c.flightStart, from = flying->getPosition() - c.flightStart;
        const float length = std::sqrt(line.x * line.x + line.y * line.y);
        // The cross product divided by the length is the distance from the flight line. For fruit
        // 5 the line is (-28, -262), about 263.5 long. A piece wrongly started from fruit 6's
        // point (363, 694) would be about 27 off that line, far over the limit of 2, so the two
        // starts cannot be mixed up.
        EXPECT_LT(std::abs(line.x * from.y - line.y * from.x) / length, 2.0f) << toString(flying->getPosition());
        // The dot product divided by the squared length is the share of the way flown, 0 at the
        // start and 1 at the bowl. Below 0.3 means the piece has not gone far yet, which ties it
        // to the start and not just to the line.
        EXPECT_LT((line.x * from.x + line.y * from.y) / (length * length), 0.3f);
    }
    // Together with the 0.32 s above this gives the first tap about the same 0.9 s as the later
    // ones, so its piece has landed before the second tap.
    h->run(0.6f);
    for (int k = 2; k <= 5; ++k) {
        player->tap(level2::kTapFruit);
        h->run(0.9f);
    }
    int shown = 0;
    for (Sprite* s : h->findSprites(piece)) shown += s->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 5) << "the fifth landing shows the fifth piece";
    player->tap(level2::kTapFruit);
    h->run(0.9f);
    EXPECT_NE(level2::WaitForScene(*h, 3, level), nullptr) << "the sixth ends the fruit";
}

INSTANTIATE_TEST_SUITE_P(Level2, TapFruits,
                         testing::Values(TapCase{5, {391, 700}, 0}, TapCase{6, {363, 694}, 1}),
                         [](const testing::TestParamInfo<TapCase>& info) {
                             return "fruit" + std::to_string(info.param.fruit);
                         });

// A fruit the cutting or blending scene cannot work on is counted as done, so the phase still
// ends and never reads past the chosen fruits.
struct BadFruitCase {
    // Used as the ending of the generated test name, so it may hold only letters, digits and
    // underscores and has to differ from case to case.
    const char* name;
    int phase;
    std::vector<int> fruits;
    // A value of 0 or more replaces the count that open() has derived from the list; as 0 is a
    // real count, it could not stand for "leave it".
    int countOverride;  // -1: the number of fruits
};

class BadFruits : public Level2Phase, public testing::WithParamInterface<BadFruitCase> {};

TEST_P(BadFruits, AreCountedAsDoneWithALogLine) {
    const BadFruitCase& c = GetParam();
    open(c.phase, c.fruits, 1, [&] {
        if (c.countOverride >= 0) CountNoOfFruitSelected = c.countOverride;
    });
    // Every scene of the phase finds no fruit, so both phases end at once.
    EXPECT_TRUE(h->runUntil([] { return CandyViewNum == 4; }, 1));
    EXPECT_TRUE(logged("no fruit to work on"));
    EXPECT_EQ(V2_CountFruitCutting, 0);
    // The bad number must be refused before it is built into a picture name. Asking for the
    // pictures of fruit 9 would leave entries in this list.
    EXPECT_TRUE(h->missingResources().empty());
}

INSTANTIATE_TEST_SUITE_P(Level2, BadFruits,
                         testing::Values(BadFruitCase{"fruitNineCutting", 2, {9}, -1},
                                         BadFruitCase{"fruitZeroBlending", 3, {0}, -1},
                                         BadFruitCase{"noFruitChosen", 2, {}, 0}),
                         [](const testing::TestParamInfo<BadFruitCase>& info) { return std::string(info.param.name); });

// --- phase 3 ----------------------------------------------------------------------------------

TEST_F(Level2Phase, TheBlenderTakesItsStepsInOrderOnly) {
    open(3, {1});
    // No time has passed since the scene opened, so this tap comes before the lid is armed. The
    // same tap further down, after the wait, is the one that takes the lid off.
    player->tap(Vec2(367, 797));  // the lid before the mixer has arrived
    h->run(0.6f);
    Sprite* lid = sprite("V2_Mixure_2.png");
    EXPECT_EQ(lid->getPosition(), Vec2(118, 402)) << "not armed yet";
    player->tap(Vec2(375, 464));  // the switch before the lid is back
    EXPECT_EQ(h->plays("machine.mp3"), 0);
    player->tap(Vec2(367, 797));
    h->run(0.6f);
    player->drag(Vec2(630, 458), Vec2(600, 200), 6);  // a miss goes home
    EXPECT_EQ(sprite("V2_Cut_Friuit_Bowl_1.png")->getPosition(), Vec2(630, 458));
    player->drag(Vec2(630, 458), Vec2(368, 813), 12);
    // Three pieces: the last lands 1.6 s after the drop, the lid comes back at 2.3 s.
    ASSERT_TRUE(h->runUntil([&] { return h->plays("Drop.mp3") == 3; }, 2.5f));
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 0);
    // The third drop comes at about 1.6 s, so this reaches 2.25 s, just short of the lid's return
    // at 2.3 s. The following 0.1 s passes it, and the success sound marks the moment.
    h->run(0.65f);
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 0);
    h->run(0.1f);
    EXPECT_EQ(h->plays("PARTICLE1.mp3"), 1) << "the lid is back";
    player->blend();
    player->tap(Vec2(375, 464));  // pressed once only
    EXPECT_EQ(h->plays("oven_turn_on.mp3"), 1);
    EXPECT_EQ(sprite("V2_Mixure_Off.png")->getOpacity(), DragTool::kUsed);
    EXPECT_EQ(sprite("V2_Juice_In_Mixure_Fruit_1.png")->getOpacity(), 255);
    // Two buttons share the next picture in this phase. The first stays hidden here, so
    // nextButton(), which returns the first, would not do; the press below takes index 1.
    EXPECT_FALSE(player->nextButtons()[0]->isVisible()) << "only the second next button ends the phase";
    player->pressNext(player->nextButtons()[1]);
    EXPECT_NE(level2::WaitForScene(*h, 4, level), nullptr);
}

struct PieceCase {
    int fruit;
    std::size_t pictures;  // different pictures among the fruit's pieces
};

class BlendPieces : public Level2Phase, public testing::WithParamInterface<PieceCase> {};

TEST_P(BlendPieces, SomeFruitsComeAsOneKindOfPiece) {
    const PieceCase& c = GetParam();
    open(3, {c.fruit});
    Sprite* bowl = sprite("V2_Cut_Friuit_Bowl_1.png");
    ASSERT_NE(bowl, nullptr);
    std::set<std::string> pictures;
    // The bowl's own second picture is also among its children and would make the count one too
    // high. The set drops repeats, so a fruit whose pieces all look alike gives 1.
    for (Node* child : bowl->getChildren())
        if (auto* piece = dynamic_cast<Sprite*>(child); piece && piece->getResourceName() != "V2_Cut_Friuit_Bowl_2.png")
            pictures.insert(piece->getResourceName());
    EXPECT_EQ(pictures.size(), c.pictures);
}

INSTANTIATE_TEST_SUITE_P(Level2, BlendPieces,
                         testing::Values(PieceCase{3, 1}, PieceCase{5, 1}, PieceCase{6, 1}, PieceCase{1, 3},
                                         PieceCase{2, 4}, PieceCase{7, 4}),
                         [](const testing::TestParamInfo<PieceCase>& info) {
                             return "fruit" + std::to_string(info.param.fruit);
                         });

// --- phase 4 ----------------------------------------------------------------------------------

class JugRows : public Level2Phase, public testing::WithParamInterface<int> {};

TEST_P(JugRows, OneJugPerFruitComesToItsHome) {
    const int n = GetParam();
    const std::vector<int> all{8, 1, 5, 3};
    // The first n of the list are used, so n = 3 gives 8, 1, 5. They are not in rising order, and
    // the row of homes is looked up by the number of jugs because the spacing changes with it.
    const std::vector<int> fruits(all.begin(), all.begin() + n);
    open(4, fruits);
    h->run(1.1f);
    const std::vector<Sprite*> jugs = h->findSprites("V2_Jug_1.png");
    ASSERT_EQ(jugs.size(), std::size_t(n));
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(jugs[std::size_t(k)]->getPosition(), level2::kJugHomes[n][std::size_t(k)]) << "jug " << k + 1;
        EXPECT_NE(sprite("V2_Jug_Juice_" + std::to_string(fruits[std::size_t(k)]) + ".png"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Level2, JugRows, testing::Values(1, 2, 3, 4));


TEST_F(Level2Phase, AStoppedPourResumesWhereItStoppedBehindItsStripe) {
    open(4, {2, 7});
    h->run(1.1f);
    // A cavity takes about 3 s to fill, so 1.2 s of pouring gives about 40 %. The tolerance of 6
    // allows for the frames in which the jug arrives and leaves.
    player->pour(2, 1, 1, 1, 1.2f);
    ProgressTimer* first = juice(1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->getPercentage(), 40, 6);
    const float stopped = first->getPercentage();
    // This pour is made by hand because pour() lets go at the end, and here the jug has to stay
    // held. The point over cavity 1 is (233, 615) + (70, 170) = (303, 785).
    const Vec2 home = level2::kJugHomes[2][1], over = level2::PourPoint(level2::kProbes[1][0]);
    player->down(home);
    player->move(home, Vec2(home.x, 960));
    player->move(Vec2(home.x, 960), Vec2(over.x, 960));
    player->move(Vec2(over.x, 960), over, 1);
    ProgressTimer* second = juice(1, 2);
    ASSERT_NE(second, nullptr);
    // The new stripe starts at the level where the first one stopped, not at 0. It lies one step
    // deeper, -3 against -2, so only the part that rises above the old stripe is seen.
    EXPECT_NEAR(second->getPercentage(), stopped, 0.5f) << "one frame of filling at most";
    EXPECT_EQ(first->getLocalZOrder(), -2);
    EXPECT_EQ(second->getLocalZOrder(), -3);
    // Carried over cavity 2 the pour goes on filling cavity 1.
    player->move(over, level2::PourPoint(level2::kProbes[1][1]), 1);
    EXPECT_EQ(juice(2, 1), nullptr);
    // About 60 % is left, which needs roughly 1.8 s. The rest of the 3 s passes with the jug still
    // held over cavity 2, the state the checks below depend on.
    h->run(3.0f);
    EXPECT_FLOAT_EQ(second->getPercentage(), 100);
    EXPECT_FLOAT_EQ(first->getPercentage(), stopped) << "the stopped stripe stays";
    ASSERT_TRUE(h->fileExists("Candy1.png"));
    Node* foam = mouldLayer(1)->getChildByTag(2001);
    ASSERT_NE(foam, nullptr);
    EXPECT_EQ(foam->getLocalZOrder(), -3) << "the depth at its completion";
    // Still held over cavity 2 after the fill: nothing starts until it has left every cavity.
    EXPECT_TRUE(sprite("V2_Juice_Drop_Anim_7_1.png") || sprite("V2_Juice_Drop_Anim_7_2.png"));
    h->run(0.5f);
    EXPECT_EQ(juice(2, 1), nullptr);
    const Vec2 overTwo = level2::PourPoint(level2::kProbes[1][1]);
    // With the finger here the probe is at (630, 130), well below the cavities at height 615. This
    // is the leaving that allows a new pour.
    player->move(overTwo, Vec2(700, 300));
    player->move(Vec2(700, 300), overTwo, 1);
    ASSERT_NE(juice(2, 1), nullptr) << "now the pour into cavity 2 starts";
    // The depth goes on counting through the whole mould: -2 and -3 were used in cavity 1, and the
    // first stripe of cavity 2 gets -4 instead of starting again.
    EXPECT_EQ(juice(2, 1)->getLocalZOrder(), -4);
    player->up(overTwo);
    h->run(0.4f);
    // The full cavity's probe is parked: a pour over it starts nothing.
    player->pour(2, 1, 1, 1, 0.5f);
    EXPECT_EQ(juice(1, 3), nullptr);
}

TEST_F(Level2Phase, EachStickLandsOnItsOwnCavityOnly) {
    open(4, {1});
    h->run(1.1f);
    // All three cavities are filled first, since the cap comes back only for a full mould. The 3.1
    // s is a little more than one filling needs.
    for (int a = 1; a <= 3; ++a) player->pour(1, 1, 1, a, 3.1f);
    player->tapCap();
    h->run(0.3f);
    player->drag(level2::kStickHomes[0], level2::kProbes[1][1], 12);  // stick 1 onto cavity 2
    h->run(0.3f);
    EXPECT_EQ(sprite("V1_Candy_Kulfi_Big_Strick.png")->getPosition(), level2::kStickHomes[0]) << "home in 0.2 s";
    for (Sprite* half : h->findSprites("V1_Candy_Kulfi_Half_Strick.png")) EXPECT_FALSE(half->isVisible());
    // placeSticks() starts again with stick 1, so this also shows that a stick which went home
    // after a wrong drop can still be used.
    player->placeSticks(1);
    for (Sprite* half : h->findSprites("V1_Candy_Kulfi_Half_Strick.png")) EXPECT_TRUE(half->isVisible());
    player->freeze();
    EXPECT_EQ(sprite("V2_Candy_Machine_Door_Open.png")->getLocalZOrder(), 5);
    for (Sprite* candy : h->findSprites(h->writablePath() + "Candy1.png")) EXPECT_TRUE(candy->isVisible());
}

TEST_F(Level2Phase, AFailedSaveRemovesTheOldFileAndKeepsTheMouldsPicture) {
    open(4, {1}, 1, [this] {
        writeFile("Candy1.png", "an earlier play's candy");
        // The save writes a temporary beside the file; a folder there makes this save fail.
        std::filesystem::create_directory(h->writablePath() + "Candy1.png.tmp");
    });
    h->run(1.1f);
    // Filling a cavity is what triggers the saving of its candy, so one full pour is enough to run
    // into the blocked temporary name.
    player->pour(1, 1, 1, 1, 3.1f);
    h->run(0.6f);
    EXPECT_FALSE(h->fileExists("Candy1.png")) << "no earlier play's file is left to be shown";
    EXPECT_TRUE(logged("Candy1.png not saved"));
    EXPECT_EQ(h->findSprites("V2_Shape_Juice_Fruite_1_1.png").size(), 3u) << "every candy keeps its picture";
}

TEST_F(Level2Phase, AnUnreadableCandyFileShowsTheShapesOwnPicture) {
    open(5, {1}, 2, [this] {
        // The mould and the candy number are both 2, so the scene looks for Candy2.png. The file
        // is there but holds plain text, which tests a failed decoding and not a missing file.
        V2_WhichDoneCandySelect = 2;
        writeFile("Candy2.png", "not a picture");
    });
    Sprite* base = sprite("V2_Shape_Juice_Fruite_2_1.png");
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->isFlippedY());
    EXPECT_TRUE(logged("Candy2.png"));
    EXPECT_TRUE(h->missingResources().empty());
}

// --- phase 5 ----------------------------------------------------------------------------------

class Level2Decoration : public Level2Phase {
protected:
    void SetUp() override {
        open(5, {1}, 1);
        h->run(2.5f);
    }
    // The tag joins tab and item number: item 1 of tab 4 has tag 4001. The result is null if no
    // such node exists or it is not a sprite.
    Sprite* item(int tab, int n) const { return dynamic_cast<Sprite*>(h->findByTag(1000 * tab + n)); }
    // The last of the next buttons is the one that moves on to the following tab. It is hidden
    // until something has been done on the current tab.
    Sprite* phaseNext() const { return player->nextButtons().back(); }
    void brush(float y) { harness::Brush(*h, level, y); }
};

TEST_F(Level2Decoration, TheChosenCreamAgainOnlyTurnsTheBrushBackOn) {
    h->tapNode(item(1, 3));
    h->run(0.5f);
    brush(700);
    EXPECT_FALSE(phaseNext()->isVisible()) << "for 1 s after a new cream the brush paints nothing";
    // With the 0.5 s before, this makes 1.1 s since the cream was chosen, just past the 1 s in
    // which the brush is off.
    h->run(0.6f);
    brush(700);
    EXPECT_TRUE(phaseNext()->isVisible());
    const int taps = h->plays("main panel tap.mp3");
    // Clears the observed file events so that saw() below reports only what this second tap
    // causes. The sound counts are kept apart and survive it, so the comparison with taps still
    // holds.
    h->clearObserved();
    h->tapNode(item(1, 3));
    EXPECT_EQ(h->plays("main panel tap.mp3"), taps);
    EXPECT_EQ(item(1, 3)->getNumberOfRunningActions(), 0u) << "no squash";
    EXPECT_FALSE(h->saw("file", "V2_DoneCandy.png")) << "no photo";
}

TEST_F(Level2Decoration, TheBrushPaintsOnlyOnTheCreamTab) {
    h->tapNode(item(1, 3));
    h->run(1.1f);
    brush(700);
    h->tapNode(phaseNext());
    h->run(2.9f);
    brush(620);  // the brush is still on, but this is tab 2
    EXPECT_FALSE(phaseNext()->isVisible()) << "no stroke on tab 2";
    EXPECT_EQ(h->plays("brush.mp3"), 1);
}

TEST_F(Level2Decoration, AFailedPhotoRemovesTheOldOneAndKeepsTheCandy) {
    writeFile("V2_DoneCandy.png", "an earlier play's photo");
    // A folder under the temporary name makes the save fail, as in the candy test. The photo is
    // taken when a second, different cream is picked, which is why item 2 is tapped further down.
    std::filesystem::create_directory(h->writablePath() + "V2_DoneCandy.png.tmp");
    h->tapNode(item(1, 3));
    h->run(1.1f);
    brush(700);
    Sprite* base = h->findSprites("V2_Shape_Juice_Fruite_1_1.png").back();  // no Candy1.png here
    // The name is read before the second cream is tapped, as it is the state to compare with. The
    // null check is needed here because the assertion on base comes only later.
    const std::string before = base ? base->getResourceName() : std::string();
    h->tapNode(item(1, 2));
    h->run(1.0f);
    EXPECT_FALSE(h->fileExists("V2_DoneCandy.png"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getResourceName(), before) << "the candy keeps its cover";
    EXPECT_TRUE(logged("no photo"));
}

TEST_F(Level2Decoration, ScatterItemsStayInTheirBoxAndArePickedOnlyOnTheirTab) {
    h->tapNode(item(1, 3));
    h->run(1.1f);
    brush(700);
    // Three presses lead from tab 1 to tab 4. On tabs 2 and 3 an item is picked so that the next
    // button appears again; on tab 4 the loop stops and the scatter item is picked below.
    for (int tab = 1; tab < 4; ++tab) {
        h->tapNode(phaseNext());
        h->run(2.9f);
        if (tab < 3) {
            h->tapNode(item(tab + 1, 1));
            h->run(0.9f);
        }
    }
    h->tapNode(item(4, 1));
    h->run(0.9f);
    Node* scatter = h->findByTag(501);
    ASSERT_NE(scatter, nullptr);
    player->down(scatter->getPosition());
    player->move(scatter->getPosition(), Vec2(400, 600));
    // The move runs in eight steps of 37.5, giving x 437.5, 475, 512.5 and so on. The piece
    // follows as far as 475, the last step inside 483, and ignores the others.
    player->move(Vec2(400, 600), Vec2(700, 600));  // out of mould 1's box (x 290..483)
    player->up(Vec2(700, 600));
    EXPECT_LE(scatter->getPositionX(), 483) << "it stays at the last point inside";
    EXPECT_GE(scatter->getPositionX(), 400);
    const Vec2 at = scatter->getPosition();
    h->tapNode(phaseNext());  // tab 5: no more picking
    h->run(2.9f);
    player->drag(at, Vec2(350, 650), 6);
    EXPECT_EQ(scatter->getPosition(), at);
}

TEST_F(Level2Decoration, BitesLeaveTheStickAndItsDecoration) {
    h->tapNode(item(1, 3));
    h->run(1.1f);
    brush(700);
    h->tapNode(phaseNext());
    h->run(2.9f);
    h->tapNode(item(2, 1));
    h->run(0.9f);
    h->tapNode(phaseNext());
    h->run(2.9f);
    h->tapNode(item(3, 1));
    h->run(0.9f);
    // The presses lead to tab 4, to tab 5 and then to the eating. Tab 4 needs one item; on tab 5
    // the item is first chosen and then put down with a tap on the candy.
    for (int press = 0; press < 3; ++press) {
        h->tapNode(phaseNext());
        h->run(2.9f);
        if (press == 1) {
            h->tapNode(item(5, 1));
            h->run(0.3f);
            h->tap(level, Vec2(380, 600));
            h->run(0.6f);
        } else if (press == 0) {
            h->tapNode(item(4, 1));
            h->run(0.9f);
        }
    }
    Sprite* decoration = sprite("V2_CandyDeco_Use_Itm_3_1.png");
    // The same picture can belong to more than one sprite, so the search settles on one that is
    // attached and visible; otherwise the check at the end could look at the wrong one.
    for (Sprite* s : h->findSprites("V2_CandyDeco_Use_Itm_3_1.png"))
        if (s->getParent() != nullptr && s->isVisible()) decoration = s;
    for (Vec2 p : {Vec2(380, 545), Vec2(380, 470)}) h->tap(level, p);
    EXPECT_EQ(h->plays("eat_cake.mp3"), 2);
    ASSERT_NE(decoration, nullptr);
    EXPECT_TRUE(decoration->isVisible()) << "never drawn into the canvas, never hidden";
}

// --- leaving ----------------------------------------------------------------------------------

TEST_F(Level2Phase, HomeInTheMiddleOfCuttingReentersAtTheChoice) {
    // Two fruits are chosen so that slot 2 is filled. After leaving, the counters must be back at
    // 0, while the array itself is not wiped.
    open(2, {1, 2});
    h->run(1.6f);  // the overlay's own start guard
    h->tapNode(sprite("SettingItem1.png"));
    h->run(0.8f);
    h->tapNode(sprite("SettingItem2.png"));
    ASSERT_TRUE(h->runUntil([&] { return h->findSprite("LS_Background.png") != nullptr; }, 6));
    EXPECT_EQ(CandyViewNum, 1);
    EXPECT_EQ(V2_CountFruitCutting, 0);
    EXPECT_EQ(CountNoOfFruitSelected, 0);
    EXPECT_EQ(V2_SelectedFruit[2], 2) << "stale entries stay; nothing reads them";
}

}  // namespace
