#include "platform/services/PushClient.h"

#include "platform/services/CallRecorder.h"

namespace services {

void PushClient::startWithAppkey(const std::string& appKey,
                                 const nlohmann::ordered_json& launchOptions) {
    CallRecorder::record("push.startWithAppkey(" + appKey + ", " + launchOptions.dump() + ")");
}
void PushClient::registerForRemoteNotifications() {
    CallRecorder::record("push.registerForRemoteNotifications()");
}
void PushClient::setAutoAlert(bool autoAlert) {
    CallRecorder::record(std::string("push.setAutoAlert(") + (autoAlert ? "YES" : "NO") + ")");
}
void PushClient::setLogEnabled(bool enabled) {
    CallRecorder::record(std::string("push.setLogEnabled(") + (enabled ? "YES" : "NO") + ")");
}
void PushClient::didReceiveRemoteNotification(const nlohmann::ordered_json& payload) {
    CallRecorder::record("push.didReceiveRemoteNotification(" + payload.dump() + ")");
}

}  // namespace services
