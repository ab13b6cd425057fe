#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace engine {

class Action;
class Node;

// Runs every action of every target once a frame. Safe against actions and targets being
// added, stopped or removed from inside an action's own callback. Targets are stepped in the
// order they got their first action (a target whose actions all ended starts again at the end);
// the overlay's home button relies on this to step before anything the level starts.
class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    [[nodiscard]] Action* getActionByTag(int tag, const Node* target) const;
    [[nodiscard]] std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    [[nodiscard]] std::vector<Action*> getActionsOfTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    void removeAllActions();

private:
    struct Entry {
        Node* target = nullptr;  // retained while it has actions
        std::vector<Action*> actions;  // retained; nullptr marks a removed slot
        bool paused = false;
        uint64_t order = 0;
    };
    void compact();
    void releaseSlot(Action*& slot);
    void stopSlot(Action*& slot);

    std::map<const Node*, Entry> entries_;
    uint64_t nextOrder_ = 1;
    uint64_t frame_ = 0;
    bool updating_ = false;
};

}  // namespace engine
