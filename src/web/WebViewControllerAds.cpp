// A web container's advertising placements.
#include "support/StubTrace.h"
#include "web/WebViewController.h"

namespace app {

std::shared_ptr<void> WebViewController::createAndLoadInterstitial() {
    traceNotYetBuilt("createAndLoadInterstitial");
    return nullptr;
}

void WebViewController::showBannerAd() {
    traceNotYetBuilt("showBannerAd");
}

void WebViewController::showGoogleIntersAd() {
    traceNotYetBuilt("showGoogleIntersAd");
}

}  // namespace app
