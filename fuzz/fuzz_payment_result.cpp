// Fuzz target: the payment answer that a page hears, from any status code,
// result dictionary and "Signature" text, with the real signature check
// (OpenSSL, the compiled-in key).
//
// Input: byte 0 picks the status code with its low six bits (0 in most
// cases, else another value), with bit 6 the order under way (transaction
// "DEMO-1" or "DEMO-2" of application "3004781562", the seeds' own), and
// with bit 7 how the rest is read: as the JSON of the whole result
// dictionary, or as the "Signature" text itself. Checked: the answer is "0"
// or "-1", and "0" only for status 0 with a signature that an independent
// verification (parsed here, verified here with OpenSSL) accepts, over
// transaction data that names the order under way.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "app/AppConfig.h"
#include "web/PaymentAnswer.h"

namespace {

// OpenSSL's own (lenient) Base64 decoding, with the padding taken off.
std::string decode(const std::string& text) {
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (written < 0) return "";
    bytes.resize(static_cast<std::size_t>(written));
    if (!text.empty() && text.back() == '=') bytes.pop_back();
    if (text.size() > 1 && text[text.size() - 2] == '=') bytes.pop_back();
    return bytes;
}

// Does the result carry a signature that verifies, over transaction data
// that names the order, by a road of its own?
bool independentlyVerified(const nlohmann::json& result, const std::string& publicKey,
                           const app::PaymentUnderWay& order) {
    if (!result.is_object() || !result.contains("Signature") || !result["Signature"].is_string())
        return false;
    auto signature = nlohmann::json::parse(result["Signature"].get<std::string>(), nullptr, false);
    if (!signature.is_object() || !signature.contains("transdata") || !signature.contains("sign") ||
        !signature["transdata"].is_string() || !signature["sign"].is_string())
        return false;
    std::string data = signature["transdata"];
    auto transaction = nlohmann::json::parse(data, nullptr, false);
    if (!transaction.is_object() ||
        transaction.value("transid", nlohmann::json()) != order.transid ||
        transaction.value("appid", nlohmann::json()) != order.appId)
        return false;
    std::string sign = decode(signature["sign"]);
    std::string der = decode(publicKey);
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size()));
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool verified =
        key && context && EVP_DigestVerifyInit(context, nullptr, EVP_md5(), nullptr, key) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(sign.data()), sign.size(),
                         reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    ERR_clear_error();
    return verified;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::string publicKey = app::AppConfig{}.paymentPublicKey;
    const std::uint8_t selector = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    static const std::int64_t statuses[] = {0, 0, 0, 0, -1, 1, 2, INT64_MIN, INT64_MAX};
    const std::int64_t status = statuses[(selector & 0x3F) % std::size(statuses)];
    const app::PaymentUnderWay order{(selector & 0x40) ? "DEMO-2" : "DEMO-1", "3004781562"};

    nlohmann::json result;
    if (selector & 0x80)
        result = nlohmann::json::parse(rest, nullptr, false);
    else
        result = {{"RetCode", 0}, {"Signature", rest}};

    const auto verdict = app::paymentAnswer(status, result, publicKey, order);
    const std::string& answer = verdict.answer;
    if (answer != app::kPaidAnswer && answer != app::kNotPaidAnswer) std::abort();
    if (answer == app::kPaidAnswer &&
        (status != 0 || !independentlyVerified(result, publicKey, order)))
        std::abort();
    // A refusal says why, and the reason (a log line) never carries a whole
    // Signature text: outside values in it are cut to 64 bytes.
    if (answer == app::kNotPaidAnswer && verdict.reason.empty()) std::abort();
    if (result.is_object() && result.contains("Signature") && result["Signature"].is_string()) {
        const auto& signature = result["Signature"].get_ref<const std::string&>();
        if (signature.size() > 64 && verdict.reason.find(signature) != std::string::npos)
            std::abort();
    }
    return 0;
}
