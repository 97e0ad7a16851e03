#pragma once
// The pull-to-refresh header over a scroll view's content. It hangs one
// scroll-view height above the top of the content: pulled into sight, it
// tells by its texts, its arrow and a sound whether letting go will refresh;
// let go when ready, it asks its delegate to refresh, shows a spinner and
// holds the content 60 points down until the owner reports that loading
// has finished.
//
// The owner sets the delegate and adds the header to the same scroll view;
// the header follows the scroll view's content offset for as long as it
// lives. It holds the scroll view weakly: the scroll view owns the header as
// a subview, and a strong reference back would keep both, and the page
// behind them, alive for good.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace app {

class DragReloadHeader;

class DragReloadHeaderDelegate {
public:
    virtual ~DragReloadHeaderDelegate() = default;
    // The user let go of a pull in the ready state.
    virtual void dragReloadHeaderShouldRefresh(DragReloadHeader&) {}
    // The date the last-updated line shows; nothing: the current time.
    virtual std::optional<foundation::Date> dragReloadHeaderLastUpdated(DragReloadHeader&) {
        return std::nullopt;
    }
};

class DragReloadHeader : public ui::View {
public:
    static constexpr int kTag = 998;
    enum State : std::int32_t { Normal = 0, Ready = 1, Loading = 2 };
    // Offsets that arm the header (below -65) and the inset held while loading.
    static constexpr double kPullThreshold = -65;
    static constexpr double kLoadingInset = 60;
    static constexpr double kLoadingAnimationSeconds = 0.2;
    static constexpr double kFinishAnimationSeconds = 0.3;

    static std::shared_ptr<DragReloadHeader> initWithScrollView(
        const std::shared_ptr<ui::ScrollView>& scrollView);
    ~DragReloadHeader() override;
    const char* className() const override { return "DragReloadHeader"; }

    void setDelegate(std::weak_ptr<DragReloadHeaderDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<DragReloadHeaderDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    ui::EdgeInsets startingContentInset() const { return startingContentInset_; }
    void setStartingContentInset(ui::EdgeInsets inset) { startingContentInset_ = inset; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Enters a state and gives the header that state's look; a value other
    // than the three states is stored and changes nothing else.
    void setState(std::int32_t state);
    // The state last set (for readers of the screen and tests).
    std::int32_t state() const { return state_; }
    // Ends a refresh; outside the loading state it does nothing.
    void finishedLoading();
    void refreshLastUpdatedDate();
    void showActivity(bool show, bool animated);
    void setImageFlipped(bool flipped);
    // Plays a short sound of the application's resources ("pop", "wav").
    void playSound(const std::string& name, const std::string& extension);
    // The scroll view's offset changed (the only key path it follows is
    // "contentOffset").
    void observeValueForKeyPath(const std::string& keyPath, ui::ScrollView& scrollView);

    // The parts, for readers of the screen and tests.
    std::shared_ptr<ui::Label> statusLabel() const { return statusLabel_; }
    std::shared_ptr<ui::Label> lastUpdatedLabel() const { return lastUpdatedLabel_; }
    // The arrow (a view in the place of the platform's layer) and its turn
    // in radians.
    std::shared_ptr<ui::ImageView> arrowImage() const { return arrowImage_; }
    double arrowAngle() const { return arrowAngle_; }
    std::shared_ptr<ui::ActivityIndicatorView> activityView() const { return activityView_; }

    // Adds the state and whether the header is enabled.
    void writeDescription(nlohmann::ordered_json& into) const override;

private:
    class OffsetObserver;
    using View::View;
    void build(const std::shared_ptr<ui::ScrollView>& scrollView);
    void setScrollInset(ui::EdgeInsets inset);

    std::int32_t state_ = Normal;
    std::shared_ptr<ui::Label> lastUpdatedLabel_;
    std::shared_ptr<ui::Label> statusLabel_;
    std::shared_ptr<ui::ImageView> arrowImage_;
    std::shared_ptr<ui::ActivityIndicatorView> activityView_;
    bool enabled_ = false;
    std::weak_ptr<DragReloadHeaderDelegate> delegate_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    ui::EdgeInsets startingContentInset_;
    // Registered weakly with the scroll view: it goes with the header.
    std::shared_ptr<OffsetObserver> observer_;
    double arrowAngle_ = 0;
};

}  // namespace app
