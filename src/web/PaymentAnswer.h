#pragma once
// What the page hears of a payment: "0" only for status 0 with a "Signature"
// text that verifies with the payment service's public key and whose signed
// transaction data names the order under way (its transaction id and our
// application id); "-1" for everything else (another status, no or a
// malformed signature, a result that is no dictionary, a genuine result of
// another order or application).
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace app {

inline constexpr const char* kPaidAnswer = "0";
inline constexpr const char* kNotPaidAnswer = "-1";

// A result in a log line is cut to this many bytes: fewer than the service's
// signature alone takes (172 Base64 characters for its 1024-bit key), so no
// log line can hold a result that verifies, for anyone who reads the log to
// replay.
inline constexpr std::size_t kLoggedResultLimit = 160;

// The order a container's payment is under way for, as "app_share_orders"
// started it.
struct PaymentUnderWay {
    std::string transid;
    std::string appId;
};

struct PaymentVerdict {
    std::string answer;
    // Why the answer is "-1", for the log: which check failed, or which
    // field of the signed transaction data differed from the order (values
    // cut as outside text is). Empty for "0".
    std::string reason;
};

PaymentVerdict paymentAnswer(std::int64_t statusCode, const nlohmann::json& resultInfo,
                             const std::string& publicKey, const PaymentUnderWay& order);

}  // namespace app
