#pragma once
// The pull-to-refresh header over a scroll view's content.
#include <memory>

#include "platform/ui/ScrollView.h"

namespace app {

class DragReloadHeader;

class DragReloadHeaderDelegate {
public:
    virtual ~DragReloadHeaderDelegate() = default;
    virtual void dragReloadHeaderShouldRefresh(DragReloadHeader&) {}
};

class DragReloadHeader : public ui::View {
public:
    static constexpr int kTag = 998;
    static std::shared_ptr<DragReloadHeader> initWithScrollView(
        const std::shared_ptr<ui::ScrollView>& scrollView);
    const char* className() const override { return "DragReloadHeader"; }
    void setDelegate(std::weak_ptr<DragReloadHeaderDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<DragReloadHeaderDelegate> delegate() const { return delegate_.lock(); }
    // Ends a refresh after a load has finished.
    void finishedLoading();

private:
    using View::View;
    std::weak_ptr<DragReloadHeaderDelegate> delegate_;
    std::weak_ptr<ui::ScrollView> scrollView_;
};

}  // namespace app
