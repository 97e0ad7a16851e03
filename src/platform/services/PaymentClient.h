#pragma once
// Stand-in for the payment service's client: the order utility, the
// process-wide client that runs a payment with its own screen and reports
// the outcome to a result delegate, its return-URL handling, and the
// class-level check of a signed result.
//
// The result of a payment is a status code (0: paid) and a result
// dictionary. A paid result carries "Signature", a text that holds the
// transaction data and the payment service's signature over it together, as
// one JSON object:
//
//   {"transdata":"<transaction data>","sign":"<Base64>","signtype":"RSA"}
//
//   transdata  the transaction as the service states it (itself a JSON text:
//              "appid", "transid", "result", "money", "currency", "transtime");
//              the signature covers exactly these UTF-8 bytes.
//   sign       RSA PKCS #1 v1.5 with MD5 over transdata, in standard Base64
//              with padding, no line breaks.
//   signtype   "RSA"; may be left out.
//
// The far side, the payment service, is played here. startPay shows the
// service's checkout screen over the key window (or answers at once when a
// choice is set) and answers through the application's return URL
//   SCHEME://pay?status=N&result=<percent-encoded JSON of the dictionary>
// which the application hands back to handleOpenURL; that calls the delegate
// of the payment under way, once, on the main thread. The service's signer
// is installed by whoever plays the service (the demo); without one a paid
// result's "sign" is empty and never verifies.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"

namespace services {

// Order data: what the payment needs to know of one order.
struct PaymentOrder {
    std::string appId;
    std::string transid;
};

class PaymentOrderUtility {
public:
    void setAppId(const std::string& appId) { appId_ = appId; }
    const std::string& appId() const { return appId_; }
    // The order data for a transaction the application's server registered.
    PaymentOrder getOrderDataWithTransid(const std::string& transid) const;

    // True only when `signature` has the form above and its "sign" verifies
    // over its "transdata" with `publicKey`, the Base64 text of the DER form
    // (SubjectPublicKeyInfo) of an RSA public key. Any other input, however
    // malformed, gives false.
    static bool checkResultSign(const std::string& signature, const std::string& publicKey);
    // The Signature text of the form above.
    static std::string composeSignature(const std::string& transdata, const std::string& sign);

private:
    std::string appId_;
};

class PaymentResultDelegate {
public:
    virtual ~PaymentResultDelegate() = default;
    // The outcome of a payment, once, on the main thread.
    virtual void payResultWithStatusCode(std::int64_t statusCode,
                                         const nlohmann::json& resultInfo) = 0;
};

// The far side's answer (the runner's --pay): Ask shows the checkout screen;
// Tamper answers "paid" with transaction data changed after signing.
enum class PaymentChoice { Ask, Approve, Cancel, Tamper };

class PaymentClient {
public:
    static constexpr std::int64_t kStatusPaid = 0;
    static constexpr std::int64_t kStatusCancelled = 2;
    static constexpr std::int64_t kStatusNoOrder = 3;

    static PaymentClient& shared();
    void setAppURLScheme(const std::string& scheme);
    const std::string& appURLScheme() const { return scheme_; }
    void setAppId(const std::string& appId, const std::string& secondId);
    const std::string& appId() const { return appId_; }

    // Runs a payment: the checkout screen, then one call of the delegate. A
    // payment started while another is under way replaces it (the earlier
    // delegate is not called).
    void startPay(const PaymentOrder& order, std::weak_ptr<PaymentResultDelegate> delegate);
    // The payment service's return URL: the outcome of the payment under
    // way goes to its delegate. Anything else is logged and dropped.
    void handleOpenURL(const foundation::URL& url);

    // The service's signer: the Base64 signature of transaction data.
    static void setResultSigner(std::function<std::string(const std::string& transdata)> signer);
    static void setChoice(PaymentChoice choice);
    // Everything back to a fresh process (tests); the signer stays.
    void reset();

private:
    void answer(std::int64_t status, const nlohmann::json& result);
    std::string scheme_, appId_, secondId_;
    std::optional<PaymentOrder> underWay_;
    std::weak_ptr<PaymentResultDelegate> delegate_;
};

}  // namespace services
