// The WeChat login relay: the profile that WeChat's login gives goes to the
// page's getLogin.
#include "support/StubTrace.h"
#include "web/WebViewController.h"

namespace app {

void WebViewController::logonWeixin() {
    traceNotYetBuilt("logonWeixin");
}

}  // namespace app
