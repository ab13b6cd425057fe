/*
 * Actions that do their work in a single call. A manager drives them through step(), while a
 * composite may call update() directly; both ways meet in update(), which lets execute() through
 * once per start. Starting again clears both flags, so one action object can be run repeatedly.
 */
#include "engine/actions/ActionInstant.h"

#include <new>

#include "engine/actions/CallFunc.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace engine {

namespace {
template <class T>
T* autoreleased(T* action) {
    if (action) action->autorelease();
    return action;
}
}  // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    fired_ = false;
    stepped_ = false;
}

void ActionInstant::step(float) {
    // Only step() marks the action done, and it does so even if update() had already fired.
    stepped_ = true;
    update(1);
}

void ActionInstant::update(float) {
    if (fired_ || !target_) return;
    // Set before execute(), because the code run there may reach update() again and must not fire
    // twice.
    fired_ = true;
    execute(target_);
}

Show* Show::create() { return autoreleased(new (std::nothrow) Show()); }
void Show::execute(Node* target) { target->setVisible(true); }

Hide* Hide::create() { return autoreleased(new (std::nothrow) Hide()); }
void Hide::execute(Node* target) { target->setVisible(false); }

RemoveSelf* RemoveSelf::create() { return autoreleased(new (std::nothrow) RemoveSelf()); }
void RemoveSelf::execute(Node* target) { target->removeFromParentAndCleanup(true); }

Place* Place::create(const Vec2& position) {
    auto* action = new (std::nothrow) Place();
    if (action) action->position_ = position;
    return autoreleased(action);
}
void Place::execute(Node* target) { target->setPosition(position_); }

CallFunc* CallFunc::create(std::function<void()> func) {
    if (!func) {
        log("CallFunc: no function given");
        return nullptr;
    }
    auto* action = new (std::nothrow) CallFunc();
    if (action) action->func_ = std::move(func);
    return autoreleased(action);
}

void CallFunc::execute(Node*) { func_(); }

}  // namespace engine
