// "app_share_saveImag" after its counter step: the page's picture is
// downloaded, decoded and saved into the photo album, and the outcome is
// reported through imageDidFinishSavingWithError.
//
// Nothing of it blocks the main thread: the download runs on the global
// queue with connect and total time-outs and a size limit, and so do the
// decoding and the album's encoding; the main thread only passes the
// picture on. Saves go one at a time, in the order the pages asked: a save
// holds up to about 300 MB at its peak (the decoder's pixel limit), and a
// page that asks twenty times must not hold twenty times that.
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/DataLoader.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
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

// The saves in line. The one under way holds its turn; when the last step
// that holds it lets go (it reported, or a step was dropped on the way),
// the next save starts.
class SaveLine {
public:
    struct Turn {
        ~Turn() { SaveLine::shared().turnEnded(); }
    };
    using Save = std::function<void(std::shared_ptr<Turn>)>;

    static SaveLine& shared() {
        // Never destroyed: a step on the global queue may end its turn while
        // the process exits.
        static auto* line = new SaveLine();
        return *line;
    }

    // Main thread.
    void add(Save save) {
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(save));
        }
        startNext();
    }

private:
    // Main thread.
    void startNext() {
        Save next;
        {
            std::lock_guard lock(mutex_);
            if (busy_ || waiting_.empty()) return;
            busy_ = true;
            next = std::move(waiting_.front());
            waiting_.pop_front();
        }
        next(std::make_shared<Turn>());
    }
    // Any thread: the next save starts on a later turn of the main loop.
    void turnEnded() {
        bool more;
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
            more = !waiting_.empty();
        }
        if (more) foundation::asyncOnMain([] { SaveLine::shared().startNext(); });
    }

    std::mutex mutex_;
    std::deque<Save> waiting_;
    bool busy_ = false;
};

void saveFailed(const std::string& why) {
    WebViewController::imageDidFinishSavingWithError(nullptr, foundation::failure(why));
}

// One save, holding its turn until it has been reported.
void savePicture(const std::string& address, std::shared_ptr<SaveLine::Turn> turn) {
    if (!isWebAddress(address)) {
        std::string why = "not a web address: \"" + Log::excerpt(address) + "\"";
        Log::write("app_share_saveImag: " + why);
        saveFailed(why);
        return;
    }
    foundation::DataLoader::load(
        address, pictureDownloadLimits(), [turn](foundation::Result<std::string> body) {
            if (!body) {
                Log::write("app_share_saveImag: download failed: " + body.error());
                saveFailed(body.error());
                return;
            }
            foundation::GlobalQueue::defaultPriority().async(
                [turn, bytes = std::move(body.value())]() mutable {
                    auto picture = graphics::Image::fromData(bytes);
                    std::string().swap(bytes);  // the download's memory goes now
                    foundation::asyncOnMain([turn, picture = std::move(picture)] {
                        if (!picture) {
                            Log::write("app_share_saveImag: the download is no picture: " +
                                       picture.error());
                            saveFailed(picture.error());
                            return;
                        }
                        auto image = picture.value();
                        ui::PhotoAlbum::saveImage(
                            image, [turn, image](foundation::Status saved) mutable {
                                WebViewController::imageDidFinishSavingWithError(image, saved);
                                turn.reset();  // reported: the next save may start
                            });
                    });
                });
        });
}

}  // namespace

void setPictureDownloadTimeout(double seconds) {
    auto& limits = pictureDownloadLimits();
    limits.totalTimeoutSeconds = seconds;
    limits.connectTimeoutSeconds = std::min(limits.connectTimeoutSeconds, seconds);
}

void WebViewController::saveImageToAlbum(const std::string& address) {
    SaveLine::shared().add(
        [address](std::shared_ptr<SaveLine::Turn> turn) { savePicture(address, std::move(turn)); });
}

}  // namespace app
