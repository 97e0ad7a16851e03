#pragma once
// Fills image views with pictures from the web: the transfer and the decoding
// run on the global queue, the picture is set on the main run loop. Decoded
// pictures are kept in memory by address, so a list that shows the same
// picture again (or a screen opened again) needs no transfer; the HTTP
// client's clearCache() empties this cache too.
//
// A view shows nothing new until its picture arrives (no placeholder). A view
// given another address before the first picture came shows only the last
// one asked for; a view that is gone by then is left alone.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/DataLoader.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

namespace ui {

class ImageLoader {
public:
    static constexpr std::size_t kMaxCachedImages = 128;
    // Pictures are small: a reply over this size is no picture for a list.
    static constexpr std::size_t kMaxImageBytes = 8 * 1024 * 1024;

    static void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url);

    // The picture kept for an address, or nothing.
    static std::shared_ptr<graphics::Image> cachedImage(const std::string& url);
    static std::size_t cachedImageCount();
    static void clearMemoryCache();
    // Transfers still under way (tests).
    static std::size_t pendingCount();

    // The time-outs of the picture transfers.
    static foundation::LoadLimits& limits();
};

}  // namespace ui
