// The cream maker's groups 4 to 9: the ladle into four small bowls, the colour drops, pouring
// onto the plate, stirring, two toppings, the freezer, the finale and the pop.
#include <cstdio>
#include <string>

#include "common/DragTool.h"
#include "common/HintHand.h"
#include "common/LevelFrame.h"
#include "common/StepFeedback.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "levels/level4_cone/View4_ClassicCreamMaker.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

constexpr Rect kPourRect{243, 331, 230, 50};
constexpr Rect kShakeRect{220, 324, 300, 66};
constexpr Rect kDoorRect{82, 664, 37, 120};
constexpr Rect kFreezerRect{250, 631, 170, 60};

// The pattern must hold exactly one integer conversion. snprintf cuts a name that exceeds the
// buffer and still terminates it, and the returned string is a copy, so it outlives the local
// array.
std::string Numbered(const char* pattern, int n) {
    char name[96];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

void PanelEntrySound() { Audio::getInstance()->playEffect("Panel Entry.mp3"); }

// The back-in easing pulls slightly the opposite way before the sprite shoots off. The target is
// an absolute position, so callers subtract an offset from where the sprite stands.
FiniteTimeAction* Leave(Vec2 to) { return EaseBackIn::create(MoveTo::create(0.5f, to)); }

// Accepts a null node and answers false. The bounding box is in the coordinates of the node's
// parent, so the point must be in that space too; visibility is not looked at.
bool Under(const Sprite* node, Vec2 point) { return node && node->getBoundingBox().containsPoint(point); }

}  // namespace

// --- ladle (group 4) ---------------------------------------------------------------------------

bool View4_ClassicCreamMaker::touchLadle() {
    // Filling and carrying take two separate touches. The first dips the empty ladle and arms it
    // again when full; the second only marks it as dragged, after which ladleMoved takes over.
    Sprite* l = ladle.ladle;
    if (!DragTool::IsArmed(l) || !Under(l, touchPoint)) return false;
    hideHint();
    TapSound();
    if (ladle.full) {
        l->setTag(DragTool::kDraggedTag);
        return true;
    }
    // Disarmed for the whole dip, so another tap cannot start a second pair of moves and leave the
    // ladle off its resting place.
    DragTool::Disarm(l);
    l->setTexture("V4_Make_Cream_Liq_Doyo_3.png");
    l->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(0, -30)), CallFunc::create([this] {
                                      if (ladle.load) ladle.load->setVisible(true);
                                  }),
                                  EaseBackIn::create(MoveBy::create(0.3f, Vec2(0, 30))), CallFunc::create([this, l] {
                                      l->setTexture("V4_Make_Cream_Liq_Doyo_1.png");
                                      // Set before arming, so the next accepted touch goes to the
                                      // drag branch and does not dip again.
                                      ladle.full = true;
                                      DragTool::Arm(l);
                                      CallHandIndication(10);
                                  })));
    return true;
}

void View4_ClassicCreamMaker::ladleMoved() {
    Sprite* l = ladle.ladle;
    if (!DragTool::IsDragged(l)) return;
    l->setPosition(touchPoint);
    l->setLocalZOrder(5);
    // The finger holds the ladle by its centre, so the contact test is shifted down 130 units.
    probe->setPosition(touchPoint + Vec2(0, -130));
    for (int k = 0; k < 4; ++k) {
        Sprite* small = ladle.bowls[k];
        Sprite* liquid = ladle.liquids[k];
        // A visible liquid marks a bowl as already taken. Skipping it lets the ladle pass over
        // filled bowls on the way to an empty one.
        if (!small || !liquid || liquid->isVisible()) continue;
        if (!small->getBoundingBox().intersectsRect(probe->getBoundingBox())) continue;
        ladlePoured(k);
        // One load fills one bowl, even when the probe touches two; the lower index wins.
        return;
    }
}

void View4_ClassicCreamMaker::ladlePoured(int k) {
    Sprite* l = ladle.ladle;
    Sprite* small = ladle.bowls[k];
    // Shown at scale 0 at once: the bowl is taken even before the cream flows.
    ladle.liquids[k]->setVisible(true);
    // Ends the drag before the animation starts, otherwise further touch moves would pull the
    // ladle away and could trigger another pour.
    DragTool::Disarm(l);
    l->setTag(DragTool::kIdleTag);
    const Vec2 at = small->getPosition();
    // The ladle snaps to 250 above the bowl, sinks to 180 for the pour and rises again to 250
    // before it flies home.
    l->setPosition(at + Vec2(0, 250));
    l->runAction(Sequence::create(
        DelayTime::create(0.2f), MoveBy::create(0.3f, Vec2(0, -70)), CallFunc::create([this, k, at] {
            if (bowlLiquidParticle) {
                bowlLiquidParticle->setPosition(at + Vec2(0, 35));
                bowlLiquidParticle->resetSystem();
            }
            Audio::getInstance()->playEffect("Liquid_Pouring.mp3");
            // Emptied during the pour, well before the ladle is armed again, so the next tap at
            // home fills it.
            ladle.full = false;
            if (ladle.load) ladle.load->setVisible(false);
            ladle.liquids[k]->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.3f, 1.0f)),
                                                         CallFunc::create([this, at] { successAt(at); })));
        }),
        MoveBy::create(0.3f, Vec2(0, 70)), EaseBackOut::create(MoveTo::create(0.5f, DesignPoint(590, 692))),
        CallFunc::create([this] {
            // Checked only when the ladle is home. After bowls one to three it is armed for
            // another round; after the fourth the whole set leaves.
            bool all = true;
            for (Sprite* liquid : ladle.liquids) all = all && liquid && liquid->isVisible();
            if (!all) {
                CallHandIndication(9);
                DragTool::Arm(ladle.ladle);
                return;
            }
            PanelEntrySound();
            for (Sprite* node : ladle.bowls)
                if (node) node->runAction(Leave(node->getPosition() - Vec2(1000, 0)));
            ladle.ladle->runAction(Leave(ladle.ladle->getPosition() - Vec2(1000, 0)));
            // The bowls, the ladle and the big bowl leave together, but only the big bowl carries
            // the callback, so group 5 is started once, after the 0.5 second exit.
            bowl.bowl->runAction(Sequence::create(Leave(bowl.bowl->getPosition() - Vec2(1000, 0)),
                                                  CallFunc::create([this] { ToolCome(5); })));
        })));
}

// --- colouring (group 5) -----------------------------------------------------------------------

void View4_ClassicCreamMaker::ColorBowlAction() {
    ColourParts& c = colours;
    const int n = c.colourBowlNumber;
    // After the fourth bowl the number becomes 5, and this check then keeps the array index in
    // range.
    if (n < 1 || n > 4) return;
    PanelEntrySound();
    Sprite* b = c.bowls[n - 1];
    if (!b) return;
    b->runAction(Sequence::create(Spawn::create(MoveTo::create(0.5f, c.workPoint), ScaleTo::create(0.5f, 1.0f)),
                                  CallFunc::create([this, n] {
                                      if (hand) hand->stopAllActions();
                                      HintHand::Show(hand, Hint::ringAt(ring, colours.bottles[n - 1]->getPosition()));
                                      // The bottle is armed only when its bowl has reached the
                                      // work point, so no drop can fall before there is a bowl
                                      // under it.
                                      DragTool::Arm(colours.bottles[n - 1]);
                                  })));
}

// Handles one bottle at a time, the one matching colourBowlNumber. A bowl takes four taps, one to
// tilt the bottle and three for drops, so the four bowls need sixteen.
bool View4_ClassicCreamMaker::tapBottle() {
    ColourParts& c = colours;
    if (c.colourBowlNumber > 4) return false;
    Sprite* bottle = c.bottles[c.colourBowlNumber - 1];
    if (!DragTool::IsArmed(bottle) || !Under(bottle, touchPoint)) return false;
    hideHint();
    // Each accepted tap disarms the bottle until its animation ends. This keeps the drops in
    // sequence however fast the player taps.
    DragTool::Disarm(bottle);
    const int colour = c.bottleColours[c.colourBowlNumber - 1];
    if (!c.bottleTilted) {
        TapSound();
        bottle->setLocalZOrder(5);
        c.bottleTilted = true;
        bottle->setTexture(Numbered("V4_Color_Bottol_%d.png", colour));
        bottle->runAction(Sequence::create(MoveTo::create(0.5f, DesignPoint(474, 433)), RotateBy::create(0.3f, -90),
                                           CallFunc::create([this, bottle] {
                                               if (hand) hand->stopAllActions();
                                               HintHand::Show(hand, Hint::ringAt(ring, bottle->getPosition()));
                                               DragTool::Arm(bottle);
                                           })));
        return true;
    }
    dropColour();
    return true;
}

void View4_ClassicCreamMaker::dropColour() {
    ColourParts& c = colours;
    const int n = c.colourBowlNumber;
    const int colour = c.bottleColours[n - 1];
    ++c.dropCount;
    Audio::getInstance()->playEffect("Drop.mp3");
    Sprite* drop = LevelFrame::AddSprite(this, Numbered("V4_Color_Drop_%d.png", colour).c_str(), DesignPoint(386, 428), 0);
    if (!drop) return;
    drop->setScale(0);
    // The count is copied at the tap, so the callback acts on the number of its own drop and not
    // on whatever the member holds later.
    const int count = c.dropCount;
    drop->runAction(Sequence::create(
        Spawn::create(MoveBy::create(0.3f, Vec2(0, -35)), ScaleTo::create(0.3f, 1.0f)), CallFunc::create([this, n, colour, count] {
            ColourParts& c = colours;
            Sprite* bottle = c.bottles[n - 1];
            // Runs on the bottle, since the drop removes itself right after this callback. The 0.5
            // second wait matches the overlay's fade after the first drop, so the second drop does
            // not cut into it.
            const auto rearm = [this, bottle] {
                bottle->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this, bottle] {
                                                       if (hand) hand->stopAllActions();
                                                       HintHand::Show(hand, Hint::ringAt(ring, bottle->getPosition()));
                                                       DragTool::Arm(bottle);
                                                   })));
            };
            char liquid[64];
            // Three drops deepen the colour. The first fades the overlay in over the plain cream,
            // the second thins it to 100 and swaps in liquid texture 1, and the third hides it and
            // shows texture 2.
            if (count == 1) {
                c.overlays[n - 1]->runAction(FadeTo::create(0.5f, 255));
                rearm();
            } else if (count == 2) {
                c.overlays[n - 1]->setOpacity(100);
                std::snprintf(liquid, sizeof liquid, "V4_Bowl_Liq_Color_%d_%d.png", colour, 1);
                c.liquids[n - 1]->setTexture(liquid);
                rearm();
            } else {
                c.overlays[n - 1]->setOpacity(0);
                std::snprintf(liquid, sizeof liquid, "V4_Bowl_Liq_Color_%d_%d.png", colour, 2);
                c.liquids[n - 1]->setTexture(liquid);
                colourBowlDone();
            }
        }),
        RemoveSelf::create()));
}

// Sends bottle and bowl home at the same time. The bottle needs 0.4 seconds and the bowl 0.5, so
// the step to the next bowl, which hangs on the bowl, comes after the bottle is back. The bottle
// is left disarmed.
void View4_ClassicCreamMaker::colourBowlDone() {
    ColourParts& c = colours;
    const int n = c.colourBowlNumber;
    successAt(DesignPoint(372, 398));
    c.bottleTilted = false;
    Sprite* bottle = c.bottles[n - 1];
    const int colour = c.bottleColours[n - 1];
    bottle->runAction(Sequence::create(RotateBy::create(0.2f, 90), MoveTo::create(0.2f, c.bottleHomes[n - 1]),
                                       CallFunc::create([bottle, colour] {
                                           bottle->setTexture(Numbered("V4_Color_Bottol_%d_2.png", colour));
                                       })));
    c.bowls[n - 1]->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.5f, c.bowlHomes[n - 1]), ScaleTo::create(0.5f, 0.55f)), CallFunc::create([this] {
            ColourParts& c = colours;
            c.dropCount = 0;
            // The old value is kept while the member moves on. After bowl 2, finished is 2 and
            // ColorBowlAction brings in bowl 3; after bowl 4 the member is 5, which closes
            // tapBottle, and group 6 starts.
            const int finished = c.colourBowlNumber++;
            if (finished == 4)
                ToolCome(6);
            else
                ColorBowlAction();
        })));
}

// --- pouring (group 6) -------------------------------------------------------------------------

bool View4_ClassicCreamMaker::pickColourBowl() {
    for (int k = 1; k <= 4; ++k) {
        Sprite* b = colours.bowls[k - 1];
        if (!DragTool::IsArmed(b) || !Under(b, touchPoint)) continue;
        // Tested after the hit, so a bowl touched during another bowl's pour is refused and keeps
        // its place and tag.
        if (busy()) return false;
        TapSound();
        colours.draggedColourBowl = k;
        hideHint();
        b->setTag(DragTool::kDraggedTag);
        colours.colourBowlDragged = true;
        return true;
    }
    return false;
}

void View4_ClassicCreamMaker::colourBowlMoved() {
    ColourParts& c = colours;
    if (!c.colourBowlDragged) return;
    const int k = c.draggedColourBowl;
    Sprite* b = c.bowls[k - 1];
    if (!DragTool::IsDragged(b)) return;
    b->setPosition(touchPoint);
    b->setLocalZOrder(5);
    // The pour starts during the drag, as soon as the bowl meets the target area; the player does
    // not have to let go.
    if (!DragTool::Meets(b, kPourRect)) return;
    pourColourBowl(k);
}

// k is the bowl and pourCount its turn. If bowl 3 is poured first, it goes to the first entry of
// kPourAt and the first plate slot is shown with the colour of bottle 3.
void View4_ClassicCreamMaker::pourColourBowl(int k) {
    ColourParts& c = colours;
    Sprite* b = c.bowls[k - 1];
    ++c.pourCount;
    // Two seconds cover the whole pour: 0.3 to tilt, 0.3 to wait, 0.3 to turn back and 0.5 to
    // leave make 1.4. If those steps grow longer, this delay must grow with them.
    background->runAction(DelayTime::create(2.0f));
    c.colourBowlDragged = false;
    b->setTag(DragTool::kIdleTag);
    DragTool::Disarm(b);
    static constexpr Vec2 kPourAt[4] = {{359, 460}, {344, 456}, {451, 447}, {464, 433}};
    const Vec2 at = DesignPoint(kPourAt[c.pourCount - 1].x, kPourAt[c.pourCount - 1].y);
    b->setPosition(at);
    // Copied for the nested callbacks, which run after this method has returned and must keep the
    // slot of this pour.
    const int slot = c.pourCount;
    b->runAction(Sequence::create(
        RotateBy::create(0.3f, -90), CallFunc::create([this, k, slot] {
            Sprite* liquid = colours.liquids[k - 1];
            liquid->runAction(Sequence::create(
                Spawn::create(JumpBy::create(0.3f, Vec2::ZERO, 20, 1), MoveBy::create(0.3f, Vec2(-100, 100))),
                CallFunc::create([this, k, slot, liquid] {
                    liquid->setVisible(false);
                    Sprite* onPlate = plateParts.colours[slot - 1];
                    // The plate sprite gets its texture before it is shown, so no wrong colour
                    // flashes up.
                    onPlate->setTexture(Numbered("V4_In_Plat_ColoLiq_%d.png", colours.bottleColours[k - 1]));
                    onPlate->setVisible(true);
                    successAt(plateParts.plate->getPosition());
                })));
        }),
        DelayTime::create(0.3f), RotateBy::create(0.3f, 90), Leave(at - Vec2(1000, 0)), CallFunc::create([this] {
            // Reads the live counter once the bowl is off screen, so only the exit of the fourth
            // bowl moves on to stirring.
            if (colours.pourCount == 4) ToolCome(7);
        })));
}

// --- stirring (group 7) ------------------------------------------------------------------------

bool View4_ClassicCreamMaker::pickPlateWhisk() {
    Sprite* whisk = plateParts.whisk;
    if (!DragTool::IsArmed(whisk) || !Under(whisk, touchPoint)) return false;
    whisk->setTexture("V4_Make_Cream_Use_Tool_7.png");
    TapSound();
    hideHint();
    whisk->setTag(DragTool::kDraggedTag);
    CallHandIndication(14);
    return true;
}

// Passes each touch point straight to the mixer and makes no tag check of its own, unlike the
// other Moved methods.
void View4_ClassicCreamMaker::plateWhiskMoved() { plateParts.stir.Drag(touchPoint); }

// --- toppings (group 8) ------------------------------------------------------------------------

bool View4_ClassicCreamMaker::pickShaker() {
    for (int k = 1; k <= 2; ++k) {
        Sprite* s = plateParts.shakers[k - 1];
        if (!DragTool::IsArmed(s) || !Under(s, touchPoint)) continue;
        // Same rule as for the colour bowls: the second shaker has to wait until the first has
        // done its work.
        if (busy()) return false;
        hideHint();
        plateParts.draggedShaker = k;
        TapSound();
        s->setTag(DragTool::kDraggedTag);
        return true;
    }
    return false;
}

void View4_ClassicCreamMaker::shakerMoved() {
    const int k = plateParts.draggedShaker;
    Sprite* s = plateParts.shakers[k - 1];
    if (!DragTool::IsDragged(s)) return;
    s->setPosition(touchPoint);
    if (!DragTool::Drop(s, kShakeRect)) return;
    shakeTopping(k);
}

void View4_ClassicCreamMaker::shakeTopping(int k) {
    Sprite* s = plateParts.shakers[k - 1];
    // Keeps the other shaker from being picked up for 2 seconds. The loop sound and the shaking
    // stop after about 1.3, so two shakes never share loopSoundId at once.
    background->runAction(DelayTime::create(2.0f));
    s->setPosition(DesignPoint(270, 489));
    s->runAction(Sequence::create(RotateBy::create(0.3f, 140), CallFunc::create([this, k, s] {
        if (Sprite* sprinkle = LevelFrame::AddSprite(this, Numbered("V4_Use_Liq_Topping_%d.png", k).c_str(),
                                                     DesignPoint(313, 436), 0)) {
            sprinkle->setScale(0);
            sprinkle->runAction(Sequence::create(
                Spawn::create(ScaleTo::create(0.2f, 0.5f), MoveTo::create(0.2f, DesignPoint(357, 347))), RemoveSelf::create()));
        }
        loopSoundId = Audio::getInstance()->playEffect("salt.mp3", true);
        // The callback stops the sound by this copy, because loopSoundId may be given to another
        // loop in the meantime.
        const unsigned shakeSound = loopSoundId;
        s->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.2f, Vec2(30, -30)), MoveBy::create(0.2f, Vec2(-30, 30)))));
        // The endless shake has no end to hang a callback on, so the one-second fade of the
        // topping sets the length of the step and stops the shaker.
        plateParts.toppings[k - 1]->runAction(Sequence::create(FadeTo::create(1.0f, 255), CallFunc::create([this, s, shakeSound] {
            successAt(DesignPoint(367, 357));
            Audio::getInstance()->stopEffect(shakeSound);
            s->stopAllActions();
            // The shaker halts wherever the shake left it. A cycle lasts 0.4 seconds, so after 1
            // second it is two and a half cycles in, about 30 right and 30 down from the start.
            // The exit is measured from that spot to avoid a jump.
            const Vec2 stopped = s->getPosition();
            s->runAction(Sequence::create(RotateBy::create(0.3f, -140), CallFunc::create(PanelEntrySound),
                                          Leave(stopped - Vec2(800, 0)), CallFunc::create([this] {
                                              // Group 9 once, after the second topping's exit.
                                              if (++plateParts.toppingsDone == 2) ToolCome(9);
                                          })));
        })));
    })));
}

// --- freezer (group 9) -------------------------------------------------------------------------

bool View4_ClassicCreamMaker::tapFreezerDoor() {
    if (!freezer.doorArmed || !kDoorRect.containsPoint(touchPoint)) return false;
    freezer.doorArmed = false;
    TapSound();
    hideHint();
    Audio::getInstance()->playEffect("fridge_Door.mp3");
    // The door slides up by animation first, and the plate is armed only in the callback, so it
    // cannot be carried in through a closed door.
    freezer.door->runAction(Sequence::create(MoveTo::create(0.5f, DesignPoint(370, 892)), CallFunc::create([this] {
                                                 CallHandIndication(17);
                                                 DragTool::Arm(plateParts.plate);
                                             })));
    return true;
}

bool View4_ClassicCreamMaker::pickPlate() {
    Sprite* p = plateParts.plate;
    if (!DragTool::IsArmed(p) || !Under(p, touchPoint)) return false;
    hideHint();
    TapSound();
    p->setTag(DragTool::kDraggedTag);
    // Sets the layer that plateMoved later builds on when it raises the door to 3, above the
    // plate.
    p->setLocalZOrder(2);
    return true;
}

void View4_ClassicCreamMaker::plateMoved() {
    Sprite* p = plateParts.plate;
    if (!DragTool::IsDragged(p)) return;
    p->setPosition(touchPoint);
    if (!DragTool::Drop(p, kFreezerRect)) return;
    // Must come before the door slides down, so that it closes in front of the plate and hides it.
    freezer.door->setLocalZOrder(3);
    p->runAction(Sequence::create(
        Spawn::create(ScaleTo::create(0.3f, 0.8f), MoveTo::create(0.3f, DesignPoint(344, 620))), CallFunc::create([] {
            Audio::getInstance()->playEffect("fridge_Door.mp3");
        }),
        CallFunc::create([this] {
            freezer.door->runAction(Sequence::create(MoveTo::create(0.5f, DesignPoint(364, 648)), CallFunc::create([this] {
                                                         CallHandIndication(18);
                                                         // The switch becomes usable only after the door has
                                                         // shut, so the machine cannot be started while it is
                                                         // open.
                                                         DragTool::Arm(freezer.switchNode);
                                                     })));
        })));
}

bool View4_ClassicCreamMaker::tapFreezerSwitch() {
    Sprite* sw = freezer.switchNode;
    if (!sw || !DragTool::IsArmed(sw)) return false;
    // The switch's box is in the body's coordinates while touchPoint is in the layer's, so the
    // point goes through world space into the body before the test.
    const Vec2 inBody = freezer.body->convertToNodeSpace(convertToWorldSpace(touchPoint));
    if (!sw->getBoundingBox().containsPoint(inBody)) return false;
    TapSound();
    hideHint();
    DragTool::Disarm(sw);
    // One method serves both taps. The first starts the machine and arms the switch again after 5
    // seconds; the second stops it and starts the ending.
    if (!freezer.freezerRunning) {
        if (snowParticle) snowParticle->resetSystem();
        loopSoundId = Audio::getInstance()->playEffect("machine.mp3", true);
        freezer.freezerRunning = true;
        sw->setTexture("V4_Freez_On.png");
        sw->runAction(Sequence::create(DelayTime::create(5.0f), CallFunc::create([this, sw] {
                                           DragTool::Arm(sw);
                                           CallHandIndication(18);
                                       })));
        return true;
    }
    if (snowParticle) snowParticle->stopSystem();
    // Relies on loopSoundId still holding the motor started by the first tap, so no other loop may
    // be stored there while the machine runs.
    Audio::getInstance()->stopEffect(loopSoundId);
    freezer.freezerRunning = false;
    sw->setTexture("V4_Freez_Off.png");
    // The switch stays disarmed from here on, so this sequence runs once. It waits 0.3 seconds,
    // opens the door in 0.5, runs finale and leaves 3 seconds for it before the scene is popped,
    // 3.8 seconds after the tap.
    freezer.door->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([] {
                                                 Audio::getInstance()->playEffect("fridge_Door.mp3");
                                             }),
                                             MoveTo::create(0.5f, DesignPoint(370, 892)), CallFunc::create([this] { finale(); }),
                                             DelayTime::create(3.0f),
                                             CallFunc::create([] { Director::getInstance()->popScene(); })));
    return true;
}

void View4_ClassicCreamMaker::finale() {
    // Lowers the door from 3 to 0, below the plate's 2, so the plate comes out in front of it.
    freezer.door->setLocalZOrder(0);
    PanelEntrySound();
    plateParts.plate->runAction(MoveTo::create(0.3f, plateParts.home));
    StepFeedback::Give({toolComplete, confetti, nullptr, nullptr}, Vec2::ZERO, true, false);
    Random_Vocal();
}
