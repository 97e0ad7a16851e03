#include "support/WebAddress.h"

#include <algorithm>
#include <cctype>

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

}  // namespace app
