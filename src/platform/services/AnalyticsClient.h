#pragma once
// Stand-in for the usage-analytics client: records what it is started with.
#include <string>

namespace services {

class AnalyticsClient {
public:
    static void startWithAppkey(const std::string& appKey, int reportPolicy,
                                const std::string& channelId);
};

}  // namespace services
