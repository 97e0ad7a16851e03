#include "web/PaymentAnswer.h"

#include "platform/services/PaymentClient.h"

namespace app {

std::string paymentAnswer(std::int64_t statusCode, const nlohmann::json& resultInfo,
                          const std::string& publicKey) {
    if (statusCode != 0 || !resultInfo.is_object()) return kNotPaidAnswer;
    auto signature = resultInfo.find("Signature");
    if (signature == resultInfo.end() || !signature->is_string()) return kNotPaidAnswer;
    return services::PaymentOrderUtility::checkResultSign(signature->get<std::string>(), publicKey)
               ? kPaidAnswer
               : kNotPaidAnswer;
}

}  // namespace app
