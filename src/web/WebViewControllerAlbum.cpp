// "app_share_saveImag" after its counter step: the page's picture is
// downloaded, decoded and saved into the photo album, and the outcome is
// reported through imageDidFinishSavingWithError.
//
// The download runs on the global queue with connect and total time-outs
// and a size limit, and the rest continues on the main thread when it ends:
// a dead or endless server must not freeze the screen.
#include <algorithm>

#include "platform/foundation/DataLoader.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/PhotoAlbum.h"
#include "support/WebAddress.h"
#include "web/PictureDownload.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;

namespace {

// Pictures a page offers are small; a server that takes longer than this
// has failed as far as the user is concerned.
foundation::LoadLimits& pictureDownloadLimits() {
    static foundation::LoadLimits limits{10, 30, 32 * 1024 * 1024};
    return limits;
}

}  // namespace

void setPictureDownloadTimeout(double seconds) {
    auto& limits = pictureDownloadLimits();
    limits.totalTimeoutSeconds = seconds;
    limits.connectTimeoutSeconds = std::min(limits.connectTimeoutSeconds, seconds);
}

void WebViewController::saveImageToAlbum(const std::string& address) {
    if (!isWebAddress(address)) {
        std::string why = "not a web address: \"" + Log::excerpt(address) + "\"";
        Log::write("app_share_saveImag: " + why);
        imageDidFinishSavingWithError(nullptr, foundation::failure(why));
        return;
    }
    // A report for a container that is gone by then is dropped.
    foundation::DataLoader::load(
        address, pictureDownloadLimits(),
        foundation::weakCall(this, [](WebViewController& self,
                                      foundation::Result<std::string> body) {
            if (!body) {
                Log::write("app_share_saveImag: download failed: " + body.error());
                self.imageDidFinishSavingWithError(nullptr, foundation::failure(body.error()));
                return;
            }
            auto picture = graphics::Image::fromData(*body);
            if (!picture) {
                Log::write("app_share_saveImag: the download is no picture: " + picture.error());
                self.imageDidFinishSavingWithError(nullptr, foundation::failure(picture.error()));
                return;
            }
            auto image = picture.value();
            ui::PhotoAlbum::saveImage(
                image, foundation::weakCall(
                           &self, [image](WebViewController& me, foundation::Status saved) {
                               me.imageDidFinishSavingWithError(image, saved);
                           }));
        }));
}

}  // namespace app
