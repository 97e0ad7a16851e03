#include "platform/services/AdSplash.h"

#include "platform/foundation/Log.h"
#include "platform/services/AdCallText.h"
#include "platform/services/AdSettings.h"
#include "platform/services/CallRecorder.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace services {

using foundation::Log;

std::shared_ptr<AdSplash> AdSplash::create() {
    return std::shared_ptr<AdSplash>(new AdSplash());
}

AdSplash::~AdSplash() {
    cancelTimer();
}

void AdSplash::cancelTimer() {
    if (timer_) foundation::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void AdSplash::schedule(double seconds, void (AdSplash::*step)()) {
    cancelTimer();
    timer_ = foundation::RunLoop::main().schedule(seconds, [weak = weak_from_this(), step] {
        // A splash let go before its time is simply gone.
        if (auto self = weak.lock()) {
            self->timer_ = 0;
            ((*self).*step)();
        }
    });
}

void AdSplash::loadAndDisplayUsingContainerView(const std::shared_ptr<ui::View>& container) {
    CallRecorder::record("ads.splash.loadAndDisplayUsingContainerView(" + adUnitTag_ +
                         ", clickable " + adFlagText(canSplashClick_) + ", " +
                         (container ? adRectText(container->frame()) : "null") + ")");
    if (state_ == State::Loading || state_ == State::Showing) {
        Log::write("ads: the splash is already loading or showing; the second load is ignored");
        return;
    }
    container_ = container;
    failure_.reset();
    publisherId_.clear();
    if (auto delegate = delegate_.lock()) publisherId_ = delegate->publisherId();
    CallRecorder::record("ads.splash.delegate.publisherId -> " + publisherId_);
    if (publisherId_.empty() || adUnitTag_.empty() || !container) {
        Log::write("ads: the splash needs a publisher identifier, a placement and a container");
        failure_ = kAdFailException;
    } else if (AdSettings::outcome() == AdOutcome::Fail) {
        failure_ = kAdFailNoAd;
    }
    state_ = State::Loading;
    schedule(AdSettings::loadDelay(), &AdSplash::finishLoading);
}

void AdSplash::finishLoading() {
    auto keep = shared_from_this();  // the delegate may let go of the splash
    auto container = container_.lock();
    if (!failure_ && !container) failure_ = kAdFailException;
    if (failure_) {
        state_ = State::Finished;
        CallRecorder::record("ads.splash.delegate.splashFailPresentScreen(" +
                             std::to_string(*failure_) + ")");
        if (auto delegate = delegate_.lock()) delegate->splashFailPresentScreen(*this, *failure_);
        return;
    }
    adView_ = AdTestView::create(
        ui::Rect::make(0, 0, container->frame().width(), container->frame().height()),
        "开屏 splash", adUnitTag_);
    adView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->tapAdvertisement();
    }));
    container->addSubview(adView_);
    state_ = State::Showing;
    schedule(AdSettings::splashSeconds(), &AdSplash::dismiss);
    CallRecorder::record("ads.splash.delegate.splashSuccessPresentScreen");
    if (auto delegate = delegate_.lock()) delegate->splashSuccessPresentScreen(*this);
}

void AdSplash::tapAdvertisement() {
    if (state_ != State::Showing || !canSplashClick_) return;
    auto keep = shared_from_this();
    CallRecorder::record("ads.splash.delegate.splashDidClick");
    if (auto delegate = delegate_.lock()) delegate->splashDidClick(*this);
}

void AdSplash::dismiss() {
    auto keep = shared_from_this();
    if (adView_) adView_->removeFromSuperview();
    adView_.reset();
    state_ = State::Finished;
    CallRecorder::record("ads.splash.delegate.splashDidDismissScreen");
    if (auto delegate = delegate_.lock()) delegate->splashDidDismissScreen(*this);
}

}  // namespace services
