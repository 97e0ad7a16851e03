#include "support/WebAddress.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"

namespace app {

bool isWebAddress(const std::string& address) {
    auto url = foundation::URL::parse(address);
    if (!url || url->host().empty()) return false;
    std::string scheme = url->scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

bool admitWebAddress(const std::string& address, const std::string& who) {
    if (isWebAddress(address)) return true;
    foundation::Log::write(who + ": not opening \"" + foundation::Log::excerpt(address) +
                           "\": only http and https pages are opened");
    return false;
}

}  // namespace app
