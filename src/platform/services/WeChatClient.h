#pragma once
// Stand-in for the WeChat open platform's client: the application registers
// its identifier, sends requests (an authorisation, a message), and gets
// WeChat's responses and WeChat's own requests back through its return URL,
// which the client turns into objects for its delegate.
//
// The far side, WeChat itself, is played here. It answers every request on
// a later turn of the main loop by opening the application's return URL (the
// registered identifier as scheme), as the system does when WeChat hands
// control back, so the answer travels the application's open-URL route:
//   ID://oauth?errCode=0&code=CODE&state=STATE   authorisation granted
//   ID://oauth?errCode=-4&state=STATE            authorisation refused
//   ID://message?errCode=0                       a message sent (-2: not sent)
// WeChat's own requests come the same way, e.g. from `qrln open-url`:
//   ID://request?kind=launch
//   ID://request?kind=content
//   ID://request?kind=show&title=T&description=D&extInfo=E&thumbLength=N
// An authorisation is answered at once when a choice is set (approve or
// deny); otherwise WeChat's authorisation screen is shown over the key window
// and waits for a tap.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"

namespace services {

// WeChat's scenes.
inline constexpr int kWXSceneSession = 0;   // a chat
inline constexpr int kWXSceneTimeline = 1;  // Moments

// --- requests ---------------------------------------------------------------
struct WeChatBaseReq {
    virtual ~WeChatBaseReq() = default;
};

struct SendAuthReq : WeChatBaseReq {
    std::string scope;
    std::string state;
};

struct WXWebpageObject {
    std::string webpageUrl;
};
struct WXImageObject {
    std::string imageData;  // encoded picture bytes
};
struct WXMusicObject {
    std::string musicUrl;
    std::string musicDataUrl;
};
struct WXAppExtendObject {
    std::string url;
    std::string extInfo;
};
using WXMediaObject =
    std::variant<std::monostate, WXWebpageObject, WXImageObject, WXMusicObject, WXAppExtendObject>;

struct WXMediaMessage {
    std::string title;
    std::string description;
    std::shared_ptr<graphics::Image> thumbImage;
    // The thumbnail's encoded bytes, as a message from WeChat carries them.
    std::size_t thumbDataLength = 0;
    WXMediaObject mediaObject;
};

struct SendMessageToWXReq : WeChatBaseReq {
    bool bText = false;
    std::string text;  // when bText
    WXMediaMessage message;
    int scene = kWXSceneSession;
};

// WeChat's own requests to the application.
struct GetMessageFromWXReq : WeChatBaseReq {};
struct ShowMessageFromWXReq : WeChatBaseReq {
    WXMediaMessage message;
};
struct LaunchFromWXReq : WeChatBaseReq {};

// --- responses --------------------------------------------------------------
struct WeChatBaseResp {
    virtual ~WeChatBaseResp() = default;
    std::int32_t errCode = 0;  // 0: success; -2 cancelled; -4 refused
};
struct SendAuthResp : WeChatBaseResp {
    std::optional<std::string> code;
    std::string state;
};
struct SendMessageToWXResp : WeChatBaseResp {};

class WeChatClientDelegate {
public:
    virtual ~WeChatClientDelegate() = default;
    // Called on the main thread.
    virtual void onReq(const WeChatBaseReq&) {}
    virtual void onResp(const WeChatBaseResp&) {}
};

enum class WeChatChoice { Ask, Approve, Deny };

class WeChatClient {
public:
    static bool registerApp(const std::string& appId);
    static const std::string& registeredAppId();

    // Hands the request to WeChat; true when WeChat took it (an application
    // identifier is registered and the request is one WeChat knows).
    static bool sendReq(const WeChatBaseReq& request);

    // A return URL from WeChat: true when it is WeChat's (the registered
    // identifier as scheme, a known kind) and was delivered to `delegate`.
    static bool handleOpenURL(const foundation::URL& url,
                              std::weak_ptr<WeChatClientDelegate> delegate);
    // The same with the delegate set below: the route for return URLs that
    // reach the WeChat client through the share client.
    static bool handleOpenURL(const foundation::URL& url);
    static void setDelegate(std::weak_ptr<WeChatClientDelegate> delegate);
    // True for a URL of the registered scheme whose kind the client answers
    // with ("oauth", "message", "request"): the share client passes these on.
    static bool isClientURL(const foundation::URL& url);

    // The far side's answer to authorisations (the runner's --wechat).
    static void setAuthorizationChoice(WeChatChoice choice);
    // The last message request sent (tests look at its thumbnail).
    static const std::optional<SendMessageToWXReq>& lastMessageRequest();
    // Everything back to a fresh process (tests).
    static void reset();
};

}  // namespace services
