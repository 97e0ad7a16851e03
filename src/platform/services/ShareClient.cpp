#include "platform/services/ShareClient.h"

#include "platform/services/CallRecorder.h"
#include "platform/services/WeChatClient.h"

namespace services {

namespace {
struct State {
    std::string appKey;
    std::optional<ShareHandlerConfig> weChat, qq;
    std::string underWay;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void ShareClient::setAppKey(const std::string& appKey) {
    CallRecorder::record("share.setAppKey(" + appKey + ")");
    state().appKey = appKey;
}
const std::string& ShareClient::appKey() {
    return state().appKey;
}

void ShareClient::setWXAppId(const std::string& appId, const std::string& appSecret,
                             const std::string& url) {
    CallRecorder::record("share.wechat.setWXAppId(" + appId + ", " + appSecret + ", " + url + ")");
    state().weChat = ShareHandlerConfig{appId, appSecret, url};
}

void ShareClient::setQQAppId(const std::string& appId, const std::string& appKey,
                             const std::string& url) {
    CallRecorder::record("share.qq.setQQAppId(" + appId + ", " + appKey + ", " + url + ")");
    state().qq = ShareHandlerConfig{appId, appKey, url};
}

const std::optional<ShareHandlerConfig>& ShareClient::weChatHandler() {
    return state().weChat;
}
const std::optional<ShareHandlerConfig>& ShareClient::qqHandler() {
    return state().qq;
}

bool ShareClient::handleOpenURL(const foundation::URL& url) {
    CallRecorder::record("share.handleOpenURL(" + url.absoluteString() + ")");
    // WeChat's answers to the WeChat client's own requests (a login, a
    // message) and WeChat's requests to the application arrive here too: the
    // WeChat handler passes them on to the WeChat client, which gives them to
    // its delegate.
    if (WeChatClient::isClientURL(url)) return WeChatClient::handleOpenURL(url);
    auto& s = state();
    if (s.underWay.empty()) return false;
    bool weChatTarget = s.underWay.rfind("wx", 0) == 0;
    const auto& handler = weChatTarget ? s.weChat : s.qq;
    // The chat apps come back through a scheme made of their application
    // identifier ("wx…://", "tencent…://").
    bool ours = handler && (weChatTarget ? url.scheme() == handler->appId
                                         : url.scheme() == "tencent" + handler->appId);
    if (ours) s.underWay.clear();
    return ours;
}

void ShareClient::setShareUnderWay(const std::string& target) {
    state().underWay = target;
}
const std::string& ShareClient::shareUnderWay() {
    return state().underWay;
}
void ShareClient::reset() {
    state() = State{};
    configuration() = ShareConfiguration{};
    setPostResponseCode(200);
}

}  // namespace services
