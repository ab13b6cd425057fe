#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ScrollView;
class Sprite;
}  // namespace engine

// Where a level's paged decoration panel differs: its pictures, rows and slots.
struct PanelLayout {
    const char* board = "V1_CandyDecoration_Penal.png";
    engine::Vec2 boardPosition{385, 242};  // design point
    engine::Vec2 viewPosition{88, 10};     // on the board, lower-left corner
    float viewWidth = 583;
    float contentWidth = 2300;
    int rows = 6;
    int itemsPerRow = 15;
    float itemPitch = 150;
    // printf patterns with the row, then the item number
    const char* thumbnail = "CandyDeco_thumb_itm_%d_%d.png";
    const char* thumbnailBack = "V1_CandyDeco_ThumbBG.png";
    float slideSeconds = 2;
    // Only the first ten items of a row take part in the running-item check of a tap.
    int runningCheckItems = 10;
};

// One horizontal scroll view on a board that shows one row of decoration items at a time; the
// level's phase next button turns to the next row. Items are tagged 1000 * row + item.
class PagedDecorationPanel {
public:
    // Builds the board on `panelLayer`, the scroll view and every item (the first row at scale
    // 1, the others at 0), then starts the scroll intro on `busyGuard`. False (logged) when the
    // board or the scroll view cannot be made.
    bool Build(engine::Node* panelLayer, engine::Node* busyGuard, const PanelLayout& layout = {});

    // Shows `row`: every item to scale 0 at once; the guard runs a delay of 0.5 s, then the
    // row's items pop in to the fit scale while the view jumps to its far end, then the slide.
    void TurnPage(int row);

    // The tap on an item (touch-ended), `began` and `ended` in the level layer's space: a tap
    // (under 10 points), ending inside the view, while the guard is idle and `row` is one of
    // the panel's rows, on an item of `row`. Then the first of the row's first ten items that
    // runs exactly one action is stopped and set to opacity 255. The item number, or 0.
    int TapItem(const engine::Node* level, engine::Vec2 began, engine::Vec2 ended, int row);

    [[nodiscard]] engine::Sprite* Item(int row, int item) const;
    [[nodiscard]] engine::Sprite* Board() const { return board_; }
    [[nodiscard]] engine::ScrollView* View() const { return view_; }
    [[nodiscard]] const PanelLayout& Layout() const { return layout_; }
    // A point of the level layer in the scroll view's own space.
    [[nodiscard]] engine::Vec2 PointInView(const engine::Node* level, engine::Vec2 layerPoint) const;

    // The squash of a tapped item: (1.1 fx, 0.9 fy), (0.9 fx, 1.1 fy), then the fit scale, each in
    // `step` seconds (0.12 for an item, 0.1 for the candy when a topping lands).
    // `then` (may be empty) runs once the squash is over (level 2's tapped fruit flies a piece).
    static void PickSquash(engine::Node* node, float step = 0.12f, std::function<void()> then = {});

    // A topping flies from `from` into `slot` (together: move to the slot and scale to 1, in 0.3 s),
    // calls `arrived` with itself, then removes itself. It flies on `level` at z 50.
    static engine::Sprite* FlyTopping(engine::Node* level, const std::string& image, engine::Vec2 from,
                                      const engine::Node* slot, std::function<void(engine::Sprite*)> arrived);
    // The same flight to a fixed point (level 2's stick decorations fly to one place).
    static engine::Sprite* FlyTopping(engine::Node* level, const std::string& image, engine::Vec2 from,
                                      engine::Vec2 to, std::function<void(engine::Sprite*)> arrived);
    // A sprinkle at `point` on `level` (z 50), tagged: scale 0, then together moves down 20 and
    // scales to 0.5 in 0.5 s.
    static engine::Sprite* PlaceSprinkle(engine::Node* level, const std::string& image, engine::Vec2 point, int tag);

private:
    [[nodiscard]] bool rowValid(int row) const { return row >= 1 && row <= layout_.rows; }

    PanelLayout layout_;
    engine::Node* busyGuard_ = nullptr;
    engine::Sprite* board_ = nullptr;
    engine::ScrollView* view_ = nullptr;
    std::vector<engine::Sprite*> items_;  // row-major, rows x itemsPerRow
};
