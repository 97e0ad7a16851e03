// The page-to-application channel: every navigation of a web container's
// page is asked here first.
#include "platform/foundation/Log.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;

bool WebViewController::webViewShouldStartLoadWithRequest(ui::WebView&,
                                                          const foundation::URLRequest& request,
                                                          ui::NavigationType) {
    Log::write(request.url);
    return true;
}

}  // namespace app
