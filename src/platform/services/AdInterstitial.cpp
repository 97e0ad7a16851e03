#include "platform/services/AdInterstitial.h"

#include "platform/foundation/Log.h"
#include "platform/services/AdInterstitialScreen.h"
#include "platform/services/AdSettings.h"
#include "platform/services/CallRecorder.h"
#include "platform/ui/Application.h"

namespace services {

using foundation::Log;

std::shared_ptr<AdInterstitial> AdInterstitial::create(const std::string& adUnitID) {
    CallRecorder::record("ads.interstitial.create(" + adUnitID + ")");
    return std::shared_ptr<AdInterstitial>(new AdInterstitial(adUnitID));
}

AdInterstitial::~AdInterstitial() {
    if (timer_) foundation::RunLoop::main().cancel(timer_);
}

void AdInterstitial::loadRequest(const AdRequest&) {
    CallRecorder::record("ads.interstitial.loadRequest(default)");
    if (state_ != State::Idle) {
        Log::write("ads: an interstitial loads only once; make a new one");
        return;
    }
    state_ = State::Loading;
    timer_ =
        foundation::RunLoop::main().schedule(AdSettings::loadDelay(), [weak = weak_from_this()] {
            // An interstitial let go before its time is simply gone.
            if (auto self = weak.lock()) {
                self->timer_ = 0;
                self->finishLoading();
            }
        });
}

void AdInterstitial::finishLoading() {
    auto delegate = delegate_.lock();
    if (adUnitID_.empty() || AdSettings::outcome() == AdOutcome::Fail) {
        if (adUnitID_.empty()) Log::write("ads: an interstitial needs an ad-unit identifier");
        state_ = State::Failed;
        CallRecorder::record(
            std::string("ads.interstitial.delegate.interstitialDidFailToReceiveAd(") +
            kNoFillError + ")");
        if (delegate) delegate->interstitialDidFailToReceiveAd(*this, kNoFillError);
        return;
    }
    state_ = State::Ready;
    CallRecorder::record("ads.interstitial.delegate.interstitialDidReceiveAd");
    if (delegate) delegate->interstitialDidReceiveAd(*this);
}

void AdInterstitial::presentFromRootViewController(
    const std::shared_ptr<ui::ViewController>& controller) {
    CallRecorder::record("ads.interstitial.presentFromRootViewController");
    if (state_ != State::Ready || !controller) {
        Log::write(hasBeenUsed() ? "ads: this interstitial has been shown already"
                                 : "ads: the interstitial is not ready; nothing shown");
        return;
    }
    if (controller->presentedViewController() || !ui::Application::shared().keyWindow()) {
        // Kept for a later request: nothing was spent.
        Log::write("ads: the controller cannot present the interstitial now; nothing shown");
        return;
    }
    auto keep = shared_from_this();
    auto screen = AdInterstitialScreen::create(adUnitID_, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (self) self->close();
        return self != nullptr;
    });
    state_ = State::Showing;
    screen_ = screen;
    CallRecorder::record("ads.interstitial.delegate.interstitialWillPresentScreen");
    if (auto delegate = delegate_.lock()) delegate->interstitialWillPresentScreen(*this);
    controller->presentViewController(screen, true);
    if (!screen->presentingViewController()) {
        Log::write("ads: the interstitial could not be presented; kept for a later request");
        state_ = State::Ready;
        screen_.reset();
    }
}

void AdInterstitial::close() {
    auto screen = screen_.lock();
    if (state_ != State::Showing || !screen) return;
    auto keep = shared_from_this();
    state_ = State::Used;
    CallRecorder::record("ads.interstitial.delegate.interstitialWillDismissScreen");
    if (auto delegate = delegate_.lock()) delegate->interstitialWillDismissScreen(*this);
    screen->dismissViewController(true, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->screen_.reset();
            CallRecorder::record("ads.interstitial.delegate.interstitialDidDismissScreen");
            if (auto delegate = self->delegate_.lock())
                delegate->interstitialDidDismissScreen(*self);
        }
    });
}

}  // namespace services
