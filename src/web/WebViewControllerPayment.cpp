// The payment relay: a page's order goes to the payment client, and the
// verified result back into the page.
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
    std::weak_ptr<services::PaymentResultDelegate> delegate = foundation::sharedSelf(this);
    services::PaymentClient::shared().startPay(order, delegate);
}

void WebViewController::payResultWithStatusCode(std::int64_t statusCode,
                                                const nlohmann::json& resultInfo) {
    Log::write("statusCode : " + std::to_string(statusCode) + ", resultInfo : " +
               resultInfo.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    std::string answer = paymentAnswer(statusCode, resultInfo, config().paymentPublicKey);
    if (statusCode == 0 && answer != kPaidAnswer)
        Log::write("payment: status 0 without a valid signature; the page hears " + answer);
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
