#pragma once
// The shared URL cache of the process, as the platform has one for every
// kind of loading: the replies the HTTP client and the image loader keep,
// and the responses the web views' engine keeps.
namespace ui {

class URLCache {
public:
    static URLCache& sharedURLCache();
    // Main thread: empties both. The engine finishes on a later turn.
    void removeAllCachedResponses();

private:
    URLCache() = default;
};

}  // namespace ui
