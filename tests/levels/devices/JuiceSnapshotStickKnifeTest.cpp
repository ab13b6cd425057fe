// The level devices that levels 2, 3 and 8 share: stacked juice layers, snapshot files, the
// stick drop and the knife cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/JuiceLayers.h"
#include "common/KnifeCut.h"
#include "common/SnapshotFile.h"
#include "common/StickDrop.h"
#include "engine/actions/Actions.h"
#include "engine/engine.h"
#include "engine/render/ProgressTimer.h"
#include "tests/support/GameBoot.h"
#include "tests/support/LevelKit.h"

using namespace engine;
using harness::GameBoot;

namespace {

// The base fixture for the tests below. It adds a log lookup and one-colour sprites to the harness
// stage, so a pixel check knows the exact size and colour it drew without relying on a packaged
// picture.
class CandyDevices : public harness::Stage {
protected:
    bool logged(const std::string& part) const { return harness::Logged(*h, part); }

    // A sprite of one solid colour, `w` x `h`.
    static Sprite* Solid(int w, int hgt, uint32_t argb) {
        // Both factors are widened before the multiplication, so the pixel count is never computed
        // in int. Every pixel gets the same value, alpha included.
        Image image;
        image.width = w;
        image.height = hgt;
        image.pixels.assign(std::size_t(w) * std::size_t(hgt), argb);
        return Sprite::createWithTexture(Texture2D::createWithImage(std::move(image)));
    }
};

uint32_t Pixel(const Image& image, int x, int glY) { return harness::PixelAt(image, x, glY); }

// --- stacked juice layers -------------------------------------------------------------------------

TEST_F(CandyDevices, AJuiceLayerFillsFromTheBottomInItsTimeThenReportsFull) {
    // The counter lives with the caller and the stack changes it through the pointer. It is
    // lowered before use, so a start value of -1 puts the first layer at z -2.
    int depth = -1;
    JuiceStack stack;
    stack.Attach(stage, Vec2(100, 120), &depth, 3);
    int full = 0;
    ProgressTimer* layer = stack.Start("Btn_next.png", [&] { ++full; });
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTag(), 10001);
    EXPECT_EQ(layer->getLocalZOrder(), -2);
    // A midpoint at the bottom with a change rate of (0, 1) keeps the bar at full width and lets
    // only its height grow, from the lower edge upwards.
    EXPECT_EQ(layer->getMidpoint(), Vec2(0, 0));
    EXPECT_EQ(layer->getBarChangeRate(), Vec2(0, 1));
    EXPECT_EQ(layer->getPosition(), Vec2(100, 120));
    // Half of the 3 second fill gives 50 %. The tolerance of 1.5 points equals 0.045 s of filling,
    // which leaves room for frame steps.
    h->run(1.5f);
    EXPECT_NEAR(layer->getPercentage(), 50, 1.5f);
    EXPECT_EQ(full, 0);
    // 3.1 s have now passed, just over the fill time, so the last step and its callback must both
    // have run, and the callback only once.
    h->run(1.6f);
    EXPECT_FLOAT_EQ(layer->getPercentage(), 100);
    EXPECT_EQ(full, 1);
}

TEST_F(CandyDevices, AStoppedLayerStaysAndTheNextStartsBehindItWhereItStopped) {
    int depth = -1;
    JuiceStack stack;
    stack.Attach(stage, Vec2(0, 0), &depth, 3);
    int firstFull = 0, secondFull = 0;
    ProgressTimer* first = stack.Start("Btn_next.png", [&] { ++firstFull; });
    // 1.2 s of a 3 s fill is 40 %.
    h->run(1.2f);  // 40 %
    ASSERT_TRUE(stack.Stop());
    const float stoppedAt = first->getPercentage();
    EXPECT_NEAR(stoppedAt, 40, 1.5f);
    // With these 2 s the total is 3.2 s, so a fill that was merely paused or still running would
    // show up here as a higher percentage or a call to firstFull.
    h->run(2);
    EXPECT_FLOAT_EQ(first->getPercentage(), stoppedAt) << "stopped for good";

    ProgressTimer* second = stack.Start("Dummy.png", [&] { ++secondFull; });
    EXPECT_FLOAT_EQ(second->getPercentage(), stoppedAt);
    EXPECT_LT(second->getLocalZOrder(), first->getLocalZOrder()) << "behind the earlier stripe";
    EXPECT_EQ(second->getTag(), 10002);
    // The second layer covers the remaining 60 points in the full 3 s, about 20 points a second.
    // After 2.9 s it stands near 98 %, and 0.2 s later it is full. Had it kept the first layer's
    // speed, it would have finished after 1.8 s.
    h->run(2.9f);
    EXPECT_LT(second->getPercentage(), 100) << "again the whole fill time from where it starts";
    h->run(0.2f);
    EXPECT_FLOAT_EQ(second->getPercentage(), 100);
    EXPECT_EQ(secondFull, 1);
    EXPECT_EQ(firstFull, 0) << "a stopped layer never completes";
    EXPECT_FLOAT_EQ(first->getPercentage(), stoppedAt);
    EXPECT_EQ(stack.LayersNewestFirst(), (std::vector<Node*>{second, first}));
}

TEST_F(CandyDevices, StacksOfOneSceneShareOneLayerDepth) {
    // Both stacks point at this one counter, so whichever stack starts a layer, it goes behind all
    // earlier layers of both. Separate counters would give -2 twice.
    int depth = -1;
    JuiceStack a, b;
    a.Attach(stage, Vec2(0, 0), &depth, 3);
    b.Attach(stage, Vec2(50, 0), &depth, 5);
    std::vector<int> zs;
    for (JuiceStack* stack : {&a, &b, &a, &b}) {
        ProgressTimer* layer = stack->Start("Dummy.png", nullptr);
        // No frame runs in this test. Each layer is stopped before the next one starts, and only
        // its depth matters here.
        stack->Stop();
        zs.push_back(layer->getLocalZOrder());
    }
    EXPECT_EQ(zs, (std::vector<int>{-2, -3, -4, -5}));
    // Depth is shared, but counts and tags belong to each stack: four starts leave two layers in
    // each, and the second layer of b has tag 10002 although it was the fourth overall. Layer()
    // counts from 1 and gives null past the end.
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(b.Layer(2)->getTag(), 10002);
    EXPECT_EQ(b.Layer(3), nullptr);

    // After four starts the counter stands at -5. Foam takes the depth it is handed instead of
    // lowering it first, so it shares z with the newest layer, and it is full at once without a
    // fill.
    ProgressTimer* foam = a.AddFoam("Dummy.png", 2001, Vec2(7, 8), depth);
    ASSERT_NE(foam, nullptr);
    EXPECT_FLOAT_EQ(foam->getPercentage(), 100);
    EXPECT_EQ(foam->getTag(), 2001);
    EXPECT_EQ(foam->getLocalZOrder(), -5);
    EXPECT_EQ(foam->getPosition(), Vec2(7, 8));
}

TEST_F(CandyDevices, AStackWithNothingPouredHasNothingToStop) {
    JuiceStack stack;
    EXPECT_FALSE(stack.Stop());
    EXPECT_EQ(stack.Start("Dummy.png", nullptr), nullptr) << "not attached: nowhere to pour";
    // Attaching alone creates no layer, so Stop still returns false and the newest percentage
    // reads 0. The depth pointer may be null here, as no layer is started afterwards.
    stack.Attach(stage, Vec2(0, 0), nullptr, 3);
    EXPECT_FALSE(stack.Stop());
    EXPECT_FLOAT_EQ(stack.NewestPercentage(), 0);
}

// --- snapshot files -------------------------------------------------------------------------------

TEST_F(CandyDevices, ASnapshotHoldsEachNodeAtItsOwnPlaceOnATransparentPicture) {
    Sprite* red = Solid(10, 10, packARGB(255, 255, 0, 0));
    // With its corner as anchor the square covers x 2 to 12 and y 3 to 13, so (5, 5) lies inside
    // it and (1, 1) outside.
    red->setAnchorPoint(Vec2(0, 0));
    red->setPosition(Vec2(2, 3));
    Sprite* hidden = Solid(40, 40, packARGB(255, 0, 0, 255));
    hidden->setVisible(false);
    stage->addChild(red);
    stage->setPosition(Vec2(300, 300));  // a moved parent does not move what is drawn
    // The width of 30.9 tells cutting from rounding: cut it is 30, rounded it would be 31.
    ASSERT_TRUE(SnapshotFile::Write({red, hidden}, Size(30.9f, 20), "shot.png"));
    EXPECT_TRUE(h->saw("file", "shot.png"));

    // Starts as the opposite of the expected answer, so a true below must have been set by Read.
    bool found = false;
    Texture2D* back = SnapshotFile::Read("shot.png", &found);
    ASSERT_TRUE(found);
    const Image& image = back->getImage();
    EXPECT_EQ(image.width, 30) << "cut to whole pixels";
    EXPECT_EQ(image.height, 20);
    EXPECT_EQ(alphaOf(Pixel(image, 5, 5)), 255);
    EXPECT_GT(redOf(Pixel(image, 5, 5)), 250);
    EXPECT_EQ(alphaOf(Pixel(image, 1, 1)), 0);
    EXPECT_EQ(alphaOf(Pixel(image, 20, 15)), 0) << "hidden nodes draw nothing";
}

TEST_F(CandyDevices, AReadBackAlwaysReadsTheFileAsItIsNow) {
    // The two pictures under one file name differ in size and colour. If the second Show reused
    // the texture of the first, the sprite would stay 4 x 4 and red.
    Sprite* dot = Solid(4, 4, packARGB(255, 255, 0, 0));
    dot->setAnchorPoint(Vec2(0, 0));
    ASSERT_TRUE(SnapshotFile::Write({dot}, Size(4, 4), "again.png"));
    Sprite* shown = Sprite::create();
    ASSERT_TRUE(SnapshotFile::Show(shown, "again.png"));
    Sprite* green = Solid(8, 6, packARGB(255, 0, 255, 0));
    green->setAnchorPoint(Vec2(0, 0));
    ASSERT_TRUE(SnapshotFile::Write({green}, Size(8, 6), "again.png"));
    ASSERT_TRUE(SnapshotFile::Show(shown, "again.png"));
    EXPECT_EQ(shown->getContentSize(), Size(8, 6)) << "the rect follows the new picture";
    EXPECT_GT(greenOf(shown->getTexture()->getImage().at(1, 1)), 250);
}

TEST_F(CandyDevices, AMissingOrUnreadableSnapshotGivesAnEmptyPictureAndALogLine) {
    // fopen creates no folders, and this test has saved nothing before, so the writable folder
    // must be made first.
    std::filesystem::create_directories(h->writablePath());
    {
        // The file is closed before the loop reads it, because buffered text might not have
        // reached the disk yet.
        std::FILE* f = std::fopen((h->writablePath() + "broken.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    // Two ways to fail with one outcome: a file that is absent and a file that exists but does not
    // decode.
    for (const char* file : {"never-written.png", "broken.png"}) {
        h->clearObserved();
        bool found = true;
        Texture2D* texture = SnapshotFile::Read(file, &found, Size(6, 5));
        ASSERT_NE(texture, nullptr) << file;
        EXPECT_FALSE(found) << file;
        EXPECT_EQ(texture->getPixelsWide(), 6);
        EXPECT_EQ(texture->getPixelsHigh(), 5);
        for (uint32_t p : texture->getImage().pixels) EXPECT_EQ(alphaOf(p), 0) << file;
        EXPECT_TRUE(logged(file)) << file;
        EXPECT_TRUE(h->missingResources().empty()) << "a snapshot is no packaged resource";
    }
    Sprite* sprite = Sprite::create("Btn_next.png");
    // Show returns false yet still changes the sprite: the button picture gives way to the empty
    // one, which is 1 x 1 when no size is given.
    EXPECT_FALSE(SnapshotFile::Show(sprite, "never-written.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(1, 1));
}

TEST_F(CandyDevices, ASnapshotThatCannotBeMadeOrWrittenIsReportedAndRemoveClearsAnOldOne) {
    h->clearObserved();
    // Half a pixel of width is cut to 0, which leaves no picture to write. The call fails, logs
    // the name and leaves no file behind.
    EXPECT_FALSE(SnapshotFile::Write({}, Size(0.5f, 10), "tiny.png"));
    EXPECT_TRUE(logged("tiny.png"));
    EXPECT_FALSE(h->fileExists("tiny.png"));

    Sprite* dot = Solid(4, 4, packARGB(255, 255, 0, 0));
    ASSERT_TRUE(SnapshotFile::Write({dot}, Size(4, 4), "old.png"));
    // A directory holding the temporary name blocks the save, which goes through that name before
    // it becomes the real file.
    std::filesystem::create_directory(h->writablePath() + "old.png.tmp");  // the next save fails
    EXPECT_FALSE(SnapshotFile::Write({dot}, Size(4, 4), "old.png"));
    EXPECT_TRUE(SnapshotFile::Remove("old.png"));
    EXPECT_FALSE(h->fileExists("old.png"));
    EXPECT_TRUE(SnapshotFile::Remove("old.png")) << "nothing there is gone as well";
}

// --- stick drop -----------------------------------------------------------------------------------

struct StickCase {
    // Serves only as the name of the test instance; the test bodies take everything else from the
    // rules.
    const char* level;
    StickDropRules rules;
};

// Runs each stick test once for every rule set listed in the instantiation below, so expected
// places and times are worked out from the rules rather than written as fixed numbers.
class StickDrops : public CandyDevices, public testing::WithParamInterface<StickCase> {};

TEST_P(StickDrops, TheStickHangsAboveTheFingerLandsOnItsTargetWithAJump) {
    const StickDropRules& rules = GetParam().rules;
    Sprite* stick = Sprite::create("V1_Candy_Kulfi_Big_Strick.png");  // 34 x 220
    stage->addChild(stick);
    stick->setPosition(Vec2(600, 300));
    ASSERT_TRUE(DragTool::PickUp(stick, Vec2(600, 300), nullptr));
    const Rect target(395, 560, 10, 10);
    int landed = 0;
    // A carry that does not land still moves the stick to the finger plus the grip. Its false
    // return means only that the target was not reached.
    EXPECT_FALSE(StickDrop::Carry(stick, Vec2(500, 300), target, rules, [&] { ++landed; }));
    EXPECT_EQ(stick->getPosition(), Vec2(500, 300) + rules.grip);
    // Its lower end (110 below its centre) reaches the target's top edge.
    const Vec2 finger = Vec2(400, 570 + 110) - rules.grip;
    // The finger is worked back from the grip so that the stick's centre is at (400, 680) and its
    // lower end at (400, 570), exactly on the target's top edge, which counts as a hit. The last
    // argument is where the stick comes to rest, whatever point it was carried to.
    ASSERT_TRUE(StickDrop::Carry(stick, finger, target, rules, [&] { ++landed; }, Vec2(401, 690)));
    EXPECT_FALSE(DragTool::IsDragged(stick));
    EXPECT_FALSE(DragTool::IsArmed(stick));
    EXPECT_EQ(stick->getPosition(), Vec2(401, 690));
    // The jump is symmetrical, so its highest point comes at half time; the tolerance of 3 covers
    // the frame steps.
    h->run(rules.jumpSeconds / 2);
    EXPECT_NEAR(stick->getPositionY(), 690 + rules.jumpHeight, 3) << "the jump's top";
    h->run(rules.jumpSeconds / 2 + 0.05f);
    EXPECT_EQ(landed, 1);
    EXPECT_NEAR(stick->getPositionY(), 690, 0.01f);
    // Landing ended the drag, so the same finger position is refused although it would hit the
    // target again.
    EXPECT_FALSE(StickDrop::Carry(stick, finger, target, rules, [&] { ++landed; })) << "landed once";
}

TEST_P(StickDrops, AMissGoesHomeAtOnceOrFliesThereThenTellsTheLevel) {
    const StickDropRules& rules = GetParam().rules;
    Sprite* stick = Sprite::create("V1_Candy_Kulfi_Big_Strick.png");
    stage->addChild(stick);
    stick->setPosition(Vec2(600, 300));
    int home = 0;
    // The refused call must not run its callback either: `home` has to be exactly 1 after both
    // calls to Miss.
    EXPECT_FALSE(StickDrop::Miss(stick, Vec2(600, 300), rules, [&] { ++home; })) << "not held";
    ASSERT_TRUE(DragTool::PickUp(stick, Vec2(600, 300), nullptr));
    // The target is far from the finger, so this only moves the stick away from home and the null
    // landing callback is not needed.
    StickDrop::Carry(stick, Vec2(100, 100), Rect(700, 900, 1, 1), rules, nullptr);
    ASSERT_TRUE(StickDrop::Miss(stick, Vec2(600, 300), rules, [&] { ++home; }));
    EXPECT_FALSE(DragTool::IsDragged(stick));
    // With no flight time the stick is placed and the callback runs inside Miss itself. Otherwise
    // Miss returns first, and the callback comes at the end of the flight.
    if (rules.homeSeconds == 0) {
        EXPECT_EQ(stick->getPosition(), Vec2(600, 300));
        EXPECT_EQ(home, 1);
    } else {
        EXPECT_EQ(home, 0);
        h->run(rules.homeSeconds + 0.05f);
        EXPECT_EQ(stick->getPosition(), Vec2(600, 300));
        EXPECT_EQ(home, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, StickDrops,
                         testing::Values(StickCase{"moulds", StickDropRules{}},
                                         StickCase{"glass", StickDropRules{{0, 20}, 30, 0.3f, 0}}),
                         [](const testing::TestParamInfo<StickCase>& info) { return std::string(info.param.level); });

// --- the knife cut --------------------------------------------------------------------------------

class KnifeCuts : public CandyDevices {
protected:
    // Each test calls this once with its own rules. Three pieces lie on the same spot at z 1 to 3,
    // and the two markers at z 20 stand above them and above a held knife at z 10.
    void build(const KnifeCutRules& rules) {
        knife = Sprite::create("Btn_next.png");  // 110 x 110
        stage->addChild(knife);
        knife->setPosition(home);
        for (int i = 0; i < 3; ++i) {
            pieces.push_back(Sprite::create("Dummy.png"));
            stage->addChild(pieces.back(), i + 1);
            pieces.back()->setPosition(Vec2(376, 480));
        }
        for (Vec2 at : {Vec2(379, 478), Vec2(200, 478)}) {
            markers.push_back(Sprite::create("Dummy.png"));
            stage->addChild(markers.back(), 20);
            markers.back()->setPosition(at);
        }
        // Pieces are numbered from 1 by the cutter, while the vector starts at 0.
        cut.cutPiece = [this](int piece) -> Node* {
            cutPieces.push_back(piece);
            return pieces[std::size_t(piece - 1)];
        };
        // The number passed is one past the cut just made: the first cut reports 2, and the second
        // reports 3 with `last` set.
        cut.onCut = [this](int c, bool last) { onCuts.push_back({c, last}); };
        cut.afterCut = [this](int c, bool last) { afterCuts.push_back({c, last}); };
        cut.Attach(knife, home, markers, {2, 3, Vec2(376, 480), {Vec2(379, 478), Vec2(200, 478)}}, rules);
    }
    // Picks the knife up at home and carries it onto `point`.
    bool carryTo(Vec2 point) {
        // A false result can mean that the knife could not be picked up or that the point took no
        // cut.
        if (!cut.PickUp(home, nullptr)) return false;
        return cut.Drag(point);
    }

    const Vec2 home{625, 462};
    Sprite* knife = nullptr;
    std::vector<Sprite*> pieces;
    std::vector<Sprite*> markers;
    KnifeCut cut;
    std::vector<int> cutPieces;
    std::vector<std::pair<int, bool>> onCuts, afterCuts;
};

TEST_F(KnifeCuts, OnlyTheCurrentMarkerTakesTheKnife) {
    build({});
    ASSERT_TRUE(cut.PickUp(home, nullptr));
    EXPECT_EQ(knife->getLocalZOrder(), 10);
    // The point is exactly on the second marker, so only the order of the cuts can refuse it. The
    // refusal leaves the knife held, which is why the Miss below succeeds.
    EXPECT_FALSE(cut.Drag(Vec2(200, 478))) << "marker 2 while cut 1 is pending";
    EXPECT_TRUE(markers[1]->isVisible());
    EXPECT_TRUE(cut.Miss());
    EXPECT_EQ(knife->getPosition(), home) << "home at once";
    EXPECT_FALSE(cut.Miss()) << "nothing held";
    EXPECT_EQ(cut.Current(), 1);
    EXPECT_EQ(h->plays("knife_cut.mp3"), 0);
}

TEST_F(KnifeCuts, EachCutSeparatesItsPieceAndTheLastFreesTheLastPieceToo) {
    build({});
    ASSERT_TRUE(carryTo(Vec2(379, 478)));
    EXPECT_FALSE(markers[0]->isVisible());
    // At z 1 the knife is drawn behind the pieces at z 2 and 3, and it returns to z 10 once the
    // stroke is over.
    EXPECT_EQ(knife->getLocalZOrder(), 1) << "between the pieces";
    EXPECT_EQ(knife->getPosition(), Vec2(379 + 90, 478 + 50));
    h->run(1.0f + 0.05f);  // the pause and the stroke
    EXPECT_EQ(h->plays("knife_cut.mp3"), 1);
    EXPECT_EQ(cutPieces, std::vector<int>{1});
    EXPECT_EQ(onCuts, (std::vector<std::pair<int, bool>>{{2, false}}));
    EXPECT_EQ(knife->getLocalZOrder(), 10);
    // The piece slides aside after the stroke. The cut is finished only then, with afterCut called
    // and the knife ready to be picked up again.
    h->run(0.35f);
    EXPECT_EQ(pieces[0]->getPosition(), Vec2(381, 480)) << "moved aside by 5";
    EXPECT_EQ(afterCuts, (std::vector<std::pair<int, bool>>{{2, false}}));
    EXPECT_TRUE(DragTool::IsArmed(knife)) << "armed again for cut 2";

    ASSERT_TRUE(carryTo(Vec2(200, 478)));
    // Covers the whole sequence of 1.05 s and 0.35 s in one run. Two cuts separate three pieces,
    // so the last cut asks for piece 2 and then piece 3.
    h->run(1.4f);
    EXPECT_EQ(cutPieces, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(afterCuts.back(), (std::pair<int, bool>{3, true}));
    EXPECT_TRUE(cut.Done());
    EXPECT_EQ(pieces[2]->getPosition(), Vec2(381, 480));
    EXPECT_FALSE(DragTool::IsArmed(knife));
    h->run(0.35f);
    EXPECT_EQ(knife->getPosition(), home + Vec2(500, 0)) << "it leaves after the last cut";
    // The point is the knife's own position, so the refusal comes from the finished cutting and
    // not from a finger that missed it.
    EXPECT_FALSE(cut.PickUp(knife->getPosition(), nullptr));
}

TEST_F(KnifeCuts, AMirroredKnifeStrikesFromItsOwnSideAndShowsItsMarkerWhenHeld) {
    KnifeCutRules rules;
    rules.strikeFrom = Vec2(-50, 100);
    rules.mirrored = true;
    rules.pieceShift = Vec2(-5, 0);
    rules.lastPieceShifts = false;
    rules.showMarkerOnPickUp = true;
    build(rules);
    // Hidden by hand, so that only the pick-up can make it visible again.
    markers[0]->setVisible(false);
    ASSERT_TRUE(cut.PickUp(home, nullptr));
    EXPECT_TRUE(markers[0]->isVisible());
    ASSERT_TRUE(cut.Drag(Vec2(379, 478)));
    EXPECT_TRUE(knife->isFlippedX());
    // The strike offset is added to the marker: (379 - 50, 478 + 100) is (329, 578), left of the
    // marker where the default rules strike from the right.
    EXPECT_EQ(knife->getPosition(), Vec2(379 - 50, 478 + 100));
    h->run(1.4f);
    // The flip lasts only for the stroke. The piece has moved by the negative shift, from 376 to
    // 371.
    EXPECT_FALSE(knife->isFlippedX());
    EXPECT_EQ(pieces[0]->getPosition(), Vec2(371, 480));
    markers[1]->setVisible(false);
    ASSERT_TRUE(carryTo(Vec2(200, 478)));
    h->run(1.4f);
    // With the last piece's shift turned off it keeps x 376; shifted, it would stand at 371.
    EXPECT_EQ(pieces[2]->getPosition(), Vec2(376, 480)) << "the last piece stays";
}

}  // namespace
