// Level 5's frame: the scene factory, the layout, the tool groups, the hint table and the
// touch dispatch. Every test of a handler runs on every touch, in the order below: a pick does
// not end the handler.
#include "levels/level5_fishcone/View5_FishIceCream.h"

#include <new>
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LayoutTable.h"
#include "common/LevelEnd.h"
#include "common/LevelFrame.h"
#include "common/StepFeedback.h"
#include "common/ToolEntry.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using LayoutTable::In;
using LayoutTable::Row;

namespace {

constexpr const char* kName = "View5_FishIceCream";
constexpr const char* kEntrySound = "Tool Entry & Exit 1.mp3";
// Tool 1, at home at x 548, therefore waits at x 1548 until ToolCome brings its group in.
constexpr float kWaitingOffset = 1000;  // tools wait this far right of their homes

// A home serves three places: the waiting position, the row given to the tool device and ToolHome.
// A null heldImage must go with a case in pickPanelTool that returns early; tools 1, 2, 3, 5 and
// 10 are such pairs, and the others go through the shared hold and drag.
struct ToolRow {
    const char* image;
    Vec2 home;
    const char* heldImage;  // nullptr: the tool runs a pick of its own
};
// The eleven panel tools, in pick order: of two armed tools under a finger the lower wins.
constexpr ToolRow kTools[View5_FishIceCream::kPanelTools] = {
    {"V4_Make_Cream_Panel_Tool_2.png", {548, 525}, nullptr},                           // 1 sugar jar
    {"V4_Make_Cream_Panel_Tool_3.png", {159, 490}, nullptr},                           // 2 egg tray
    {"V5_PanelTool_FloorPowder.png", {596, 618}, nullptr},                             // 3 flour bag
    {"V5_PanelTool_WaterJug_1.png", {628, 566}, "V5_UseTool_WaterJug.png"},            // 4 water jug
    {"V4_Make_Cream_Panel_Tool_4.png", {148, 496}, nullptr},                           // 5 butter dish
    {"V4_Make_Cream_Panel_Tool_5.png", {375, 556}, "V4_Make_Cream_Use_Tool_5.png"},    // 6 salt shaker
    {"V4_Make_Cream_Panel_Tool_6.png", {192, 568}, "V4_Make_Cream_Use_Tool_6.png"},    // 7 beater
    {"V4_Make_Cream_Panel_Tool_7.png", {585, 507}, "V4_Make_Cream_Use_Tool_7.png"},    // 8 whisk
    {"V5_PanelTool_Butter_Spray.png", {128, 585}, "V5_UseTool_Butter_Spray.png"},      // 9 butter spray
    {"V4_Make_Cream_Panel_Tool_4.png", {661, 514}, nullptr},                           // 10 butter brush
    {"V5_Scieser_1.png", {676, 381}, "V5_Scieser_1.png"},                              // 11 scissors
};

// Positions are in the bowl's own space, so the contents travel with the bowl. A layer's number is
// its row counted from 1, and nextBowlLayer starts at 6, the first of the four butter rows.
struct BowlLayerRow {
    const char* image;
    Vec2 at;
    bool grows;  // anchored at its bottom middle, growing from scale 0
};
constexpr BowlLayerRow kBowlLayerRows[View5_FishIceCream::kBowlLayers] = {
    {"V4_make_Cream_Sugar.png", {232, 138}, false},     // 1 sugar
    {"V4_make_Cream_Ggg_Layer.png", {140, 134}, false},  // 2 first egg
    {"V4_make_Cream_Ggg_Layer.png", {188, 143}, false},  // 3 second egg
    {"V5_BowlFlour_4.png", {184, 120}, false},           // 4 flour, later the mixture
    {"V5_Bowl_Water.png", {184, 0}, true},               // 5 water
    {"V4_make_Cream_Butter.png", {226, 114}, false},     // 6..9 butter slices
    {"V4_make_Cream_Butter.png", {199, 115}, false},
    {"V4_make_Cream_Butter.png", {166, 110}, false},
    {"V4_make_Cream_Butter.png", {135, 121}, false},
    {"V4_make_Cream_Salt.png", {281, 153}, false},  // 10 salt
};

// Entry b of both tables belongs to the same cut. The parts sit in the cone's space and move with
// it, while the areas are fixed in the scene, so they match once group 7 has brought the cone to
// (386, 513). The second part at (90, 186) in the cone, for example, has its area at (308, 440).
constexpr Vec2 kCutPartAt[View5_FishIceCream::kCuts] = {{25, 350}, {90, 186}, {224, 71}, {308, 210}, {329, 351}};
constexpr Vec2 kCutAreaAt[View5_FishIceCream::kCuts] = {{237, 614}, {308, 440}, {440, 343}, {514, 484}, {545, 577}};

}  // namespace

Scene* View5_FishIceCream::createScene() { return LevelFrame::MakeScene<View5_FishIceCream>(kName); }

View5_FishIceCream* View5_FishIceCream::create() {
    return initAndAutorelease(new (std::nothrow) View5_FishIceCream());
}

// The counters are set first because ToolCome(1) uses currentTool. The layout must exist before
// attachDevices copies the tool pointers, and the devices must be attached before the first group
// comes in.
bool View5_FishIceCream::init() {
    if (!Layer::init()) return false;
    currentTool = 1;
    eggNumber = 1;
    nextBowlLayer = 6;

    settingPanel = LevelFrame::AddSettingPanel(this, kName);
    const LevelFrame::Head head = LevelFrame::BuildHead(this, LevelFrame::Style::levels4To8(LevelFrame::RingPulse::Narrow, true));
    background = head.background;
    backgroundParticle = head.backgroundParticle;
    hand = head.hand;
    ring = head.ring;
    ring2 = head.ring2;
    nextButton = head.nextButton;
    nextParticle = head.nextParticle;

    buildLayout();
    attachDevices();
    ToolCome(1);

    LevelFrame::BuildTail(this, background);
    return true;
}

// Each row holds the address of the member that receives its node, and a parent is named in the
// same way because it does not exist yet while the table is written. A parent's row therefore
// stands before those of its children. The work is split into several builds so that the machine
// panel falls between the baking nodes and the cone.
void View5_FishIceCream::buildLayout() {
    std::vector<Row> rows;
    rows.push_back({.file = "V5_Bowl_Back.png", .sprite = &mixingBowl, .at = {1384, 363}});
    for (int i = 0; i < kBowlLayers; ++i) {
        const BowlLayerRow& layer = kBowlLayerRows[i];
        // Each layer starts with opacity 0. The water also starts at scale 0 with its anchor at
        // the bottom middle, so that it can rise from the floor of the bowl.
        rows.push_back({.file = layer.image, .sprite = &bowlLayers[static_cast<std::size_t>(i)], .parent = &mixingBowl,
                        .place = In::Parent, .at = layer.at, .opacity = 0, .scale = layer.grows ? 0.0f : 1.0f,
                        .anchor = layer.grows ? Vec2(0.5f, 0) : Vec2(0.5f, 0.5f)});
    }
    const float fit = FitScale();
    // clang-format off
    const Row before[] = {
        {.file = "FlourFallingParticle.plist", .particle = &flourParticle, .parent = &mixingBowl, .place = In::Parent, .at = {191, 200}},
        {.file = "V5_Bowl_Front.png", .sprite = &bowlFront, .parent = &mixingBowl, .place = In::ParentCentre},
        {.file = "WaterFalling.plist", .particle = &waterParticle, .at = {409, 532}, .z = 15},
        {.file = "V5_PowderGarni_1.png", .sprite = &sifter, .at = {-411, 500}, .z = 1, .opacity = DragTool::kUsed},
        {.file = "V5_PowderGarni_Powder_1.png", .sprite = &sifterPowder, .parent = &sifter, .place = In::ParentCentre, .z = 1, .opacity = 0},
        {.file = "V5_PowderGarni_2.png", .sprite = &sifterFront, .parent = &sifter, .place = In::ParentCentre, .z = 1},
    };
    // clang-format on
    rows.insert(rows.end(), std::begin(before), std::end(before));
    for (int n = 1; n <= kPanelTools; ++n) {
        const ToolRow& t = kTools[n - 1];
        // Tools start in the used state, so a finger cannot pick one before a ready step in
        // ToolCome arms it.
        rows.push_back({.file = t.image, .sprite = &panelTools[static_cast<std::size_t>(n - 1)],
                        .at = t.home + Vec2(kWaitingOffset, 0), .opacity = DragTool::kUsed});
    }
    // These are addresses of slots, not sprites: the slots are filled when LayoutTable::Build runs
    // below. Copying the sprite pointers here would give the rows no parent. Indices are one less
    // than the tool numbers, so the scissors, tool 11, are slot 10.
    Sprite** jar = &panelTools[0];
    Sprite** tray = &panelTools[1];
    Sprite** bag = &panelTools[2];
    Sprite** dish = &panelTools[4];
    Sprite** shaker = &panelTools[5];
    Sprite** spray = &panelTools[8];
    Sprite** brush = &panelTools[9];
    Sprite** scissors = &panelTools[10];
    // clang-format off
    const Row after[] = {
        {.file = "SaltParticle.plist", .particle = &saltParticle, .parent = shaker, .place = In::Parent, .at = {40, 160}, .z = 10},
        {.file = "ConeCutParticle.plist", .particle = &cutParticle, .parent = scissors, .place = In::Parent, .at = {75, 147}, .z = 10},
        {.file = "V4_Make_Cream_Panel_Tool_2_1.png", .sprite = &jarParts[0], .parent = jar, .place = In::Parent, .at = {66, 58}, .z = -1},
        {.file = "V4_Make_Cream_Panel_Tool_2_2.png", .sprite = &jarParts[1], .parent = jar, .place = In::Parent, .at = {66, 58}, .z = -1},
        // The spoon standing in the jar.
        {.file = "V4_Make_Cream_Panel_Tool_2_3.png", .sprite = &jarParts[2], .parent = jar, .place = In::Parent, .at = {80, 127}, .z = -1},
        {.file = "V4_Use_Sugar_Spoon_1.png", .sprite = &sugarSpoon, .at = {577, 623}, .opacity = DragTool::kUsed, .visible = false},
        {.file = "V4_Use_Sugar_Spoon_2.png", .sprite = &spoonSugar, .parent = &sugarSpoon, .place = In::ParentCentre},
        {.file = "V4_Make_Cream_Panel_Tool_3_1.png", .sprite = &trayEggs[0], .parent = tray, .place = In::Parent, .at = {133, 51}},
        {.file = "V4_Make_Cream_Panel_Tool_3_2.png", .sprite = &trayEggs[1], .parent = tray, .place = In::Parent, .at = {76, 65}},
        {.file = "V5_PanelTool_1_1.png", .sprite = &flourBagParts[0], .parent = bag, .place = In::Parent, .at = {154, 159}, .z = -1},
        {.file = "V5_PanelTool_1_2.png", .sprite = &flourBagParts[1], .parent = bag, .place = In::Parent, .at = {200, 274}, .z = -1},
        {.file = "V5_UseTool_1.png", .sprite = &flourScoop, .at = {653, 742}, .z = 3, .opacity = DragTool::kUsed, .visible = false},
        {.file = "V5_UseTool_1_1.png", .sprite = &scoopFlour, .parent = &flourScoop, .place = In::ParentCentre, .visible = false},
        {.file = "SpoonFlourFallingParticle.plist", .particle = &scoopFlourParticle, .parent = &flourScoop, .place = In::Parent, .at = {25, 27}, .scale = fit},
        {.file = "V4_Make_Cream_Panel_Tool_4_1.png", .sprite = &dishButter, .parent = dish, .place = In::Parent, .at = {96, 63}},
        {.file = "V4_Make_Cream_Panel_Tool_4_1.png", .sprite = &butterOverlay, .parent = brush, .place = In::Parent, .at = {96, 63}},
        {.file = "V4_Make_Cream_Liq_Doyo_1.png", .sprite = &batterJug, .at = {1598, 692}, .opacity = DragTool::kUsed},
        {.file = "V4_Make_Cream_Liq_Doyo_2.png", .sprite = &jugBatter, .parent = &batterJug, .place = In::ParentCentre, .visible = false},
        {.file = "ButterSpray.plist", .particle = &sprayParticle, .parent = spray, .place = In::Parent, .at = {27, 197}, .z = 30, .scale = fit},
        {.file = "V4_UseCrack_Egg_1.png", .sprite = &crackedEgg, .at = {377, 616}, .visible = false},
        {.file = "V4_UseCrack_Egg_2.png", .sprite = &eggYolk, .at = {383, 653}, .scale = 0, .anchor = {0.5f, 1}},
        {.file = "V4_Make_Cream_Use_Butter.png", .sprite = &butterLump, .at = LevelFrame::kParkingPosition, .z = 10},
        {.file = "V4_Make_Cream_Use_Butter.png", .sprite = &butterPiece, .at = LevelFrame::kParkingPosition, .z = 10},
        {.file = "V4_UsePaneer_Slice_1.png", .sprite = &butterSlices[0], .at = {371, 478}, .z = 10, .visible = false},
        {.file = "V4_UsePaneer_Slice_2.png", .sprite = &butterSlices[1], .at = {371, 478}, .z = 9, .visible = false},
        {.file = "V4_UsePaneer_Slice_3.png", .sprite = &butterSlices[2], .at = {371, 478}, .z = 8, .visible = false},
        {.file = "V4_UsePaneer_Slice_4.png", .sprite = &butterSlices[3], .at = {371, 478}, .z = 7, .visible = false},
        {.file = "V5_Corn_Machine_Open.png", .sprite = &coneMachine, .at = {1368, 363}},
        // The bake button on the machine's art, where the raw tap rectangle (178, 422, 50, 50) lies.
        {.file = "V5_Corn_Machine_Button.png", .parent = &coneMachine, .place = In::Parent, .at = {105, 244}},
        {.file = "V5_ButterLiq_In_Machin_1.png", .sprite = &greaseLayers[0], .at = {270, 439}, .opacity = 0},
        {.file = "V5_ButterLiq_In_Machin_2.png", .sprite = &greaseLayers[1], .at = {490, 436}, .opacity = 0},
        {.file = "V5_Liq_In_Machin_1.png", .sprite = &batterLayers[0], .at = {266, 436}, .visible = false, .scale = 0},
        {.file = "V5_Liq_In_Machin_2.png", .sprite = &batterLayers[1], .at = {491, 444}, .visible = false, .scale = 0},
        {.file = "V5_Cone_Made_InMachine.png", .sprite = &bakedConeInMachine, .parent = &coneMachine, .place = In::Parent, .at = {395, 265}, .visible = false},
        {.file = "ConeMachineSmoke.plist", .particle = &machineSmoke, .at = {588, 456}, .z = 30, .scale = fit},
    };
    // clang-format on
    rows.insert(rows.end(), std::begin(after), std::end(after));
    LayoutTable::Build(this, rows);
    if (flourParticle) flourParticle->setScaleY(0.8f);

    // The cream machine panel, between the baking and the trimming nodes.
    machines.Build(this, background);

    // The cone starts off to the left at x -614 with its cream, front and cut parts attached, so
    // moving fullCone in group 7, 8 or 9 moves them all.
    std::vector<Row> cone = {
        {.file = "V5_Made_Full_Cone.png", .sprite = &fullCone, .at = {-614, 513}},
        {.file = "V5_Cone_Shape.png", .sprite = &coneOutline, .at = {386, 513}, .opacity = 0},
        {.file = "V5_Cone_Use_Cream_1.png", .sprite = &coneCream, .parent = &fullCone, .place = In::Parent,
         .at = {181, 385}, .opacity = 0, .anchor = {0.5f, 0}},
        {.file = "V5_Use_Make_Cone_Front.png", .sprite = &coneFront, .parent = &fullCone, .place = In::Parent,
         .at = {175, 245}},
    };
    static const char* const kCutPartImages[kCuts] = {
        "V5_Made_Full_Cone_CutPart_1.png", "V5_Made_Full_Cone_CutPart_2.png", "V5_Made_Full_Cone_CutPart_3.png",
        "V5_Made_Full_Cone_CutPart_4.png", "V5_Made_Full_Cone_CutPart_5.png"};
    // The parts get z -1 and so lie behind the cone's own picture.
    for (int b = 0; b < kCuts; ++b) {
        const std::size_t i = static_cast<std::size_t>(b);
        cone.push_back({.file = kCutPartImages[b], .sprite = &cutParts[i], .parent = &fullCone, .place = In::Parent,
                        .at = kCutPartAt[b], .z = -1});
    }
    for (int b = 0; b < kCuts; ++b)
        cone.push_back({.file = "Dummy.png", .sprite = &cutAreas[static_cast<std::size_t>(b)], .at = kCutAreaAt[b], .z = -1});
    LayoutTable::Build(this, cone);

    buildDecoration();

    // The probe and the magic particle are handed to the tool device in attachDevices, so they
    // have to be created before that runs.
    probe = LevelFrame::AddSprite(this, "Dummy.png", LevelFrame::kParkingPosition, -10);
    toolComplete = StepFeedback::AddSuccessParticle(this);
    confetti = StepFeedback::AddConfetti(this);
    magicParticle = LevelFrame::AddParticle(this, "MagicParticle.plist", LevelFrame::kParkingPosition, 50, false);
    sugarParticle = LevelFrame::AddParticle(this, "SugarParticle.plist", DesignPoint(384, 495), 10, false);
}

// Translates the tool table into rows for the shared tool device. The row index is the tool number
// minus one, while the numbers stored inside a row, such as alternative, count from 1: rows[6] is
// the beater, tool 7, and it names 8, the whisk.
void View5_FishIceCream::attachDevices() {
    std::vector<PanelToolRow> rows;
    for (int n = 1; n <= kPanelTools; ++n) {
        const ToolRow& t = kTools[n - 1];
        PanelToolRow row;
        row.tool = panelTools[static_cast<std::size_t>(n - 1)];
        // Scaled to the screen here in the same way as in ToolHome, so a tool goes back to the
        // very spot that ToolCome brought it to.
        row.home = DesignPoint(t.home.x, t.home.y);
        row.panelImage = t.image;
        row.heldImage = t.heldImage;
        rows.push_back(row);
    }
    // The mixers trail their probe; releasing one silences the mixing, the beater's frames stop.
    rows[6].probed = rows[7].probed = true;
    rows[6].probeOffset = {-75, -120};
    rows[7].probeOffset = {-50, -100};
    // Beater and whisk do the same job, so each names the other as its alternative. The exit
    // distances have opposite signs, which sends the one left over out on its own side.
    rows[6].alternative = 8;
    rows[6].alternativeExit = 800;
    rows[7].alternative = 7;
    rows[7].alternativeExit = -800;
    rows[6].stopOwnActionsOnMiss = true;
    rows[6].stopAllEffectsOnMiss = rows[7].stopAllEffectsOnMiss = true;
    // The water jug and the salt shaker share hint 7, a drag from the current tool to the bowl.
    rows[3].missHint = rows[5].missHint = 7;
    // The rows are moved into the device, so they must be complete by this point.
    tools.Attach(std::move(rows), {.heldZ = 10, .pickNeedsIdle = true}, probe, magicParticle);
    tools.showHint = [this](int n) { CallHandIndication(n); };

    attachBatter();
    attachCone();
}

// --- tool groups ------------------------------------------------------------------------------

void View5_FishIceCream::ToolCome(int group) {
    using Ease = GroupMove::Ease;
    auto home = [this](int n) { return ToolHome(n); };
    // Calling arm(7) just makes a function with the number stored in it; the second pair of
    // parentheses, as in arm(7)(), does the arming.
    auto arm = [this](int n) { return [this, n] { DragTool::Arm(tool(n)); }; };
    // The table lists the moves of all nine groups and is rebuilt on each call, so targets and
    // node pointers are current. The first value is the group number, which EnterGroup matches
    // against the group asked for.
    const std::vector<GroupMove> moves = {
        {1, tool(1), home(1)},
        {1, tool(2), home(2)},
        {1, mixingBowl, DesignPoint(384, 363)},
        {2, sifter, DesignPoint(389, 500)},
        {2, tool(3), home(3)},
        {3, tool(4), home(4)},
        {3, tool(5), home(5)},
        {3, tool(6), home(6)},
        {4, tool(7), home(7)},
        {4, tool(8), home(8)},
        {5, coneMachine, DesignPoint(368, 363)},
        {5, tool(9), home(9)},
        {5, tool(10), home(10)},
        {6, mixingBowl, DesignPoint(590, 570), 0.3f, 0.3f, Ease::BackIn,
         [] { Audio::getInstance()->playEffect("Panel Entry.mp3"); }},
        {6, batterJug, DesignPoint(590, 692), 0.5f, 0.5f},
        {7, fullCone, DesignPoint(386, 513), 0.5f, 0.5f, Ease::BackOut,
         [this] {
             if (coneOutline) coneOutline->runAction(FadeTo::create(0.5f, 255));
         }},
        {7, tool(11), home(11), 0.7f, 0.5f},
        {8, fullCone, DesignPoint(382, 56), 0, 0.5f, Ease::Linear},
        {8, machines.Panel(), DesignPoint(384, 636), 0, 0.5f, Ease::Linear},
        {9, machines.Panel(), DesignPoint(384, 636 + 1500), 0, 0.5f, Ease::BackIn},
        {9, fullCone, DesignPoint(384, 512), 0.5f, 0.5f, Ease::BackIn},
    };
    // What happens once a group has arrived. Groups 1, 2, 3 and 7 arm the current tool alone, so
    // their tools are used one after another even when several come in together. Groups 4 and 5
    // arm both of their tools, which leaves the choice to the player.
    const std::vector<GroupReady> readies = {
        {1,
         [this] {
             // currentTool is read when this runs, not when the table is made, so it must already
             // name the group's first tool by then; init sets it to 1 for the first group.
             DragTool::Arm(tool(currentTool));
             CallHandIndication(1);
         }},
        {2,
         [this] {
             DragTool::Arm(tool(currentTool));
             CallHandIndication(4);
         }},
        {3,
         [this] {
             DragTool::Arm(tool(currentTool));
             CallHandIndication(7);
         },
         background, 1},
        {4,
         [this, arm] {
             arm(7)();
             arm(8)();
             CallHandIndication(10);
         },
         background, 1},
        {5,
         [this, arm] {
             arm(9)();
             arm(10)();
             CallHandIndication(11);
         },
         background, 1},
        {6,
         [this] {
             // The jug is a sprite of its own and not one of the numbered panel tools, so it is
             // armed directly.
             DragTool::Arm(batterJug);
             CallHandIndication(12);
         }},
        {7,
         [this] {
             DragTool::Arm(tool(currentTool));
             CallHandIndication(15);
         }},
    };
    // Each group is entered once: the step before it calls it when it ends.
    ToolEntry::EnterGroup(moves, readies, group, kEntrySound);
    // Groups 8 and 9 have no ready entry; the machine and decoration stages take over from here
    // instead.
    if (group == 8) enterMachines();
    if (group == 9) enterDecoration();
}

// --- hints ------------------------------------------------------------------------------------

void View5_FishIceCream::CallHandIndication(int n) {
    // Hints are placed where the nodes are now, so they fit tools that have moved. Cases 1, 7, 8
    // and 15 follow currentTool, which lets one number serve several tools.
    auto position = [](const Node* node) { return LayoutTable::PositionOf(node); };
    Hint hint;
    switch (n) {
        case 1: hint = Hint::ringAt(ring, position(tool(currentTool))); break;
        case 2: hint = Hint::drag(position(sugarSpoon), position(mixingBowl)); break;
        case 3: hint = Hint::ringAt(ring, DesignPoint(139, 508)); break;
        case 4: hint = Hint::ringAt(ring, DesignPoint(662, 746)); break;
        case 5: hint = Hint::drag(position(flourScoop), DesignPoint(403, 507)); break;
        case 6: hint = Hint::ringAt(ring, DesignPoint(386, 421)); break;
        case 7: hint = Hint::drag(position(tool(currentTool)), DesignPoint(385, 398)); break;
        case 8: hint = Hint::drag(position(tool(currentTool)), position(mixingBowl)); break;
        case 9: hint = Hint::ringAt(ring, DesignPoint(379, 470)); break;
        case 10: hint = Hint::stirGesture(); break;
        case 11:
            // Two rings at once, one by each greasing tool; the hand stays where it stopped.
            HintHand::Show(hand, Hint::ringAt(ring, DesignPoint(124, 575)));
            // The second ring is used by this hint alone. HideIndication is given both rings, so
            // it clears the pair.
            if (ring2) {
                ring2->setPosition(DesignPoint(655, 528));
                ring2->setVisible(true);
            }
            // Leaves before the shared Show below, which would otherwise be handed the empty hint.
            return;
        case 12: hint = Hint::ringAt(ring, DesignPoint(626, 749)); break;
        case 13: {
            const Sprite* half = jug.NextHalf();
            // With no half left to fill, start and end are both the jug, so the hand stays on it.
            hint = half ? Hint::drag(position(batterJug), position(half))
                        : Hint::drag(position(batterJug), position(batterJug));
            break;
        }
        case 14: hint = Hint::ringAt(ring, DesignPoint(194, 430)); break;
        case 15: hint = Hint::drag(position(tool(currentTool)), DesignPoint(249, 597)); break;
        case 16: hint = Hint::tapPulse(DesignPoint(390, 762)); break;
        default: break;
    }
    HintHand::Show(hand, hint);
}

void View5_FishIceCream::HideIndication() { HintHand::HideIndication(hand, ring, ring2); }

void View5_FishIceCream::Random_Vocal() { praise.Speak(); }

void View5_FishIceCream::Tool_Complete_Particle(Vec2 point) {
    // The two empty places are those where the cone scene passes its sparkle and star particles.
    StepFeedback::Give({toolComplete, confetti, nullptr, nullptr}, point, false, false);
    Random_Vocal();
}

void View5_FishIceCream::successAtBowl() { Tool_Complete_Particle(LayoutTable::PositionOf(mixingBowl)); }

void View5_FishIceCream::TapEatVisit() { decoration.TapEatVisit(); }

// Tools are numbered from 1 as in the table. Any other number gives nullptr, so callers can pass a
// tool number that is not set.
Sprite* View5_FishIceCream::PanelTool(int n) const {
    return n >= 1 && n <= kPanelTools ? panelTools[static_cast<std::size_t>(n - 1)] : nullptr;
}

// An unknown number gives the zero vector, not an error.
Vec2 View5_FishIceCream::ToolHome(int n) const {
    return n >= 1 && n <= kPanelTools ? DesignPoint(kTools[n - 1].home.x, kTools[n - 1].home.y) : Vec2::ZERO;
}

// --- touches ----------------------------------------------------------------------------------

bool View5_FishIceCream::onTouchBegan(Touch* t, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, t);
    beganPoint = touchPoint;
    // The tests are not exclusive and their order counts: a step changed by an earlier one is seen
    // in its new state by those after it, within the same touch.
    if (CreamMachinePanel::NextPressable(nextButton, touchPoint, coneCream)) pressMachineNext();
    pickPanelTool();
    if (sugar.PickSpoon(touchPoint)) HideIndication();
    if (flour.PickScoop(touchPoint)) HideIndication();
    // Hides the hint and nothing more; TapSifter on the next line does the work. The check comes
    // first so that it sees the sifter as the finger found it, before the tap can change its
    // state.
    if (sifter && DragTool::IsArmed(sifter) && sifter->getBoundingBox().containsPoint(touchPoint)) HideIndication();
    flour.TapSifter(touchPoint);
    if (butter.TapSlice(touchPoint)) HideIndication();
    if (jug.Touched(touchPoint)) {
        HideIndication();
        TapSound();
        jug.Tap();
    }
    // The same pattern as the sifter: the hint goes if the bake button is armed at the moment of
    // the touch, and only then does baking.Tap act. The area covers x 178 to 228 and y 422 to 472
    // in raw coordinates.
    if (baking.bakeArmed() && Rect(178, 422, 50, 50).containsPoint(touchPoint)) HideIndication();
    baking.Tap(touchPoint);
    // The decoration panel gets touches once its stage is active, so earlier steps cannot set it
    // off.
    if (decorationActive) decoration.TouchBegan(touchPoint);
    return true;
}

void View5_FishIceCream::onTouchMoved(Touch* t, Event*) {
    touchPoint = LevelFrame::ClampDrag(LevelFrame::TouchPoint(this, t));
    sugar.DragSpoon(touchPoint);
    flour.DragScoop(touchPoint);
    Sprite* held = tool(touchedTool);
    // Both tests are needed. toolDragged says that this touch picked up a panel tool, while the
    // tag can be dropped during the drag when a step is done with the tool, after which it no
    // longer follows the finger.
    if (toolDragged && DragTool::IsDragged(held)) dragPanelTool();
    butter.DragLump(touchPoint);
    greasing.MoveBrush(touchPoint);
    jug.Move(touchPoint);
}

void View5_FishIceCream::onTouchEnded(Touch* t, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, t);
    // A release that reports true brings its step's hint back: 2 for the sugar spoon, 5 for the
    // flour scoop, 8 for the butter and 13 for the jug.
    if (sugar.ReleaseSpoon()) CallHandIndication(2);
    if (flour.ReleaseScoop()) CallHandIndication(5);
    if (toolDragged) {
        // Cleared before the tag is tested, so the flag does not survive into the next touch even
        // when the tool gave up its tag during the drag.
        toolDragged = false;
        if (DragTool::IsDragged(tool(touchedTool))) releasePanelTool();
    }
    if (butter.ReleaseLump()) CallHandIndication(8);
    greasing.ReleaseBrush();
    if (jug.Release()) CallHandIndication(13);
    // Gets the press and the release point, so that the panel can compare the two.
    machines.Tap(this, beganPoint, touchPoint, coneCream);
    if (decorationActive) decoration.TouchEnded(beganPoint, touchPoint);
}

void View5_FishIceCream::onKeyReleased(KeyCode, Event*) {}

// Pick gives 0 when no tool was taken. touchedTool remembers what the finger holds and is separate
// from currentTool, the tool the step expects: in groups 4 and 5, where two tools are armed, the
// two can differ.
void View5_FishIceCream::pickPanelTool() {
    const int n = tools.Pick(touchPoint);
    if (!n) return;
    HideIndication();
    touchedTool = n;
    Sprite* picked = tool(n);
    switch (n) {
        // These five tools leave before toolDragged is set, so dragPanelTool and releasePanelTool
        // do not run for them. The sugar, flour, butter and greasing devices follow the finger
        // through their own calls in the touch handlers.
        case 1: sugar.TapJar(); return;
        case 2: tapEggTray(); return;
        case 3: flour.TapBag(); return;
        case 5: butter.PickDish(touchPoint); return;
        case 10: greasing.PickBrush(touchPoint); return;
        default: break;
    }
    // The default pick: held and dragged at z 10 (kept after it is put back).
    toolDragged = true;
    tools.Hold(n);
    picked->setLocalZOrder(10);
    // Extras on top of the shared hold. The jug and the shaker, tools 4 and 6, need none.
    switch (n) {
        case 7:
        case 8: pickMixer(n); break;
        case 9: greasing.PickSpray(); break;
        case 11: picked->runAction(RotateTo::create(0.3f, -45)); break;
        default: break;
    }
}

// Reached while the held tool still carries its dragged tag. The jug and the shaker follow the
// finger first and are then tested for a drop, so the test uses the new position; the mixers, the
// spray and the scissors move in their own way.
void View5_FishIceCream::dragPanelTool() {
    switch (touchedTool) {
        case 4:
            tools.Drag(touchPoint);
            dropWater();
            break;
        case 6:
            tools.Drag(touchPoint);
            dropSalt();
            break;
        case 7:
        case 8: moveMixer(); break;
        case 9: greasing.MoveSpray(touchPoint); break;
        case 11: moveScissors(); break;
        default: break;
    }
}

// Runs when a panel tool is let go while still dragged, which means that its step did not take it.
// The jug and the shaker use the plain miss, and their rows ask for hint 7.
void View5_FishIceCream::releasePanelTool() {
    switch (touchedTool) {
        case 7:
        case 8: releaseMixer(); break;
        case 9:
            // The spray takes the common miss first and then lets the greasing device end its own
            // part of the drag.
            tools.Miss();
            greasing.ReleaseSpray();
            break;
        case 11: releaseScissors(); break;
        default: tools.Miss(); break;
    }
}
