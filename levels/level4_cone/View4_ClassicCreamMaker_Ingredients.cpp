// The cream maker's groups 1 to 3: milk, sugar with its spoon, two eggs, butter in four slices,
// salt, then mixing with the beater or the whisk.
#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LevelFrame.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level4_cone/View4_ClassicCreamMaker.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

// The milk, the sugar spoon, the butter piece and the salt land when they meet it.
constexpr Rect kBowlMouth{285, 376, 150, 44};
constexpr Rect kMixingArea{257, 311, 250, 90};

// "Panel Entry.mp3" and an overshooting ease-in to `to` in 0.5 s: a finished tool leaves.
FiniteTimeAction* Leave(Vec2 to) { return EaseBackIn::create(MoveTo::create(0.5f, to)); }

void PanelEntrySound() { Audio::getInstance()->playEffect("Panel Entry.mp3"); }

}  // namespace

// Wires two independent mixers to this view. The first works in the bowl and gets its tool only
// when the beater or whisk is picked; the second stirs the plate and has its whisk from the start.
// The callbacks capture this, so the view has to outlive both mixers.
void View4_ClassicCreamMaker::attachDevices() {
    tools.SetProbe(probe, magicParticle);
    MixerRules rules;
    rules.area = kMixingArea;
    // The pictures change every 30 counts, so the one set at 150 stays for the last 30 counts,
    // until mixingDone puts in the seventh.
    rules.endCount = 180;
    rules.throttleSeconds = 2;
    rules.pictureLayer = bowl.layers[0];
    rules.pictures = {{30, "V4_make_Cream_Milk_Anim_2.png"},
                      {60, "V4_make_Cream_Milk_Anim_3.png"},
                      {90, "V4_make_Cream_Milk_Anim_4.png"},
                      {120, "V4_make_Cream_Milk_Anim_5.png"},
                      {150, "V4_make_Cream_Milk_Anim_6.png"}};
    // The end pointer is exclusive, so this takes layers 1 to 8: sugar, two eggs, four butter
    // slices and salt. Layer 0, the milk, is left out because it carries the changing pictures.
    rules.fadingLayers.assign(bowl.layers + 1, bowl.layers + 9);
    rules.exitBy = Vec2(-800, 0);
    Mixer& mixer = ingredients.mixer;
    mixer.Attach(rules, background, probe);
    mixer.onSound = [this] { mixingSound(); };
    mixer.onEnd = [this] { mixingDone(); };
    mixer.onFinal = [this] { ToolCome(4); };

    MixerRules stir;
    stir.area = Rect(220, 324, 300, 66);
    // One more than the 250 counts that fade the plate, so the fade has run its full length before
    // the stir ends.
    stir.endCount = 251;
    stir.throttleSeconds = 1.07f;
    stir.exitDelay = 0.3f;
    stir.exitBy = Vec2(-1000, 0);
    stir.exitSound = "Panel Entry.mp3";
    PlateParts& p = plateParts;
    p.stir.Attach(stir, background, probe);
    p.stir.SetTool(p.whisk, Vec2(-50, -100));
    p.stir.onSound = [] { Audio::getInstance()->playEffect("Powder drag.mp3"); };
    p.stir.onCount = [this](int count, bool) {
        hideHint();
        // Keeps the opacity steps to 250. The mixture's opacity has no upper check of its own, and
        // past 255 the cast to uint8_t would wrap to 0 and make it vanish.
        if (count > 250) return;
        // 250 counted moves fade the colours from 255 to 5 and the mixture in to 250.
        for (Sprite* colour : plateParts.colours)
            if (colour && colour->getOpacity() > 0) colour->setOpacity(static_cast<uint8_t>(colour->getOpacity() - 1));
        if (plateParts.mixture) plateParts.mixture->setOpacity(static_cast<uint8_t>(plateParts.mixture->getOpacity() + 1));
    };
    // Clears what the count steps leave over: a colour that began at 255 is still at 5 and a
    // mixture that began at 0 is at 250, so both are set to their end values here.
    p.stir.onEnd = [this] {
        if (plateParts.mixture) plateParts.mixture->setOpacity(255);
        for (Sprite* colour : plateParts.colours)
            if (colour) colour->setOpacity(0);
        successAt(DesignPoint(358, 358));
    };
    p.stir.onFinal = [this] { ToolCome(8); };
}

// --- picking a panel tool ----------------------------------------------------------------------

void View4_ClassicCreamMaker::pickPanelTool() {
    const int n = tools.Pick(touchPoint);
    if (n == 0) return;
    hideHint();
    touchedTool = n;
    Sprite* tool = tools.Tool(n);
    switch (n) {
        case SugarBox:
        case EggTray:
            // Disarmed before its animation starts. The tray is armed again by eggLanded after the
            // first egg; the sugar box is not armed again in the steps that follow.
            DragTool::Disarm(tool);
            PanelTools::PickSquash(tool);
            if (n == SugarBox)
                tapSugarBox();
            else
                tapEggTray();
            break;
        case Butter: takeButterPiece(); break;
        case Beater:
        case Whisk:
            tools.Hold(n);
            // Beater and whisk share one mixer, so the tool and its probe offset must be handed
            // over at each pick; otherwise the mixer would go on working with the earlier tool.
            ingredients.mixer.SetTool(tool, tools.Row(n)->probeOffset);
            break;
        default: tools.Hold(n); break;
    }
}

// Moves the held tool and looks for the bowl. Beater and whisk stay held and go on to mixerMoved
// for each move, while milk and salt are used up by their first contact with the bowl mouth.
void View4_ClassicCreamMaker::heldToolMoved() {
    const int n = tools.Held();
    if (n == 0 || !tools.Drag(touchPoint)) return;
    Sprite* tool = tools.Tool(n);
    if (n == Beater || n == Whisk) {
        mixerMoved();
        return;
    }
    if (!DragTool::Meets(tool, kBowlMouth)) return;
    // The tool is let go before its own animation begins, so later finger moves cannot pull it out
    // of the pouring path. The local n and tool were read earlier and stay usable after Release.
    tool->setTag(DragTool::kIdleTag);
    DragTool::Disarm(tool);
    tools.Release();
    if (n == Milk) pourMilk(tool->getPosition());
    if (n == Salt) shakeSalt();
}

// --- milk --------------------------------------------------------------------------------------

void View4_ClassicCreamMaker::pourMilk(Vec2 dropAt) {
    Sprite* milk = tools.Tool(Milk);
    milk->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.3f, DesignPoint(515, 577)), RotateBy::create(0.3f, -90)), CallFunc::create([this] {
            if (milkParticle) milkParticle->resetSystem();
            // The milk, sugar and salt loops share loopSoundId. That works because each loop is
            // stopped before the next tool is armed; two loops at once would lose the first id and
            // leave that sound running.
            loopSoundId = Audio::getInstance()->playEffect("pour_milk.mp3", true);
            if (Sprite* layer = bowl.layers[0]) {
                // The milk shows at once and then scales to full size over 4 s, the same time as
                // the delay that ends the pouring. Change both together.
                layer->setOpacity(255);
                layer->runAction(ScaleTo::create(4.0f, 1.0f));
            }
        }),
        DelayTime::create(4.0f), CallFunc::create([this] {
            if (milkParticle) milkParticle->stopSystem();
            Audio::getInstance()->stopEffect(loopSoundId);
            successAt(bowl.bowl->getPosition());
        }),
        DelayTime::create(0.2f), RotateBy::create(0.3f, 90), CallFunc::create(PanelEntrySound),
        // The exit starts from where the milk was dropped, not from its pouring place.
        Leave(dropAt - Vec2(1000, 0)), CallFunc::create([this] {
            currentTool = SugarBox;
            DragTool::Arm(tools.Tool(SugarBox));
            CallHandIndication(2);
        })));
}

// --- sugar -------------------------------------------------------------------------------------

void View4_ClassicCreamMaker::tapSugarBox() {
    if (sugarBoxParts[2]) sugarBoxParts[2]->setVisible(false);
    Sprite* spoon = ingredients.sugarSpoon;
    if (!spoon) return;
    spoon->setVisible(true);
    spoon->runAction(Sequence::create(MoveTo::create(0.3f, DesignPoint(547, 555)), CallFunc::create([this, spoon] {
                                          CallHandIndication(3);
                                          // Armed only after it has arrived, so the spoon cannot
                                          // be grabbed while the move is still setting its
                                          // position.
                                          DragTool::Arm(spoon);
                                      })));
}

// Returns true only when the touch takes the spoon. The dragged tag set here is what lets
// sugarSpoonMoved follow the finger.
bool View4_ClassicCreamMaker::pickSugarSpoon() {
    Sprite* spoon = ingredients.sugarSpoon;
    if (!DragTool::IsArmed(spoon) || !spoon->getBoundingBox().containsPoint(touchPoint)) return false;
    TapSound();
    spoon->setTag(DragTool::kDraggedTag);
    hideHint();
    return true;
}

void View4_ClassicCreamMaker::sugarSpoonMoved() {
    Sprite* spoon = ingredients.sugarSpoon;
    if (!DragTool::IsDragged(spoon)) return;
    spoon->setPosition(touchPoint);
    if (!DragTool::Drop(spoon, kBowlMouth)) return;
    // Read before the pouring moves the spoon, so the exit target is 1000 to the right of the drop
    // point and not of the pouring place.
    const Vec2 dropAt = spoon->getPosition();
    spoon->runAction(Sequence::create(
        MoveTo::create(0.3f, DesignPoint(411, 528)), RotateBy::create(0.3f, 20, 30), CallFunc::create([this] {
            if (sugarParticle) sugarParticle->resetSystem();
            loopSoundId = Audio::getInstance()->playEffect("maker_pouring_sugar.mp3", true);
            // The spoon empties to opacity 50 while the sugar layer in the bowl fills to 255. Both
            // fades last 3 s, matching the delay before the sound and particles stop.
            if (ingredients.spoonSugar) ingredients.spoonSugar->runAction(FadeTo::create(3.0f, 50));
            if (bowl.layers[1]) bowl.layers[1]->runAction(FadeTo::create(3.0f, 255));
        }),
        DelayTime::create(3.0f), CallFunc::create([this] {
            if (sugarParticle) sugarParticle->stopSystem();
            Audio::getInstance()->stopEffect(loopSoundId);
            successAt(bowl.bowl->getPosition());
            PanelEntrySound();
            Sprite* box = tools.Tool(SugarBox);
            // The box runs its own action, so it slides out to the right together with the spoon.
            // The sequence waits only for the spoon.
            box->runAction(Leave(box->getPosition() + Vec2(1000, 0)));
        }),
        Leave(dropAt + Vec2(1000, 0)), CallFunc::create([this] {
            currentTool = EggTray;
            CallHandIndication(4);
            DragTool::Arm(tools.Tool(EggTray));
        })));
}

// --- eggs --------------------------------------------------------------------------------------

void View4_ClassicCreamMaker::tapEggTray() {
    IngredientParts& in = ingredients;
    // eggCount is the number of the egg in use, counted from 1, not the number already used. For
    // the first egg it is 1 and trayEggs[0] is hidden; for the second, trayEggs[1].
    if (in.eggCount >= 1 && in.eggCount <= 2 && trayEggs[in.eggCount - 1]) trayEggs[in.eggCount - 1]->setVisible(false);
    Sprite* egg = LevelFrame::AddSprite(this, "V4_Use_Egg.png", DesignPoint(142, 503), 5);
    if (!egg) return;
    // A hop in place, then two knocks of 30 to the left and back. The cracked picture comes after
    // the first knock. The egg opens above the bowl after 1.6 s, and eggLanded follows 0.5 s
    // later, when the fall has ended.
    egg->runAction(Sequence::create(
        JumpBy::create(0.2f, Vec2::ZERO, 20, 1), MoveTo::create(0.3f, DesignPoint(608, 371)),
        CallFunc::create([] { Audio::getInstance()->playEffect("egg_crack.mp3"); }), MoveBy::create(0.2f, Vec2(-30, 0)),
        MoveBy::create(0.2f, Vec2(30, 0)), CallFunc::create([egg] { egg->setTexture("V4_Use_Egg_Crecked.png"); }),
        MoveBy::create(0.2f, Vec2(-30, 0)), MoveBy::create(0.2f, Vec2(30, 0)), MoveTo::create(0.3f, DesignPoint(380, 631)),
        CallFunc::create([this, egg] {
            Audio::getInstance()->playEffect("egg.mp3");
            egg->setVisible(false);
            if (ingredients.eggShell) ingredients.eggShell->setVisible(true);
            if (Sprite* fall = ingredients.eggFall) {
                fall->setVisible(true);
                fall->runAction(Spawn::create(EaseBackOut::create(ScaleTo::create(0.5f, 0.75f)),
                                              MoveBy::create(0.5f, Vec2(0, -245))));
            }
        }),
        DelayTime::create(0.5f), CallFunc::create([this] { eggLanded(); })));
}

void View4_ClassicCreamMaker::eggLanded() {
    IngredientParts& in = ingredients;
    successAt(bowl.bowl->getPosition());
    if (in.eggShell) in.eggShell->setVisible(false);
    if (Sprite* fall = in.eggFall) {
        // Puts the falling egg back at its start with scale 0. The fall is a relative move of 245
        // down, so without this the second egg would begin where the first one landed.
        fall->setPosition(DesignPoint(383, 653));
        fall->setScale(0);
        fall->setVisible(false);
    }
    Sprite* tray = tools.Tool(EggTray);
    // The first egg shows layer 2 and arms the tray for another tap. The second shows layer 3,
    // sends the tray away and brings in the butter.
    if (in.eggCount == 1) {
        if (bowl.layers[2]) bowl.layers[2]->setOpacity(255);
        CallHandIndication(4);
        DragTool::Arm(tray);
    } else if (in.eggCount == 2) {
        if (bowl.layers[3]) bowl.layers[3]->setOpacity(255);
        PanelEntrySound();
        tray->runAction(Leave(tray->getPosition() - Vec2(500, 0)));
        currentTool = Butter;
        ToolCome(2);
    }
    // Raised last, because the branches above test the number of the egg that has just landed.
    ++in.eggCount;
}

// --- butter ------------------------------------------------------------------------------------

void View4_ClassicCreamMaker::takeButterPiece() {
    if (butterOverlay) butterOverlay->setVisible(false);
    Sprite* piece = ingredients.butterPiece;
    // The pack stays in its place; a separate piece jumps to the finger and is dragged by
    // butterPieceMoved.
    piece->setPosition(touchPoint);
    piece->setTag(DragTool::kDraggedTag);
}

void View4_ClassicCreamMaker::butterPieceMoved() {
    Sprite* piece = ingredients.butterPiece;
    if (!DragTool::IsDragged(piece)) return;
    piece->setPosition(touchPoint);
    if (!DragTool::Meets(piece, kBowlMouth)) return;
    piece->setTag(DragTool::kIdleTag);
    // The piece is moved to the parking position, not hidden, and the pack is disarmed. From here
    // the slices take over, and each of them waits for a tap.
    piece->setPosition(LevelFrame::kParkingPosition);
    DragTool::Disarm(tools.Tool(Butter));
    for (Sprite* slice : ingredients.butterSlices)
        if (slice) {
            slice->setVisible(true);
            DragTool::Arm(slice);
        }
    CallHandIndication(6);
}

// Returns true when a tap was spent on a slice. A tap on a slice while busy() holds is dropped and
// gives false, with the slice still armed for another try.
bool View4_ClassicCreamMaker::tapButterSlice() {
    for (Sprite* slice : ingredients.butterSlices) {
        if (!slice || !slice->isVisible() || !DragTool::IsArmed(slice) || !slice->getBoundingBox().containsPoint(touchPoint))
            continue;
        if (busy()) return false;
        hideHint();
        PanelEntrySound();
        // This delay changes nothing on screen; it keeps an action running on the background for
        // 0.4 s, a little longer than the slice's 0.3 s drop.
        background->runAction(DelayTime::create(0.4f));
        // The armed test above skips this slice from now on, so a second tap during its drop
        // cannot advance nextButterLayer twice.
        DragTool::Disarm(slice);
        slice->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(0, -70)), CallFunc::create([this, slice] {
                                              slice->setVisible(false);
                                              IngredientParts& in = ingredients;
                                              // nextButterLayer counts from 1, so values 5 to 8
                                              // stand for layers[4] to layers[7]. The last slice
                                              // finds 8, fades in layers[7] and raises the value
                                              // to 9, which lets the code go on to the finish
                                              // below.
                                              if (in.nextButterLayer >= 5 && in.nextButterLayer <= 8)
                                                  bowl.layers[in.nextButterLayer - 1]->runAction(FadeTo::create(0.3f, 255));
                                              ++in.nextButterLayer;
                                              if (in.nextButterLayer < 9) {
                                                  CallHandIndication(6);
                                                  return;
                                              }
                                              successAt(bowl.bowl->getPosition());
                                              PanelEntrySound();
                                              Sprite* butter = tools.Tool(Butter);
                                              butter->runAction(Leave(butter->getPosition() + Vec2(800, 0)));
                                              currentTool = Salt;
                                              // The salt is armed as soon as the butter starts to
                                              // leave, without waiting for its exit to end.
                                              DragTool::Arm(tools.Tool(Salt));
                                              CallHandIndication(7);
                                          })));
        return true;
    }
    return false;
}

// --- salt --------------------------------------------------------------------------------------

void View4_ClassicCreamMaker::shakeSalt() {
    Sprite* salt = tools.Tool(Salt);
    // The shaker jumps straight to its pouring place, so only the turn of 140 degrees is animated.
    salt->setPosition(DesignPoint(270, 489));
    salt->runAction(Sequence::create(RotateBy::create(0.3f, 140), CallFunc::create([this, salt] {
        loopSoundId = Audio::getInstance()->playEffect("salt.mp3", true);
        if (saltParticle) saltParticle->resetSystem();
        // This shake has no end of its own. Each swing out and back takes 0.4 s, so about ten fit
        // into the 4 s fade.
        salt->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.2f, Vec2(30, -30)), MoveBy::create(0.2f, Vec2(-30, 30)))));
        Sprite* layer = bowl.layers[8];
        // The timing runs on the bowl layer, not on the shaker. The end callback stops all of the
        // shaker's actions, and a sequence running there would be stopped with them.
        layer->runAction(Sequence::create(FadeTo::create(4.0f, 255), CallFunc::create([this, salt] {
            successAt(bowl.bowl->getPosition());
            if (saltParticle) saltParticle->stopSystem();
            Audio::getInstance()->stopEffect(loopSoundId);
            // Must come before the exit: the endless shake would otherwise keep shifting the
            // shaker while it turns back and leaves.
            salt->stopAllActions();
            salt->runAction(Sequence::create(RotateBy::create(0.3f, -140), CallFunc::create(PanelEntrySound),
                                             Leave(salt->getPosition() - Vec2(500, 0)),
                                             CallFunc::create([this] { ToolCome(3); })));
        })));
    })));
}

// --- mixing ------------------------------------------------------------------------------------

void View4_ClassicCreamMaker::mixerMoved() {
    // The held tool is read before Drag, since Drag can bring the mixing to its end and mixingDone
    // then releases the tool.
    const bool beater = tools.Held() == Beater;
    Sprite* mixer = tools.Tool(tools.Held());
    const Mixer::Move move = ingredients.mixer.Drag(touchPoint);
    if (move == Mixer::Move::Counted || ingredients.mixer.Finished()) {
        // Once the mixing is finished the sparkle must stay where mixingDone parked it, so it
        // follows the finger only before that.
        if (!ingredients.mixer.Finished() && magicParticle)
            magicParticle->setPosition(touchPoint + (beater ? Vec2(-75, -100) : Vec2(-50, -100)));
        return;
    }
    if (move != Mixer::Move::Outside) return;
    // Only the beater mixing has an animation and a pulsing milk layer to undo; the whisk
    // leaves the beater that is flying away alone.
    if (beater) {
        // Stopping the actions also brings the count checked in mixingSound back to 0, so the
        // animation starts again when mixing resumes. The texture is set because the animation may
        // have stopped on its second frame.
        mixer->stopAllActions();
        mixer->setTexture("V4_Make_Cream_Use_Tool_6_1.png");
    }
    // Done for either tool, since mixingSound pulses the milk with the whisk too, and leaving the
    // area can catch the layer below full size.
    if (bowl.layers[0]) bowl.layers[0]->setScale(1);
    if (magicParticle) magicParticle->setPosition(LevelFrame::kParkingPosition);
}

void View4_ClassicCreamMaker::mixingSound() {
    Sprite* mixer = tools.Tool(tools.Held());
    if (tools.Held() == Beater) {
        // This function is called again and again while mixing, so the animation starts only when
        // the beater has no running action. Otherwise endless copies would pile up on it.
        if (mixer->getNumberOfRunningActions() == 0)
            if (Animation* frames = Animation::createWithSpriteFiles(
                    {"V4_Make_Cream_Use_Tool_6_1.png", "V4_Make_Cream_Use_Tool_6_2.png"}, 0.1f))
                mixer->runAction(RepeatForever::create(Animate::create(frames)));
        Audio::getInstance()->playEffect("spa_steam machine.mp3");
    } else {
        Audio::getInstance()->playEffect("spa_glitter.mp3");
    }
    if (Sprite* milk = bowl.layers[0])
        milk->runAction(Sequence::create(ScaleTo::create(0.95f, 0.95f), ScaleTo::create(0.95f, 1.0f)));
}


void View4_ClassicCreamMaker::mixingDone() {
    // The mixing sounds are played without keeping their ids, so they can only be stopped all
    // together. This comes before successAt so that it cannot cut off a sound started there.
    Audio::getInstance()->stopAllEffects();
    successAt(bowl.bowl->getPosition());
    if (bowl.layers[0]) bowl.layers[0]->setTexture("V4_make_Cream_Milk_Anim_7.png");
    if (magicParticle) magicParticle->setPosition(LevelFrame::kParkingPosition);
    // Ends the drag: with no tool held, heldToolMoved returns at once and the finger no longer
    // moves the beater or whisk during its exit.
    tools.Release();
}
