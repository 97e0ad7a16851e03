#include "platform/services/WeChatClient.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/services/CallRecorder.h"
#include "platform/services/VendorSheet.h"
#include "platform/ui/Application.h"

namespace services {

using foundation::Log;

namespace {

// WeChat's bundle, as the system names the source of its return URLs.
constexpr const char* kWeChatSource = "com.tencent.xin";
constexpr std::int32_t kErrAuthDenied = -4;
constexpr std::int32_t kErrUserCancel = -2;
constexpr graphics::Color kWeChatGreen = graphics::Color::rgb255(7, 193, 96);

struct State {
    std::string appId;
    std::weak_ptr<WeChatClientDelegate> delegate;
    WeChatChoice choice = WeChatChoice::Ask;
    std::optional<SendMessageToWXReq> lastMessage;
};
State& state() {
    static State s;
    return s;
}

std::string valueOf(const std::map<std::string, std::string>& items, const std::string& name) {
    auto found = items.find(name);
    return found == items.end() ? "" : found->second;
}

// A number from a query value; `fallback` when it is none.
long long numberOf(const std::map<std::string, std::string>& items, const std::string& name,
                   long long fallback) {
    return foundation::queryInteger(valueOf(items, name)).value_or(fallback);
}

// WeChat hands control back: the system opens the application's return URL.
void answerThroughReturnURL(const std::string& url) {
    foundation::RunLoop::main().post([url] {
        Log::write("wechat: answering with " + Log::excerpt(url, 300));
        ui::Application::shared().handleIncomingURL(url, kWeChatSource);
    });
}

std::string authAnswerURL(bool approved, const std::string& requestState) {
    std::string url = state().appId + "://oauth?errCode=";
    if (approved) {
        auto uuid = foundation::makeUUIDString().value_or("0000");
        std::string code;
        for (char c : uuid)
            if (c != '-') code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        url += "0&code=" + code;
    } else {
        url += std::to_string(kErrAuthDenied);
    }
    return url + "&state=" + foundation::percentEncode(requestState);
}

void answerAuthorization(const SendAuthReq& request) {
    const std::string requestState = request.state;
    switch (state().choice) {
        case WeChatChoice::Approve:
        case WeChatChoice::Deny:
            answerThroughReturnURL(
                authAnswerURL(state().choice == WeChatChoice::Approve, requestState));
            return;
        case WeChatChoice::Ask:
            break;
    }
    VendorSheet::Content content{"WeChatAuthorizationScreen",
                                 "微信登录",
                                 {"应用 " + state().appId + " 申请登录",
                                  "获得你的公开信息（昵称、头像等）", "授权范围：" + request.scope},
                                 "确认登录",
                                 "拒绝",
                                 kWeChatGreen};
    VendorSheet::show(std::move(content), [requestState](bool approved) {
        answerThroughReturnURL(authAnswerURL(approved, requestState));
    });
}

std::string describeMessage(const SendMessageToWXReq& request) {
    std::string call = "wechat.sendReq(message scene " + std::to_string(request.scene);
    if (request.bText) return call + " text \"" + Log::excerpt(request.text) + "\")";
    const auto& message = request.message;
    call += " title \"" + Log::excerpt(message.title) + "\" description \"" +
            Log::excerpt(message.description) + "\"";
    if (message.thumbImage) {
        auto size = message.thumbImage->size();
        call += " thumb " + std::to_string(static_cast<int>(size.width)) + "x" +
                std::to_string(static_cast<int>(size.height));
        if (!message.thumbImage->resourceName().empty())
            call += " " + message.thumbImage->resourceName();
    }
    if (auto* page = std::get_if<WXWebpageObject>(&message.mediaObject))
        call += " webpage " + Log::excerpt(page->webpageUrl);
    else if (auto* image = std::get_if<WXImageObject>(&message.mediaObject))
        call += " image " + std::to_string(image->imageData.size()) + " bytes";
    else if (auto* music = std::get_if<WXMusicObject>(&message.mediaObject))
        call += " music " + Log::excerpt(music->musicUrl);
    return call + ")";
}

std::unique_ptr<WeChatBaseReq> requestFrom(const std::map<std::string, std::string>& items) {
    auto kind = valueOf(items, "kind");
    if (kind == "launch") return std::make_unique<LaunchFromWXReq>();
    if (kind == "content") return std::make_unique<GetMessageFromWXReq>();
    if (kind != "show") return nullptr;
    auto show = std::make_unique<ShowMessageFromWXReq>();
    show->message.title = valueOf(items, "title");
    show->message.description = valueOf(items, "description");
    show->message.mediaObject = WXAppExtendObject{"", valueOf(items, "extInfo")};
    show->message.thumbDataLength =
        static_cast<std::size_t>(std::max(0LL, numberOf(items, "thumbLength", 0)));
    return show;
}

}  // namespace

bool WeChatClient::registerApp(const std::string& id) {
    CallRecorder::record("wechat.registerApp(" + id + ")");
    state().appId = id;
    return true;
}

const std::string& WeChatClient::registeredAppId() {
    return state().appId;
}

bool WeChatClient::sendReq(const WeChatBaseReq& request) {
    if (auto* auth = dynamic_cast<const SendAuthReq*>(&request)) {
        CallRecorder::record("wechat.sendReq(auth scope " + auth->scope + " state " + auth->state +
                             ")");
        if (state().appId.empty()) {
            Log::write("wechat: no application identifier registered; request not sent");
            return false;
        }
        answerAuthorization(*auth);
        return true;
    }
    if (auto* message = dynamic_cast<const SendMessageToWXReq*>(&request)) {
        CallRecorder::record(describeMessage(*message));
        state().lastMessage = *message;
        if (state().appId.empty()) {
            Log::write("wechat: no application identifier registered; request not sent");
            return false;
        }
        // A user who refuses logins cancels shares too.
        std::int32_t code = state().choice == WeChatChoice::Deny ? kErrUserCancel : 0;
        answerThroughReturnURL(state().appId + "://message?errCode=" + std::to_string(code));
        return true;
    }
    CallRecorder::record("wechat.sendReq(unknown)");
    return false;
}

bool WeChatClient::isClientURL(const foundation::URL& url) {
    const auto& id = state().appId;
    if (id.empty() || url.scheme() != id) return false;
    return url.host() == "oauth" || url.host() == "message" || url.host() == "request";
}

bool WeChatClient::handleOpenURL(const foundation::URL& url,
                                 std::weak_ptr<WeChatClientDelegate> weakDelegate) {
    CallRecorder::record("wechat.handleOpenURL(" + url.absoluteString() + ")");
    if (!isClientURL(url)) return false;
    auto delegate = weakDelegate.lock();
    if (!delegate) {
        Log::write("wechat: no delegate for " + Log::excerpt(url.absoluteString(), 300));
        return false;
    }
    auto items = foundation::queryItems(url.query(), foundation::QueryPlus::Space);
    if (url.host() == "oauth") {
        SendAuthResp response;
        response.errCode = static_cast<std::int32_t>(numberOf(items, "errCode", kErrUserCancel));
        if (items.count("code")) response.code = valueOf(items, "code");
        response.state = valueOf(items, "state");
        delegate->onResp(response);
        return true;
    }
    if (url.host() == "message") {
        SendMessageToWXResp response;
        response.errCode = static_cast<std::int32_t>(numberOf(items, "errCode", kErrUserCancel));
        delegate->onResp(response);
        return true;
    }
    auto request = requestFrom(items);
    if (!request) {
        Log::write("wechat: unknown request kind \"" + Log::excerpt(valueOf(items, "kind")) + "\"");
        return false;
    }
    delegate->onReq(*request);
    return true;
}

bool WeChatClient::handleOpenURL(const foundation::URL& url) {
    return handleOpenURL(url, state().delegate);
}

void WeChatClient::setDelegate(std::weak_ptr<WeChatClientDelegate> delegate) {
    state().delegate = std::move(delegate);
}

void WeChatClient::setAuthorizationChoice(WeChatChoice choice) {
    state().choice = choice;
}

const std::optional<SendMessageToWXReq>& WeChatClient::lastMessageRequest() {
    return state().lastMessage;
}

void WeChatClient::reset() {
    auto& s = state();
    s.appId.clear();
    s.delegate.reset();
    s.choice = WeChatChoice::Ask;
    s.lastMessage.reset();
}

}  // namespace services
