#include "platform/ui/URLCache.h"

#include "platform/engine/WebEngine.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/Log.h"

namespace ui {

URLCache& URLCache::sharedURLCache() {
    static URLCache cache;
    return cache;
}

void URLCache::removeAllCachedResponses() {
    foundation::Log::write("URL cache: removing all cached responses");
    foundation::HTTPClient::clearCache();
    engine::removeAllCachedResponses();
}

}  // namespace ui
