// The payment relay: a page's order goes to the payment client, and the
// verified result back into the page.
#include <utility>

#include "app/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/services/PaymentClient.h"
#include "platform/ui/AlertView.h"
#include "support/HUD.h"
#include "web/JavaScriptText.h"
#include "web/PaymentAnswer.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;

void WebViewController::startPayment(const std::optional<std::string>& tansid) {
    Log::write("startPayment " + Log::excerpt(tansid.value_or("(absent)")));
    services::PaymentOrderUtility utility;
    utility.setAppId(config().paymentAppId);
    auto order = utility.getOrderDataWithTransid(tansid.value_or(""));
    // The one order whose result this page may hear as paid: a genuine
    // result of another order, replayed through the return URL, is not.
    paymentUnderWay_ = PaymentUnderWay{tansid.value_or(""), config().paymentAppId};
    std::weak_ptr<services::PaymentResultDelegate> delegate = foundation::sharedSelf(this);
    services::PaymentClient::shared().startPay(order, delegate);
}

void WebViewController::payResultWithStatusCode(std::int64_t statusCode,
                                                const nlohmann::json& resultInfo) {
    // Cut: a whole signed result in the log could be replayed.
    Log::write(
        "statusCode : " + std::to_string(statusCode) + ", resultInfo : " +
        Log::excerpt(resultInfo.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                     kLoggedResultLimit));
    if (!paymentUnderWay_) {
        Log::write("payment: no payment is under way in this page; the result is dropped");
        return;
    }
    const PaymentUnderWay order = *std::exchange(paymentUnderWay_, std::nullopt);
    auto verdict = paymentAnswer(statusCode, resultInfo, config().paymentPublicKey, order);
    if (statusCode == 0 && verdict.answer != kPaidAnswer)
        Log::write("payment: status 0 not counted as paid for order \"" +
                   Log::excerpt(order.transid, 64) + "\": " + verdict.reason + "; the page hears " +
                   verdict.answer);
    const std::string answer = verdict.answer;
    if (!webView) return;
    webView->evaluateJavaScript(paySuccessScript(answer), [](std::optional<std::string> status) {
        Log::write("status=" + status.value_or(""));
    });
    reloadPage();
}

void WebViewController::showFailBuywithMessage(const std::string& message) {
    HUD::hideHUD();
    ui::AlertView::create("提示", message, {}, "确定")->show();
}

}  // namespace app
