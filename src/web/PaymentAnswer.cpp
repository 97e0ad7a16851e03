#include "web/PaymentAnswer.h"

#include <optional>
#include <vector>

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/services/PaymentClient.h"

namespace app {

namespace {

// Field values in a log line: transaction ids and application ids are
// short; anything longer is cut well below a signature's length.
constexpr std::size_t kLoggedFieldLimit = 64;

std::string describeField(const nlohmann::json& object, const char* name) {
    auto value = object.find(name);
    if (value == object.end()) return "(absent)";
    if (value->is_string())
        return "\"" + foundation::Log::excerpt(value->get<std::string>(), kLoggedFieldLimit) + "\"";
    return foundation::Log::excerpt(
        value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kLoggedFieldLimit);
}

// The transaction data of a Signature text that has verified: its form is
// known good, but the data inside is the service's JSON text, read with the
// depth limit like any other text from outside.
std::optional<nlohmann::json> signedTransaction(const std::string& signature) {
    auto outer = foundation::parseJson(signature);
    if (!outer || !outer.value().is_object()) return std::nullopt;
    auto transdata = outer.value().find("transdata");
    if (transdata == outer.value().end() || !transdata->is_string()) return std::nullopt;
    auto inner = foundation::parseJson(transdata->get_ref<const std::string&>());
    if (!inner || !inner.value().is_object()) return std::nullopt;
    return std::move(inner).value();
}

}  // namespace

PaymentVerdict paymentAnswer(std::int64_t statusCode, const nlohmann::json& resultInfo,
                             const std::string& publicKey, const PaymentUnderWay& order) {
    auto notPaid = [](std::string reason) { return PaymentVerdict{kNotPaidAnswer, reason}; };
    if (statusCode != 0) return notPaid("status " + std::to_string(statusCode));
    if (!resultInfo.is_object()) return notPaid("the result is no dictionary");
    auto signature = resultInfo.find("Signature");
    if (signature == resultInfo.end() || !signature->is_string())
        return notPaid("no Signature text");
    const auto& text = signature->get_ref<const std::string&>();
    if (!services::PaymentOrderUtility::checkResultSign(text, publicKey))
        return notPaid("the signature does not verify");
    auto transaction = signedTransaction(text);
    if (!transaction) return notPaid("the signed transaction data is no JSON object");
    // An order with no transaction id was never registered with the service:
    // nothing the service signed can be its result.
    if (order.transid.empty()) return notPaid("no transaction id was started");

    std::vector<std::string> differing;
    auto compare = [&](const char* name, const std::string& expected) {
        auto value = transaction->find(name);
        if (value != transaction->end() && value->is_string() &&
            value->get_ref<const std::string&>() == expected)
            return;
        differing.push_back(std::string(name) + " differs: expected \"" +
                            foundation::Log::excerpt(expected, kLoggedFieldLimit) + "\", got " +
                            describeField(*transaction, name));
    };
    compare("transid", order.transid);
    compare("appid", order.appId);
    if (differing.empty()) return {kPaidAnswer, ""};
    std::string reason;
    for (const auto& line : differing) reason += (reason.empty() ? "" : "; ") + line;
    return notPaid(reason);
}

}  // namespace app
