#pragma once

#include "engine/base/Types.h"

// Level 7's tables: the bowl layers, the petals with their spoon spots, the flavour tubs.
namespace View7Layout {

struct BowlLayerRow {
    const char* image;
    engine::Vec2 at;  // in the bowl's space
    float scale = 1;
    engine::Vec2 anchor{0.5f, 0.5f};
};
// Layer n is row n - 1; `nextBowlLayer` counts 6 to 9 over the butter slices.
inline constexpr BowlLayerRow kBowlLayers[10] = {
    {"V4_make_Cream_Sugar.png", {232, 138}},
    {"V4_make_Cream_Ggg_Layer.png", {140, 134}},
    {"V4_make_Cream_Ggg_Layer.png", {188, 143}},
    {"V5_BowlFlour_1.png", {184, 120}},  // the flour, later the mixture
    {"V5_Bowl_Water.png", {184, 0}, 0, {0.5f, 0}},
    {"V4_make_Cream_Butter.png", {226, 114}},
    {"V4_make_Cream_Butter.png", {199, 115}},
    {"V4_make_Cream_Butter.png", {166, 110}},
    {"V4_make_Cream_Butter.png", {135, 121}},
    {"V4_make_Cream_Salt.png", {281, 153}},
};
inline constexpr int kFlourLayer = 4;

inline constexpr const char* kJarParts[3] = {"V4_Make_Cream_Panel_Tool_2_1.png", "V4_Make_Cream_Panel_Tool_2_2.png",
                                             "V4_Make_Cream_Panel_Tool_2_3.png"};
inline constexpr const char* kSliceImages[4] = {"V4_UsePaneer_Slice_1.png", "V4_UsePaneer_Slice_2.png",
                                                "V4_UsePaneer_Slice_3.png", "V4_UsePaneer_Slice_4.png"};

// The beater's whirring frames run under this tag, so that stopping them leaves its other
// actions (the pick squash) alone.
inline constexpr int kBeaterFramesTag = 0x7b1;

struct PetalRow {
    engine::Vec2 at;        // in the rose layer
    engine::Vec2 spoonSpot;  // where the spoon is put when its cream lands on the petal
};
inline constexpr PetalRow kPetalRows[9] = {
    {{361, 314}, {429, 395}}, {{344, 305}, {402, 328}}, {{344, 374}, {441, 448}},
    {{441, 336}, {540, 383}}, {{369, 242}, {436, 272}}, {{241, 305}, {290, 342}},
    {{293, 440}, {330, 490}}, {{440, 391}, {526, 476}}, {{465, 282}, {549, 313}},
};

// Tub k is row k - 1, in the shelf's content.
inline constexpr engine::Vec2 kTubs[6] = {{92, 203}, {272, 203}, {452, 203}, {631, 203}, {811, 203}, {992, 203}};
inline constexpr engine::Vec2 kShelfBoxes[2] = {{914, 178}, {920, 162}};

inline constexpr engine::Vec2 kSpoonHome{652, 409};
inline constexpr engine::Vec2 kFormerRest{527, 488};
inline constexpr engine::Vec2 kJugRest{590, 692};
inline constexpr engine::Vec2 kJugMissPoint{598, 692};

}  // namespace View7Layout
