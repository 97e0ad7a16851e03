// The payment service's signature check, with OpenSSL: RSA PKCS #1 v1.5
// with MD5 over the transaction data, the key given as Base64 of its DER form.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonText.h"
#include "platform/services/PaymentClient.h"

namespace services {

namespace {

// Texts longer than this are no signature of ours (a 16384-bit key's
// signature and kilobytes of transaction data fit well within it).
constexpr std::size_t kMaxSignatureText = 64 * 1024;
constexpr std::size_t kMaxKeyText = 8 * 1024;

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard Base64, strictly: whole groups of four, padding only at the end,
// no blanks or line breaks, no bits left over in the last group.
std::optional<std::string> decodeBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t body = text.size() - padding;
    for (std::size_t i = 0; i < body; ++i)
        if (base64Value(static_cast<unsigned char>(text[i])) < 0) return std::nullopt;
    // The unused low bits of the last character before the padding are zero.
    if (padding) {
        int last = base64Value(static_cast<unsigned char>(text[body - 1]));
        if ((padding == 1 && (last & 0x3)) || (padding == 2 && (last & 0xF))) return std::nullopt;
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (written < 0 || static_cast<std::size_t>(written) != bytes.size()) return std::nullopt;
    bytes.resize(bytes.size() - padding);
    return bytes;
}

// OpenSSL's thread-local error queue is left empty for the next user.
struct ClearErrorsOnExit {
    ~ClearErrorsOnExit() { ERR_clear_error(); }
};

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::unique_ptr<EVP_PKEY, KeyFree> rsaPublicKey(const std::string& publicKey) {
    if (publicKey.size() > kMaxKeyText) return nullptr;
    auto der = decodeBase64(publicKey);
    if (!der) return nullptr;
    const auto* cursor = reinterpret_cast<const unsigned char*>(der->data());
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der->size())));
    // The whole text is the key, and the key is RSA.
    if (!key || cursor != reinterpret_cast<const unsigned char*>(der->data()) + der->size())
        return nullptr;
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return nullptr;
    return key;
}

}  // namespace

std::string PaymentOrderUtility::composeSignature(const std::string& transdata,
                                                  const std::string& sign) {
    nlohmann::ordered_json text = {{"transdata", transdata}, {"sign", sign}, {"signtype", "RSA"}};
    return text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool PaymentOrderUtility::checkResultSign(const std::string& signature,
                                          const std::string& publicKey) {
    ClearErrorsOnExit clearErrors;
    if (signature.size() > kMaxSignatureText) return false;
    auto read = foundation::parseJson(signature);
    if (!read || !read.value().is_object()) return false;
    const nlohmann::json& parsed = read.value();
    auto transdata = parsed.find("transdata");
    auto sign = parsed.find("sign");
    if (transdata == parsed.end() || !transdata->is_string() || sign == parsed.end() ||
        !sign->is_string())
        return false;
    if (auto type = parsed.find("signtype");
        type != parsed.end() && !(type->is_string() && type->get<std::string>() == "RSA"))
        return false;
    const auto& data = transdata->get_ref<const std::string&>();
    if (data.empty()) return false;
    auto signatureBytes = decodeBase64(sign->get<std::string>());
    if (!signatureBytes) return false;
    auto key = rsaPublicKey(publicKey);
    if (!key) return false;
    if (signatureBytes->size() != static_cast<std::size_t>(EVP_PKEY_get_size(key.get())))
        return false;

    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context) return false;
    EVP_PKEY_CTX* keyContext = nullptr;
    if (EVP_DigestVerifyInit(context.get(), &keyContext, EVP_md5(), nullptr, key.get()) != 1)
        return false;
    if (EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) != 1) return false;
    int verified = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signatureBytes->data()),
        signatureBytes->size(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return verified == 1;
}

}  // namespace services
