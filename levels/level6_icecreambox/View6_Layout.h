#pragma once

#include "engine/base/Types.h"

// Places of level 6 that more than one step uses, in design points (the design factors are 1).
namespace View6Layout {

// Panel tools 1..6: sugar pack, butter tub, milk bottle, cream bowl, beater, whisk. The sugar
// pack and the milk bottle share a home; they are never armed together.
inline constexpr engine::Vec2 kToolHomes[6] = {{223, 585}, {573, 569}, {224, 584}, {568, 537}, {189, 572}, {590, 521}};
// Every panel tool waits this far right of its home until its group enters.
inline constexpr float kPanelToolWait = 1000;

inline constexpr engine::Vec2 kBowlHome{384, 363};
inline constexpr engine::Vec2 kButterSpoonHome{594, 682};
inline constexpr engine::Vec2 kCreamSpoonHome{600, 617};

inline constexpr engine::Vec2 kMachineToolHomes[5] = {{546, 293}, {645, 359}, {120, 343}, {104, 531}, {638, 547}};
inline constexpr engine::Vec2 kSmallBowlHome{633, 542};
inline constexpr engine::Vec2 kPlateHome{643, 491};
inline constexpr engine::Vec2 kCupHomes[3] = {{645, 514}, {607, 495}, {679, 495}};
inline constexpr engine::Vec2 kPouringCupPlace{354, 774};
inline constexpr engine::Vec2 kMachineBody{388, 512};

inline constexpr engine::Vec2 kBoxPlace{386, 459};
inline constexpr engine::Vec2 kSpatulaHome{692, 789};

// Drop rectangles, raw numbers in the level layer's space.
inline constexpr engine::Rect kPourDrop{342, 340, 80, 38};   // sugar pack, milk bottle
inline constexpr engine::Rect kSpoonDrop{373, 404, 80, 50};  // butter and cream spoons
inline constexpr engine::Rect kMixRect{261, 333, 230, 80};   // tested with the probe
inline constexpr engine::Rect kSmallBowlDrop{322, 668, 80, 30};
inline constexpr engine::Rect kCupDrop{321, 665, 80, 30};
inline constexpr engine::Rect kPlacement{246, 457, 270, 120};
inline constexpr engine::Rect kBoxRow{0, 430, 768, 300};

}  // namespace View6Layout
