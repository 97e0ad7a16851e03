#pragma once
// Stand-in for the ad service's banner view: made with a plain initialiser,
// given a delegate, a placement identifier, an ad type and a frame, then
// started.
//
// The far side: the load takes AdSettings::loadDelay() on the main run
// loop; then the test advertisement fills the banner and the delegate hears
// that an ad will display, or, with AdOutcome::Fail (or no publisher
// identifier), that it failed to display. Never from inside start().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/services/AdTestView.h"
#include "platform/ui/View.h"

namespace services {

class AdBannerView;

class AdBannerViewDelegate {
public:
    virtual ~AdBannerViewDelegate() = default;
    // The publisher the advertisements are paid to; asked at each start.
    virtual std::string publisherId() = 0;
    virtual void willDisplayAd(AdBannerView&) {}
    virtual void failedDisplayAd(std::int32_t /*reason*/) {}
};

class AdBannerView : public ui::View {
public:
    enum class State { Idle, Loading, Showing, Failed };

    static std::shared_ptr<AdBannerView> create();
    ~AdBannerView() override;
    const char* className() const override { return "AdBannerView"; }

    void setDelegate(std::weak_ptr<AdBannerViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<AdBannerViewDelegate> delegate() const { return delegate_.lock(); }
    void setAdUnitTag(const std::string& tag) { adUnitTag_ = tag; }
    const std::string& adUnitTag() const { return adUnitTag_; }
    void setAdType(int type) { adType_ = type; }
    int adType() const { return adType_; }

    // Starts loading; a second start while it loads or shows is logged and
    // ignored.
    void start();

    State state() const { return state_; }
    const std::string& publisherId() const { return publisherId_; }
    std::shared_ptr<AdTestView> adView() const { return adView_; }

    void setFrame(ui::Rect frame) override;
    // Adds the placement, the ad type and the state.
    void writeDescription(nlohmann::ordered_json& into) const override;

protected:
    AdBannerView() = default;

private:
    void finishLoading();

    std::weak_ptr<AdBannerViewDelegate> delegate_;
    std::string adUnitTag_;
    int adType_ = 0;
    std::string publisherId_;
    State state_ = State::Idle;
    std::optional<std::int32_t> failure_;
    std::shared_ptr<AdTestView> adView_;
    foundation::RunLoop::TimerId timer_ = 0;
};

}  // namespace services
