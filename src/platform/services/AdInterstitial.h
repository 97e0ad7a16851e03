#pragma once
// Stand-in for the interstitial client: an interstitial made from an ad-unit
// identifier, given a delegate, loaded once with a request, which tells
// whether it is ready and presents itself from a view controller, full
// screen, until its close button is tapped.
//
// The far side: the load takes AdSettings::loadDelay() on the main run loop;
// then the interstitial is ready (the delegate hears it received an ad), or,
// with AdOutcome::Fail (or an empty ad-unit identifier), it stays not ready
// and the delegate hears it failed. An interstitial shows once: after it has
// been presented it is no longer ready, and its dismissal is reported to the
// delegate once the screen has gone. Never from inside a call the
// application makes.
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"

namespace services {

class AdInterstitial;

class AdInterstitialDelegate {
public:
    virtual ~AdInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(AdInterstitial&) {}
    virtual void interstitialDidFailToReceiveAd(AdInterstitial&, const std::string& /*error*/) {}
    virtual void interstitialWillPresentScreen(AdInterstitial&) {}
    virtual void interstitialWillDismissScreen(AdInterstitial&) {}
    virtual void interstitialDidDismissScreen(AdInterstitial&) {}
};

// What a load asks for; the default request asks for nothing in particular.
struct AdRequest {
    static AdRequest request() { return {}; }
};

class AdInterstitial : public std::enable_shared_from_this<AdInterstitial> {
public:
    enum class State { Idle, Loading, Ready, Failed, Showing, Used };
    static constexpr const char* kNoFillError = "Request Error: No ad to show.";

    static std::shared_ptr<AdInterstitial> create(const std::string& adUnitID);
    ~AdInterstitial();
    AdInterstitial(const AdInterstitial&) = delete;
    AdInterstitial& operator=(const AdInterstitial&) = delete;

    const std::string& adUnitID() const { return adUnitID_; }
    void setDelegate(std::weak_ptr<AdInterstitialDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<AdInterstitialDelegate> delegate() const { return delegate_.lock(); }

    // Loads once; a second load is logged and ignored.
    void loadRequest(const AdRequest& request);
    bool isReady() const { return state_ == State::Ready; }
    bool hasBeenUsed() const { return state_ == State::Showing || state_ == State::Used; }
    // Shows the advertisement over the controller's screen when ready;
    // otherwise logs and shows nothing.
    void presentFromRootViewController(const std::shared_ptr<ui::ViewController>& controller);

    State state() const { return state_; }
    // The full-screen advertisement while it is on screen.
    std::shared_ptr<ui::ViewController> screen() const { return screen_.lock(); }
    // What the screen's close button does.
    void close();

private:
    explicit AdInterstitial(std::string adUnitID) : adUnitID_(std::move(adUnitID)) {}
    void finishLoading();

    std::string adUnitID_;
    std::weak_ptr<AdInterstitialDelegate> delegate_;
    State state_ = State::Idle;
    std::weak_ptr<ui::ViewController> screen_;
    foundation::RunLoop::TimerId timer_ = 0;
};

}  // namespace services
