#include "platform/services/PaymentClient.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/services/CallRecorder.h"
#include "platform/services/VendorSheet.h"
#include "platform/ui/Application.h"

namespace services {

using foundation::Log;

namespace {

// The payment app, as the system names the source of its return URLs.
constexpr const char* kPaymentSource = "com.payment.checkout";
constexpr const char* kAmount = "1.00";
constexpr graphics::Color kPaymentBlue = graphics::Color::rgb255(22, 119, 255);
constexpr std::int64_t kStatusFailed = -1;
// Answers in the log and the call record are cut to fewer bytes than a
// signature alone takes, so no line holds a paid result someone could replay.
constexpr std::size_t kLoggedAnswerLimit = 160;

struct FarSide {
    std::function<std::string(const std::string&)> signer;
    PaymentChoice choice = PaymentChoice::Ask;
};
FarSide& farSide() {
    static FarSide side;
    return side;
}

std::string now() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    localtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// What the service states about a paid order, signed by the service; with
// `tamper`, changed on the way after signing.
nlohmann::json paidResult(const PaymentOrder& order, bool tamper) {
    nlohmann::ordered_json transaction = {{"appid", order.appId}, {"transid", order.transid},
                                          {"result", 0},          {"money", kAmount},
                                          {"currency", "RMB"},    {"transtime", now()}};
    std::string transdata = transaction.dump();
    auto& signer = farSide().signer;
    std::string sign = signer ? signer(transdata) : "";
    if (tamper) {
        transaction["money"] = "0.01";
        transdata = transaction.dump();
    }
    return {{"RetCode", 0}, {"Signature", PaymentOrderUtility::composeSignature(transdata, sign)}};
}

}  // namespace

PaymentOrder PaymentOrderUtility::getOrderDataWithTransid(const std::string& transid) const {
    CallRecorder::record("payment.getOrderDataWithTransid(" + transid + ")");
    return PaymentOrder{appId_, transid};
}

PaymentClient& PaymentClient::shared() {
    static PaymentClient client;
    return client;
}

void PaymentClient::setAppURLScheme(const std::string& scheme) {
    CallRecorder::record("payment.setAppURLScheme(" + scheme + ")");
    scheme_ = scheme;
}

void PaymentClient::setAppId(const std::string& appId, const std::string& secondId) {
    CallRecorder::record("payment.setAppId(" + appId + ", " +
                         (secondId.empty() ? "null" : secondId) + ")");
    appId_ = appId;
    secondId_ = secondId;
}

void PaymentClient::setResultSigner(std::function<std::string(const std::string&)> signer) {
    farSide().signer = std::move(signer);
}

void PaymentClient::setChoice(PaymentChoice choice) {
    farSide().choice = choice;
}

void PaymentClient::startPay(const PaymentOrder& order,
                             std::weak_ptr<PaymentResultDelegate> delegate) {
    CallRecorder::record("payment.startPay(" + order.transid + ", appid " + order.appId + ")");
    if (underWay_) Log::write("payment: a new payment replaces the one under way");
    underWay_ = order;
    delegate_ = std::move(delegate);
    if (order.transid.empty()) {
        answer(kStatusNoOrder, {{"RetCode", kStatusNoOrder}, {"ErrorMsg", "订单不存在"}});
        return;
    }
    const nlohmann::json cancelled = {{"RetCode", kStatusCancelled}, {"ErrorMsg", "支付取消"}};
    switch (farSide().choice) {
        case PaymentChoice::Approve:
            answer(kStatusPaid, paidResult(order, false));
            return;
        case PaymentChoice::Tamper:
            answer(kStatusPaid, paidResult(order, true));
            return;
        case PaymentChoice::Cancel:
            answer(kStatusCancelled, cancelled);
            return;
        case PaymentChoice::Ask:
            break;
    }
    VendorSheet::Content content{
        "PaymentScreen",
        "收银台",
        {"订单号：" + order.transid, "应用：" + order.appId, std::string("金额：¥") + kAmount},
        "确认支付",
        "取消",
        kPaymentBlue};
    VendorSheet::show(std::move(content), [this, order, cancelled](bool pay) {
        // The screen answers for the order it was shown for only.
        if (!underWay_ || underWay_->transid != order.transid) return;
        if (pay)
            answer(kStatusPaid, paidResult(order, false));
        else
            answer(kStatusCancelled, cancelled);
    });
}

void PaymentClient::answer(std::int64_t status, const nlohmann::json& result) {
    std::string url = scheme_ + "://pay?status=" + std::to_string(status) +
                      "&result=" + foundation::percentEncode(result.dump());
    foundation::RunLoop::main().post([this, url] {
        Log::write("payment: answering with " + Log::excerpt(url, kLoggedAnswerLimit));
        if (scheme_.empty()) {
            // No return scheme: nothing can bring the answer back but the
            // client itself.
            if (auto parsed = foundation::URL::parse(url)) handleOpenURL(*parsed);
            return;
        }
        ui::Application::shared().handleIncomingURL(url, kPaymentSource);
    });
}

void PaymentClient::handleOpenURL(const foundation::URL& url) {
    CallRecorder::record("payment.handleOpenURL(" +
                         Log::excerpt(url.absoluteString(), kLoggedAnswerLimit) + ")");
    if (url.host() != "pay") {
        Log::write("payment: not a payment answer: " +
                   Log::excerpt(url.absoluteString(), kLoggedAnswerLimit));
        return;
    }
    if (!underWay_) {
        Log::write("payment: no payment under way; answer dropped: " +
                   Log::excerpt(url.absoluteString(), kLoggedAnswerLimit));
        return;
    }
    // The result is JSON whose signature is Base64: a '+' in it is a plus.
    auto items = foundation::queryItems(url.query());
    auto status = foundation::queryInteger(items["status"]);
    auto parsed = foundation::parseJson(items["result"]);
    nlohmann::json result = parsed ? std::move(parsed).value() : nlohmann::json();
    if (!status || !result.is_object()) {
        Log::write("payment: malformed answer taken as failed: " +
                   Log::excerpt(url.absoluteString(), kLoggedAnswerLimit));
        status = kStatusFailed;
        result = nlohmann::json::object();
    }
    // Once: the payment is over before its delegate hears of it.
    auto delegate = delegate_.lock();
    underWay_.reset();
    delegate_.reset();
    if (!delegate) {
        Log::write("payment: the payment's delegate is gone; answer dropped");
        return;
    }
    delegate->payResultWithStatusCode(*status, result);
}

void PaymentClient::reset() {
    scheme_.clear(), appId_.clear(), secondId_.clear();
    underWay_.reset();
    delegate_.reset();
    farSide().choice = PaymentChoice::Ask;
}

}  // namespace services
