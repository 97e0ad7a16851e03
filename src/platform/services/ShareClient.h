#pragma once
// Stand-in for the share service's client with its WeChat and QQ handlers.
// It keeps the configuration it is given; a return URL reaches it while one
// of its shares is under way and goes to the handler of the share's target.
#include <optional>
#include <string>

#include "platform/foundation/URL.h"

namespace services {

struct ShareHandlerConfig {
    std::string appId;
    std::string secretOrKey;
    std::string url;
};

class ShareClient {
public:
    static void setAppKey(const std::string& appKey);
    static const std::string& appKey();
    static void setWXAppId(const std::string& appId, const std::string& appSecret,
                           const std::string& url);
    static void setQQAppId(const std::string& appId, const std::string& appKey,
                           const std::string& url);
    static const std::optional<ShareHandlerConfig>& weChatHandler();
    static const std::optional<ShareHandlerConfig>& qqHandler();

    // A return URL; YES when a share under way took it.
    static bool handleOpenURL(const foundation::URL& url);
    // The target of the share under way ("wxsession", "qq", ...), or empty.
    static void setShareUnderWay(const std::string& target);
    static const std::string& shareUnderWay();
    static void reset();
};

}  // namespace services
