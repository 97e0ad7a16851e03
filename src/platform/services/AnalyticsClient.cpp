#include "platform/services/AnalyticsClient.h"

#include "platform/services/CallRecorder.h"

namespace services {

void AnalyticsClient::startWithAppkey(const std::string& appKey, int reportPolicy,
                                      const std::string& channelId) {
    CallRecorder::record("analytics.startWithAppkey(" + appKey + ", " +
                         std::to_string(reportPolicy) + ", \"" + channelId + "\")");
}

}  // namespace services
