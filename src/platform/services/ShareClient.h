#pragma once
// Stand-in for the share service's client with its WeChat and QQ handlers.
// It keeps the configuration it is given; a return URL reaches it while one
// of its shares is under way and goes to the handler of the share's target;
// a URL of WeChat's scheme that answers the WeChat client's own requests
// ("oauth", "message", "request", see WeChatClient.h) goes on to the WeChat
// client, whatever share is under way.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"

namespace services {

struct ShareHandlerConfig {
    std::string appId;
    std::string secretOrKey;
    std::string url;
};

// The client's shared configuration: what the next post to a target sends.
// Nothing resets it; what is set stays set.
struct ShareTargetEntry {
    std::optional<std::string> link;
    std::optional<std::string> title;
};
struct ShareConfiguration {
    int weChatMessageType = 0;                        // 2: an image message
    int qqMessageType = 0;                            // 1: an image message
    std::map<std::string, ShareTargetEntry> entries;  // by target name
};

// A resource the client fetches itself; type 1 is a picture.
struct ShareURLResource {
    int type = 0;
    std::optional<std::string> url;
};

struct ShareResponse {
    int responseCode = 0;  // 200: shared
};

class ShareClient {
public:
    // The target names of the posting service.
    static constexpr const char* kWeChatTimeline = "wxtimeline";
    static constexpr const char* kWeChatSession = "wxsession";
    static constexpr const char* kQQ = "qq";
    static constexpr const char* kQzone = "qzone";

    static ShareConfiguration& configuration();
    // Posts one share. The far side (the chat app) is played here: the post is
    // recorded with what the configuration makes of it, the target becomes
    // the share under way, and `completion` gets the response code on a later
    // turn of the main run loop (200 unless setPostResponseCode said other).
    static void post(const std::vector<std::string>& targets, const std::string& text,
                     const ShareURLResource& resource,
                     std::function<void(ShareResponse)> completion);
    // The far side's answer to later posts (the runner's --share-result).
    static void setPostResponseCode(int code);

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
    // Everything back to a fresh process (tests).
    static void reset();
};

}  // namespace services
