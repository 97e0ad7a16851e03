#pragma once
// The demo's payment service: it holds the service's private key (a test key
// of ours, made for the demo and the tests; its public half is the one the
// application has compiled in) and signs the transaction data of paid
// results, which the payment client's stand-in hands to the application.
#include <string>

namespace demo {

class PaymentService {
public:
    // The Base64 signature (RSA PKCS #1 v1.5, MD5) of the transaction data
    // with the service's key.
    static std::string sign(const std::string& transdata);
    // The same with any RSA private key in PEM form (tests sign with keys of
    // their own); empty when the key is unusable.
    static std::string signWithKey(const std::string& privateKeyPEM, const std::string& transdata);
    // Makes this service the payment client's signer.
    static void install();
};

}  // namespace demo
