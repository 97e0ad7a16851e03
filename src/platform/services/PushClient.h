#pragma once
// Stand-in for the push service's client. No push service reaches this
// machine: the desktop runner delivers payloads (`qrln push`) to the
// application, which hands them here as the real client expects.
#include <nlohmann/json.hpp>
#include <string>

namespace services {

class PushClient {
public:
    static void startWithAppkey(const std::string& appKey,
                                const nlohmann::ordered_json& launchOptions);
    static void registerForRemoteNotifications();
    static void setAutoAlert(bool autoAlert);
    static void setLogEnabled(bool enabled);
    static void didReceiveRemoteNotification(const nlohmann::ordered_json& payload);
};

}  // namespace services
