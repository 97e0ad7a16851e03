// The share sheets' reports to the container, the QQ post and the album
// save's outcome.
#include "support/StubTrace.h"
#include "web/WebViewController.h"

namespace app {

void WebViewController::didClickOnImageIndex(std::int64_t index) {
    traceNotYetBuilt("didClickOnImageIndex " + std::to_string(index));
}

void WebViewController::didClickOnCancelButton() {
    traceNotYetBuilt("didClickOnCancelButton");
}

void WebViewController::disAppear() {
    traceNotYetBuilt("disAppear");
}

void WebViewController::shareToQQ() {
    auto quoted = [](const std::string& text) {
        return "\"" + foundation::Log::excerpt(text) + "\"";
    };
    traceNotYetBuilt("shareToQQ title=" + quoted(strShareTitle) + " text=" + quoted(strShareText) +
                     " link=" + quoted(strShareLink) + " image=" + quoted(strShareImg));
}

void WebViewController::imageDidFinishSavingWithError(const std::shared_ptr<graphics::Image>&,
                                                      const foundation::Status& error) {
    traceNotYetBuilt(error ? std::string("imageDidFinishSavingWithError saved")
                           : "imageDidFinishSavingWithError " + error.error());
}

}  // namespace app
