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

// Checks the answer that app::paymentAnswer gives for each kind of payment result, then drives the
// relay from an app_share_orders command to the page's paysuccess script and reload. The answer
// tests build results with demo::PaymentService::sign and PaymentOrderUtility::composeSignature,
// verify them with publicKey(), and compare the answer ("0" paid, "-1" otherwise) and, where
// given, the reason text. The relay tests run on a CommandChannelTest whose SetUp installs the
// payment service anew. Each relay test picks the outcome with PaymentClient::setChoice before
// sending the command, then counts the paysuccess scripts evaluated by the root page's engine.
// kTransdata is the signed transaction whose transid and appid match kOrder.
const std::string kTransdata =
    R"({"appid":"300478156","transid":"T1","result":0,"money":"1.00","currency":"RMB"})";

// The order under way that kTransdata names.
const app::PaymentUnderWay kOrder{"T1", "300478156"};

// Each call default-constructs AppConfig, so the key is the configuration's default value;
// TheKeyMustBeTheServicesRSAKey expects it to be 216 characters.
std::string publicKey() {
    return app::AppConfig{}.paymentPublicKey;
}

// The result dictionary of a successful payment: RetCode 0 plus the composed Signature text. Rows
// that test missing or mistyped fields build their dictionaries directly instead.
nlohmann::json paid(const std::string& signature) {
    return {{"RetCode", 0}, {"Signature", signature}};
}

TEST(PaymentAnswer, ForEveryKindOfResult) {
    const std::string good = demo::PaymentService::sign(kTransdata);
    // 128 bytes make 43 groups of three, the last one padded, so 43 * 4 = 172 characters ending in
    // one '='.
    ASSERT_EQ(good.size(), 172u);  // 128 bytes in Base64
    std::string changed = kTransdata;
    // Only the amount changes, so the JSON stays well formed and only the signature made over the
    // original text can reject it.
    changed.replace(changed.find("1.00"), 4, "0.01");
    std::string flipped = good;
    // Character 10 is toggled between 'A' and 'B', so it always differs from before and stays a
    // valid Base64 character: decoding succeeds and only verification can fail.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    const std::string otherKey =
        demo::PaymentService::signWithKey(kOtherPaymentPrivateKey, kTransdata);
    // Makes sure signing with the other key produced something, so the row tests the key and not
    // an empty sign.
    ASSERT_FALSE(otherKey.empty());
    auto compose = PaymentOrderUtility::composeSignature;
    struct Case {
        const char* what;
        std::int64_t status;
        nlohmann::json result;
        const char* answer;
    };
    // Only two rows are paid: status 0 with a valid signature, composed or with no signtype field.
    // Every other row spoils one part. A non-zero status is refused even with a valid signature. A
    // Base64 sign with a line break, or one cut to 171 characters (not a multiple of four), is
    // refused rather than repaired. A signtype other than the expected one is refused even over a
    // good signature.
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
        // Every row uses kOrder, so only the status and the result shape can change the answer.
        EXPECT_EQ(app::paymentAnswer(c.status, c.result, publicKey(), kOrder).answer, c.answer);
    }
}

// Transaction data as the service states it, signed with its key.
std::string signedResultFor(const std::string& transdata) {
    // Signs the exact text passed, so rows with non-JSON or odd transaction data still carry a
    // valid signature and the check moves on to the fields.
    return PaymentOrderUtility::composeSignature(transdata, demo::PaymentService::sign(transdata));
}

TEST(PaymentAnswer, OnlyTheOrderUnderWayCountsAsPaid) {
    // 70 nested lists, balanced but deep; it is still an array, so it is expected to fail like the
    // flat list.
    const std::string deep = std::string(70, '[') + std::string(70, ']');
    struct Case {
        const char* what;
        std::string transdata;  // signed genuinely
        app::PaymentUnderWay order;
        const char* answer;
        std::string reason;  // the whole reason, or a part of it
    };
    // Ids are compared as exact strings: letter case counts, and the number 1 does not match "1".
    // When both ids differ, the reason lists transid then appid, joined by "; ". Absent fields
    // show as (absent), and numbers are shown unquoted. A 500-byte id is shown as its first 64
    // bytes, an ellipsis and its length. An order started with an empty transid is never paid,
    // even when the signed data holds the same empty id.
    const Case cases[] = {
        {"the order under way", kTransdata, kOrder, "0", ""},
        {"another order of ours",
         kTransdata,
         {"T2", "300478156"},
         "-1",
         R"(transid differs: expected "T2", got "T1")"},
        {"a transaction id in other letter case",
         kTransdata,
         {"t1", "300478156"},
         "-1",
         R"(transid differs: expected "t1", got "T1")"},
        {"another application", R"({"appid":"300478157","transid":"T1","result":0})", kOrder, "-1",
         R"(appid differs: expected "300478156", got "300478157")"},
        {"both differ", R"({"appid":"9","transid":"T9"})", kOrder, "-1",
         R"(transid differs: expected "T1", got "T9"; appid differs: expected "300478156", got "9")"},
        {"no transaction id", R"({"appid":"300478156","result":0})", kOrder, "-1",
         R"(transid differs: expected "T1", got (absent))"},
        {"a number as transaction id",
         R"({"appid":"300478156","transid":1})",
         {"1", "300478156"},
         "-1",
         R"(transid differs: expected "1", got 1)"},
        {"no application id", R"({"transid":"T1"})", kOrder, "-1",
         R"(appid differs: expected "300478156", got (absent))"},
        {"a long transaction id is cut in the reason",
         R"({"appid":"300478156","transid":")" + std::string(500, 'x') + R"("})", kOrder, "-1",
         "got \"" + std::string(64, 'x') + "… (500 bytes)\""},
        {"transaction data no JSON", "appid=300478156&transid=T1", kOrder, "-1",
         "the signed transaction data is no JSON object"},
        {"transaction data a list", R"(["300478156","T1"])", kOrder, "-1",
         "the signed transaction data is no JSON object"},
        {"transaction data nested too deep", deep, kOrder, "-1",
         "the signed transaction data is no JSON object"},
        {"no transaction id was started",
         R"({"appid":"300478156","transid":""})",
         {"", "300478156"},
         "-1",
         "no transaction id was started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto verdict =
            app::paymentAnswer(0, paid(signedResultFor(c.transdata)), publicKey(), c.order);
        EXPECT_EQ(verdict.answer, c.answer);
        // A paid verdict must carry an empty reason; otherwise the expected text need only appear
        // somewhere in the reason.
        if (c.reason.empty())
            EXPECT_EQ(verdict.reason, "");
        else
            EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << verdict.reason;
    }
    // The data of the order under way, changed after signing, does not
    // verify: the fields are read only from what the service signed.
    std::string changed = kTransdata;
    // The first "T1" in kTransdata is the transid value, since the appid holds no such text. The
    // order now expects "T2", so the ids match and the signature is the only reason left to fail.
    changed.replace(changed.find("T1"), 2, "T2");
    auto verdict = app::paymentAnswer(0,
                                      paid(PaymentOrderUtility::composeSignature(
                                          changed, demo::PaymentService::sign(kTransdata))),
                                      publicKey(), {"T2", "300478156"});
    EXPECT_EQ(verdict.answer, "-1");
    EXPECT_EQ(verdict.reason, "the signature does not verify");
}

TEST(PaymentAnswer, TheKeyMustBeTheServicesRSAKey) {
    const std::string signature =
        PaymentOrderUtility::composeSignature(kTransdata, demo::PaymentService::sign(kTransdata));
    // checkResultSign takes the key as text; the same signature passes with the service's key and
    // fails with the other key.
    EXPECT_TRUE(PaymentOrderUtility::checkResultSign(signature, publicKey()));
    EXPECT_FALSE(PaymentOrderUtility::checkResultSign(signature, kOtherPaymentPublicKey));
    // Cutting to 212 characters or adding "AAAA" keeps the length a multiple of four (212 and 220
    // against 216), yet neither may verify.
    for (const std::string& key : {std::string(), std::string("not base64"),
                                   publicKey().substr(0, 212), publicKey() + "AAAA"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(PaymentOrderUtility::checkResultSign(signature, key));
    }
    EXPECT_EQ(publicKey().size(), 216u);
}

// Relay fixture: the payment service is installed after the channel fixture is set up, so each
// test starts from the installed service.
class PaymentRelayTest : public CommandChannelTest {
protected:
    void SetUp() override {
        CommandChannelTest::SetUp();
        demo::PaymentService::install();
    }
    // A prefix test (rfind at position 0) keeps only the paysuccess calls. Tests compare the count
    // before and after a step to find the new answer.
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
    // Tamper still reports status 0 but with a result that fails verification, so the page hears
    // -1 while the log shows statusCode 0. Cancel reports status 2.
    const Case cases[] = {
        {PaymentChoice::Approve, R"(javascript:paysuccess("0"))", "statusCode : 0"},
        {PaymentChoice::Tamper, R"(javascript:paysuccess("-1"))", "statusCode : 0"},
        {PaymentChoice::Cancel, R"(javascript:paysuccess("-1"))", "statusCode : 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PaymentClient::setChoice(c.choice);
        engine::ScriptedEngine& page = engineOf(*root);
        // The page lives on across rows, so the script count and reload count are taken anew
        // before each one.
        auto scriptsBefore = payScripts().size();
        int reloads = page.reloadCount();
        services::CallRecorder::clear();
        foundation::Log::clear();
        EXPECT_FALSE(send(commandURL("app_share_orders", {{"tansid", "T-42"}})));
        // The transaction id comes from the command's tansid parameter, and startPay gets the
        // configured paymentAppId.
        EXPECT_EQ(services::CallRecorder::calls(),
                  (std::vector<std::string>{
                      "payment.getOrderDataWithTransid(T-42)",
                      "payment.startPay(T-42, appid " + app::config().paymentAppId + ")"}));
        // No answer arrives while send runs; it comes only once the run loop turns, hence
        // runUntil.
        EXPECT_EQ(payScripts().size(), scriptsBefore);
        ASSERT_TRUE(runUntil([&] { return payScripts().size() > scriptsBefore; }));
        EXPECT_EQ(payScripts().back(), c.script);
        // Every answer, paid or not, reloads the page once.
        EXPECT_EQ(page.reloadCount(), reloads + 1);
        auto lines = foundation::Log::lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            // The log line starts with the status the service reported, not the page's answer; for
            // Tamper that is 0 although the page hears -1.
            return line.rfind(std::string(c.status) + ", resultInfo : {", 0) == 0;
        })) << testing::PrintToString(lines);
        // The answer came through the return-URL route.
        EXPECT_EQ(services::CallRecorder::calls().back().rfind(
                      "payment.handleOpenURL(qrlnpay://pay?status=", 0),
                  0u);
    }
}

TEST_F(PaymentRelayTest, ThePayScreenAnswersOnceWithTheTappedButton) {
    // Ask shows the payment screen and waits for one of its buttons.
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
        // Two taps in a row. The runPending after the first answer gives any second answer its
        // chance before the count must show exactly one.
        button->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
        button->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
        // The screen leaves as soon as it is tapped, before the answer is relayed.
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
    // The URL is accepted as handled even with nothing under way, but no script follows.
    EXPECT_TRUE(ui::Application::shared().handleIncomingURL(forged));
    foundation::RunLoop::main().runPending();
    EXPECT_TRUE(payScripts().empty());
    // During a payment, a forged paid result is answered "-1"; a malformed
    // one counts as failed; the real answer that follows finds no payment.
    PaymentClient::setChoice(PaymentChoice::Ask);
    // Two URLs: the forged paid result, whose sign "AAAA" cannot verify, and one with a
    // non-numeric status and a result that decodes to a lone "{".
    for (const std::string& url : {forged, std::string("qrlnpay://pay?status=x&result=%7B")}) {
        SCOPED_TRACE(url);
        auto before = payScripts().size();
        EXPECT_FALSE(send(commandURL("app_share_orders", {{"tansid", "T-9"}})));
        EXPECT_TRUE(ui::Application::shared().handleIncomingURL(url));
        // No run-loop turn is needed here: the script follows handleIncomingURL directly.
        ASSERT_EQ(payScripts().size(), before + 1);
        EXPECT_EQ(payScripts().back(), R"(javascript:paysuccess("-1"))");
        for (auto& view : viewsOnScreen("PaymentScreen"))
            std::dynamic_pointer_cast<services::VendorSheet>(view)->answer(true);
        foundation::RunLoop::main().runPending();
        EXPECT_EQ(payScripts().size(), before + 1);
    }
}

// The return URL that brings a genuine paid result of order `transid`
// (signed with the service's key), as the payment app sends it.
std::string genuineReturnURL(const std::string& transid) {
    // ordered_json keeps the fields in this order, and the dumped text is what gets signed, so the
    // signature matches the text that is sent.
    nlohmann::ordered_json transaction = {{"appid", app::config().paymentAppId},
                                          {"transid", transid},
                                          {"result", 0},
                                          {"money", "1.00"},
                                          {"currency", "RMB"},
                                          {"transtime", "2026-12-12 18:00:00"}};
    // The whole result dictionary is percent-encoded into the result parameter, as the relay
    // expects to read it.
    return "qrlnpay://pay?status=0&result=" +
           foundation::percentEncode(paid(signedResultFor(transaction.dump())).dump());
}

TEST_F(PaymentRelayTest, AGenuineResultOfAnotherOrderReplayedIsNotPaid) {
    PaymentClient::setChoice(PaymentChoice::Ask);
    // For the order it was made for, the result counts.
    EXPECT_FALSE(send(commandURL("app_share_orders", {{"tansid", "T-1"}})));
    EXPECT_TRUE(ui::Application::shared().handleIncomingURL(genuineReturnURL("T-1")));
    ASSERT_EQ(payScripts().size(), 1u);
    EXPECT_EQ(payScripts().back(), R"(javascript:paysuccess("0"))");
    // The Ask screen is still showing, because the result came by URL and no button was tapped; it
    // is removed before the next payment.
    for (auto& view : viewsOnScreen("PaymentScreen")) view->removeFromSuperview();

    // Replayed while another order is being paid, it does not.
    int reloads = engineOf(*root).reloadCount();
    EXPECT_FALSE(send(commandURL("app_share_orders", {{"tansid", "T-2"}})));
    foundation::Log::clear();
    // The same genuine result for T-1 arrives while T-2 is under way.
    EXPECT_TRUE(ui::Application::shared().handleIncomingURL(genuineReturnURL("T-1")));
    ASSERT_EQ(payScripts().size(), 2u);
    EXPECT_EQ(payScripts().back(), R"(javascript:paysuccess("-1"))");
    // A refused result reloads the page just as a paid one does.
    EXPECT_EQ(engineOf(*root).reloadCount(), reloads + 1);
    EXPECT_TRUE(logHas(
        R"(payment: status 0 not counted as paid for order "T-2": transid differs: expected "T-2", got "T-1"; the page hears -1)"))
        << testing::PrintToString(foundation::Log::lines());
}

TEST_F(PaymentRelayTest, AResultWithNoPaymentUnderWayInThisPageIsDropped) {
    nlohmann::json result =
        paid(signedResultFor(R"({"appid":"300478156","transid":"T-1","result":0})"));
    int reloads = engineOf(*root).reloadCount();
    // Never started here, and once more after a payment has been answered.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        foundation::Log::clear();
        auto before = payScripts().size();
        // Calls the root controller directly, bypassing the URL route and any started payment.
        root->payResultWithStatusCode(0, result);
        EXPECT_EQ(payScripts().size(), before);
        EXPECT_EQ(engineOf(*root).reloadCount(), reloads);
        EXPECT_TRUE(logHas("payment: no payment is under way in this page; the result is dropped"));
        // The status line is still logged first, even though the result is then dropped.
        EXPECT_EQ(foundation::Log::lines().front().rfind("statusCode : 0, resultInfo : {", 0), 0u);
        // Round 0 then runs a cancelled payment to its end, so round 1 tests a result after a
        // payment was answered. The reload count is read again because that payment reloaded the
        // page.
        if (round == 0) {
            PaymentClient::setChoice(PaymentChoice::Cancel);
            EXPECT_FALSE(send(commandURL("app_share_orders", {{"tansid", "T-1"}})));
            ASSERT_TRUE(runUntil([&] { return payScripts().size() > before; }));
            EXPECT_EQ(payScripts().back(), R"(javascript:paysuccess("-1"))");
            reloads = engineOf(*root).reloadCount();
        }
    }
}

TEST_F(PaymentRelayTest, NoLogLineHoldsAWholeSignedResult) {
    std::vector<std::string> signs;
    // Every signature the client makes is kept, so the logs can be searched for it.
    PaymentClient::setResultSigner([&signs](const std::string& transdata) {
        signs.push_back(demo::PaymentService::sign(transdata));
        return signs.back();
    });
    PaymentClient::setChoice(PaymentChoice::Approve);
    foundation::Log::clear();
    services::CallRecorder::clear();
    EXPECT_FALSE(send(commandURL("app_share_orders", {{"tansid", "T-5"}})));
    ASSERT_TRUE(runUntil([&] { return !payScripts().empty(); }));
    EXPECT_EQ(payScripts().back(), R"(javascript:paysuccess("0"))");
    demo::PaymentService::install();
    // The one payment made exactly one signature.
    ASSERT_EQ(signs.size(), 1u);
    auto lines = foundation::Log::lines();
    auto calls = services::CallRecorder::calls();
    // Recorded calls are searched too, since handleOpenURL records the return URL it was given.
    lines.insert(lines.end(), calls.begin(), calls.end());
    // Neither the signature nor its Base64 percent-encoded, as URLs carry it.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(signs[0]), std::string::npos) << line;
        EXPECT_EQ(line.find(foundation::percentEncode(signs[0])), std::string::npos) << line;
    }
    // The status line is still logged, so it must show the result without the whole sign.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("statusCode : 0, resultInfo : {", 0) == 0;
    }));
}

TEST_F(PaymentRelayTest, AnOrderWithoutTransactionFails) {
    PaymentClient::setChoice(PaymentChoice::Approve);
    // With no tansid parameter, the page hears -1 even though the client is set to approve.
    EXPECT_FALSE(send("qrlncall://app_share_orders"));
    ASSERT_TRUE(runUntil([&] { return !payScripts().empty(); }));
    EXPECT_EQ(payScripts().back(), R"(javascript:paysuccess("-1"))");
}

TEST_F(PaymentRelayTest, ShowFailBuyShowsAnAlert) {
    // The alert shows the message as given, under the title and single button checked below.
    root->showFailBuywithMessage("余额不足");
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), std::optional<std::string>("提示"));
    EXPECT_EQ(alerts[0]->message(), std::optional<std::string>("余额不足"));
    EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"确定"});
}

}  // namespace
