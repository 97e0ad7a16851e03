#pragma once
// Stand-in for the WeChat open platform's client: application
// registration and return-URL handling (requests and responses come with the
// login and share features).
#include <string>

#include "platform/foundation/URL.h"

namespace services {

class WeChatClient {
public:
    static bool registerApp(const std::string& appId);
    static const std::string& registeredAppId();
    static void reset();
};

}  // namespace services
