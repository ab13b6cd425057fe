// The cream maker's frame: the scene factory, the layout tables, the tool groups (ToolCome),
// the hint table, the touch dispatch and the drop misses.
#include "levels/level4_cone/View4_ClassicCreamMaker.h"

#include <cstdio>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "common/StepFeedback.h"
#include "common/ToolEntry.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/nodes/Create.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "shell/GameGlobals.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

constexpr const char* kName = "View4_ClassicCreamMaker";
constexpr float kWaitingDx = 1000;  // tools wait off screen this far right of home

std::string Numbered(const char* pattern, int n) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// The four colours of each locked flavour's cream, one per bottle and colour bowl.
constexpr int kColourTable[6][4] = {
    {1, 3, 5, 7}, {1, 3, 4, 7}, {1, 2, 4, 6}, {3, 4, 5, 7}, {2, 3, 5, 7}, {1, 2, 4, 6},
};

Sprite* Add(Node* parent, const std::string& image, Vec2 at, int z = 0) {
    return LevelFrame::AddSprite(parent, image.c_str(), at, z);
}

// The middle in the sprite's own coordinates, which is where a child must stand to lie centred on
// it. The sprite must not be null; buildPanelTools tests the box before asking.
Vec2 Centre(const Sprite* s) {
    const Size size = s->getContentSize();
    return {size.width / 2, size.height / 2};
}

}  // namespace

// Answers null for a flavour outside 5 to 10, so the caller must be ready for no scene. init
// relies on this range: it reads row flavour - 5 of the colour table, so 5 gives row 0 and 10
// gives row 5, the last of six.
Scene* View4_ClassicCreamMaker::createScene() {
    const int flavour = V4_WhichColorCornCreamOpn;
    if (flavour < 5 || flavour > 10) {
        log("%s: no cream for flavour %d", kName, flavour);
        return nullptr;
    }
    return engine::sceneWithLayer(initAndAutorelease(new (std::nothrow) View4_ClassicCreamMaker()), kName);
}

// The order of the build matters. The colours come before buildStepNodes, whose picture names are
// made from them; the tools and the bowl exist before ToolCome(1) moves them in; the particles
// follow so that they lie over the rest.
bool View4_ClassicCreamMaker::init() {
    if (!Layer::init()) return false;
    // Tools count from 1. ToolCome arms Tool(currentTool) when a group is in place, so this must
    // be set before the first group starts.
    currentTool = 1;
    settingPanel = LevelFrame::AddSettingPanel(this, kName);

    const LevelFrame::Head head = LevelFrame::BuildHead(this, LevelFrame::Style::levels4To8(LevelFrame::RingPulse::Narrow));
    background = head.background;
    backgroundParticle = head.backgroundParticle;
    hand = head.hand;
    ring = head.ring;
    nextButton = head.nextButton;
    nextParticle = head.nextParticle;

    const int* row = kColourTable[V4_WhichColorCornCreamOpn - 5];
    for (int k = 0; k < 4; ++k) colours.bottleColours[k] = row[k];

    buildBowl();
    buildPanelTools();
    buildStepNodes();
    ToolCome(1);
    buildParticles();

    LevelFrame::BuildTail(this, background);
    return true;
}

// --- layout ------------------------------------------------------------------------------------

void View4_ClassicCreamMaker::buildBowl() {
    using LayoutTable::In;
    // Rows name their parent by the address of its pointer, since the bowl does not exist yet when
    // the table is written. Keep the bowl's row before those of its children, which need the
    // pointer filled in.
    Sprite** b = &bowl.bowl;
    const LayoutTable::Row rows[] = {
        {.file = "V4_make_Cream_Bowl_1.png", .sprite = b, .at = {1385, 357}},
        // The nine layers start unseen; the steps fade or grow each in.
        {.file = "V4_make_Cream_Milk_Anim_1.png", .sprite = &bowl.layers[0], .parent = b, .place = In::Parent,
         .at = {169, 10}, .opacity = 0, .scale = 0, .anchor = {0.5f, 0}},
        {.file = "V4_make_Cream_Sugar.png", .sprite = &bowl.layers[1], .parent = b, .place = In::Parent, .at = {212, 128}, .opacity = 0},
        {.file = "V4_make_Cream_Ggg_Layer.png", .sprite = &bowl.layers[2], .parent = b, .place = In::Parent, .at = {150, 138}, .opacity = 0},
        {.file = "V4_make_Cream_Ggg_Layer.png", .sprite = &bowl.layers[3], .parent = b, .place = In::Parent, .at = {210, 133}, .opacity = 0},
        {.file = "V4_make_Cream_Butter.png", .sprite = &bowl.layers[4], .parent = b, .place = In::Parent, .at = {208, 84}, .opacity = 0},
        {.file = "V4_make_Cream_Butter.png", .sprite = &bowl.layers[5], .parent = b, .place = In::Parent, .at = {164, 97}, .opacity = 0},
        {.file = "V4_make_Cream_Butter.png", .sprite = &bowl.layers[6], .parent = b, .place = In::Parent, .at = {138, 111}, .opacity = 0},
        {.file = "V4_make_Cream_Butter.png", .sprite = &bowl.layers[7], .parent = b, .place = In::Parent, .at = {101, 108}, .opacity = 0},
        {.file = "V4_make_Cream_Salt.png", .sprite = &bowl.layers[8], .parent = b, .place = In::Parent, .at = {255, 130}, .opacity = 0},
        {.file = "V4_make_Cream_Bowl_2.png", .sprite = &bowl.front, .parent = b, .place = In::ParentCentre},
    };
    // The bowl's front is the last row, so at equal z it is drawn over the nine layers and they
    // seem to lie inside the bowl.
    LayoutTable::Build(this, rows);
}

void View4_ClassicCreamMaker::buildPanelTools() {
    struct Row {
        Vec2 home;
        const char* held;
    };
    static constexpr Row kToolRows[kTools] = {
        {{677, 557}, "V4_Make_Cream_Use_Tool_1.png"}, {{391, 542}, nullptr}, {{146, 488}, nullptr},
        {{552, 507}, nullptr},                        {{199, 540}, "V4_Make_Cream_Use_Tool_5.png"},
        {{224, 566}, "V4_Make_Cream_Use_Tool_6.png"}, {{555, 519}, "V4_Make_Cream_Use_Tool_7.png"},
    };
    // Static because the rows keep bare pointers to this text and are handed on to tools, which
    // goes on using them; with a local array the pointers would dangle once this method returned.
    static const std::string kPanelImages[kTools] = {
        Numbered("V4_Make_Cream_Panel_Tool_%d.png", 1), Numbered("V4_Make_Cream_Panel_Tool_%d.png", 2),
        Numbered("V4_Make_Cream_Panel_Tool_%d.png", 3), Numbered("V4_Make_Cream_Panel_Tool_%d.png", 4),
        Numbered("V4_Make_Cream_Panel_Tool_%d.png", 5), Numbered("V4_Make_Cream_Panel_Tool_%d.png", 6),
        Numbered("V4_Make_Cream_Panel_Tool_%d.png", 7),
    };
    std::vector<PanelToolRow> rows;
    for (int n = 1; n <= kTools; ++n) {
        const Vec2 home = DesignPoint(kToolRows[n - 1].home.x, kToolRows[n - 1].home.y);
        PanelToolRow row;
        row.tool = Add(this, kPanelImages[n - 1], home);
        row.home = home;
        row.panelImage = kPanelImages[n - 1].c_str();
        row.heldImage = kToolRows[n - 1].held;
        rows.push_back(row);
    }
    // Tool numbers count from 1 and rows from 0, hence the minus one. The hint numbers are cases
    // of CallHandIndication, where 1 and 7 both show a drag from the current tool to the bowl.
    rows[Milk - 1].missHint = 1;
    rows[Salt - 1].missHint = 7;
    // Either mixer can do the stirring, so each names the other as its alternative. They also go
    // by the probe and not by their own picture, each with its own offset: (-75, -120) for the
    // beater, (-50, -100) for the whisk.
    for (Tool mixer : {Beater, Whisk}) {
        PanelToolRow& row = rows[mixer - 1];
        row.probed = true;
        row.probeOffset = mixer == Beater ? Vec2(-75, -120) : Vec2(-50, -100);
        row.alternative = mixer == Beater ? Whisk : Beater;
        // The beater sends the whisk off to the right, the whisk the beater to the left.
        row.alternativeExit = mixer == Beater ? 800 : -800;
    }
    // Only the beater runs a frame animation to stop.
    rows[Beater - 1].stopOwnActionsOnMiss = true;

    // A tool whose picture could not be loaded is null; its parts are then left out, as they need
    // it for a parent. The box's parts go to z -1, behind its own picture.
    if (Sprite* box = rows[SugarBox - 1].tool) {
        for (int i = 0; i < 3; ++i) sugarBoxParts[i] = Add(box, Numbered("V4_Make_Cream_Panel_Tool_2_%d.png", i + 1), Centre(box), -1);
        if (sugarBoxParts[2]) sugarBoxParts[2]->setPosition(DesignPoint(80, 127));
    }
    if (Sprite* tray = rows[EggTray - 1].tool) {
        trayEggs[0] = Add(tray, Numbered("V4_Make_Cream_Panel_Tool_3_%d.png", 1), DesignPoint(133, 51));
        trayEggs[1] = Add(tray, Numbered("V4_Make_Cream_Panel_Tool_3_%d.png", 2), DesignPoint(76, 65));
    }
    if (Sprite* butter = rows[Butter - 1].tool) butterOverlay = Add(butter, "V4_Make_Cream_Panel_Tool_4_1.png", DesignPoint(96, 63));
    if (Sprite* salt = rows[Salt - 1].tool)
        saltParticle = LevelFrame::AddParticle(salt, "SaltParticle.plist", DesignPoint(40, 160), 10, false);

    tools.Attach(std::move(rows), {}, nullptr, nullptr);
    // The tools were built at home; only now are they put off screen, 1000 to the right. Each home
    // stays in its row, and ToolCome reads it back through tools.Home as the goal of the move in.
    tools.Park(kWaitingDx);
    tools.showHint = [this](int n) { CallHandIndication(n); };
}

void View4_ClassicCreamMaker::buildStepNodes() {
    using LayoutTable::In;
    IngredientParts& in = ingredients;
    ColourParts& c = colours;
    PlateParts& p = plateParts;
    static constexpr Vec2 kBottleHomes[4] = {{68, 381}, {149, 360}, {611, 353}, {691, 379}};
    static constexpr Vec2 kBowlHomes[4] = {{126, 513}, {303, 513}, {483, 513}, {652, 513}};
    static constexpr Vec2 kShakerHomes[2] = {{251, 538}, {489, 555}};
    // Homes are worked out once and stored: ToolCome moves the nodes to them and releaseDrags
    // sends a dropped node back to the same place.
    for (int k = 0; k < 4; ++k) {
        c.bottleHomes[k] = LayoutTable::Design(kBottleHomes[k]);
        c.bowlHomes[k] = LayoutTable::Design(kBowlHomes[k]);
    }
    for (int s = 0; s < 2; ++s) p.shakerHomes[s] = LayoutTable::Design(kShakerHomes[s]);
    c.workPoint = DesignPoint(366, 352);
    p.home = DesignPoint(381, 333);
    p.whiskHome = DesignPoint(391, 517);

    // Numbered names live here while the table is built (a deque keeps them in place).
    std::deque<std::string> names;
    // The rows hold bare pointers into these strings. A vector would move its strings as it grew
    // and leave earlier pointers stale. names must also outlive the Build call at the end of this
    // method.
    const auto name = [&names](const char* pattern, int n) { return names.emplace_back(Numbered(pattern, n)).c_str(); };
    constexpr Vec2 kParked = LevelFrame::kParkingPosition;
    // Bottles, colour bowls and shakers are built this far right of home; group 6 later sends the
    // bottles off by the same 1200 to the left.
    const Vec2 waitingBottle(1200, 0), waitingShaker(1000, 0);

    std::vector<LayoutTable::Row> rows = {
        {.file = "V4_Use_Sugar_Spoon_1.png", .sprite = &in.sugarSpoon, .at = {417, 639}, .opacity = 254, .visible = false},
        {.file = "V4_Use_Sugar_Spoon_2.png", .sprite = &in.spoonSugar, .parent = &in.sugarSpoon, .place = In::ParentCentre},
        {.file = "V4_Make_Cream_Liq_Doyo_1.png", .sprite = &ladle.ladle, .at = {1598, 692}, .opacity = 254},
        {.file = "V4_Make_Cream_Liq_Doyo_2.png", .sprite = &ladle.load, .parent = &ladle.ladle, .place = In::ParentCentre,
         .visible = false},
    };
    static constexpr Vec2 kSmallBowls[4] = {{276, 353}, {489, 354}, {186, 258}, {597, 263}};
    // The four small bowls start at scale 0 and are grown to 1 by group 4, once the big bowl has
    // moved aside. Their anchor is at the foot, so they rise from where they stand.
    for (int k = 0; k < 4; ++k) {
        // Back, cream and front are added in this order at equal z, so the cream lies between the
        // two halves of the bowl. The back is the parent and has to come first.
        Sprite** back = &ladle.bowls[k];
        rows.push_back({.file = "V4_Liq_Small_Bowl_Back.png", .sprite = back, .at = kSmallBowls[k], .scale = 0, .anchor = {0.5f, 0}});
        // Hidden means empty: the ladle pours only into a bowl whose cream is not shown yet.
        rows.push_back({.file = "V4_Small_Bowl_Liq.png", .sprite = &ladle.liquids[k], .parent = back, .place = In::ParentCentre,
                        .at = {0, -50}, .visible = false, .scale = 0, .anchor = {0.5f, 0}});
        rows.push_back({.file = "V4_Liq_Small_Bowl_Front.png", .sprite = &ladle.fronts[k], .parent = back, .place = In::ParentCentre});
    }
    rows.push_back({.file = name("V4_UseCrack_Egg_%d.png", 1), .sprite = &in.eggShell, .at = {377, 616}, .visible = false});
    rows.push_back({.file = name("V4_UseCrack_Egg_%d.png", 2), .sprite = &in.eggFall, .at = {383, 653}, .scale = 0, .anchor = {0.5f, 1}});
    rows.push_back({.file = "V4_Make_Cream_Use_Butter.png", .sprite = &in.butterPiece, .place = In::Parent, .at = kParked, .z = 10});
    // The slices lie on one another, slice 1 on top.
    for (int i = 0; i < 4; ++i)
        rows.push_back({.file = name("V4_UsePaneer_Slice_%d.png", i + 1), .sprite = &in.butterSlices[i], .at = {381, 466},
                        .z = 10 - i, .visible = false});
    // The colour row picks the picture: flavour 5 has 1, 3, 5, 7, so its second bottle uses
    // V4_Color_Bottol_3_2.png. The overlay in bowl k and the patch on the plate take the same
    // number, which keeps the three in step.
    for (int k = 0; k < 4; ++k)
        rows.push_back({.file = name("V4_Color_Bottol_%d_2.png", c.bottleColours[k]), .sprite = &c.bottles[k],
                        .at = kBottleHomes[k] + waitingBottle, .z = 1, .opacity = 254});
    for (int k = 0; k < 4; ++k) {
        Sprite** back = &c.bowls[k];
        rows.push_back({.file = "V4_ColorAdd_Bowl_Back.png", .sprite = back, .at = kBowlHomes[k] + waitingBottle, .opacity = 254,
                        .scale = 0.55f});
        rows.push_back({.file = "V4_ColorAdd_Liq.png", .sprite = &c.liquids[k], .parent = back, .place = In::ParentCentre});
        rows.push_back({.file = name("V4_Color_Add_Bowl_%d.png", c.bottleColours[k]), .sprite = &c.overlays[k], .parent = back,
                        .place = In::ParentCentre, .opacity = 0});
        rows.push_back({.file = "V4_ColorAdd_Bowl_Front.png", .parent = back, .place = In::ParentCentre});
    }
    rows.push_back({.file = "V4_ColorLiq_Mix_Plat_Back.png", .sprite = &p.plate, .at = {1381, 333}, .opacity = 254});
    static constexpr Vec2 kPlateSlots[4] = {{151, 109}, {151, 62}, {281, 109}, {281, 62}};
    for (int k = 0; k < 4; ++k)
        rows.push_back({.file = name("V4_In_Plat_ColoLiq_%d.png", c.bottleColours[k]), .sprite = &p.colours[k], .parent = &p.plate,
                        .place = In::Parent, .at = kPlateSlots[k], .visible = false});
    rows.push_back({.file = name("V4_Liq_MixurFinal_%d.png", V4_WhichColorCornCreamOpn), .sprite = &p.mixture, .parent = &p.plate,
                    .place = In::Parent, .at = {228, 94}, .opacity = 0});
    for (int s = 0; s < 2; ++s)
        rows.push_back({.file = name("V4_Use_Liq_Topping_%d.png", s + 1), .sprite = &p.toppings[s], .parent = &p.plate,
                        .place = In::ParentCentre, .opacity = 0});
    rows.push_back({.file = "V4_ColorLiq_Mix_Plat_Front.png", .parent = &p.plate, .place = In::ParentCentre});
    // A separate node from the panel's whisk, though the picture is the same: it has its own home
    // and is armed by group 7.
    rows.push_back({.file = "V4_Make_Cream_Panel_Tool_7.png", .sprite = &p.whisk, .at = {1591, 517}, .opacity = 254});
    for (int s = 0; s < 2; ++s)
        rows.push_back({.file = name("V4_Make_Topping_Panel_Tool_%d.png", s + 1), .sprite = &p.shakers[s],
                        .at = kShakerHomes[s] + waitingShaker, .opacity = 254});
    // The door over the body; the switch is the body's child.
    rows.push_back({.file = "V4_Freez_1.png", .sprite = &freezer.body, .at = {1564, 648}});
    // Body and door start at one point and group 9 gives them the same goal and timing, so they
    // arrive as one piece.
    rows.push_back({.file = "V4_Freez_2.png", .sprite = &freezer.door, .at = {1564, 648}});
    rows.push_back({.file = "V4_Freez_Off.png", .sprite = &freezer.switchNode, .parent = &freezer.body, .place = In::Parent,
                    .at = {249, 36}, .z = 10, .opacity = 254});
    LayoutTable::Build(this, rows);
}

void View4_ClassicCreamMaker::buildParticles() {
    // The frame's particles come after the level's own nodes, so they draw over them.
    toolComplete = StepFeedback::AddSuccessParticle(this);
    confetti = StepFeedback::AddConfetti(this);
    using LayoutTable::In;
    constexpr Vec2 kParked = LevelFrame::kParkingPosition;
    const LayoutTable::Row rows[] = {
        {.file = "FreezSnowParticle.plist", .particle = &snowParticle, .at = {341, 655}, .z = 50},
        {.file = "MilkParical.plist", .particle = &milkParticle, .at = {423, 554}, .z = 10},
        {.file = "SugarParticle.plist", .particle = &sugarParticle, .at = {384, 495}, .z = 10},
        {.file = "MagicParticle.plist", .particle = &magicParticle, .place = In::Parent, .at = kParked, .z = 50},
        {.file = "BowlLiqParticle.plist", .particle = &bowlLiquidParticle, .place = In::Parent, .at = kParked, .z = 50},
        // Never seen: its small box, not a tool's, meets the targets of the mixers and the ladle.
        {.file = "Dummy.png", .sprite = &probe, .place = In::Parent, .at = kParked, .z = -10},
    };
    LayoutTable::Build(this, rows);
    // The devices that move the probe and the magic particle learn them now that they exist.
    attachDevices();
}

// --- groups ------------------------------------------------------------------------------------

void View4_ClassicCreamMaker::ToolCome(int group) {
    // Groups count from 1 to kGroups. A number outside brings in nothing but still plays the entry
    // sound, and it must be turned away here because group is used as an index below.
    if (group < 1 || group > kGroups) {
        Audio::getInstance()->playEffect("Panel Entry.mp3");
        return;
    }
    // No group runs twice, whatever asks for it.
    if (groupStarted[group]) return;
    groupStarted[group] = true;
    ++groupsStarted_;

    using Ease = GroupMove::Ease;
    // The cases fill these two lists, and EnterGroup at the end sets them going. A move gives
    // group, node, goal, delay, seconds, easing and a call-back; a ready says what to do once the
    // group is in.
    std::vector<GroupMove> moves;
    std::vector<GroupReady> readies;
    switch (group) {
        case 1:
            for (int n : {Milk, SugarBox, EggTray}) moves.push_back({1, tools.Tool(n), tools.Home(n), 0, 1, Ease::BackOut, {}});
            if (bowl.bowl) moves.push_back({1, bowl.bowl, bowl.bowl->getPosition() - Vec2(1000, 0), 0, 1, Ease::BackOut, {}});
            // Three tools come in but only the one for the current step is armed, so the others
            // have to wait for their turn.
            readies.push_back({1, [this] {
                                   DragTool::Arm(tools.Tool(currentTool));
                                   CallHandIndication(1);
                               }, nullptr, 0});
            break;
        case 2:
            for (int n : {Butter, Salt}) moves.push_back({2, tools.Tool(n), tools.Home(n), 0, 1, Ease::BackOut, {}});
            readies.push_back({2, [this] {
                                   DragTool::Arm(tools.Tool(currentTool));
                                   CallHandIndication(5);
                               }, background, 1});
            break;
        case 3:
            for (int n : {Beater, Whisk}) moves.push_back({3, tools.Tool(n), tools.Home(n), 0, 1, Ease::BackOut, {}});
            readies.push_back({3, [this] {
                                   CallHandIndication(8);
                                   // Both mixers are armed, since the player may take either; in
                                   // groups 1 and 2 only the current tool is.
                                   DragTool::Arm(tools.Tool(Beater));
                                   DragTool::Arm(tools.Tool(Whisk));
                               }, background, 1});
            break;
        case 4:
            moves.push_back({4, bowl.bowl, DesignPoint(590, 570), 0.3f, 0.3f, Ease::BackIn, [this] {
                                 Audio::getInstance()->playEffect("Panel Entry.mp3");
                                 for (Sprite* b : ladle.bowls)
                                     if (b) b->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 1.0f)));
                             }});
            moves.push_back({4, ladle.ladle, DesignPoint(590, 692), 0.5f, 0.5f, Ease::BackOut, {}});
            readies.push_back({4, [this] {
                                   CallHandIndication(9);
                                   DragTool::Arm(ladle.ladle);
                               }, nullptr, 0});
            break;
        case 5:
            for (int k = 0; k < 4; ++k) moves.push_back({5, colours.bowls[k], colours.bowlHomes[k], 0, 0.5f, Ease::BackOut, {}});
            for (int k = 0; k < 4; ++k)
                moves.push_back({5, colours.bottles[k], colours.bottleHomes[k], 0.2f, 0.5f, Ease::BackOut, {}});
            // 0.7 s is when the last bottle arrives: 0.2 s of delay and 0.5 s of travel. The timer
            // sits on the background, so without one ColorBowlAction is not called from here.
            if (background)
                background->scheduleOnce([this](float) { ColorBowlAction(); }, 0.7f, "ColorBowlAction");
            break;
        case 6:
            for (int k = 0; k < 4; ++k) {
                // The goal is worked out from where the bottle stands, so a missing one must be
                // skipped. The bowls are armed right away, without waiting for the plate.
                if (colours.bottles[k])
                    moves.push_back({6, colours.bottles[k], colours.bottles[k]->getPosition() - Vec2(1200, 0), 0, 0.5f,
                                     Ease::BackIn, {}});
                DragTool::Arm(colours.bowls[k]);
            }
            // The plate's call-back comes before its move.
            moves.push_back({6, plateParts.plate, plateParts.home, 0.3f, 0.5f, Ease::BackOut, {}});
            if (plateParts.plate)
                plateParts.plate->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] {
                                                                 Audio::getInstance()->playEffect("Panel Entry.mp3");
                                                                 CallHandIndication(12);
                                                             })));
            break;
        case 7:
            moves.push_back({7, plateParts.whisk, plateParts.whiskHome, 0, 0.5f, Ease::BackOut, [this] {
                                 // The hint for this step has no number: it is a ring at
                                 // whiskHome, shown directly, and releaseDrags repeats the same
                                 // lines after a miss. The hand's earlier actions are stopped
                                 // first so that two hints do not run at once.
                                 if (hand) hand->stopAllActions();
                                 HintHand::Show(hand, Hint::ringAt(ring, plateParts.whiskHome));
                                 DragTool::Arm(plateParts.whisk);
                             }});
            break;
        case 8:
            for (int s = 0; s < 2; ++s)
                moves.push_back({8, plateParts.shakers[s], plateParts.shakerHomes[s], 0, 0.5f, Ease::BackOut, [this, s] {
                                     // Each shaker arms itself when it arrives. s is copied into
                                     // the call-back, as the loop is long over by then.
                                     CallHandIndication(15);
                                     DragTool::Arm(plateParts.shakers[s]);
                                 }});
            break;
        case 9:
            for (Sprite* part : {freezer.body, freezer.door})
                moves.push_back({9, part, DesignPoint(364, 648), 1, 0.5f, Ease::BackOut, {}});
            readies.push_back({9, [this] {
                                   // The door is tapped, not dragged, so a plain flag arms it.
                                   // That happens at 2 s, half a second after the parts arrive at
                                   // 1 + 0.5 s.
                                   freezer.doorArmed = true;
                                   CallHandIndication(16);
                               }, background, 2});
            break;
        default: break;
    }
    ToolEntry::EnterGroup(moves, readies, group);
}

// --- hints -------------------------------------------------------------------------------------

void View4_ClassicCreamMaker::CallHandIndication(int n) {
    // A node that was not made gives the parking place, so the hints below can ask for any node
    // without a test.
    const auto at = [](const Node* node) { return node ? node->getPosition() : LevelFrame::kParkingPosition; };
    const Vec2 bowlAt = at(bowl.bowl);
    Hint hint;
    switch (n) {
        case 1:
        case 5:
        // Three steps share one gesture: what is dragged follows from currentTool, not from n.
        case 7: hint = Hint::drag(at(tools.Tool(currentTool)), bowlAt); break;
        case 2: hint = Hint::ringAt(ring, at(tools.Tool(currentTool))); break;
        case 3: hint = Hint::drag(at(ingredients.sugarSpoon), bowlAt); break;
        case 4: hint = Hint::ringAt(ring, DesignPoint(139, 508)); break;
        case 6: hint = Hint::ringAt(ring, DesignPoint(379, 470)); break;
        case 8: hint = Hint::stirGesture(); break;
        case 9: hint = Hint::ringAt(ring, DesignPoint(626, 749)); break;
        case 10: {
            // Points at the first small bowl whose cream is still hidden: with bowls 0 and 1
            // filled, the target is bowl 2. With all four filled it stays the ladle's own place,
            // so the drag starts and ends there.
            Vec2 target = at(ladle.ladle);
            for (int k = 0; k < 4; ++k)
                if (ladle.liquids[k] && !ladle.liquids[k]->isVisible()) {
                    target = at(ladle.bowls[k]);
                    break;
                }
            hint = Hint::drag(at(ladle.ladle), target);
            break;
        }
        case 12: hint = Hint::drag(at(colours.bowls[0]), DesignPoint(363, 341)); break;
        case 14: hint = Hint::swipe(DesignPoint(271, 340), Vec2(200, 0)); break;
        // The start repeats the first shaker's home from buildStepNodes, so a change of that home
        // must be made here too.
        case 15: hint = Hint::drag(DesignPoint(251, 538), DesignPoint(368, 336)); break;
        case 16: hint = Hint::ringAt(ring, DesignPoint(105, 734)); break;
        case 17: hint = Hint::drag(DesignPoint(357, 336), DesignPoint(341, 625)); break;
        case 18: hint = Hint::ringAt(ring, DesignPoint(332, 485)); break;
        // Numbers with no case, such as 11 and 13, go on to Show with a default Hint.
        default: break;
    }
    HintHand::Show(hand, hint);
}

void View4_ClassicCreamMaker::HideIndication() { HintHand::HideIndication(hand, ring); }

// Does the same as HideIndication under a second name; releaseDrags calls this one. Change the two
// together.
void View4_ClassicCreamMaker::hideHint() { HintHand::HideIndication(hand, ring); }

void View4_ClassicCreamMaker::Random_Vocal() { praise.Speak(); }

void View4_ClassicCreamMaker::successAt(Vec2 point) {
    StepFeedback::Give({toolComplete, confetti, nullptr, nullptr}, point, false, false);
    Random_Vocal();
}

// True while an action runs on the background. A timer set with scheduleOnce, as in group 5, is
// not an action and does not count; without a background the answer is false.
bool View4_ClassicCreamMaker::busy() const { return background && background->getNumberOfRunningActions() > 0; }

// --- touches -----------------------------------------------------------------------------------

bool View4_ClassicCreamMaker::onTouchBegan(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    beganPoint = touchPoint;
    // Every test runs on every touch, in this order; only armed nodes answer.
    pickPanelTool();
    pickSugarSpoon();
    tapButterSlice();
    touchLadle();
    tapBottle();
    pickColourBowl();
    pickPlateWhisk();
    pickShaker();
    tapFreezerDoor();
    pickPlate();
    tapFreezerSwitch();
    return true;
}

void View4_ClassicCreamMaker::onTouchMoved(Touch* touch, Event*) {
    // Only moves are clamped, so a carried node stays within the limits of ClampDrag, while a
    // touch that begins or ends is taken where it is.
    touchPoint = LevelFrame::ClampDrag(LevelFrame::TouchPoint(this, touch));
    heldToolMoved();
    sugarSpoonMoved();
    butterPieceMoved();
    ladleMoved();
    colourBowlMoved();
    plateWhiskMoved();
    shakerMoved();
    plateMoved();
}

void View4_ClassicCreamMaker::onTouchEnded(Touch* touch, Event*) {
    touchPoint = LevelFrame::TouchPoint(this, touch);
    releaseDrags();
}

void View4_ClassicCreamMaker::onKeyReleased(KeyCode, Event*) {}

void View4_ClassicCreamMaker::releaseDrags() {
    // The panel tools look after their own misses; the rows below are for the nodes that tools
    // does not hold.
    tools.Miss();
    const auto park = [](Node* node) {
        if (node) node->setPosition(LevelFrame::kParkingPosition);
    };
    const int bowlIndex = colours.draggedColourBowl - 1;
    const int shakerIndex = plateParts.draggedShaker - 1;
    // Each row gives a node, its way home and the hint to repeat. The rows are rebuilt at every
    // release because some depend on what is held now. A home need not be where the node was
    // built: the spoon is made at (417, 639) and goes back to (547, 555).
    const std::vector<DropMissRow> rows = {
        {.node = ingredients.sugarSpoon, .home = DesignPoint(547, 555), .hint = 3},
        {.node = ingredients.butterPiece,
         .hint = 5,
         .restore =
             [this, park] {
                 // The butter piece does not travel home: it vanishes to the parking place and the
                 // overlay on the butter tool shows again, as if it had been put back.
                 if (butterOverlay) butterOverlay->setVisible(true);
                 park(ingredients.butterPiece);
             },
         .goHome = false},
        {.node = ladle.ladle, .home = DesignPoint(598, 692), .hint = 10, .restore = [this, park] { park(probe); }},
        {.node = colours.colourBowlDragged ? colours.bowls[bowlIndex] : nullptr,
         .home = colours.bowlHomes[bowlIndex],
         .restore = [this] { colours.colourBowlDragged = false; }},
        {.node = plateParts.whisk,
         .home = plateParts.whiskHome,
         .restore =
             [this] {
                 hideHint();
                 plateParts.whisk->setTexture("V4_Make_Cream_Panel_Tool_7.png");
                 if (hand) hand->stopAllActions();
                 HintHand::Show(hand, Hint::ringAt(ring, plateParts.whiskHome));
             }},
        {.node = plateParts.shakers[shakerIndex], .home = plateParts.shakerHomes[shakerIndex]},
        {.node = plateParts.plate, .home = plateParts.home, .hint = 17},
    };
    DropMiss::Release(rows, [this](int n) { CallHandIndication(n); });
}
