#pragma once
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
// origin. Dragging is input (tests and the runner drive it).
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
    void setContentInset(EdgeInsets inset) { inset_ = inset; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool value) { scrollsToTop_ = value; }
    bool isDragging() const { return dragging_; }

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

    Size contentSize_;
    EdgeInsets inset_;
    bool scrollsToTop_ = true;
    bool dragging_ = false;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::vector<std::weak_ptr<ScrollViewDelegate>> observers_;
};

}  // namespace ui
