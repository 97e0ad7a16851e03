#include "PaymentService.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

#include "platform/services/PaymentClient.h"

namespace demo {

namespace {

// The demo payment service's test key (1024 bits). Only the demo and the
// tests hold it; the application knows its public half.
constexpr const char* kPrivateKey =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICdwIBADANBgkqhkiG9w0BAQEFAASCAmEwggJdAgEAAoGBALEMNKau0LCzyD4+\n"
    "xwJfsrWHTtTm2FawHG7RKPBJwrP3YYQWYq3Gw+LTH5Y0ovUwKGUGMcf/F2x7Ae57\n"
    "quMrHc0gYsQUSwqZ4XFpBvM01WyTawepWTY7xmAzCzmLb47wLiegW5kM+VBe5mSB\n"
    "vsb+BcHwZIABxBz1uXeKEWL2p+vLAgMBAAECgYA3iNmXEyy40JvWEoEAGJ6I3Fl4\n"
    "5LQldPZmOEt8G9br9oPrF856LefR5WF6DyayfBmfnrLMxhJF38u6T6ZJvYOKB7bD\n"
    "Kh4QZj0iE4dnaylsr1aZu00zC2Os/RnevL567QSuWX4epGhUUUl83qFcSiG0aTxt\n"
    "7yK8gt/3y7oDRRTa8QJBANbyJ+zzmo/WtFOc0mAKNnYUywiDWrKV1Vl0cfT8I1jN\n"
    "+y9ZJ/CpFjHqSFpV4u5IFotesvr8tP8DussTZ0tpNsMCQQDS3QEDctpl5wTbBAAY\n"
    "48Vd0NzHAVb6F/exipPZe84tSryyaGTzIY5gXnnGhWjeVtY7+p2lxdQ2KlP7NKPf\n"
    "cnZZAkAJfC4e2rEbX9IdTnJKIqk8lLZQ7dr2vn3nsKfGs8mrhYtsD3cfu5ZrJXeD\n"
    "5P5anXvBMrCbOsOR7Uw04epQ/ZeZAkEAq9UJZGQN8Yim/ktuQNosFd2EbG99D2TE\n"
    "pluFTG+Ffocu6jwEN9UajxGuLsa8xKMDBfGe0l46JsGrmkQ1XnuKUQJBAL92M3Zv\n"
    "uU4Byu+N5hfJ5LnLlM0YJPz3GJxk6iS++iv0OsKVgsLtTk4oRj0RzR9Kqi8O+Q7Y\n"
    "UsiNhQqYfR2yy70=\n"
    "-----END PRIVATE KEY-----\n";

}  // namespace

std::string PaymentService::signWithKey(const std::string& privateKeyPEM,
                                        const std::string& transdata) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(privateKeyPEM.data(), static_cast<int>(privateKeyPEM.size())), BIO_free);
    if (!bio) return "";
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    std::string base64;
    EVP_PKEY_CTX* keyContext = nullptr;
    std::size_t length = 0;
    if (key && context &&
        EVP_DigestSignInit(context.get(), &keyContext, EVP_md5(), nullptr, key.get()) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) == 1 &&
        EVP_DigestSign(context.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char*>(transdata.data()),
                       transdata.size()) == 1) {
        std::string signature(length, '\0');
        if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()),
                           &length, reinterpret_cast<const unsigned char*>(transdata.data()),
                           transdata.size()) == 1) {
            signature.resize(length);
            base64.assign(4 * ((length + 2) / 3), '\0');
            int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                          reinterpret_cast<const unsigned char*>(signature.data()),
                                          static_cast<int>(length));
            base64.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
        }
    }
    ERR_clear_error();
    return base64;
}

std::string PaymentService::sign(const std::string& transdata) {
    return signWithKey(kPrivateKey, transdata);
}

void PaymentService::install() {
    services::PaymentClient::setResultSigner(&PaymentService::sign);
}

}  // namespace demo
