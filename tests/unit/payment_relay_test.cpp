// The payment: the answer the page hears for every kind of result (the
// signature check is real: RSA with MD5 through OpenSSL against the
// compiled-in key), and the relay from "app_share_orders" through the
// payment stand-in, its screen and its return URL to paysuccess and the
// reload.
#include <gtest/gtest.h>

#include "CommandChannelSupport.h"
#include "PaymentService.h"
#include "PaymentTestKeys.h"
#include "WeChatTestSupport.h"
#include "platform/services/VendorSheet.h"
#include "web/PaymentAnswer.h"

using namespace testing_support;

namespace {

using services::PaymentChoice;
using services::PaymentClient;
using services::PaymentOrderUtility;

const std::string kTransdata =
    R"({"appid":"300478156","transid":"T1","result":0,"money":"1.00","currency":"RMB"})";

std::string publicKey() {
    return app::AppConfig{}.paymentPublicKey;
}

nlohmann::json paid(const std::string& signature) {
    return {{"RetCode", 0}, {"Signature", signature}};
}

TEST(PaymentAnswer, ForEveryKindOfResult) {
    const std::string good = demo::PaymentService::sign(kTransdata);
    ASSERT_EQ(good.size(), 172u);  // 128 bytes in Base64
    std::string changed = kTransdata;
    changed.replace(changed.find("1.00"), 4, "0.01");
    std::string flipped = good;
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    const std::string otherKey =
        demo::PaymentService::signWithKey(kOtherPaymentPrivateKey, kTransdata);
    ASSERT_FALSE(otherKey.empty());
    auto compose = PaymentOrderUtility::composeSignature;
    struct Case {
        const char* what;
        std::int64_t status;
        nlohmann::json result;
        const char* answer;
    };
    const Case cases[] = {
        {"status 0, valid signature", 0, paid(compose(kTransdata, good)), "0"},
        {"signtype left out",
         0,
         {{"Signature", nlohmann::json({{"transdata", kTransdata}, {"sign", good}}).dump()}},
         "0"},
        {"transaction changed after signing", 0, paid(compose(changed, good)), "-1"},
        {"signature bytes changed", 0, paid(compose(kTransdata, flipped)), "-1"},
        {"signed with another key", 0, paid(compose(kTransdata, otherKey)), "-1"},
        {"no Signature", 0, {{"RetCode", 0}}, "-1"},
        {"Signature not a text", 0, {{"Signature", 5}}, "-1"},
        {"Signature no JSON", 0, paid("transdata=x&sign=y"), "-1"},
        {"malformed Base64: bad characters", 0, paid(compose(kTransdata, "@@@@" + good.substr(4))),
         "-1"},
        {"malformed Base64: cut short", 0, paid(compose(kTransdata, good.substr(0, 171))), "-1"},
        {"malformed Base64: a line break inside", 0,
         paid(compose(kTransdata, good.substr(0, 64) + "\n" + good.substr(64))), "-1"},
        {"empty sign", 0, paid(compose(kTransdata, "")), "-1"},
        {"empty transaction data", 0, paid(compose("", good)), "-1"},
        {"another signature type",
         0,
         {{"Signature",
           nlohmann::json({{"transdata", kTransdata}, {"sign", good}, {"signtype", "DSA"}})
               .dump()}},
         "-1"},
        {"status 2 with a valid signature", 2, paid(compose(kTransdata, good)), "-1"},
        {"status -1 with a valid signature", -1, paid(compose(kTransdata, good)), "-1"},
        {"result not a dictionary", 0, nlohmann::json::array({compose(kTransdata, good)}), "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::paymentAnswer(c.status, c.result, publicKey()), c.answer);
    }
}

TEST(PaymentAnswer, TheKeyMustBeTheServicesRSAKey) {
    const std::string signature =
        PaymentOrderUtility::composeSignature(kTransdata, demo::PaymentService::sign(kTransdata));
    EXPECT_TRUE(PaymentOrderUtility::checkResultSign(signature, publicKey()));
    EXPECT_FALSE(PaymentOrderUtility::checkResultSign(signature, kOtherPaymentPublicKey));
    for (const std::string& key : {std::string(), std::string("not base64"),
                                   publicKey().substr(0, 212), publicKey() + "AAAA"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(PaymentOrderUtility::checkResultSign(signature, key));
    }
    EXPECT_EQ(publicKey().size(), 216u);
}

class PaymentRelayTest : public CommandChannelTest {
protected:
    void SetUp() override {
        CommandChannelTest::SetUp();
        demo::PaymentService::install();
    }
    std::vector<std::string> payScripts() const {
        std::vector<std::string> found;
        for (const auto& script : engineOf(*root).evaluatedScripts())
            if (script.rfind("javascript:paysuccess(", 0) == 0) found.push_back(script);
        return found;
    }
};

TEST_F(PaymentRelayTest, ThePageHearsTheVerifiedAnswerThenReloads) {
    struct Case {
        PaymentChoice choice;
        const char* script;
        const char* status;
    };
    const Case cases[] = {
        {PaymentChoice::Approve, R"(javascript:paysuccess("0"))", "statusCode : 0"},
        {PaymentChoice::Tamper, R"(javascript:paysuccess("-1"))", "statusCode : 0"},
        {PaymentChoice::Cancel, R"(javascript:paysuccess("-1"))", "statusCode : 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PaymentClient::setChoice(c.choice);
        engine::ScriptedEngine& page = engineOf(*root);
        auto scriptsBefore = payScripts().size();
        int reloads = page.reloadCount();
        services::CallRecorder::clear();
        foundation::Log::clear();
        EXPECT_FALSE(send(commandURL("app_share_orders", {{"tansid", "T-42"}})));
        EXPECT_EQ(services::CallRecorder::calls(),
                  (std::vector<std::string>{
                      "payment.getOrderDataWithTransid(T-42)",
                      "payment.startPay(T-42, appid " + app::config().paymentAppId + ")"}));
        EXPECT_EQ(payScripts().size(), scriptsBefore);
        ASSERT_TRUE(runUntil([&] { return payScripts().size() > scriptsBefore; }));
        EXPECT_EQ(payScripts().back(), c.script);
        EXPECT_EQ(page.reloadCount(), reloads + 1);
        auto lines = foundation::Log::lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(std::string(c.status) + ", resultInfo : {", 0) == 0;
        })) << testing::PrintToString(lines);
        // The answer came through the return-URL route.
        EXPECT_EQ(services::CallRecorder::calls().back().rfind(
                      "payment.handleOpenURL(qrlnpay://pay?status=", 0),
                  0u);
    }
}

TEST_F(PaymentRelayTest, ThePayScreenAnswersOnceWithTheTappedButton) {
    PaymentClient::setChoice(PaymentChoice::Ask);
    for (bool pay : {true, false}) {
        SCOPED_TRACE(pay ? "pay" : "cancel");
        auto before = payScripts().size();
        EXPECT_FALSE(send(commandURL("app_share_orders", {{"tansid", "T-7"}})));
        auto screens = viewsOnScreen("PaymentScreen");
        ASSERT_EQ(screens.size(), 1u);
        auto sheet = std::dynamic_pointer_cast<services::VendorSheet>(screens[0]);
        auto button = std::dynamic_pointer_cast<ui::Control>(pay ? sheet->confirmButton()
                                                                 : sheet->refuseButton());
        button->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
        button->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(countOnScreen("PaymentScreen"), 0u);
        ASSERT_TRUE(runUntil([&] { return payScripts().size() > before; }));
        foundation::RunLoop::main().runPending();
        EXPECT_EQ(payScripts().size(), before + 1);
        EXPECT_EQ(payScripts().back(),
                  pay ? R"(javascript:paysuccess("0"))" : R"(javascript:paysuccess("-1"))");
    }
}

TEST_F(PaymentRelayTest, ReturnURLsFromOutsideCannotPay) {
    // With no payment under way, an answer is dropped.
    const std::string forged =
        "qrlnpay://pay?status=0&result=" +
        foundation::percentEncode(
            paid(PaymentOrderUtility::composeSignature(kTransdata, "AAAA")).dump());
    EXPECT_TRUE(ui::Application::shared().handleIncomingURL(forged));
    foundation::RunLoop::main().runPending();
    EXPECT_TRUE(payScripts().empty());
    // During a payment, a forged paid result is answered "-1"; a malformed
    // one counts as failed; the real answer that follows finds no payment.
    PaymentClient::setChoice(PaymentChoice::Ask);
    for (const std::string& url : {forged, std::string("qrlnpay://pay?status=x&result=%7B")}) {
        SCOPED_TRACE(url);
        auto before = payScripts().size();
        EXPECT_FALSE(send(commandURL("app_share_orders", {{"tansid", "T-9"}})));
        EXPECT_TRUE(ui::Application::shared().handleIncomingURL(url));
        ASSERT_EQ(payScripts().size(), before + 1);
        EXPECT_EQ(payScripts().back(), R"(javascript:paysuccess("-1"))");
        for (auto& view : viewsOnScreen("PaymentScreen"))
            std::dynamic_pointer_cast<services::VendorSheet>(view)->answer(true);
        foundation::RunLoop::main().runPending();
        EXPECT_EQ(payScripts().size(), before + 1);
    }
}

TEST_F(PaymentRelayTest, AnOrderWithoutTransactionFails) {
    PaymentClient::setChoice(PaymentChoice::Approve);
    EXPECT_FALSE(send("qrlncall://app_share_orders"));
    ASSERT_TRUE(runUntil([&] { return !payScripts().empty(); }));
    EXPECT_EQ(payScripts().back(), R"(javascript:paysuccess("-1"))");
}

TEST_F(PaymentRelayTest, ShowFailBuyShowsAnAlert) {
    root->showFailBuywithMessage("余额不足");
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), std::optional<std::string>("提示"));
    EXPECT_EQ(alerts[0]->message(), std::optional<std::string>("余额不足"));
    EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"确定"});
}

}  // namespace
