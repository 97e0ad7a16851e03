#pragma once
// Stand-in for the vendor's own update-check client. Its far side is not
// reachable here, so a check finds nothing and shows nothing.
#include <string>

namespace services {

class VendorUpdateClient {
public:
    static void checkWithAppkey(const std::string& appKey, const std::string& channel);
};

}  // namespace services
