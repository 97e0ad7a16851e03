#pragma once
// Stand-in for the payment service's client: its shared instance takes the
// application's identifiers and return scheme and handles return URLs.
#include <string>

#include "platform/foundation/URL.h"

namespace services {

class PaymentClient {
public:
    static PaymentClient& shared();
    void setAppURLScheme(const std::string& scheme);
    const std::string& appURLScheme() const { return scheme_; }
    void setAppId(const std::string& appId, const std::string& secondId);
    const std::string& appId() const { return appId_; }
    void handleOpenURL(const foundation::URL& url);
    void reset();

private:
    std::string scheme_, appId_, secondId_;
};

}  // namespace services
