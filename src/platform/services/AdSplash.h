#pragma once
// Stand-in for the ad service's splash advertisement: made with a plain
// initialiser, given a delegate, a placement identifier and a clickable
// flag, it loads an advertisement and displays it inside a container view.
//
// The far side: the load takes AdSettings::loadDelay() on the main run loop;
// then the test advertisement fills the container and the delegate hears
// that it was presented, or, with AdOutcome::Fail (or no publisher
// identifier, or the container gone), that it failed. A shown splash goes by
// itself after AdSettings::splashSeconds(); a tap on it, when clickable,
// tells the delegate. The delegate is never called from inside a call the
// application makes: every answer comes on a later turn of the loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/services/AdTestView.h"
#include "platform/ui/View.h"

namespace services {

class AdSplash;

class AdSplashDelegate {
public:
    virtual ~AdSplashDelegate() = default;
    // The publisher the advertisements are paid to; asked at each load.
    virtual std::string publisherId() = 0;
    virtual void splashSuccessPresentScreen(AdSplash&) {}
    virtual void splashFailPresentScreen(AdSplash&, std::int32_t /*reason*/) {}
    virtual void splashDidClick(AdSplash&) {}
    virtual void splashDidDismissScreen(AdSplash&) {}
};

class AdSplash : public std::enable_shared_from_this<AdSplash> {
public:
    enum class State { Idle, Loading, Showing, Finished };

    static std::shared_ptr<AdSplash> create();
    ~AdSplash();
    AdSplash(const AdSplash&) = delete;
    AdSplash& operator=(const AdSplash&) = delete;

    void setDelegate(std::weak_ptr<AdSplashDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<AdSplashDelegate> delegate() const { return delegate_.lock(); }
    void setAdUnitTag(const std::string& tag) { adUnitTag_ = tag; }
    const std::string& adUnitTag() const { return adUnitTag_; }
    void setCanSplashClick(bool clickable) { canSplashClick_ = clickable; }
    bool canSplashClick() const { return canSplashClick_; }

    // One load per splash: a second call while it loads or shows is logged
    // and ignored.
    void loadAndDisplayUsingContainerView(const std::shared_ptr<ui::View>& container);

    State state() const { return state_; }
    // The publisher identifier the delegate gave at the load.
    const std::string& publisherId() const { return publisherId_; }
    // The advertisement on show; none before and after.
    std::shared_ptr<AdTestView> adView() const { return adView_; }
    // What a tap on the advertisement does (the view's tap recognizer).
    void tapAdvertisement();

private:
    AdSplash() = default;
    void finishLoading();
    void dismiss();
    void schedule(double seconds, void (AdSplash::*step)());
    void cancelTimer();

    std::weak_ptr<AdSplashDelegate> delegate_;
    std::string adUnitTag_;
    bool canSplashClick_ = false;
    std::string publisherId_;
    State state_ = State::Idle;
    std::weak_ptr<ui::View> container_;
    // Decided when the load starts: why it will fail, if it will.
    std::optional<std::int32_t> failure_;
    std::shared_ptr<AdTestView> adView_;
    foundation::RunLoop::TimerId timer_ = 0;
};

}  // namespace services
