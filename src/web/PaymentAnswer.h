#pragma once
// What the page hears of a payment: "0" only for status 0 with a "Signature"
// text that verifies with the payment service's public key; "-1" for
// everything else (another status, no or a malformed signature, a result
// that is no dictionary).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace app {

inline constexpr const char* kPaidAnswer = "0";
inline constexpr const char* kNotPaidAnswer = "-1";

std::string paymentAnswer(std::int64_t statusCode, const nlohmann::json& resultInfo,
                          const std::string& publicKey);

}  // namespace app
