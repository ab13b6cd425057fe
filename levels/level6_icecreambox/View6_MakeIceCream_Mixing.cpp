// Groups 1 to 3 of level 6: sugar poured from its pack, two spoons of butter from the tub, the
// milk, a spoon of cream dipped from the cream bowl, then the beater or the whisk until the
// mixing counter reaches 160.
#include <vector>

#include "common/DragTool.h"
#include "common/LayoutTable.h"
#include "common/LevelFrame.h"
#include "common/Mixer.h"
#include "common/PanelTools.h"
#include "common/TiltingPour.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level6_icecreambox/View6_Layout.h"
#include "levels/level6_icecreambox/View6_MakeIceCream.h"
#include "shell/ScreenAdapt.h"

using namespace engine;
using namespace View6Layout;
using LayoutTable::In;
using LayoutTable::Row;

namespace {

// Tool numbers count from 1, as in touchedTool; the picture tables and sprite arrays are read at
// the number minus one.
constexpr int kBeater = 5;
constexpr int kWhisk = 6;
constexpr int kMilkLayer = 4;  // the one layer the mixing never fades; it carries the pictures

// The panel picture and the picture while held; the tub and the cream bowl are never held.
constexpr const char* kPanelImages[6] = {"V6_PanelTool_1.png",
                                         "V6_PanelTool_2.png",
                                         "V4_Make_Cream_Panel_Tool_1.png",
                                         "V6_PanelTool_4_Bowl_Back.png",
                                         "V4_Make_Cream_Panel_Tool_6.png",
                                         "V4_Make_Cream_Panel_Tool_7.png"};
constexpr const char* kHeldImages[6] = {"V6_UseTool_1.png", nullptr, "V4_Make_Cream_Use_Tool_1.png", nullptr,
                                        "V4_Make_Cream_Use_Tool_6.png", "V4_Make_Cream_Use_Tool_7.png"};

// The mixers' probe trails the finger so that the tool's head, not the hand, stirs the bowl.
constexpr Vec2 kBeaterProbe{-75, -120};
constexpr Vec2 kWhiskProbe{-50, -100};
// The beater's whirr may come every 2 s, the whisk's glitter every 1.5 s.
constexpr float kBeaterThrottle = 2;
constexpr float kWhiskThrottle = 1.5f;

}  // namespace

// Builds the bowl, its layers, the six panel tools and the two spoons from one table. The layers
// are children of the bowl, so they slide in and out with it; the bowl itself waits 1000 to the
// right of its home.
void View6_MakeIceCream::buildMixingArea() {
    // The address of the field, not the sprite, because the sprite does not exist until Build
    // runs. The same address serves as the parent in the rows that follow.
    Sprite** bowl = &mix.mixingBowl;
    // clang-format off
    std::vector<Row> rows = {
        {.file = "V5_Bowl_Back.png", .sprite = bowl, .at = kBowlHome + Vec2(1000, 0)},
        {.file = "V6_Bowl_Items_1_Sugar.png", .sprite = &mix.bowlLayers[0], .parent = bowl, .place = In::Parent, .at = {187, 73}, .opacity = 0},
        {.file = "V6_Bowl_Items_2_Butter.png", .sprite = &mix.bowlLayers[1], .parent = bowl, .place = In::Parent, .at = {237, 94}, .opacity = 0},
        {.file = "V6_Bowl_Items_2_Butter.png", .sprite = &mix.bowlLayers[2], .parent = bowl, .place = In::Parent, .at = {200, 90}, .opacity = 0},
        {.file = "V6_Bowl_Items_3_Milk.png", .sprite = &mix.bowlLayers[3], .parent = bowl, .place = In::Parent, .at = {181, 4}, .opacity = 0, .scale = 0, .anchor = {0.5f, 0}},
        {.file = "V6_Bowl_Items_4_Cream.png", .sprite = &mix.bowlLayers[4], .parent = bowl, .place = In::Parent, .at = {219, 113}, .opacity = 0},
        {.file = "V5_Bowl_Front.png", .sprite = &mix.bowlFront, .parent = bowl, .place = In::ParentCentre},
    };
    // The tools wait kPanelToolWait to the right of their homes and start as used, so none can be
    // picked before it has been armed.
    for (int n = 1; n <= kPanelTools; ++n)
        rows.push_back({.file = kPanelImages[n - 1], .sprite = &mix.panelTools[n - 1],
                        .at = toolHome(n) + Vec2(kPanelToolWait, 0), .opacity = DragTool::kUsed});
    // Kept apart because the tub lid and the cream bowl's filling and front are children of panel
    // tools, whose rows have to stand before these.
    const Row steps[] = {
        {.file = "V4_Make_Cream_Panel_Tool_2_3.png", .sprite = &mix.tubLid, .parent = &mix.panelTools[1], .place = In::Parent, .at = {91, 188}, .z = 10},
        {.file = "V4_Use_Sugar_Spoon_1.png", .sprite = &mix.butterSpoon, .at = kButterSpoonHome + Vec2(500, 0), .z = 10, .opacity = DragTool::kUsed},
        {.file = "V6_PanelTool_2_Spoon_Cream.png", .sprite = &mix.spoonButter, .parent = &mix.butterSpoon, .place = In::ParentCentre, .z = 10},
        {.file = "V6_PanelTool_4_Bowl_Cream.png", .sprite = &mix.creamBowlFill, .parent = &mix.panelTools[3], .place = In::ParentCentre, .z = 10},
        {.file = "V6_PanelTool_4_Bowl_Front.png", .sprite = &mix.creamBowlFront, .parent = &mix.panelTools[3], .place = In::ParentCentre, .z = 10},
        {.file = "lysing_SugarParticle.plist", .particle = &mix.sugarParticle, .at = {404, 517}, .z = 30},
        {.file = "V4_Use_Sugar_Spoon_1.png", .sprite = &mix.creamSpoon, .at = kCreamSpoonHome + Vec2(500, 0), .z = 10, .opacity = DragTool::kUsed},
        {.file = "V6_Spoon_Cream.png", .sprite = &mix.spoonCream, .parent = &mix.creamSpoon, .place = In::ParentCentre, .z = 10, .visible = false},
        {.file = "Dummy.png", .sprite = &mix.probe, .place = In::Parent, .at = LevelFrame::kParkingPosition, .z = -10},
        {.file = "MilkParical.plist", .particle = &mix.milkParticle, .at = {423, 558}, .z = 30},
    };
    // clang-format on
    rows.insert(rows.end(), std::begin(steps), std::end(steps));
    LayoutTable::Build(this, rows);
}

// Describes the tools to the shared panel. It hands over the sprites themselves, so
// buildMixingArea has to run first.
void View6_MakeIceCream::attachPanelTools() {
    std::vector<PanelToolRow> rows;
    for (int n = 1; n <= kPanelTools; ++n)
        rows.push_back({.tool = panelTool(n), .home = toolHome(n), .panelImage = kPanelImages[n - 1],
                        .heldImage = kHeldImages[n - 1]});
    rows[0].missHint = 1;
    rows[0].squashOnHold = true;
    // Beater and whisk are two ways to do the same step, so each row names the other as its
    // alternative. Their exits have opposite signs, 800 and -800, which sends the partner off to a
    // different side in each case.
    for (int n : {kBeater, kWhisk}) {
        PanelToolRow& row = rows[static_cast<size_t>(n - 1)];
        row.probed = true;
        row.probeOffset = n == kBeater ? kBeaterProbe : kWhiskProbe;
        row.alternative = n == kBeater ? kWhisk : kBeater;
        row.alternativeExit = n == kBeater ? 800 : -800;
        row.stopAllEffectsOnMiss = true;
    }
    // Only the beater runs a frame animation; the whisk's partner may still be flying off.
    rows[kBeater - 1].stopOwnActionsOnMiss = true;
    // The rows are moved into the panel and must not be used after this line.
    panel.Attach(std::move(rows), {.heldZ = 10, .pickNeedsIdle = true}, mix.probe, magicParticle);
    panel.showHint = [this](int n) { CallHandIndication(n); };
}

// Sets up the counting of the mixing moves, shared by beater and whisk. It needs the built layers
// and probe, so it too comes after buildMixingArea.
void View6_MakeIceCream::attachMixer() {
    Sprite* milk = mix.bowlLayers[kMilkLayer - 1];
    MixerRules rules;
    rules.area = kMixRect;
    rules.endCount = kMixEnd;
    // The beater's value is just the start; pickPanelTool sets the throttle that fits the tool in
    // hand.
    rules.throttleSeconds = kBeaterThrottle;
    rules.pictureLayer = milk;
    // Each picture is tied to a count of mixing moves, in rising order, and the last, at 140,
    // still comes before the end of the mixing.
    rules.pictures = {{30, "V6_Bowl_Items_3_Milk_1.png"},
                      {60, "V6_Bowl_Items_3_Milk_2.png"},
                      {100, "V6_Bowl_Items_3_Milk_3.png"},
                      {140, "V6_Bowl_Items_3_Milk_4.png"}};
    // Sugar, both butter lumps and cream fade as the mixing goes on. Index 3, the milk, is left
    // out because it carries the changing pictures.
    for (int k = 0; k < kBowlLayers; ++k)
        if (k != kMilkLayer - 1) rules.fadingLayers.push_back(mix.bowlLayers[k]);
    rules.exitBy = Vec2(-800, 0);
    mixer.onSound = [this] { mixSound(); };
    mixer.onCount = [this](int count, bool) { mixCount = count; };
    mixer.onEnd = [this] { mixDone(); };
    mixer.Attach(rules, background, mix.probe);
}

// Where the bowl's feedback shows: the bowl, or its resting place when it could not be built.
Vec2 View6_MakeIceCream::bowlPoint() const { return mix.mixingBowl ? mix.mixingBowl->getPosition() : kBowlHome; }

// --- touches ------------------------------------------------------------------------------------

void View6_MakeIceCream::pickPanelTool() {
    // Zero means that no tool was hit, and the hint then stays on screen.
    const int n = panel.Pick(touchPoint);
    if (n == 0) return;
    hideHint();
    touchedTool = n;
    if (n == 2) {
        openTub();
        return;
    }
    if (n == 4) return;  // the cream bowl is never armed; the spoon dips into it
    toolDragged = true;
    panel.Hold(n);
    // The two mixers share one Mixer, so the probe offset and the throttle have to be set anew
    // with each pick.
    if (n == kBeater || n == kWhisk)
        mixer.SetTool(panelTool(n), n == kBeater ? kBeaterProbe : kWhiskProbe,
                      n == kBeater ? kBeaterThrottle : kWhiskThrottle);
}

void View6_MakeIceCream::butterSpoonBegan() {
    if (!DragTool::IsArmed(mix.butterSpoon) || DragTool::IsDragged(mix.butterSpoon) ||
        !mix.butterSpoon->getBoundingBox().containsPoint(touchPoint))
        return;
    TapSound();
    hideHint();
    mix.butterSpoon->setTag(DragTool::kDraggedTag);
}

// The spoon works in two touches: the first dips it into the cream, and once it is loaded the next
// one drags it. creamSpoonLoaded tells the two apart.
void View6_MakeIceCream::creamSpoonBegan() {
    Sprite* spoon = mix.creamSpoon;
    if (!DragTool::IsArmed(spoon) || DragTool::IsDragged(spoon) || !spoon->getBoundingBox().containsPoint(touchPoint))
        return;
    TapSound();
    hideHint();
    if (creamSpoonLoaded) {
        spoon->setTag(DragTool::kDraggedTag);
        return;
    }
    dipCreamSpoon();
}

// Moves the held tool. The mixers go on to mixMoved and do not reach the drop test; sugar and milk
// are poured as soon as they meet the drop area. Tools 2 and 4 do not get this far, since
// pickPanelTool returns before it marks them as dragged.
void View6_MakeIceCream::panelToolMoved() {
    if (!toolDragged || !panel.Drag(touchPoint)) return;
    if (touchedTool == kBeater || touchedTool == kWhisk) {
        mixMoved();
        return;
    }
    Sprite* tool = panelTool(touchedTool);
    if (!DragTool::Meets(tool, kPourDrop)) return;
    // The panel lets go and the tool is untagged and disarmed before the pour, so the finger can
    // no longer pull it out of the animation.
    panel.Release();
    toolDragged = false;
    tool->setTag(DragTool::kIdleTag);
    DragTool::Disarm(tool);
    if (touchedTool == 1) pourSugar();
    if (touchedTool == 3) pourMilk();
}

// Spoon and lump are separate from here on: when Drop reports a hit, dropButter takes over the
// spoon's movement.
void View6_MakeIceCream::butterSpoonMoved() {
    if (!DragTool::IsDragged(mix.butterSpoon)) return;
    mix.butterSpoon->setPosition(touchPoint);
    if (DragTool::Drop(mix.butterSpoon, kSpoonDrop)) dropButter();
}

void View6_MakeIceCream::creamSpoonMoved() {
    if (!DragTool::IsDragged(mix.creamSpoon)) return;
    mix.creamSpoon->setPosition(touchPoint);
    if (DragTool::Drop(mix.creamSpoon, kSpoonDrop)) dropCream();
}

// --- the sugar and the milk -------------------------------------------------------------------------

void View6_MakeIceCream::pourSugar() {
    // The pack and the sugar layer go to the shared pouring routine, and the callback for the
    // pack's departure opens the next step.
    Sprite* pack = panelTool(1);
    PourRules rules;
    rules.standPoint = Vec2(511, 490);
    rules.moveSeconds = 0.5f;
    rules.tiltX = rules.tiltY = -45;
    rules.pourSeconds = 2;
    // The pack's pour sounds like flour: the game has always used that clip for it.
    rules.loopSound = "pour_flour.mp3";
    // No sound id is kept for this pour, as the nullptr below shows, so its loop is ended by
    // stopping all effects. pourMilk passes pourSoundId instead.
    rules.loopStop = PourRules::LoopStop::AllEffects;
    rules.untiltDelay = 0.2f;
    rules.entrySoundOnExit = false;
    TiltingPour::Run({pack, mix.sugarParticle, mix.bowlLayers[0]}, rules, pack->getPosition(), nullptr,
                     {.started = {},
                      .finished = [this] { successAt(bowlPoint()); },
                      .gone =
                          [this] {
                              // The count is raised first, so that arm already gets the next tool:
                              // from 1, the sugar, it goes to 2, the tub.
                              ++currentTool;
                              arm(panelTool(currentTool));
                              CallHandIndication(2);
                          }});
}

void View6_MakeIceCream::pourMilk() {
    Sprite* bottle = panelTool(3);
    PourRules rules;
    rules.standPoint = Vec2(515, 577);
    // The bottle tilts on its way to the stand point, unlike the sugar pack, which has a move time
    // set of its own.
    rules.tiltWhileMoving = true;
    rules.pourSeconds = 4;
    rules.loopSound = "pour_milk.mp3";
    // The milk layer was built at scale 0 with its anchor at the bottom centre, so growing it
    // makes the milk rise from the floor of the bowl.
    rules.layer = PourRules::Layer::Grow;
    rules.untiltDelay = 0.2f;
    TiltingPour::Run({bottle, mix.milkParticle, mix.bowlLayers[kMilkLayer - 1]}, rules, bottle->getPosition(),
                     &pourSoundId,
                     {.started = {},
                      .finished = [this] { successAt(bowlPoint()); },
                      .gone =
                          [this] {
                              // The cream spoon is put straight at its home, without a slide, and
                              // armed there; hint 5 belongs to its first touch, the dip.
                              mix.creamSpoon->setPosition(kCreamSpoonHome);
                              arm(mix.creamSpoon);
                              CallHandIndication(5);
                          }});
}

// --- the butter -------------------------------------------------------------------------------------

void View6_MakeIceCream::openTub() {
    // Disarmed at once, so that a second tap during the 0.6 s lid movement does not start it
    // again.
    DragTool::Disarm(panelTool(2));
    if (!mix.tubLid) return;
    // The lid goes 10 down and 10 up, so it ends where it began and fits again when dropButter
    // shows it for the second spoon.
    mix.tubLid->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(0, -10)), MoveBy::create(0.3f, Vec2(0, 10)),
                                           CallFunc::create([this] {
                                               mix.butterSpoon->setPosition(kButterSpoonHome);
                                               CallHandIndication(3);
                                               // Needed for the second spoon, because dropButter
                                               // hides the spoon after the first.
                                               mix.butterSpoon->setVisible(true);
                                               arm(mix.butterSpoon);
                                               mix.tubLid->setVisible(false);
                                           })));
}

// Tips the spoon, drops a lump and then either closes the tub for a second round or clears the
// butter away. The last callback comes after 0.5 + 0.5 + 0.3 + 0.3 = 1.6 s, and the lump has
// landed after 1.0 s, so the opacity read there already includes it.
void View6_MakeIceCream::dropButter() {
    Sprite* spoon = mix.butterSpoon;
    spoon->setPosition(Vec2(473, 509));
    spoon->runAction(Sequence::create(
        RotateBy::create(0.5f, -20), CallFunc::create([this] {
            Audio::getInstance()->playEffect("Panel Entry.mp3");
            if (mix.spoonButter) mix.spoonButter->setVisible(false);
            // The falling lump is a sprite of its own on the view. It removes itself after the
            // matching bowl layer has been shown, so there is no gap between the two.
            Sprite* lump = LevelFrame::AddSprite(this, "V6_Bowl_Items_2_Butter.png", Vec2(430, 469), 0);
            if (!lump) return;
            lump->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(403, 340)), CallFunc::create([this] {
                                                 // The layers' opacity serves as the count of spoons:
                                                 // the first lump finds layer 1 not yet at 255 and
                                                 // fills it, the second fills layer 2.
                                                 const bool first = mix.bowlLayers[1]->getOpacity() != 255;
                                                 mix.bowlLayers[first ? 1 : 2]->setOpacity(255);
                                                 successAt(bowlPoint());
                                             }),
                                             RemoveSelf::create()));
        }),
        DelayTime::create(0.5f), RotateBy::create(0.3f, 20), MoveTo::create(0.3f, kButterSpoonHome),
        CallFunc::create([this] {
            Sprite* tub = panelTool(2);
            // After the first spoon layer 2 is still transparent, so tub, lid and spoon are set
            // back to how openTub expects them, with butter on the spoon again.
            if (mix.bowlLayers[2]->getOpacity() != 255) {
                arm(tub);
                if (mix.tubLid) mix.tubLid->setVisible(true);
                mix.butterSpoon->setVisible(false);
                if (mix.spoonButter) mix.spoonButter->setVisible(true);
                CallHandIndication(2);
                return;
            }
            mix.butterSpoon->runAction(
                EaseBackIn::create(MoveTo::create(0.5f, mix.butterSpoon->getPosition() + Vec2(500, 0))));
            // Spoon and tub leave together, and the end of the tub's slide brings on the next
            // tool.
            tub->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(0.5f, tub->getPosition() + Vec2(500, 0))),
                                            CallFunc::create([this] {
                                                ++currentTool;
                                                ToolCome(2);
                                            })));
        })));
}

// --- the cream ------------------------------------------------------------------------------------------

void View6_MakeIceCream::dipCreamSpoon() {
    Sprite* spoon = mix.creamSpoon;
    // Disarmed for the 1 s of the dip, so that a touch in between can neither dip again nor drag
    // an empty spoon.
    DragTool::Disarm(spoon);
    // The cream appears at the lowest point, 20 down, so the spoon seems to come up with it.
    spoon->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(0, -20)), CallFunc::create([this] {
                                          if (mix.spoonCream) mix.spoonCream->setVisible(true);
                                      }),
                                      MoveBy::create(0.5f, Vec2(0, 20)), CallFunc::create([this] {
                                          // Set before the spoon is armed, so the next touch finds
                                          // it loaded and drags it.
                                          creamSpoonLoaded = true;
                                          CallHandIndication(6);
                                          arm(mix.creamSpoon);
                                      })));
}

// Follows the same 1.6 s timeline as dropButter but needs one spoon, so there is no way back to
// the bowl: spoon and cream bowl both leave at the end.
void View6_MakeIceCream::dropCream() {
    Sprite* spoon = mix.creamSpoon;
    spoon->setPosition(Vec2(473, 509));
    spoon->runAction(Sequence::create(
        RotateBy::create(0.5f, -20), CallFunc::create([this] {
            if (mix.spoonCream) mix.spoonCream->setVisible(false);
            Audio::getInstance()->playEffect("Panel Entry.mp3");
            Sprite* lump = LevelFrame::AddSprite(this, "V6_Bowl_Items_4_Cream.png", Vec2(430, 469), 0);
            if (!lump) return;
            lump->setScale(0.7f);
            lump->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(403, 340)), CallFunc::create([this] {
                                                 // Layer index 4 is the cream, and it is shown when
                                                 // the lump arrives at the end of its 0.5 s fall.
                                                 mix.bowlLayers[4]->setOpacity(255);
                                                 successAt(bowlPoint());
                                             }),
                                             RemoveSelf::create()));
        }),
        DelayTime::create(0.5f), RotateBy::create(0.3f, 20), MoveTo::create(0.3f, kCreamSpoonHome),
        CallFunc::create([this] {
            mix.creamSpoon->runAction(
                EaseBackIn::create(MoveTo::create(0.5f, mix.creamSpoon->getPosition() + Vec2(500, 0))));
            Sprite* creamBowl = panelTool(4);
            // ToolCome waits for the bowl to be gone, so the next tools do not cross it on its way
            // out.
            creamBowl->runAction(
                Sequence::create(EaseBackIn::create(MoveTo::create(0.5f, creamBowl->getPosition() + Vec2(500, 0))),
                                 CallFunc::create([this] { ToolCome(3); })));
        })));
}

// --- the mixing -----------------------------------------------------------------------------------------

void View6_MakeIceCream::mixMoved() {
    Sprite* tool = panelTool(touchedTool);
    // The mixer judges the move and may call mixSound or mixDone; what is left here is the look of
    // the tool, the milk and the particle.
    switch (mixer.Drag(touchPoint)) {
        case Mixer::Move::NotHeld: break;
        case Mixer::Move::Counted:
            // mixDone parks the particle at the end. Without the Finished test the last counted
            // move would bring it back to the finger.
            if (magicParticle && !mixer.Finished())
                magicParticle->setPosition(touchPoint + Vec2(touchedTool == kBeater ? -75 : -50, -100));
            break;
        case Mixer::Move::Outside:
            if (touchedTool == kBeater) {
                // Out of the bowl the beater stops spinning. The animation may stop on either
                // frame, so the first one is put back.
                tool->stopAllActions();
                tool->setTexture("V4_Make_Cream_Use_Tool_6_1.png");
            }
            if (Sprite* milk = mix.bowlLayers[kMilkLayer - 1]) milk->setScale(1);
            if (magicParticle) magicParticle->setPosition(LevelFrame::kParkingPosition);
            break;
    }
}

// The throttle let a sound through: the beater whirrs and spins, the whisk glitters, and the
// milk wobbles (the whisk's only when it is still).
void View6_MakeIceCream::mixSound() {
    Sprite* tool = panelTool(touchedTool);
    Sprite* milk = mix.bowlLayers[kMilkLayer - 1];
    if (touchedTool == kBeater) {
        // The spin repeats until it is stopped, so it is started only on a beater with no running
        // action; otherwise one more would pile up with each sound.
        if (tool->getNumberOfRunningActions() == 0)
            if (Animation* frames = Animation::createWithSpriteFiles(
                    {"V4_Make_Cream_Use_Tool_6_1.png", "V4_Make_Cream_Use_Tool_6_2.png"}, 0.1f))
                tool->runAction(RepeatForever::create(Animate::create(frames)));
        Audio::getInstance()->playEffect("spa_steam machine.mp3");
        // The wobble lasts 1 + 1 = 2 s, the same as the beater's throttle, so the next one is not
        // due before this one is over.
        if (milk) milk->runAction(Sequence::create(ScaleTo::create(1.0f, 0.95f), ScaleTo::create(1.0f, 1.0f)));
        return;
    }
    Audio::getInstance()->playEffect("spa_glitter.mp3");
    // The whisk's wobble takes 1 s in all. The test keeps it from running on top of one the beater
    // may have left behind.
    if (milk && milk->getNumberOfRunningActions() == 0)
        milk->runAction(Sequence::create(ScaleTo::create(0.5f, 0.95f), ScaleTo::create(0.5f, 1.0f)));
}

// The 160th move: the mixer is already untagged, disarmed and leaving to the left.
void View6_MakeIceCream::mixDone() {
    // The panel gives up its hold first, so that the finger, which may still be down, no longer
    // has a tool to drag.
    panel.Release();
    // Cuts the mixing sound, and does so before successAt so that no sound started there is lost.
    Audio::getInstance()->stopAllEffects();
    successAt(bowlPoint());
    if (magicParticle) magicParticle->setPosition(LevelFrame::kParkingPosition);
    // Without a bowl there is no slide to wait for, so the next stage is called at once and the
    // level goes on.
    if (!mix.mixingBowl) {
        ToolCome(4);
        return;
    }
    // The bowl leaves by the 1000 it came in by and takes its layers along; the next stage starts
    // when it is out.
    mix.mixingBowl->runAction(
        Sequence::create(EaseBackIn::create(MoveTo::create(0.5f, mix.mixingBowl->getPosition() + Vec2(1000, 0))),
                         CallFunc::create([this] { ToolCome(4); })));
}
