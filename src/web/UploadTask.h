#pragma once
// What one picture upload carries from its start to its end: the page's
// upload fields as they were when it started (a later command cannot change
// an upload under way) and the cookies for its address.
#include <cstdint>
#include <string>

namespace app {

struct UploadTask {
    std::string url;       // strUploadUrl
    std::string name;      // strUploadName
    std::string callback;  // strWebcallback
    std::uint64_t width = 0, height = 0;
    // The Cookie header the web views' store gives for url.
    std::string cookieHeader;
};

// Uploads queued and not yet ended (their page calls made, or dropped for a
// window that is gone); any thread.
int uploadsUnderWay();

}  // namespace app
