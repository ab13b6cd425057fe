/*
 * Builds a scrolling board of decoration items and works it one row at a time. Build fills a
 * row-major table that Item reads by row and number, and TurnPage hides the whole table before it
 * pops one row in. The busy guard ties the steps together: page turns run as actions on it, and
 * TapItem refuses taps until it is idle. Before Build has made the view, TurnPage and TapItem do
 * nothing. The static helpers use no panel state and animate only the nodes they are given or
 * create.
 */
#include "common/PagedDecorationPanel.h"

#include <cstdio>

#include "common/ScrollIntro.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "shell/ScreenAdapt.h"

using namespace engine;

namespace {

// The pattern must take two ints, row first. A name longer than 127 characters is cut to fit the
// buffer.
std::string FamilyName(const char* pattern, int row, int item) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, row, item);
    return name;
}

}  // namespace

bool PagedDecorationPanel::Build(Node* panelLayer, Node* busyGuard, const PanelLayout& layout) {
    layout_ = layout;
    busyGuard_ = busyGuard;
    // Sized before the first early return, so Item can index the table even after a failed build.
    // A slot whose picture cannot be made stays null, and the later items keep their places.
    items_.assign(static_cast<std::size_t>(layout.rows * layout.itemsPerRow), nullptr);
    if (!panelLayer) return false;

    board_ = Sprite::create(layout.board);
    if (!board_) {
        log("PagedDecorationPanel: no board %s", layout.board);
        return false;
    }
    board_->setPosition(DesignPoint(layout.boardPosition.x, layout.boardPosition.y));
    panelLayer->addChild(board_, 0);

    const float boardHeight = board_->getContentSize().height;
    view_ = ScrollView::create(Size(layout.viewWidth, boardHeight));
    if (!view_) {
        log("PagedDecorationPanel: cannot make the scroll view");
        return false;
    }
    view_->setDirection(ScrollView::Direction::HORIZONTAL);
    view_->setContentSize(Size(layout.contentWidth, boardHeight - 20));
    view_->setAnchorPoint(Vec2::ZERO);
    view_->setPosition(layout.viewPosition);
    board_->addChild(view_, 0);

    const float itemY = view_->getContentSize().height / 2;
    for (int row = 1; row <= layout.rows; ++row) {
        for (int i = 1; i <= layout.itemsPerRow; ++i) {
            Sprite* item = Sprite::create(FamilyName(layout.thumbnail, row, i));
            if (!item) continue;
            item->setPosition(layout.itemPitch * static_cast<float>(i), itemY);
            item->setScale(row == 1 ? 1.0f : 0.0f);
            // The tag repeats the table position: item 3 of row 2 gets 2003 and, with 15 items per
            // row, sits at index 17. TapItem checks this tag again.
            view_->addChild(item, 1, 1000 * row + i);
            if (Sprite* back = Sprite::create(layout.thumbnailBack)) {
                const Size size = item->getContentSize();
                back->setPosition(size.width / 2, size.height / 2);
                item->addChild(back, -1);
            }
            items_[static_cast<std::size_t>((row - 1) * layout.itemsPerRow + (i - 1))] = item;
        }
    }

    ScrollIntro::Prepare(view_);
    ScrollIntro::Run(busyGuard_, view_, layout.slideSeconds);
    return true;
}

Sprite* PagedDecorationPanel::Item(int row, int item) const {
    if (!rowValid(row) || item < 1 || item > layout_.itemsPerRow) return nullptr;
    return items_[static_cast<std::size_t>((row - 1) * layout_.itemsPerRow + (item - 1))];
}

void PagedDecorationPanel::TurnPage(int row) {
    if (!view_ || !busyGuard_) return;
    // Hiding comes before the row test, so a row outside the panel leaves an empty board and
    // starts no slide.
    for (Sprite* item : items_)
        if (item) item->setScale(0);
    if (!rowValid(row)) {
        log("PagedDecorationPanel: no row %d to show", row);
        return;
    }
    // The first step captures this and runs half a second later, so the panel must outlive the
    // guard's sequence. The pop-in runs on the items themselves, while the guard goes straight on
    // to the slide steps.
    std::vector<FiniteTimeAction*> steps{DelayTime::create(0.5f), CallFunc::create([this, row] {
                                             view_->setTouchEnabled(false);
                                             const float fit = FitScale();
                                             for (int i = 1; i <= layout_.itemsPerRow; ++i)
                                                 if (Sprite* item = Item(row, i))
                                                     item->runAction(EaseBackOut::create(ScaleTo::create(0.5f, fit)));
                                             view_->setContentOffset(ScrollIntro::FarEnd(view_), false);
                                         })};
    for (FiniteTimeAction* step : ScrollIntro::Steps(view_, layout_.slideSeconds)) steps.push_back(step);
    busyGuard_->runAction(Sequence::create(steps));
}

// Goes through world space, because the level and the view have different parents. Without a view
// or level the point comes back unchanged.
Vec2 PagedDecorationPanel::PointInView(const Node* level, Vec2 layerPoint) const {
    if (!view_ || !level) return layerPoint;
    return view_->convertToNodeSpace(level->convertToWorldSpace(layerPoint));
}

int PagedDecorationPanel::TapItem(const Node* level, Vec2 began, Vec2 ended, int row) {
    if (!view_ || !board_ || !level) return 0;
    if (!ScrollIntro::IsTap(began, ended)) return 0;
    const Vec2 world = level->convertToWorldSpace(ended);
    const Vec2 onBoard = board_->convertToNodeSpace(world);
    const Size viewSize = view_->getViewSize();
    const Vec2 viewAt = view_->getPosition();
    // The view is a child of the board anchored at its lower-left corner, so its position and size
    // form a rectangle in board space. This keeps items scrolled out of sight from being hit.
    if (!Rect(viewAt.x, viewAt.y, viewSize.width, viewSize.height).containsPoint(onBoard)) return 0;
    if (busyGuard_ && busyGuard_->getNumberOfRunningActions() > 0) return 0;
    // After the last row the counter runs past the table while the panel slides away.
    if (!rowValid(row)) return 0;

    // Items are placed in the scrolled content, so the offset is taken off: at offset -300, a
    // touch at x 100 in the view falls on content x 400.
    const Vec2 inContent = view_->convertToNodeSpace(world) - view_->getContentOffset();
    int hit = 0;
    for (int i = 1; i <= layout_.itemsPerRow && hit == 0; ++i) {
        const Sprite* item = Item(row, i);
        // An item that has been given another tag is passed over, though it stays in the table.
        // The lowest number wins where boxes overlap.
        if (item && item->getTag() == 1000 * row + i && item->getBoundingBox().containsPoint(inContent)) hit = i;
    }
    if (hit == 0) return 0;

    for (int i = 1; i <= layout_.runningCheckItems && i <= layout_.itemsPerRow; ++i) {
        Sprite* item = Item(row, i);
        // The item stopped here need not be the tapped one; the search ends at the first match.
        if (item && item->getNumberOfRunningActions() == 1) {
            item->stopAllActions();
            item->setOpacity(255);
            break;
        }
    }
    return hit;
}

// A null node drops `then` without calling it, so a caller must not rely on it to continue in that
// case.
void PagedDecorationPanel::PickSquash(Node* node, float step, std::function<void()> then) {
    if (!node) return;
    const float fx = DesignScaleX(), fy = DesignScaleY();
    std::vector<FiniteTimeAction*> steps{ScaleTo::create(step, 1.1f * fx, 0.9f * fy),
                                         ScaleTo::create(step, 0.9f * fx, 1.1f * fy), ScaleTo::create(step, FitScale())};
    if (then) steps.push_back(CallFunc::create(std::move(then)));
    node->runAction(Sequence::create(steps));
}

Sprite* PagedDecorationPanel::FlyTopping(Node* level, const std::string& image, Vec2 from, const Node* slot,
                                         std::function<void(Sprite*)> arrived) {
    if (!slot) return nullptr;
    // The slot's position is read once, at launch, and used in the level's space. The slot must
    // therefore share that space, and a slot that moves later is not followed.
    return FlyTopping(level, image, from, slot->getPosition(), std::move(arrived));
}

Sprite* PagedDecorationPanel::FlyTopping(Node* level, const std::string& image, Vec2 from, Vec2 to,
                                         std::function<void(Sprite*)> arrived) {
    if (!level) return nullptr;
    Sprite* topping = Sprite::create(image);
    if (!topping) return nullptr;
    topping->setPosition(from);
    topping->setScale(0);
    level->addChild(topping, 50);
    // The callback comes before RemoveSelf, so the topping is still on the level while `arrived`
    // uses it. The returned pointer should not be kept past the flight.
    topping->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.3f, to), ScaleTo::create(0.3f, 1.0f)),
        CallFunc::create([topping, arrived = std::move(arrived)] {
            if (arrived) arrived(topping);
        }),
        RemoveSelf::create()));
    return topping;
}

Sprite* PagedDecorationPanel::PlaceSprinkle(Node* level, const std::string& image, Vec2 point, int tag) {
    if (!level) return nullptr;
    Sprite* sprinkle = Sprite::create(image);
    if (!sprinkle) return nullptr;
    sprinkle->setPosition(point);
    sprinkle->setScale(0);
    level->addChild(sprinkle, 50, tag);
    // The sprinkle settles 20 below `point`, so a caller that needs its final place must allow for
    // the drop.
    sprinkle->runAction(Spawn::create(MoveBy::create(0.5f, Vec2(0, -20)), ScaleTo::create(0.5f, 0.5f)));
    return sprinkle;
}
