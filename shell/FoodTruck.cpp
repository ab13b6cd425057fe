/*
 * Builds a truck from a table with one row per sprite: image, role, position, anchor and, for
 * cargo, a function that makes its idle motion. Assemble walks the table once, adds a sprite per
 * row to the layer, files the pointers by role in the output struct and starts the cargo moving.
 * StartTyres and StopTyres then act on the tyres collected there, so they do nothing before
 * Assemble has run. ImageList reads the same tables, which keeps its names in step with what
 * Assemble creates. The struct holds plain pointers, usable only while the sprites live.
 */
#include "shell/FoodTruck.h"

#include <array>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

// Decides where Assemble files a sprite. Shadow and CabinFront sprites are only drawn, so they
// appear in `sprites` and in no other list.
enum class Part { Shadow, Tyre, Cabin, CabinFront, Cargo };

constexpr Vec2 kMiddle{0.5f, 0.5f};

// The cargo's idle motion: one round, repeated for ever.
using CargoMotion = ActionInterval* (*)();

// The motion is a function, not a ready action: each sprite gets a fresh one, and FitScale() is
// read when the truck is built, not when the tables are initialised. Rows that omit the last two
// fields are centred and still.
struct TruckSprite {
    const char* image;
    Part part;
    Vec2 position;  // truck-layer space
    Vec2 anchor = kMiddle;
    CargoMotion motion = nullptr;
};

// Scales given as separate x and y factors follow the design's own axis factors.
ActionInterval* In(ActionInterval* a) { return EaseBackIn::create(a); }
// Back easing overshoots: a return from 1.1 to 1 dips a little below 1 before it settles.
ActionInterval* Out(ActionInterval* a) { return EaseBackOut::create(a); }

// The zero offset lands the sprite where it took off, so endless repeats do not drift.
ActionInterval* HighHop() { return JumpBy::create(5, Vec2::ZERO, 20, 1); }
ActionInterval* LowHop() { return JumpBy::create(3, Vec2::ZERO, 10, 1); }
// Rests 2 seconds, then grows and shrinks for half a second each, a round of 3 seconds. ScaleTo
// takes absolute factors, so FitScale() must be multiplied in here.
ActionInterval* Pop() {
    return Sequence::create(DelayTime::create(2), In(ScaleTo::create(0.5f, 1.1f * FitScale())),
                            ScaleTo::create(0.5f, FitScale()));
}
// Ends at factors 1 and 1, where the next round begins; a round takes 1 + 1 + 0.8 = 2.8 seconds.
ActionInterval* Stretch() {
    return Sequence::create(DelayTime::create(1), In(ScaleXY(1, 1, 1.1f)), Out(ScaleXY(0.8f, 1, 1)));
}
ActionInterval* WiggleAndStretch() {
    auto* wiggle = Sequence::create(RotateBy::create(0.2f, -10), RotateBy::create(0.2f, 10));
    return Sequence::create(Repeat::create(wiggle, 4), In(ScaleXY(1, 1, 1.1f)), Out(ScaleXY(0.8f, 1, 1)),
                            DelayTime::create(2));
}
ActionInterval* StretchThenWiden() {
    return Sequence::create(DelayTime::create(1), In(ScaleXY(1, 1, 1.05f)), Out(ScaleXY(0.8f, 1, 1)),
                            In(ScaleXY(0.5f, 1.1f, 1)), Out(ScaleXY(0.5f, 1, 1)));
}
ActionInterval* StretchTwice() {
    return Sequence::create(DelayTime::create(1.5f), In(ScaleXY(1, 1, 1.05f)), Out(ScaleXY(0.8f, 1, 1)),
                            In(ScaleXY(0.3f, 1, 1.05f)), Out(ScaleXY(0.3f, 1, 1)));
}
// The shiver lasts 0.6 seconds and runs twice, so a round takes 1.5 + 1.8 + 1.2 = 4.5 seconds.
ActionInterval* StretchAndShiver() {
    auto* shiver = Sequence::create(In(ScaleXY(0.3f, 1, 1.05f)), Out(ScaleXY(0.3f, 1, 1)));
    return Sequence::create(DelayTime::create(1.5f), In(ScaleXY(1, 1, 1.1f)), Out(ScaleXY(0.8f, 1, 1)),
                            Repeat::create(shiver, 2));
}

// With the anchor on the bottom edge, a stretched cargo grows upwards and its base stays put.
constexpr Vec2 kBottomMiddle{0.5f, 0};

// Shadows stand under their tyres; rows are in drawing order (later rows draw over earlier ones).
const std::vector<TruckSprite> kTruck1 = {
    {"Ls_Lvl_1_Tyre_1_Shadow.png", Part::Shadow, {277, 170}},
    {"Ls_Lvl_1_Tyre_1_Shadow.png", Part::Shadow, {231, 117}},
    {"Ls_Lvl_1_Tyre_2_Shadow.png", Part::Shadow, {552, 143}},
    {"Ls_Lvl_1_Tyre_1.png", Part::Tyre, {277, 278}},
    {"Ls_Lvl_1_Tyre_2.png", Part::Tyre, {557, 191}},
    {"LS_Lvl_1_Cabin_Back.png", Part::Cabin, {379, 452}},
    {"LS_Lvl_1_Candy_1.png", Part::Cargo, {328, 640}, {0.2f, 0.2f}, HighHop},
    {"LS_Lvl_1_Candy_2.png", Part::Cargo, {453, 398}, kBottomMiddle, Pop},
    {"LS_Lvl_1_Candy_3.png", Part::Cargo, {279, 424}, {0.2f, 0.2f}, LowHop},
    {"LS_Lvl_1_Cabin_Front.png", Part::CabinFront, {379, 452}},
    {"Ls_Lvl_1_Tyre_1.png", Part::Tyre, {242, 232}},
};
// The tyre listed before the cabin is drawn behind it, the two listed last in front. Each tyre
// sits 48 above its shadow, as 185 over 137; move both together.
const std::vector<TruckSprite> kTruck2 = {
    {"Ls_Lvl_2_Tyre_Shadow.png", Part::Shadow, {560, 137}},
    {"Ls_Lvl_2_Tyre_Shadow.png", Part::Shadow, {223, 90}},
    {"Ls_Lvl_2_Tyre_Shadow.png", Part::Shadow, {530, 90}},
    {"Ls_Lvl_2_Tyre.png", Part::Tyre, {560, 185}},
    {"LS_Lvl_2_Cabin_Back.png", Part::Cabin, {325, 422}},
    {"Ls_Lvl_2_Candy.png", Part::Cargo, {397, 375}, kBottomMiddle, Stretch},
    {"Ls_Lvl_2_Tyre.png", Part::Tyre, {223, 138}},
    {"Ls_Lvl_2_Tyre.png", Part::Tyre, {530, 138}},
};
// The cargo's anchor is also its pivot: it wiggles about a point on its bottom edge, 30% from the
// left.
const std::vector<TruckSprite> kTruck3 = {
    {"Ls_Lvl_3_Tyre_1_Shadow.png", Part::Shadow, {208, 93}},
    {"Ls_Lvl_3_Tyre_1_Shadow.png", Part::Shadow, {490, 106}},
    {"LS_Lvl_3_Cabin_Back.png", Part::Cabin, {422, 441}},
    {"LS_Lvl_3_Candy.png", Part::Cargo, {296, 410}, {0.3f, 0}, WiggleAndStretch},
    {"Ls_Lvl_3_Tyre_2.png", Part::Tyre, {208, 141}},
    {"Ls_Lvl_3_Tyre_1.png", Part::Tyre, {490, 154}},
};
const std::vector<TruckSprite> kTruck4 = {
    {"LS_Lvl_4_Tyre_Shadow.png", Part::Shadow, {182, 196}},
    {"LS_Lvl_4_Tyre_Shadow.png", Part::Shadow, {565, 195}},
    {"LS_Lvl_4_Tyre_Shadow.png", Part::Shadow, {209, 155}},
    {"LS_Lvl_4_Tyre_Shadow.png", Part::Shadow, {539, 153}},
    {"LS_Lvl_4_Tyre.png", Part::Tyre, {182, 236}},
    {"LS_Lvl_4_Tyre.png", Part::Tyre, {565, 235}},
    {"LS_Lvl_4_Cabin_Back.png", Part::Cabin, {389, 308}},
    {"LS_Lvl_4_Ice_Cone.png", Part::Cargo, {369, 447}, kBottomMiddle, Stretch},
    {"LS_Lvl_4_Tyre.png", Part::Tyre, {209, 195}},
    {"LS_Lvl_4_Tyre.png", Part::Tyre, {539, 193}},
};
// The second pair of shadows follows the cabin and cargo, so these two are drawn over them, unlike
// the first.
const std::vector<TruckSprite> kTruck5 = {
    {"LS_Lvl_5_Tyre_Shadow.png", Part::Shadow, {554, 254}},
    {"LS_Lvl_5_Tyre.png", Part::Tyre, {554, 299}},
    {"LS_Lvl_5_Cabin_Back.png", Part::Cabin, {364, 453}},
    {"LS_Lvl_5_Fish_Cone.png", Part::Cargo, {382, 456}, kBottomMiddle, Stretch},
    {"LS_Lvl_5_Tyre_Shadow.png", Part::Shadow, {227, 163}},
    {"LS_Lvl_5_Tyre_Shadow.png", Part::Shadow, {535, 163}},
    {"LS_Lvl_5_Tyre.png", Part::Tyre, {227, 208}},
    {"LS_Lvl_5_Tyre.png", Part::Tyre, {535, 208}},
};
// kMiddle is written out because the motion comes after it in the row; this cargo grows from its
// centre in both directions.
const std::vector<TruckSprite> kTruck6 = {
    {"LS_Lvl_6_Tyre_Shadow.png", Part::Shadow, {511, 206}},
    {"LS_Lvl_6_Tyre_Shadow.png", Part::Shadow, {249, 209}},
    {"LS_Lvl_6_Tyre_Shadow.png", Part::Shadow, {377, 147}},
    {"LS_Lvl_6_Tyre.png", Part::Tyre, {511, 251}},
    {"LS_Lvl_6_Tyre.png", Part::Tyre, {249, 254}},
    {"LS_Lvl_6_Cabin_Back.png", Part::Cabin, {384, 480}},
    {"LS_Lvl_6_Ice_Cream.png", Part::Cargo, {384, 562}, kMiddle, StretchThenWiden},
    {"LS_Lvl_6_Tyre.png", Part::Tyre, {377, 192}},
};
const std::vector<TruckSprite> kTruck7 = {
    {"LS_Lvl_7_Tyre_Shadow.png", Part::Shadow, {204, 183}},
    {"LS_Lvl_7_Tyre_Shadow.png", Part::Shadow, {380, 181}},
    {"LS_Lvl_7_Tyre_Shadow.png", Part::Shadow, {548, 180}},
    {"LS_Lvl_7_Tyre_Shadow.png", Part::Shadow, {196, 146}},
    {"LS_Lvl_7_Tyre_Shadow.png", Part::Shadow, {376, 146}},
    {"LS_Lvl_7_Tyre_Shadow.png", Part::Shadow, {553, 146}},
    {"LS_Lvl_7_Tyre.png", Part::Tyre, {204, 223}},
    {"LS_Lvl_7_Tyre.png", Part::Tyre, {380, 221}},
    {"LS_Lvl_7_Tyre.png", Part::Tyre, {548, 220}},
    {"LS_Lvl_7_Cabin.png", Part::Cabin, {369, 440}},
    {"LS_Lvl_7_Cone.png", Part::Cargo, {363, 391}, kBottomMiddle, StretchTwice},
    {"LS_Lvl_7_Tyre.png", Part::Tyre, {196, 186}},
    {"LS_Lvl_7_Tyre.png", Part::Tyre, {376, 186}},
    {"LS_Lvl_7_Tyre.png", Part::Tyre, {553, 186}},
};
// The cabin front comes last and covers the cargo and the front tyres where they overlap. It
// shares the cabin back's position, {374, 419}, so the two images stay aligned.
const std::vector<TruckSprite> kTruck8 = {
    {"Ls_Lvl_8_Tyre_2_Shadow.png", Part::Shadow, {243, 156}},
    {"Ls_Lvl_8_Tyre_2_Shadow.png", Part::Shadow, {495, 160}},
    {"Ls_Lvl_8_Tyre_2_Shadow.png", Part::Shadow, {214, 129}},
    {"Ls_Lvl_8_Tyre_2_Shadow.png", Part::Shadow, {371, 129}},
    {"Ls_Lvl_8_Tyre_2_Shadow.png", Part::Shadow, {530, 129}},
    {"Ls_Lvl_8_Tyre_1.png", Part::Tyre, {243, 196}},
    {"Ls_Lvl_8_Tyre_1.png", Part::Tyre, {495, 200}},
    {"LS_Lvl_8_Cabin_Back.png", Part::Cabin, {374, 419}},
    {"LS_Lvl_8_Icecream.png", Part::Cargo, {374, 304}, kBottomMiddle, StretchAndShiver},
    {"Ls_Lvl_8_Tyre_1.png", Part::Tyre, {214, 169}},
    {"Ls_Lvl_8_Tyre_1.png", Part::Tyre, {371, 169}},
    {"Ls_Lvl_8_Tyre_1.png", Part::Tyre, {530, 169}},
    {"LS_Lvl_8_Cabin_Front.png", Part::CabinFront, {374, 419}},
};

// Order is the truck number: truck n is entry n - 1. Raising kCount without adding a table would
// leave a null entry, which ImageList dereferences.
const std::array<const std::vector<TruckSprite>*, FoodTruck::kCount> kTrucks = {
    &kTruck1, &kTruck2, &kTruck3, &kTruck4, &kTruck5, &kTruck6, &kTruck7, &kTruck8,
};

const std::vector<TruckSprite>* TableOf(int truck) {
    if (truck < 1 || truck > FoodTruck::kCount) return nullptr;
    return kTrucks[static_cast<std::size_t>(truck - 1)];
}

}  // namespace

const std::vector<std::string>& FoodTruck::ImageList(int truck) {
    // Built for all trucks on the first call, so returned references stay valid until exit. That
    // call must come after this file's tables are initialised, not from another file's static
    // initialiser. Names repeat as the rows do: truck 1 lists Ls_Lvl_1_Tyre_1.png twice.
    static const std::array<std::vector<std::string>, kCount> lists = [] {
        std::array<std::vector<std::string>, kCount> out;
        for (int n = 1; n <= kCount; ++n)
            for (const TruckSprite& row : *TableOf(n)) out[static_cast<std::size_t>(n - 1)].push_back(row.image);
        return out;
    }();
    static const std::vector<std::string> none;
    if (truck < 1 || truck > kCount) return none;
    return lists[static_cast<std::size_t>(truck - 1)];
}

void FoodTruck::StartTyres(float degrees) const {
    for (Sprite* tyre : tyres) {
        // Ends every action on the tyre, not only an earlier turn.
        tyre->stopAllActions();
        tyre->runAction(RepeatForever::create(RotateBy::create(1, degrees)));
    }
}

void FoodTruck::StopTyres() const {
    for (Sprite* tyre : tyres) tyre->stopAllActions();
}

// A refused number or layer leaves `out` untouched. If a sprite cannot be created midway, those
// already added stay on the layer and in `out`.
bool FoodTruck::Assemble(int truck, Node* layer, FoodTruck& out) {
    const std::vector<TruckSprite>* table = TableOf(truck);
    if (!table || !layer) {
        log("FoodTruck: cannot build truck %d%s", truck, layer ? "" : " (no layer)");
        return false;
    }
    // Without this reset, a reused struct would keep the previous truck's pointers and StartTyres
    // would turn those tyres too.
    out = FoodTruck{};
    out.number = truck;
    for (const TruckSprite& row : *table) {
        Sprite* sprite = Sprite::create(row.image);
        if (!sprite) {
            log("FoodTruck: out of memory building truck %d", truck);
            return false;
        }
        // With one z for all rows, the order of adding alone decides what covers what.
        layer->addChild(sprite, 0);
        sprite->setAnchorPoint(row.anchor);
        sprite->setPosition(row.position);
        out.sprites.push_back(sprite);
        switch (row.part) {
            case Part::Tyre: out.tyres.push_back(sprite); break;
            case Part::Cabin: out.cabin = sprite; break;
            case Part::Cargo:
                out.cargo.push_back(sprite);
                if (row.motion) sprite->runAction(RepeatForever::create(row.motion()));
                break;
            case Part::Shadow:
            case Part::CabinFront: break;
        }
    }
    return true;
}
