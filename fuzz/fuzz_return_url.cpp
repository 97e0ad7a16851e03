// Fuzz target: URLs that other applications hand back to this one (the
// payment app's and WeChat's return URLs, and anything else the system
// delivers), through the application delegate's open-URL entries and its
// routing: the payment scheme to the payment client, every other URL to the
// share client and on to the WeChat client, with a payment under way, a
// WeChat login waiting or a QQ share under way when the input says so.
//
// Input: byte 0 sets the scene before the URLs come:
//   bit 0     the start page starts a payment ("app_share_orders", order T1)
//   bit 1     it starts a WeChat login ("app_share_login")
//   bit 2     it shares to QQ ("app_share_shareToQQ")
//   bits 3-4  the payment app's own answer: its screen waits, pay, cancel,
//             or pay with the transaction changed after signing
//   bits 5-6  WeChat's answer to the login: its screen waits, approve, deny
//   bit 7     those answers come back before the input's URLs
// byte 1: bits 0-1 the entry each URL takes (the system's delivery with a
// source application, or one of the delegate's three methods directly);
// bit 2 taps "pay" and bit 3 taps WeChat's "log in" on a screen still up
// after the URLs. The rest: up to four URLs, one a line, in which "@PAID@"
// stands for a paid result of order T1 signed by the payment service (the
// result dictionary's JSON, percent-encoded) and "@SIGNATURE@" for its
// "Signature" text alone, as a JSON string (quoted, percent-encoded).
//
// Checked: a payment-scheme URL is answered YES; any other is answered YES
// only for WeChat's scheme or QQ's while a QQ share is under way. The page
// hears paysuccess at most once, and only when it started a payment; it
// hears "0" only when a genuinely signed result came back (the input's
// signed one, or the payment app's own approval), never for one changed after
// signing or made up. It never hears getLogin (WeChat's API is out of reach,
// so no profile comes). Alerts stay few, log lines short, and nothing is left
// under way for the next input.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../demo/PaymentService.h"
#include "FuzzedApplication.h"
#include "LaunchedApplication.h"
#include "platform/foundation/URL.h"
#include "platform/services/VendorSheet.h"

namespace {

using fuzzing::check;

constexpr std::size_t kLongestLogLine = 4096;
constexpr std::size_t kMaxURLs = 4;
constexpr const char* kOrder = "T1";
constexpr const char* kPaidMark = "@PAID@";
constexpr const char* kSignatureMark = "@SIGNATURE@";

struct Signed {
    std::string paid;       // the result dictionary, percent-encoded
    std::string signature;  // its "Signature" text as a JSON string, percent-encoded
};

// A paid result of the order the page starts, signed by the payment service
// as its app would bring it back.
const Signed& signedResult() {
    static const Signed made = [] {
        nlohmann::ordered_json transaction = {{"appid", app::AppConfig{}.paymentAppId},
                                              {"transid", kOrder},
                                              {"result", 0},
                                              {"money", "1.00"},
                                              {"currency", "RMB"},
                                              {"transtime", "2024-05-01 12:00:00"}};
        const std::string transdata = transaction.dump();
        const std::string signature = services::PaymentOrderUtility::composeSignature(
            transdata, demo::PaymentService::sign(transdata));
        nlohmann::ordered_json result = {{"RetCode", 0}, {"Signature", signature}};
        return Signed{foundation::percentEncode(result.dump()),
                      foundation::percentEncode(nlohmann::json(signature).dump())};
    }();
    return made;
}

// Replaces every `mark` in `text`; true when there was one.
bool replaceAll(std::string& text, const std::string& mark, const std::string& by) {
    bool found = false;
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
        text.replace(at, mark.size(), by);
        found = true;
    }
    return found;
}

std::string commandURL(const std::string& name, const nlohmann::json& params) {
    return "qrlncall://" + name + "?p=" + foundation::percentEncode(params.dump());
}

// The vendor screen of that kind still on screen, if any.
std::shared_ptr<services::VendorSheet> vendorScreen(const std::shared_ptr<ui::View>& view,
                                                    const std::string& kind) {
    if (!view) return nullptr;
    if (kind == view->className()) return std::dynamic_pointer_cast<services::VendorSheet>(view);
    for (const auto& sub : view->subviews())
        if (auto found = vendorScreen(sub, kind)) return found;
    return nullptr;
}

std::vector<std::string> scriptsStartingWith(const engine::ScriptedEngine& page,
                                             const std::string& start) {
    std::vector<std::string> found;
    for (const auto& script : page.evaluatedScripts())
        if (script.rfind(start, 0) == 0) found.push_back(script);
    return found;
}

// Delivers one URL through the entry `entry` picks; the delegate's answer,
// or nothing when that entry was not reached (no URL for a direct call).
std::optional<bool> deliver(app::AppDelegate& delegate, const std::string& text, int entry) {
    auto& application = ui::Application::shared();
    if (entry == 0) return application.handleIncomingURL(text, "com.example.other");
    auto url = foundation::URL::parse(text);
    if (!url) return std::nullopt;
    if (entry == 1) return delegate.applicationOpenURL(application, *url, ui::Dictionary::object());
    if (entry == 2)
        return delegate.applicationOpenURL(application, *url, "com.example.other",
                                           ui::Dictionary::object());
    return delegate.applicationHandleOpenURL(application, *url);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpFuzzedApplication();
    demo::PaymentService::install();
    signedResult();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t scene = data[0];
    const bool paying = scene & 1, loggingIn = scene & 2, sharingToQQ = scene & 4;
    static const services::PaymentChoice kPayChoices[] = {
        services::PaymentChoice::Ask, services::PaymentChoice::Approve,
        services::PaymentChoice::Cancel, services::PaymentChoice::Tamper};
    static const services::WeChatChoice kLoginChoices[] = {
        services::WeChatChoice::Ask, services::WeChatChoice::Approve, services::WeChatChoice::Deny,
        services::WeChatChoice::Ask};
    const auto payChoice = kPayChoices[(scene >> 3) & 3];
    const auto loginChoice = kLoginChoices[(scene >> 5) & 3];
    const bool answersFirst = scene & 0x80;
    const int entry = data[1] & 3;
    const bool tapPay = data[1] & 4, tapLogIn = data[1] & 8;

    std::vector<std::string> urls;
    bool signedGiven = false;
    {
        std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
        std::size_t start = 0;
        while (urls.size() < kMaxURLs && start <= rest.size()) {
            auto end = rest.find('\n', start);
            if (end == std::string::npos) end = rest.size();
            std::string url = rest.substr(start, end - start);
            signedGiven |= replaceAll(url, kPaidMark, signedResult().paid);
            signedGiven |= replaceAll(url, kSignatureMark, signedResult().signature);
            urls.push_back(std::move(url));
            start = end + 1;
        }
    }

    foundation::Log::clear();
    auto delegate = fuzzing::launchApplication();
    auto root = delegate->mwebVc;
    check(root != nullptr);
    auto& page = fuzzing::engineOf(*root);
    services::PaymentClient::setChoice(payChoice);
    services::WeChatClient::setAuthorizationChoice(loginChoice);

    // The scene, set by the start page as a page does.
    if (paying)
        check(!page.navigate(commandURL("app_share_orders", {{"tansid", kOrder}}),
                             ui::NavigationType::Other));
    if (loggingIn)
        check(!page.navigate(commandURL("app_share_login", nlohmann::json::object()),
                             ui::NavigationType::Other));
    if (sharingToQQ)
        check(!page.navigate(
            commandURL("app_share_shareToQQ",
                       {{"title", "T"}, {"content", "C"}, {"url", fuzzing::kFuzzSite}}),
            ui::NavigationType::Other));
    if (answersFirst) fuzzing::settle();

    const std::string weChatScheme = services::WeChatClient::registeredAppId();
    const std::string qqScheme = "tencent" + app::config().qqAppId;
    for (const auto& text : urls) {
        const bool qqUnderWay =
            services::ShareClient::shareUnderWay() == services::ShareClient::kQQ;
        auto answer = deliver(*delegate, text, entry);
        auto url = foundation::URL::parse(text);
        if (!answer || !url) continue;
        if (url->scheme() == app::config().paymentReturnScheme)
            check(*answer);
        else if (*answer)
            check(url->scheme() == weChatScheme || (qqUnderWay && url->scheme() == qqScheme));
    }

    // A tap on a vendor screen still up (the payment app's or WeChat's).
    bool standInPaid = paying && payChoice == services::PaymentChoice::Approve;
    if (tapPay) {
        if (auto screen = vendorScreen(delegate->window, "PaymentScreen")) {
            screen->answer(true);
            standInPaid = true;
        }
    }
    if (tapLogIn) {
        if (auto screen = vendorScreen(delegate->window, "WeChatAuthorizationScreen"))
            screen->answer(true);
    }
    fuzzing::settle();
    foundation::RunLoop::main().advance(2);
    fuzzing::settle();

    const auto answers = scriptsStartingWith(page, "javascript:paysuccess(");
    check(answers.size() <= (paying ? 1u : 0u));
    for (const auto& script : answers) {
        check(script == R"(javascript:paysuccess("0"))" ||
              script == R"(javascript:paysuccess("-1"))");
        if (script == R"(javascript:paysuccess("0"))") check(signedGiven || standInPaid);
    }
    check(scriptsStartingWith(page, "javascript:getLogin(").empty());
    check(ui::AlertView::visibleAlerts().size() <= urls.size() + 1);
    fuzzing::checkLogLinesShorterThan(kLongestLogLine);

    root.reset();
    fuzzing::tearDownApplication(delegate);
    check(ui::AlertView::visibleAlerts().empty());
    return 0;
}
