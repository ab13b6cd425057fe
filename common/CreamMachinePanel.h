#pragma once

#include <array>
#include <functional>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ScrollView;
class Sprite;
}  // namespace engine

// Six soft-serve machines side by side in a horizontal scroll view on a panel that comes down
// over the dish. Only the machine standing in the middle of the screen can be chosen; its
// switch turns on, its cream runs and the level's cream node takes the flavour and fades in.
// Another machine can be chosen after a fill and refills the dish.
struct CreamMachineLayout {
    engine::Vec2 start{384, 1636};  // the panel waits above the screen
    const char* panelImage = "V5_Cone_Machine_penal.png";
    const char* machineImage = "V5_Cone_Machine_%d.png";
    const char* liquidImage = "V5_Cone_Machine_Liq_%d.png";
    const char* switchOff = "V5_Cone_Machine_Off.png";
    const char* switchOn = "V5_Cone_Machine_On.png";
    // printf pattern of the cream on the dish, with the machine's number.
    const char* creamImage = "V5_Cone_Use_Cream_%d.png";
    engine::Vec2 feedbackPoint{390, 182};
    float fadeSeconds = 1;
    float runSeconds = 3;  // the machine runs on after the cream has appeared
    float introSeconds = 2;
    // The machines hang below the panel and their cream streams further down, onto the dish
    // that the level lays out after the panel: one step up keeps the stream in sight over it.
    int z = 1;
};

class CreamMachinePanel {
public:
    static constexpr int kMachines = 6;
    static constexpr int kSwitchTagBase = 2000;
    static constexpr float kFirstMachineX = 430;
    static constexpr float kMachineGap = 30;
    // The tap's x in the layer: the middle of the screen.
    static constexpr float kWindowLeft = 300;
    static constexpr float kWindowRight = 450;

    // What a fill's end asks of the level: its feedback at the layout's point, the next button.
    std::function<void(engine::Vec2 feedbackPoint)> filled;

    // The panel on `level` at the layout's start, its scroll view with the far end on show and
    // touch off, then machine, liquid and switch for each machine in turn. False (logged) when
    // the panel or the view cannot be made.
    bool Build(engine::Node* level, engine::Node* busyGuard, const CreamMachineLayout& layout = {});
    // The machines take taps; the busy guard runs the scroll intro meanwhile.
    void Enter();
    // The machines are done with: taps are ignored and the row cannot be scrolled.
    void Leave();

    // A tap (touch-ended; points in `level`'s space). The machine tapped, or 0 when the tap
    // chose nothing: inactive, moved, outside the view, busy guard running, no switch hit, out
    // of the middle window, or the machine chosen last. A choice during a fill is recorded but
    // starts nothing. `cream` is the level's cream node.
    int Tap(const engine::Node* level, engine::Vec2 began, engine::Vec2 ended, engine::Sprite* cream);

    // The next button counts only while no fill runs on the cream.
    [[nodiscard]] static bool NextPressable(const engine::Sprite* next, engine::Vec2 touchPoint,
                                            const engine::Node* cream);

    [[nodiscard]] bool machinesActive() const { return machinesActive_; }
    [[nodiscard]] bool creamFilling() const { return creamFilling_; }
    [[nodiscard]] int currentMachine() const { return currentMachine_; }
    [[nodiscard]] engine::Sprite* Panel() const { return panel_; }
    [[nodiscard]] engine::ScrollView* Scroll() const { return scroll_; }
    [[nodiscard]] engine::Sprite* Machine(int k) const { return valid(k) ? machines_[k - 1] : nullptr; }
    [[nodiscard]] engine::Sprite* Liquid(int k) const { return valid(k) ? liquids_[k - 1] : nullptr; }
    [[nodiscard]] engine::Sprite* Switch(int k) const { return valid(k) ? switches_[k - 1] : nullptr; }
    // The content offset that puts machine k's middle at the screen's x.
    [[nodiscard]] engine::Vec2 OffsetShowing(int k, float screenX) const;

private:
    [[nodiscard]] static bool valid(int k) { return k >= 1 && k <= kMachines; }
    void startFill(int k, engine::Sprite* cream);

    CreamMachineLayout layout_;
    engine::Node* busyGuard_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    engine::ScrollView* scroll_ = nullptr;
    std::array<engine::Sprite*, kMachines> machines_{};
    std::array<engine::Sprite*, kMachines> liquids_{};
    std::array<engine::Sprite*, kMachines> switches_{};
    bool machinesActive_ = false;
    bool creamFilling_ = false;
    int currentMachine_ = 0;
};
