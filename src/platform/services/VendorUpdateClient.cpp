#include "platform/services/VendorUpdateClient.h"

#include "platform/services/CallRecorder.h"

namespace services {

void VendorUpdateClient::checkWithAppkey(const std::string& appKey, const std::string& channel) {
    CallRecorder::record("update.checkWithAppkey(" + appKey + ", \"" + channel + "\")");
}

}  // namespace services
