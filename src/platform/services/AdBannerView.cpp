#include "platform/services/AdBannerView.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/services/AdCallText.h"
#include "platform/services/AdSettings.h"
#include "platform/services/CallRecorder.h"

namespace services {

using foundation::Log;

namespace {
const char* stateText(AdBannerView::State state) {
    switch (state) {
        case AdBannerView::State::Idle:
            return "idle";
        case AdBannerView::State::Loading:
            return "loading";
        case AdBannerView::State::Showing:
            return "showing";
        case AdBannerView::State::Failed:
            return "failed";
    }
    return "idle";
}
}  // namespace

std::shared_ptr<AdBannerView> AdBannerView::create() {
    return std::shared_ptr<AdBannerView>(new AdBannerView());
}

AdBannerView::~AdBannerView() {
    if (timer_) foundation::RunLoop::main().cancel(timer_);
}

void AdBannerView::start() {
    CallRecorder::record("ads.banner.start(" + adUnitTag_ + ", type " + std::to_string(adType_) +
                         ", " + adRectText(frame()) + ")");
    if (state_ == State::Loading || state_ == State::Showing) {
        Log::write("ads: the banner is already loading or showing; the second start is ignored");
        return;
    }
    failure_.reset();
    publisherId_.clear();
    if (auto delegate = delegate_.lock()) publisherId_ = delegate->publisherId();
    CallRecorder::record("ads.banner.delegate.publisherId -> " + publisherId_);
    if (publisherId_.empty() || adUnitTag_.empty()) {
        Log::write("ads: the banner needs a publisher identifier and a placement");
        failure_ = kAdFailException;
    } else if (AdSettings::outcome() == AdOutcome::Fail) {
        failure_ = kAdFailNoAd;
    }
    state_ = State::Loading;
    timer_ = foundation::RunLoop::main().schedule(AdSettings::loadDelay(),
                                                  [weak = foundation::weakSelf(this)] {
                                                      // A banner removed and let go before its time
                                                      // is simply gone.
                                                      if (auto self = weak.lock()) {
                                                          self->timer_ = 0;
                                                          self->finishLoading();
                                                      }
                                                  });
}

void AdBannerView::finishLoading() {
    auto delegate = delegate_.lock();
    if (failure_) {
        state_ = State::Failed;
        CallRecorder::record("ads.banner.delegate.failedDisplayAd(" + std::to_string(*failure_) +
                             ")");
        if (delegate) delegate->failedDisplayAd(*failure_);
        return;
    }
    adView_ = AdTestView::create(ui::Rect::make(0, 0, frame().width(), frame().height()),
                                 "横幅 banner", adUnitTag_);
    addSubview(adView_);
    state_ = State::Showing;
    CallRecorder::record("ads.banner.delegate.willDisplayAd");
    if (delegate) delegate->willDisplayAd(*this);
}

void AdBannerView::setFrame(ui::Rect frame) {
    ui::View::setFrame(frame);
    // The advertisement always fills the banner.
    if (adView_) adView_->setFrame(ui::Rect::make(0, 0, frame.width(), frame.height()));
}

void AdBannerView::writeDescription(nlohmann::ordered_json& into) const {
    ui::View::writeDescription(into);
    into["adUnitTag"] = adUnitTag_;
    into["adType"] = adType_;
    into["state"] = stateText(state_);
}

}  // namespace services
