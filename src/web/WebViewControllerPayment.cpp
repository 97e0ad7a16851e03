// The payment relay: a page's order goes to the payment client, and the
// verified result back into the page.
#include "support/StubTrace.h"
#include "web/WebViewController.h"

namespace app {

void WebViewController::startPayment(const std::optional<std::string>& tansid) {
    traceNotYetBuilt("startPayment " + foundation::Log::excerpt(tansid.value_or("(absent)")));
}

}  // namespace app
