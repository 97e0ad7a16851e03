#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace ui {

std::shared_ptr<ScrollView> ScrollView::create(Rect frame) {
    return std::shared_ptr<ScrollView>(new ScrollView(frame));
}

void ScrollView::setContentOffset(Point offset, bool /*animated*/) {
    // Moved at once, animated or not: the observers see one step to the end.
    setBoundsOrigin(offset);
    setNeedsDisplay();
    notifyAll([this](ScrollViewDelegate& d) { d.scrollViewDidScroll(*this); });
}

void ScrollView::addScrollObserver(std::weak_ptr<ScrollViewDelegate> observer) {
    observers_.push_back(std::move(observer));
}

void ScrollView::beginDragging() {
    dragging_ = true;
    notifyAll([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
}

void ScrollView::dragTo(Point offset) {
    setContentOffset(offset, false);
}

void ScrollView::endDragging(bool willDecelerate) {
    // Over before the calls, so that what they scroll is not taken for the drag.
    dragging_ = false;
    notifyAll([this, willDecelerate](ScrollViewDelegate& d) {
        d.scrollViewDidEndDragging(*this, willDecelerate);
    });
}

void ScrollView::notifyAll(const std::function<void(ScrollViewDelegate&)>& call) {
    // A callee may drop this view or change the observers: hold the view and
    // every callee, and call from a copy.
    auto self = weak_from_this().lock();
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const auto& o) { return o.expired(); }),
                     observers_.end());
    std::vector<std::shared_ptr<ScrollViewDelegate>> callees;
    if (auto d = delegate_.lock()) callees.push_back(std::move(d));
    for (auto& o : observers_)
        if (auto observer = o.lock()) callees.push_back(std::move(observer));
    for (auto& callee : callees) call(*callee);
}

}  // namespace ui
