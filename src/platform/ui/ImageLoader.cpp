#include "platform/ui/ImageLoader.h"

#include <map>
#include <utility>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"

namespace ui {

namespace {

// Main thread only.
struct LoaderState {
    // Address → picture, with the order they came in for making room.
    std::map<std::string, std::pair<std::uint64_t, std::shared_ptr<graphics::Image>>> images;
    std::uint64_t nextStamp = 0;
    // The address each waiting view asked for last.
    std::map<const ImageView*, std::pair<std::weak_ptr<ImageView>, std::string>> waiting;
    std::size_t inFlight = 0;
    foundation::LoadLimits limits;
    bool clearerRegistered = false;

    static LoaderState& shared() {
        static LoaderState* state = new LoaderState();  // lives for the process
        if (!state->clearerRegistered) {
            state->clearerRegistered = true;
            state->limits.maxBytes = ImageLoader::kMaxImageBytes;
            foundation::HTTPClient::addCacheClearer([] { ImageLoader::clearMemoryCache(); });
        }
        return *state;
    }

    void keep(const std::string& url, std::shared_ptr<graphics::Image> image) {
        if (images.size() >= ImageLoader::kMaxCachedImages && !images.count(url)) {
            auto oldest = images.begin();
            for (auto it = images.begin(); it != images.end(); ++it)
                if (it->second.first < oldest->second.first) oldest = it;
            images.erase(oldest);
        }
        images[url] = {nextStamp++, std::move(image)};
    }

    // Hands the picture to every view still waiting for this address.
    void deliver(const std::string& url, const std::shared_ptr<graphics::Image>& image) {
        for (auto it = waiting.begin(); it != waiting.end();) {
            auto view = it->second.first.lock();
            if (!view) {
                it = waiting.erase(it);
                continue;
            }
            if (it->second.second != url) {
                ++it;
                continue;
            }
            it = waiting.erase(it);
            if (image) view->setImage(image);
        }
    }
};

}  // namespace

void ImageLoader::setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url) {
    foundation::assertMainThread("ImageLoader::setImageWithURL");
    if (!view) return;
    auto& state = LoaderState::shared();
    if (auto it = state.images.find(url); it != state.images.end()) {
        state.waiting.erase(view.get());
        view->setImage(it->second.second);
        return;
    }
    state.waiting[view.get()] = {view, url};
    foundation::HTTPRequest request;
    request.url = url;
    request.limits = state.limits;
    ++state.inFlight;
    foundation::DataLoader::prepare();
    foundation::GlobalQueue::defaultPriority().async([request = std::move(request)] {
        std::shared_ptr<graphics::Image> image;
        std::string why;
        if (auto reply = foundation::DataLoader::perform(request)) {
            // Decoded here, off the main thread, as the transfer was.
            auto decoded = graphics::Image::fromData(reply->body);
            if (decoded)
                image = decoded.value();
            else
                why = decoded.error();
        }
        foundation::asyncOnMain([url = request.url, image = std::move(image), why] {
            auto& main = LoaderState::shared();
            --main.inFlight;
            if (!why.empty())
                foundation::Log::write("ImageLoader: " + foundation::Log::excerpt(url, 200) +
                                       ": no picture: " + why);
            if (image) main.keep(url, image);
            main.deliver(url, image);
        });
    });
}

std::shared_ptr<graphics::Image> ImageLoader::cachedImage(const std::string& url) {
    auto& state = LoaderState::shared();
    auto it = state.images.find(url);
    return it == state.images.end() ? nullptr : it->second.second;
}

std::size_t ImageLoader::cachedImageCount() {
    return LoaderState::shared().images.size();
}

void ImageLoader::clearMemoryCache() {
    LoaderState::shared().images.clear();
}

std::size_t ImageLoader::pendingCount() {
    return LoaderState::shared().inFlight;
}

foundation::LoadLimits& ImageLoader::limits() {
    return LoaderState::shared().limits;
}

}  // namespace ui
