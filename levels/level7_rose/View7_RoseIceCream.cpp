// Level 7's frame: the scene factory, the layout built once in the order of its table, the tool
// groups, the hint table, the panel tools, and the touch handlers that run every step's test on
// every touch in a fixed order (one touch may act on two things when both hold).
#include "levels/level7_rose/View7_RoseIceCream.h"

#include <new>
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "common/ScrollIntro.h"
#include "common/StepFeedback.h"
#include "common/ToolEntry.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/ScrollView.h"
#include "levels/level7_rose/View7_Layout.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace LayoutTable;
using namespace View7Layout;

namespace {

// One name serves the scene factory, the setting panel and the log line in ToolCome.
constexpr const char* kName = "View7_RoseIceCream";

// A tool's picture and its resting place in design coordinates. The table is read twice:
// buildBatterNodes starts each tool 1000 to the right of `home`, and ToolHome gives the point it
// travels to. Changing `home` therefore moves both ends together.
struct ToolRow {
    const char* image;
    Vec2 home;
};
// Tool n is row n - 1. The brush plate shows the butter dish's picture.
constexpr ToolRow kPanelTools[View7_RoseIceCream::kTools] = {
    {"V4_Make_Cream_Panel_Tool_2.png", {548, 525}},  // 1 sugar jar
    {"V4_Make_Cream_Panel_Tool_3.png", {159, 490}},  // 2 egg tray
    {"V5_PanelTool_FloorPowder.png", {596, 618}},    // 3 flour bag
    {"V5_PanelTool_WaterJug_1.png", {628, 566}},     // 4 water jug
    {"V4_Make_Cream_Panel_Tool_4.png", {148, 496}},  // 5 butter dish
    {"V4_Make_Cream_Panel_Tool_5.png", {375, 556}},  // 6 salt shaker
    {"V4_Make_Cream_Panel_Tool_6.png", {192, 568}},  // 7 beater
    {"V4_Make_Cream_Panel_Tool_7.png", {585, 507}},  // 8 whisk
    {"V5_PanelTool_Butter_Spray.png", {128, 585}},   // 9 butter spray
    {"V4_Make_Cream_Panel_Tool_4.png", {661, 514}},  // 10 butter brush
};

}  // namespace

// Turns a 1-based tool number into its resting point. ToolHome(3) reads row 2 and converts {596,
// 618}; 0 or 11 gives the parking position instead of reading outside the table.
Vec2 View7_RoseIceCream::ToolHome(int n) {
    if (n < 1 || n > kTools) return LevelFrame::kParkingPosition;
    return DesignPoint(kPanelTools[n - 1].home.x, kPanelTools[n - 1].home.y);
}

Scene* View7_RoseIceCream::createScene() { return LevelFrame::MakeScene<View7_RoseIceCream>(kName); }

// The nothrow form turns a failed allocation into a null pointer rather than an exception, and
// that pointer is what initAndAutorelease receives.
View7_RoseIceCream* View7_RoseIceCream::create() {
    return initAndAutorelease(new (std::nothrow) View7_RoseIceCream());
}

// The order of the calls matters: the layout fills the node pointers, attachDevices copies them
// into the panel's rows, and ToolCome reads the nodes' positions to work out where they go.
// Nothing else is set up when the base layer fails.
bool View7_RoseIceCream::init() {
    if (!Layer::init()) return false;
    currentTool = 1;
    nextPetal = 1;
    eggNumber = 1;
    nextBowlLayer = 6;
    settingPanel = LevelFrame::AddSettingPanel(this, kName);

    // Has to come before attachDevices, which would otherwise copy null tool pointers into the
    // rows.
    buildLayout();
    attachDevices();
    // Only after the devices are attached, since the arrival of group 1 arms a tool that the
    // player can pick at once.
    ToolCome(1);

    LevelFrame::BuildTail(this, background);
    return true;
}

// Builds the frame first and then the level's own nodes, group by group. The particles and the
// probe come last because no row uses them as a parent.
void View7_RoseIceCream::buildLayout() {
    LevelFrame::Style style;
    style.background = "V4_Candy_Background.png";
    style.backgroundParticleZ = 0;
    style.handZ = 100;
    style.ringPulse = LevelFrame::RingPulse::Narrow;
    style.secondRing = true;
    const LevelFrame::Head head = LevelFrame::BuildHead(this, style);
    background = head.background;
    backgroundParticle = head.backgroundParticle;
    hand = head.hand;
    ring = head.ring;
    ring2 = head.ring2;
    nextButton = head.nextButton;

    // Also fills part of the `wafer` struct: the batter jug and its contents, the spray particle,
    // the brush's butter and the loose butter piece are rows of this first builder.
    buildBatterNodes();  // rows 2 to 22, the panel tools among them
    buildWaferNodes();   // rows 23 and 24
    buildRoseNodes();    // rows 25 and 26
    buildDecorationNodes();  // rows 27 to 29

    // Starts out of sight at the parking position and below the other nodes; attachDevices hands
    // it to the panel, whose rows for the beater and the whisk are marked as probed.
    probe = LevelFrame::AddSprite(this, "Dummy.png", LevelFrame::kParkingPosition, -10);
    toolComplete = StepFeedback::AddSuccessParticle(this);
    confetti = StepFeedback::AddConfetti(this);
    magicParticle = LevelFrame::AddParticle(this, "MagicParticle.plist", LevelFrame::kParkingPosition, 50, false);
    batter.sugarParticle = LevelFrame::AddParticle(this, "SugarParticle.plist", DesignPoint(384, 495), 10, false);
}

// Works in two passes. The first creates the bowl, the sifter and the panel tools; the second
// hangs parts on those tools. Rows hold the address of a parent's pointer, not its value, because
// pointers such as `mixingBowl` are still null while the list is being put together.
void View7_RoseIceCream::buildBatterNodes() {
    // clang-format off
    std::vector<Row> rows = {
        {.file = "V5_Bowl_Back.png", .sprite = &batter.mixingBowl, .at = {1384, 363}},
    };
    // `bowlLayers` counts from 1 and the table from 0, so k = 4 takes row 3, the flour.
    for (int k = 1; k <= 10; ++k) {
        const BowlLayerRow& layer = kBowlLayers[k - 1];
        // Each layer starts fully transparent. Layer 5, the water, also starts at scale 0 with its
        // anchor on the bottom edge, so scaling it up extends it upward from {184, 0}.
        rows.push_back({.file = layer.image, .sprite = &batter.bowlLayers[k], .parent = &batter.mixingBowl,
                        .place = In::Parent, .at = layer.at, .opacity = 0, .scale = layer.scale, .anchor = layer.anchor});
    }
    // Sits in the list between the layers and the bowl's front, which share its parent and its
    // default z. Keep that order when adding rows.
    rows.push_back({.file = "FlourFallingParticle.plist", .particle = &batter.flourParticle,
                    .parent = &batter.mixingBowl, .place = In::Parent, .at = {191, 200}});
    rows.push_back({.file = "V5_Bowl_Front.png", .sprite = &batter.bowlFront, .parent = &batter.mixingBowl,
                    .place = In::ParentCentre});
    rows.push_back({.file = "WaterFalling.plist", .particle = &batter.waterParticle, .at = {409, 532}, .z = 15});
    // Waits left of the screen at x -411 until group 2 shifts it 800 to the right. Its powder and
    // its front are children and travel with it.
    rows.push_back({.file = "V5_PowderGarni_1.png", .sprite = &batter.sifter, .at = {-411, 500}, .z = 1, .opacity = 254});
    rows.push_back({.file = "V5_PowderGarni_Powder_1.png", .sprite = &batter.sifterPowder, .parent = &batter.sifter,
                    .place = In::ParentCentre, .z = 1, .opacity = 0});
    rows.push_back({.file = "V5_PowderGarni_2.png", .sprite = &batter.sifterFront, .parent = &batter.sifter,
                    .place = In::ParentCentre, .z = 1});
    // Tools wait 1000 to the right of home: the sugar jar starts at x 1548 and comes in to 548.
    for (int n = 1; n <= kTools; ++n)
        rows.push_back({.file = kPanelTools[n - 1].image, .sprite = &panelTools[n],
                        .at = kPanelTools[n - 1].home + Vec2(1000, 0), .opacity = 254});
    // clang-format on
    Build(this, rows);
    // The rows give one scale for both axes, so the vertical squash is applied once the particle
    // exists.
    if (batter.flourParticle) batter.flourParticle->setScaleY(0.8f);

    // clang-format off
    rows = {
        {.file = "SaltParticle.plist", .particle = &batter.saltParticle, .parent = &panelTools[SaltShaker],
         .place = In::Parent, .at = {40, 160}, .z = 10},
    };
    // The three parts share one position here; the third gets its own after Build. With z -1 they
    // lie behind the jar's picture.
    for (int k = 1; k <= 3; ++k)
        rows.push_back({.file = kJarParts[k - 1], .sprite = &batter.jarParts[k], .parent = &panelTools[SugarJar],
                        .place = In::Parent, .at = {66, 58}, .z = -1});
    // Not a child of the jar, so it can be dragged while the jar stays where it is. It is built
    // hidden; only the sugar on it is attached to it.
    rows.push_back({.file = "V4_Use_Sugar_Spoon_1.png", .sprite = &batter.sugarSpoon, .at = {577, 623},
                    .opacity = 254, .visible = false});
    rows.push_back({.file = "V4_Use_Sugar_Spoon_2.png", .sprite = &batter.spoonSugar, .parent = &batter.sugarSpoon,
                    .place = In::ParentCentre});
    rows.push_back({.file = "V4_Make_Cream_Panel_Tool_3_1.png", .sprite = &batter.trayEggs[1],
                    .parent = &panelTools[EggTray], .place = In::Parent, .at = {133, 51}});
    rows.push_back({.file = "V4_Make_Cream_Panel_Tool_3_2.png", .sprite = &batter.trayEggs[2],
                    .parent = &panelTools[EggTray], .place = In::Parent, .at = {76, 65}});
    rows.push_back({.file = "V5_PanelTool_1_1.png", .sprite = &batter.flourBagParts[1],
                    .parent = &panelTools[FlourBag], .place = In::Parent, .at = {154, 159}, .z = -1});
    rows.push_back({.file = "V5_PanelTool_1_2.png", .sprite = &batter.flourBagParts[2],
                    .parent = &panelTools[FlourBag], .place = In::Parent, .at = {200, 274}, .z = -1});
    // Like the sugar spoon, the scoop stands on the layer itself, and its flour and its particle
    // follow it as children.
    rows.push_back({.file = "V5_UseTool_1.png", .sprite = &batter.flourScoop, .at = {653, 742}, .z = 3,
                    .opacity = 254, .visible = false});
    rows.push_back({.file = "V5_UseTool_1_1.png", .sprite = &batter.scoopFlour, .parent = &batter.flourScoop,
                    .place = In::ParentCentre, .visible = false});
    rows.push_back({.file = "SpoonFlourFallingParticle.plist", .particle = &batter.scoopFlourParticle,
                    .parent = &batter.flourScoop, .place = In::Parent, .at = {25, 27}, .scale = FitScale()});
    rows.push_back({.file = "V4_Make_Cream_Panel_Tool_4_1.png", .sprite = &batter.dishButter,
                    .parent = &panelTools[ButterDish], .place = In::Parent, .at = {96, 63}});
    // The brush plate reuses the dish's picture, so its butter takes the same image and the same
    // spot {96, 63} as `dishButter`, but belongs to the wafer steps.
    rows.push_back({.file = "V4_Make_Cream_Panel_Tool_4_1.png", .sprite = &wafer.butterOverlay,
                    .parent = &panelTools[ButterBrush], .place = In::Parent, .at = {96, 63}});
    // Group 6 sends the jug to the fixed point kJugRest, x 590, rather than shifting it by a
    // distance: 1000 to the left of 1598 would be 598.
    rows.push_back({.file = "V4_Make_Cream_Liq_Doyo_1.png", .sprite = &wafer.batterJug, .at = {1598, 692},
                    .opacity = 254});
    rows.push_back({.file = "V4_Make_Cream_Liq_Doyo_2.png", .sprite = &wafer.jugBatter, .parent = &wafer.batterJug,
                    .place = In::ParentCentre, .visible = false});
    rows.push_back({.file = "ButterSpray.plist", .particle = &wafer.sprayParticle, .parent = &panelTools[ButterSpray],
                    .place = In::Parent, .at = {27, 197}, .z = 30, .scale = FitScale()});
    rows.push_back({.file = "V4_UseCrack_Egg_1.png", .sprite = &batter.crackedEgg, .at = {377, 616}, .visible = false});
    // Has no size at first. The anchor is on the top edge, so scaling it up extends it downward
    // from {383, 653}.
    rows.push_back({.file = "V4_UseCrack_Egg_2.png", .sprite = &batter.eggYolk, .at = {383, 653}, .scale = 0,
                    .anchor = {0.5f, 1}});
    rows.push_back({.file = "V4_Make_Cream_Use_Butter.png", .sprite = &batter.butterLump,
                    .at = LevelFrame::kParkingPosition, .z = 10});
    rows.push_back({.file = "V4_Make_Cream_Use_Butter.png", .sprite = &wafer.butterPiece,
                    .at = LevelFrame::kParkingPosition, .z = 10});
    // All four slices lie on one spot, and 11 - k stacks them: slice 1 gets z 10 and slice 4 gets
    // z 7, so the first covers the rest.
    for (int k = 1; k <= 4; ++k)
        rows.push_back({.file = kSliceImages[k - 1], .sprite = &batter.butterSlices[k], .at = {371, 478},
                        .z = 11 - k, .visible = false});
    // clang-format on
    Build(this, rows);
    // In the jar's own space. This replaces the shared {66, 58} from the loop above, so a change
    // to that position does not reach part 3.
    if (batter.jarParts[3]) batter.jarParts[3]->setPosition(80, 127);
}

// --- tool groups -------------------------------------------------------------------------------

void View7_RoseIceCream::ToolCome(int group) {
    using Ease = GroupMove::Ease;
    // Shorthand for a panel tool's entry. The target is the absolute ToolHome point, so it does
    // not depend on where the tool stands at the time of the call.
    auto home = [this](int g, int n, std::function<void()> arrived = {}) {
        return GroupMove{g, PanelTool(n), ToolHome(n), 0, 1, Ease::BackOut, std::move(arrived)};
    };
    // `currentTool` is read when the callback runs, not when the table is built, so whichever tool
    // is current on arrival gets armed.
    auto armCurrent = [this](int hint) {
        return [this, hint] {
            DragTool::Arm(PanelTool(currentTool));
            CallHandIndication(hint);
        };
    };
    // For steps where two tools are usable at the same time; the numbers are fixed when the table
    // is built.
    auto armBoth = [this](int a, int b, int hint) {
        return [this, a, b, hint] {
            DragTool::Arm(PanelTool(a));
            DragTool::Arm(PanelTool(b));
            CallHandIndication(hint);
        };
    };
    // The target is measured from where the node stands now, so a second call for the same group
    // would carry it the same distance again: enter a group once. The whole table is built on
    // every call, whatever the group, so a missing node must give a harmless point here.
    auto by = [](const Node* node, Vec2 d) { return node ? node->getPosition() + d : Vec2(); };
    // Only the height is set for the cones; their moves keep the x each one already has.
    const float coneTop = DesignPoint(0, 196).y;
    // Groups 7 and 8 also change nodes that do not move.
    if (group == 7 && wafer.rollingMat) wafer.rollingMat->runAction(FadeTo::create(0.3f, 255));
    // Back and front are separate sprites, so both have to be shown together, before their
    // identical moves begin.
    if (group == 8)
        for (Sprite* part : {rose.bigCone, rose.bigConeFront})
            if (part) part->setVisible(true);
    // Set at once, not on arrival: from here on the began and ended handlers pass touches to the
    // decoration as well.
    if (group == 9) decorationActive = true;

    // clang-format off
    const std::vector<GroupMove> moves = {
        home(1, SugarJar), home(1, EggTray),
        {1, batter.mixingBowl, by(batter.mixingBowl, {-1000, 0})},
        {2, batter.sifter, by(batter.sifter, {800, 0})},
        home(2, FlourBag),
        home(3, WaterJug), home(3, ButterDish), home(3, SaltShaker),
        home(4, Beater), home(4, Whisk),
        {5, wafer.coneMachine, by(wafer.coneMachine, {-1000, 0})},
        home(5, ButterSpray), home(5, ButterBrush),
        {6, batter.mixingBowl, DesignPoint(590, 570), 0.3f, 0.3f, Ease::BackIn,
         [] { Audio::getInstance()->playEffect("Panel Entry.mp3"); }},
        {6, wafer.batterJug, DesignPoint(kJugRest.x, kJugRest.y), 0.5f, 0.5f, Ease::BackOut,
         [this] {
             // Groups 6 to 8 arm their tool in an arrival callback instead of a `readies` row,
             // because the jug, the cone tool and the spoon are not panel tools.
             CallHandIndication(12);
             DragTool::Arm(wafer.batterJug);
         }},
        {7, wafer.paperSleeve, by(wafer.paperSleeve, {-800, 0}), 0, 0.5f},
        {7, wafer.coneTool, by(wafer.coneTool, {-800, 0}), 0, 0.5f, Ease::BackOut,
         [this] {
             // The tool is armed before the hint, and the hint starts from the place where the
             // tool has just come to rest.
             DragTool::Arm(wafer.coneTool);
             CallHandIndication(17);
         }},
        {8, rose.bigCone, Vec2(PositionOf(rose.bigCone).x, coneTop), 0.3f, 0.5f, Ease::Linear},
        {8, rose.bigConeFront, Vec2(PositionOf(rose.bigConeFront).x, coneTop), 0.3f, 0.5f, Ease::Linear},
        {8, rose.flavourPanel, by(rose.flavourPanel, {0, -1000}), 0.3f, 0.5f, Ease::Linear},
        {8, rose.flavourScroll, by(rose.flavourScroll, {0, -1000}), 0.3f, 0.5f, Ease::Linear,
         [this] {
             // A chain: the shelf arrives, its scroll intro starts, and the spoon sets off. The
             // spoon's target is worked out here, 800 left of its position at this moment.
             ScrollIntro::Run(background, rose.flavourScroll, 1.0f);
             if (Sprite* spoon = rose.chocolateSpoon)
                 spoon->runAction(Sequence::create(
                     EaseBackOut::create(MoveTo::create(0.5f, spoon->getPosition() - Vec2(800, 0))),
                     CallFunc::create([this] {
                         // Arming waits for the end of the spoon's move, so it cannot be dragged
                         // away while MoveTo is still driving it.
                         DragTool::Arm(rose.chocolateSpoon);
                         CallHandIndication(20);
                     })));
         }},
        {9, rose.roseLayer, by(rose.roseLayer, {0, 400}), 0, 0.3f, Ease::Linear},
        {9, decoLayer, by(decoLayer, {0, 800}), 0, 0.3f, Ease::Linear, [this] { decoration.StartIntro(); }},
    };
    // What happens once a whole group is in. Group 3 brings three tools but arms just the current
    // one, while groups 4 and 5 arm both of theirs.
    const std::vector<GroupReady> readies = {
        {1, armCurrent(1)},
        {2, armCurrent(4)},
        {3, armCurrent(7), background, 1},
        {4, armBoth(Beater, Whisk, 10), background, 1},
        {5, armBoth(ButterSpray, ButterBrush, 11), background, 1},
    };
    // clang-format on
    if (group < 1 || group > kGroups) log("%s: no tool group %d", kName, group);
    // An unknown number is logged and still passed on, but no row of either table carries it.
    ToolEntry::EnterGroup(moves, readies, group, "Tool Entry & Exit 1.mp3");
}

// --- hints ---------------------------------------------------------------------------------------

void View7_RoseIceCream::CallHandIndication(int n) {
    // Fixed targets are in design coordinates; the others are read from the nodes as they stand
    // during this call. Call it after a tool has arrived, or the hand points at a place along the
    // way.
    auto at = [](float x, float y) { return DesignPoint(x, y); };
    auto toolAt = [this](int tool) { return PositionOf(PanelTool(tool)); };
    Hint hint;  // a number the table does not list only stops the hand
    switch (n) {
        case 1: hint = Hint::ringAt(ring, toolAt(currentTool)); break;
        case 2: hint = Hint::drag(PositionOf(batter.sugarSpoon), PositionOf(batter.mixingBowl)); break;
        case 3: hint = Hint::ringAt(ring, at(139, 508)); break;
        case 4: hint = Hint::ringAt(ring, at(662, 746)); break;
        case 5: hint = Hint::drag(PositionOf(batter.flourScoop), at(403, 507)); break;
        case 6: hint = Hint::ringAt(ring, at(386, 421)); break;
        case 7: hint = Hint::drag(toolAt(currentTool), at(385, 398)); break;
        case 8: hint = Hint::drag(toolAt(currentTool), PositionOf(batter.mixingBowl)); break;
        case 9: hint = Hint::ringAt(ring, at(379, 470)); break;
        case 10: hint = Hint::stirGesture(); break;
        // The spray and the brush can be used in either order, so two rings are needed. The first
        // is shown right here, the second by the common call at the end.
        case 11:
            HintHand::Show(hand, Hint::ringAt(ring, at(124, 575)));
            hint = Hint::ringAt(ring2, at(655, 528));
            break;
        case 12: hint = Hint::ringAt(ring, at(626, 749)); break;
        case 13: hint = Hint::drag(PositionOf(wafer.batterJug), PositionOf(wafer.coneMachine)); break;
        case 14: hint = Hint::ringAt(ring, at(386, 452)); break;
        // There is no hint 15; that number falls through to the default.
        case 16: hint = Hint::tapPulse(at(390, 762)); break;
        case 17: hint = Hint::drag(PositionOf(wafer.coneTool), at(359, 329)); break;
        case 18: hint = Hint::drag(at(424, 390), at(321, 297)); break;
        case 19: hint = Hint::tapPulse(at(365, 701)); break;
        case 20: hint = Hint::drag(PositionOf(rose.chocolateSpoon), at(457, 612)); break;
        case 21: hint = Hint::tapPulse(at(377, 683)); break;
        default: break;
    }
    HintHand::Show(hand, hint);
}

// Both rings are passed because hint 11 uses the pair.
void View7_RoseIceCream::HideIndication() { HintHand::HideIndication(hand, ring, ring2); }

void View7_RoseIceCream::Random_Vocal() { praise.Speak(); }

// Gives the particles without the spoken praise; successAt adds that.
void View7_RoseIceCream::Tool_Complete_Particle(Vec2 point) {
    FeedbackParticles particles;
    particles.success = toolComplete;
    particles.confetti = confetti;
    StepFeedback::Give(particles, point, false, false);
}

void View7_RoseIceCream::successAt(Vec2 point) {
    Tool_Complete_Particle(point);
    Random_Vocal();
}

// Running actions on the background are the level's lock: anything animated on that node blocks
// the steps that ask here, so do not run unrelated actions on it. Without a background the level
// counts as idle.
bool View7_RoseIceCream::busy() const { return background && background->getNumberOfRunningActions() > 0; }

// --- touches ---------------------------------------------------------------------------------------

bool View7_RoseIceCream::onTouchBegan(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    // Kept for the whole gesture, while `touchPoint` follows the finger.
    beganPoint = touchPoint;
    pickPanelTool();
    batterTouchBegan();
    waferTouchBegan();
    roseTouchBegan();
    if (decorationActive) decorationTouchBegan();
    // Takes the touch even if nothing was hit; the moved and ended handlers check for themselves
    // whether something is being dragged.
    return true;
}

void View7_RoseIceCream::onTouchMoved(Touch* touch, Event*) {
    // Clamped only while dragging. The began and ended handlers use the unclamped point, so a
    // release can lie outside the range that a dragged tool is kept in.
    touchPoint = LevelFrame::ClampDrag(LevelFrame::TouchPoint(this, touch));
    spoonAndScoopMoved();
    movePanelTool();
    butterLumpMoved();
    waferTouchMoved();
    roseTouchMoved();
}

void View7_RoseIceCream::onTouchEnded(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    spoonAndScoopEnded();
    releasePanelTool();
    butterLumpEnded();
    waferTouchEnded();
    roseTouchEnded();
    if (decorationActive) decorationTouchEnded();
}

void View7_RoseIceCream::onKeyReleased(KeyCode, Event*) {}

// --- panel tools -------------------------------------------------------------------------------------

void View7_RoseIceCream::attachDevices() {
    std::vector<PanelToolRow> rows;
    // Every tool gets a plain row first, with tool n at index n - 1; the lines below add to or
    // replace some of them.
    for (int n = 1; n <= kTools; ++n) rows.push_back({.tool = panelTools[n], .home = ToolHome(n)});
    // Returns a reference into `rows`, so it must not be used after the vector is moved into the
    // panel.
    auto row = [&rows](int n) -> PanelToolRow& { return rows[static_cast<std::size_t>(n - 1)]; };
    row(WaterJug).panelImage = kPanelTools[WaterJug - 1].image;
    row(WaterJug).heldImage = "V5_UseTool_WaterJug.png";
    // Hint 7 drags from the current tool to the bowl, so a miss shows the same gesture as the
    // arrival of group 3.
    row(WaterJug).missHint = 7;
    row(SaltShaker).panelImage = kPanelTools[SaltShaker - 1].image;
    row(SaltShaker).heldImage = "V4_Make_Cream_Use_Tool_5.png";
    row(SaltShaker).missHint = 7;
    // A released mixer keeps its sound: only the beater's whirring frames stop (the level does
    // that by tag, so its pick squash is not cut short).
    row(Beater) = {.tool = panelTools[Beater], .home = ToolHome(Beater), .panelImage = kPanelTools[Beater - 1].image,
                   .heldImage = "V4_Make_Cream_Use_Tool_6.png", .probeOffset = {-75, -120}, .probed = true,
                   .alternative = Whisk, .alternativeExit = 800};
    // Assigns a whole new row, so the tool and its home have to be given again. The mixers name
    // each other as alternatives with opposite exits: +800 for the whisk, at home at x 585, and
    // -800 for the beater, at x 192.
    row(Whisk) = {.tool = panelTools[Whisk], .home = ToolHome(Whisk), .panelImage = kPanelTools[Whisk - 1].image,
                  .heldImage = "V4_Make_Cream_Use_Tool_7.png", .probeOffset = {-50, -100}, .probed = true,
                  .alternative = Beater, .alternativeExit = -800};
    PanelToolRules rules;
    // The same height that pickPanelTool gives a held tool; keep the two equal.
    rules.heldZ = 10;
    rules.pickNeedsIdle = true;
    rules.alternativeLeavesAgain = true;
    panel.Attach(std::move(rows), rules, probe, magicParticle);
    // Capturing `this` is sound because the panel is a member and goes when the layer goes.
    panel.showHint = [this](int n) { CallHandIndication(n); };
    attachBatter();
    attachWafer();
}

// Sorts a pick three ways. Containers and the brush are passed on and never count as dragged here;
// the spray is held through `greasing`; the jug, shaker and mixers are held through the panel.
void View7_RoseIceCream::pickPanelTool() {
    const int n = panel.Pick(touchPoint);
    if (n == 0) return;
    HideIndication();
    // Set for containers too and never reset to 0, so by itself it does not say that a drag is
    // going on; `toolDragged` does.
    touchedTool = n;
    Sprite* tool = PanelTool(n);
    switch (n) {
        case SugarJar:
        case EggTray:
        case FlourBag:
        case ButterDish: batterToolPicked(n); return;
        case ButterBrush: greasing.PickBrush(touchPoint); return;
        default: break;
    }
    // The default pick: the tool is held.
    toolDragged = true;
    tool->setLocalZOrder(10);
    if (n == ButterSpray) {
        // The spray skips panel.Hold, so it is tagged by hand; the move and release handlers both
        // test for a dragged tool before they act.
        tool->setTag(DragTool::kDraggedTag);
        greasing.PickSpray();
        return;
    }
    panel.Hold(n);
    // The mixer takes the offset from the panel's row, {-75, -120} for the beater, so both measure
    // from the same point of the tool.
    if (n == Beater || n == Whisk) mixer.SetTool(tool, panel.Row(n)->probeOffset);
}

void View7_RoseIceCream::movePanelTool() {
    // `toolDragged` is tested first because `touchedTool` is 0 before any pick and PanelTool(0) is
    // null. The second test stops the movement once a step has ended the drag with the finger
    // still down.
    if (!toolDragged || !DragTool::IsDragged(PanelTool(touchedTool))) return;
    if (touchedTool == ButterSpray) {
        greasing.MoveSpray(touchPoint);
        return;
    }
    batterToolMoved(touchedTool);
}

void View7_RoseIceCream::releasePanelTool() {
    // Only a tool that a default pick took can be let go: before the first pick there is none.
    if (!toolDragged) return;
    // Cleared before the next test, so a drag that a step has already ended does not leave the
    // flag set.
    toolDragged = false;
    // A tool that is no longer dragged has no miss to handle and must not be sent through Miss.
    if (!DragTool::IsDragged(PanelTool(touchedTool))) return;
    if (touchedTool == ButterSpray) {
        greasing.ReleaseSpray();
        return;
    }
    const int n = panel.Miss();
    if (n == Beater) PanelTool(Beater)->stopActionByTag(kBeaterFramesTag);
}
