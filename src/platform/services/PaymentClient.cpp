#include "platform/services/PaymentClient.h"

#include "platform/services/CallRecorder.h"

namespace services {

PaymentClient& PaymentClient::shared() {
    static PaymentClient client;
    return client;
}

void PaymentClient::setAppURLScheme(const std::string& scheme) {
    CallRecorder::record("payment.setAppURLScheme(" + scheme + ")");
    scheme_ = scheme;
}

void PaymentClient::setAppId(const std::string& appId, const std::string& secondId) {
    CallRecorder::record("payment.setAppId(" + appId + ", " +
                         (secondId.empty() ? "null" : secondId) + ")");
    appId_ = appId;
    secondId_ = secondId;
}

void PaymentClient::handleOpenURL(const foundation::URL& url) {
    CallRecorder::record("payment.handleOpenURL(" + url.absoluteString() + ")");
}

void PaymentClient::reset() {
    scheme_.clear(), appId_.clear(), secondId_.clear();
}

}  // namespace services
