#pragma once

#include <functional>
#include <vector>

#include "common/DecorationCanvas.h"
#include "engine/base/Types.h"

namespace engine {
class Layer;
class Node;
class ParticleSystemQuad;
class ScrollView;
class Sprite;
}  // namespace engine

// Where a level's tabbed decoration panel differs. The defaults are the cone scene's.
struct TabbedPanelLayout {
    int tabs = 5;  // levels 5, 7, 8: 3; level 6: 4
    int itemsPerTab = 12;
    const char* back = "V4_Corn_Decoration_Panel_2.png";
    engine::Vec2 backPosition{395, 236};
    const char* front = "V4_Corn_Decoration_Panel_1.png";
    engine::Vec2 frontPosition{396, 235};
    const char* tabImage = "V4_Corn_Decoration_Panel_Item_%d.png";
    float tabX = 183, tabPitch = 105, tabY = 313;
    const char* thumbnail = "V4_Corn_Deco_Pnl_Itm_%d_%d.png";     // tab, item
    const char* usePicture = "V4_Corn_Deco_Use_Itm_%d_%d.png";    // tab, item
    engine::Vec2 viewPosition{10, 10};
    float viewWidth = 536, contentWidth = 1200;
    float itemX = 50, itemPitch = 100;
    float firstIntroSeconds = 2;
    // The tab whose items pour (the cone's sauce, level 6's topping) instead of being placed;
    // 0 for none.
    int pourTab = 5;
    // Level 6: the pour tab shows the picture of tab 5, and its items take these pictures
    // (item) each time it is chosen. 0 and nullptr: its own.
    int pourTabPicture = 0;
    const char* pourThumbnail = nullptr;
    engine::Rect placement{275, 547, 225, 200};
    int placedZ = 10;
    // The item tap is tested in the front panel's space (the cone scene, level 6) or in the
    // back's (levels 5, 7, 8).
    bool itemTestInBack = false;
    // Level 6: an item still squashing is not picked, and a pick holds the busy guard 0.4 s.
    bool pickNeedsIdleItem = false;
    float pickGuardSeconds = 0;
    int itemHint = 1;
    int eatHint = 1;
};

// The level's side of the panel: its hints, feedback and dish.
struct TabbedPanelHooks {
    std::function<void(int n)> showHint;
    // Hides the hint where a placement or a bite does (inline or HideIndication).
    std::function<void()> hideHint;
    // The done press's own feedback (the cone scene: dish squash and sparkle; later levels:
    // success at (381, 483)).
    std::function<void()> donePressed;
    // A pick of the pour tab: item j, with the touch in the scroll view's space (the pour
    // starts from there). The done button is already shown.
    std::function<void(int item, engine::Vec2 inView)> pour;
    // The dish that TapEatVisit draws, before the placed items.
    std::function<std::vector<engine::Node*>()> dish;
    // Drawn over the placed items (level 6's box front covers what overlaps it); may be empty.
    std::function<std::vector<engine::Node*>()> dishOverItems;
    // A bite's extra (the cone scene squashes its dish); may be empty.
    std::function<void()> bitten;
    // The second done press: the level end.
    std::function<void()> finish;
};

// The tabbed panel of toppings with its done button, placements, eat mode and bites. Items are
// tagged 1000 * tab + item; placed items 4000 + n on the placement parent, which also holds the
// canvas (it owns it: the panel keeps no reference of its own).
class TabbedDecorationPanel {
public:
    // Builds the done button on `level`, the panel on `panelLayer`, the items and the canvas on
    // `placeParent`. With `startBelow` the panel layer waits at (0, -800) for Raise; otherwise
    // the first scroll intro starts on `busyGuard` at once. False (logged) when the panel
    // cannot be made.
    bool Build(engine::Layer* level, engine::Node* panelLayer, engine::Node* placeParent, engine::Node* busyGuard,
               const TabbedPanelLayout& layout, TabbedPanelHooks hooks, bool startBelow = false);
    // The entry from below: after `delay`, "Panel Entry.mp3" and the layer rises by 800 in 0.5 s;
    // the first scroll intro begins after the same delay.
    void Raise(float delay);
    // For a level that brings the panel layer in itself: the far end at once, then the first
    // scroll intro on the busy guard.
    void StartIntro();

    // Touch began, in the level layer's space: the done press, the bite, the tabs, the
    // placement, in that order. True when something took the touch.
    bool TouchBegan(engine::Vec2 point);
    // Touch ended: the item pick (a tap under 10 points, inside the view, the guard idle).
    bool TouchEnded(engine::Vec2 began, engine::Vec2 ended);

    void SwitchTab(int tab);
    void TapEatVisit();

    [[nodiscard]] int CurrentTab() const { return currentTab_; }
    [[nodiscard]] bool ItemPicked() const { return itemPicked_; }
    [[nodiscard]] int PickedItem() const { return pickedItem_; }
    [[nodiscard]] int PlacedCount() const { return placedCount_; }
    [[nodiscard]] bool EatMode() const { return eatMode_; }
    [[nodiscard]] bool& EatModeFlag() { return eatMode_; }
    [[nodiscard]] int DoneCount() const { return decoNextCount_; }
    [[nodiscard]] engine::Sprite* DoneButton() const { return doneButton_; }
    [[nodiscard]] engine::Sprite* Tab(int tab) const;
    [[nodiscard]] engine::Sprite* Item(int tab, int item) const;
    [[nodiscard]] engine::Sprite* Back() const { return back_; }
    [[nodiscard]] engine::Sprite* Front() const { return front_; }
    [[nodiscard]] engine::ScrollView* View() const { return view_; }
    [[nodiscard]] engine::RenderTexture* Canvas() const { return canvas_.Canvas(); }
    [[nodiscard]] engine::Node* PanelLayer() const { return panelLayer_; }

private:
    [[nodiscard]] bool busy() const;
    bool pressDone(engine::Vec2 point);
    void bite(engine::Vec2 point);
    bool tapTab(engine::Vec2 point);
    bool place(engine::Vec2 point);

    TabbedPanelLayout layout_;
    TabbedPanelHooks hooks_;
    engine::Layer* level_ = nullptr;
    engine::Node* panelLayer_ = nullptr;
    engine::Node* placeParent_ = nullptr;
    engine::Node* busyGuard_ = nullptr;
    engine::Sprite* doneButton_ = nullptr;
    engine::Sprite* back_ = nullptr;
    engine::Sprite* front_ = nullptr;
    engine::ScrollView* view_ = nullptr;
    std::vector<engine::Sprite*> tabs_;
    std::vector<engine::Sprite*> items_;  // tab-major
    DecorationCanvas canvas_;
    int currentTab_ = 1;
    int decoNextCount_ = 1;
    bool itemPicked_ = false;
    int pickedItem_ = 0;
    int placedCount_ = 0;
    bool eatMode_ = false;
    // Set by the first done press: the panel is leaving, so no tab, item or placement counts.
    bool closing_ = false;
};
