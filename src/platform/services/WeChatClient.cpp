#include "platform/services/WeChatClient.h"

#include "platform/services/CallRecorder.h"

namespace services {

namespace {
std::string& appId() {
    static std::string id;
    return id;
}
}  // namespace

bool WeChatClient::registerApp(const std::string& id) {
    CallRecorder::record("wechat.registerApp(" + id + ")");
    appId() = id;
    return true;
}
const std::string& WeChatClient::registeredAppId() {
    return appId();
}
void WeChatClient::reset() {
    appId().clear();
}

}  // namespace services
