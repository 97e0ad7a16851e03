#pragma once
#include <cstdint>
#include <functional>

#include "platform/ui/View.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
};

// Content laid out in content coordinates; the content offset is the bounds
// origin. Dragging is input (tests and the runner drive it). Let go, the
// content springs back to the nearest resting offset on the run loop's
// clock, a step each frame, telling the delegate and the observers of each
// step (so they see the offset move while no drag is under way); the resting
// offsets reach from -inset.top (and -inset.left) to where the content's far
// edge meets the inset at the far side. Content let go beyond the top or the
// bottom edge springs back to that edge as it stands at each step, so an
// inset changed on the way back moves where the content stops. A content inset set while the
// content is at rest moves it to the nearest resting offset at once
// (animated when set inside an animation block); set during a drag or a
// spring-back, it only changes where the content will come to rest.
class ScrollView : public View {
public:
    static std::shared_ptr<ScrollView> create(Rect frame = {});
    const char* className() const override { return "ScrollView"; }

    Point contentOffset() const { return bounds().origin; }
    virtual void setContentOffset(Point offset, bool animated);
    void setContentOffset(Point offset) { setContentOffset(offset, false); }
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(EdgeInsets inset);
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool value) { scrollsToTop_ = value; }
    bool isDragging() const { return dragging_; }
    // Springing back after a drag.
    bool isDecelerating() const { return settleTimer_ != 0; }
    // The resting offset nearest to the current one.
    Point restingContentOffset() const;
    // The content offset as it shows now (an animated change applied).
    Point presentationContentOffset() const { return presentationBounds().origin; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    // Extra observers of scrolling (the platform lets several views follow
    // one scroll view); called after the delegate.
    void addScrollObserver(std::weak_ptr<ScrollViewDelegate> observer);

    // Input: a drag, moving the content offset to each point it passes.
    void beginDragging();
    void dragTo(Point offset);
    void endDragging(bool willDecelerate = false);

protected:
    using View::View;

private:
    // The delegate first, then the observers.
    void notifyAll(const std::function<void(ScrollViewDelegate&)>& call);
    void scheduleSettle();
    void settleStep();

    Size contentSize_;
    EdgeInsets inset_;
    bool scrollsToTop_ = true;
    bool dragging_ = false;
    std::uint64_t settleTimer_ = 0;
    // The edge a spring-back returns to: -1 the top, 1 the bottom, 0 none.
    int settleEdge_ = 0;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::vector<std::weak_ptr<ScrollViewDelegate>> observers_;
};

}  // namespace ui
