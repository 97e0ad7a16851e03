// Picture upload: from the photo album (or the camera) through the crop
// editor to the page's upload address.
#include "support/StubTrace.h"
#include "web/WebViewController.h"

namespace app {

void WebViewController::openGallery() {
    traceNotYetBuilt("openGallery");
}

}  // namespace app
