// A web container's advertising placements: the banner at the bottom of its
// view, uncovered once an advertisement displays, and the interstitial that
// every fifth saved picture asks for, always loading or ready.
#include "app/AppConfig.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "web/WebViewController.h"

namespace app {

namespace {
// What the banner's place leaves for the navigation bar, fixed whatever the
// bar measures.
constexpr double kBannerBarAllowance = 44;
}  // namespace

std::shared_ptr<services::AdInterstitial> WebViewController::createAndLoadInterstitial() {
    auto ad = services::AdInterstitial::create(config().interstitialAdUnitId);
    ad->setDelegate(foundation::sharedSelf(this));
    ad->loadRequest(services::AdRequest::request());
    return ad;
}

void WebViewController::interstitialDidDismissScreen(services::AdInterstitial&) {
    // An interstitial shows once: the next request needs a fresh one.
    interstitial = createAndLoadInterstitial();
}

void WebViewController::showGoogleIntersAd() {
    if (interstitial && interstitial->isReady()) {
        interstitial->presentFromRootViewController(foundation::sharedSelf(this));
        return;
    }
    // Not ready: this request is dropped, and a new one loads in its place.
    interstitial = createAndLoadInterstitial();
}

void WebViewController::showBannerAd() {
    auto root = view();
    if (root->viewWithTag(kBannerTag)) return;
    auto banner = services::AdBannerView::create();
    banner->setTag(kBannerTag);
    banner->setAdUnitTag(config().bannerPlacementId);
    banner->setAdType(0);
    // The root view still has the screen's application frame here.
    banner->setFrame(ui::Rect::make(0, root->frame().height() - kBannerBarAllowance - kBannerHeight,
                                    ui::Screen::main().bounds().width(), kBannerHeight));
    banner->setDelegate(foundation::sharedSelf(this));
    root->addSubview(banner);
    banner->start();
}

void WebViewController::willDisplayAd(services::AdBannerView&) {
    if (!webView) return;
    auto nav = navigationController();
    double barHeight = nav ? nav->navigationBar()->frame().height() : ui::NavigationBar::kHeight;
    double statusHeight = ui::Application::shared().statusBarFrame().height();
    ui::Rect frame = webView->frame();
    frame.size.height =
        ui::Screen::main().bounds().height() - (statusHeight + barHeight) - kBannerHeight;
    // The page now stops where the banner begins.
    webView->setFrame(frame);
}

void WebViewController::failedDisplayAd(std::int32_t) {
    // The banner stays covered by the page, which keeps its full height.
}

std::string WebViewController::publisherId() {
    return config().adPublisherId;
}

void WebViewController::removeBaiduAd() {
    if (!isViewLoaded()) return;
    if (auto banner = view()->viewWithTag(kBannerTag)) banner->removeFromSuperview();
}

}  // namespace app
