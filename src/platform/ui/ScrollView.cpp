#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/RunLoop.h"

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

namespace {

// A frame of the spring-back, and the share of the remaining way each frame
// covers: about a third of a second from a pull of 80 points.
constexpr double kSettleStepSeconds = 1.0 / 60;
constexpr double kSettleFraction = 0.2;
constexpr double kSettleNear = 0.5;

double clampTo(double value, double low, double high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

Point ScrollView::restingContentOffset() const {
    Point at = contentOffset();
    Size view = frame().size;
    double minX = -inset_.left, minY = -inset_.top;
    double maxX = std::max(minX, contentSize_.width - view.width + inset_.right);
    double maxY = std::max(minY, contentSize_.height - view.height + inset_.bottom);
    return {clampTo(at.x, minX, maxX), clampTo(at.y, minY, maxY)};
}

void ScrollView::setContentInset(EdgeInsets inset) {
    inset_ = inset;
    // A drag or a spring-back under way reads the new inset as it goes.
    if (dragging_ || settleTimer_) return;
    Point rest = restingContentOffset();
    if (rest != contentOffset()) setContentOffset(rest, false);
}

void ScrollView::scheduleSettle() {
    std::weak_ptr<View> weak = weak_from_this();
    settleTimer_ = foundation::RunLoop::main().schedule(kSettleStepSeconds, [weak] {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->settleStep();
    });
}

void ScrollView::settleStep() {
    settleTimer_ = 0;
    if (dragging_) return;
    Point at = contentOffset();
    Point rest = restingContentOffset();
    if (settleEdge_ < 0) rest.y = -inset_.top;
    if (settleEdge_ > 0)
        rest.y = std::max(-inset_.top, contentSize_.height - frame().height() + inset_.bottom);
    Point next{at.x + (rest.x - at.x) * kSettleFraction, at.y + (rest.y - at.y) * kSettleFraction};
    if (std::abs(rest.x - next.x) < kSettleNear && std::abs(rest.y - next.y) < kSettleNear) {
        next = rest;
        settleEdge_ = 0;
    } else
        scheduleSettle();  // before the calls, which may change the inset
    // Told even when nothing moves: the end of a drag is news to observers.
    setContentOffset(next, false);
}

void ScrollView::addScrollObserver(std::weak_ptr<ScrollViewDelegate> observer) {
    observers_.push_back(std::move(observer));
}

void ScrollView::beginDragging() {
    if (settleTimer_) foundation::RunLoop::main().cancel(std::exchange(settleTimer_, 0));
    dragging_ = true;
    notifyAll([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
}

void ScrollView::dragTo(Point offset) {
    setContentOffset(offset, false);
}

void ScrollView::endDragging(bool willDecelerate) {
    // Over before the calls, so that what they scroll is not taken for the drag.
    dragging_ = false;
    auto self = weak_from_this().lock();
    notifyAll([this, willDecelerate](ScrollViewDelegate& d) {
        d.scrollViewDidEndDragging(*this, willDecelerate);
    });
    if (dragging_ || settleTimer_) return;
    Point at = contentOffset();
    Point rest = restingContentOffset();
    settleEdge_ = at.y < rest.y ? -1 : (at.y > rest.y ? 1 : 0);
    scheduleSettle();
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
