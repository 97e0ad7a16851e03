// WeChat login and payment end to end, with the real web engine under Xvfb,
// the WeChat and payment stand-ins and the demo's local WeChat API: a page of
// the site sends "app_share_login" or "app_share_orders", and its report
// after the reload says what its getLogin or paysuccess received (the page
// keeps it in sessionStorage across the reload). A page that polls "/go" can
// be told to refresh itself, which shows that no reload came before.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "E2eProcess.h"
#include "E2eSupport.h"
#include "PaymentService.h"
#include "RecordingServer.h"
#include "WeChatService.h"
#include "app/AppConfig.h"
#include "platform/foundation/URL.h"
#include "platform/services/PaymentClient.h"

namespace {

using e2e::Child;
using e2e::readFile;
using e2e::waitFor;

// The page: counts its loads, reports each with what it has received, sends
// the command of its "do" parameter on its first load, and refreshes itself
// when "/go" says so.
constexpr const char* kAccountPage = R"(<!doctype html><html><head><meta charset="utf-8">
<title>account</title></head><body style="margin:0;background:#3366cc"><p>account</p><script>
var loads = Number(sessionStorage.getItem('loads') || 0) + 1;
sessionStorage.setItem('loads', loads);
fetch('/report?page=account&loads=' + loads +
      '&login=' + encodeURIComponent(sessionStorage.getItem('login') || '') +
      '&pay=' + encodeURIComponent(sessionStorage.getItem('pay') || ''));
function getLogin(unionid, nickname, headimgurl) {
  sessionStorage.setItem('login', JSON.stringify([unionid, nickname, headimgurl]));
}
function paysuccess(result) { sessionStorage.setItem('pay', result); }
var action = new URLSearchParams(location.search).get('do');
if (loads == 1 && action == 'login') location.href = 'qrlncall://app_share_login?p=%7B%7D';
if (loads == 1 && action == 'pay')
  location.href = 'qrlncall://app_share_orders?p=' + encodeURIComponent(JSON.stringify(
      {tansid: new URLSearchParams(location.search).get('tansid') || 'E2E-1'}));
if (loads == 1) setInterval(function () {
  fetch('/go').then(function (r) { return r.text(); }).then(function (t) {
    if (t == 'refresh') location.href = 'qrlncall://app_share_refresh';
  });
}, 200);
</script></body></html>)";

class LoginPaymentEndToEnd : public e2e::AppProcessTest {
protected:
    LoginPaymentEndToEnd() {
        site_.get("/account", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kAccountPage, "text/html; charset=utf-8");
        });
        site_.get("/start", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                "<!doctype html><script>location.href = 'http://localhost:' + location.port + "
                "'/account?do=login';</script>",
                "text/html; charset=utf-8");
        });
        site_.get("/report", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        site_.get("/go", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(refresh_ ? "refresh" : "wait", "text/plain");
        });
        site_.start();
        // WeChat's API on a server of its own, with a nickname that would
        // break out of a carelessly quoted script.
        demo::WeChatProfile profile;
        profile.nickname = "小明\"</script>\\";
        profile.headimgurl = "http://img.test/h.png";
        demo::WeChatService::addRoutes(api_, profile);
        apiPort_ = api_.bind_to_any_port("127.0.0.1");
        apiThread_ = std::thread([this] { api_.listen_after_bind(); });
        waitFor([this] { return api_.is_running(); }, 10);
    }
    ~LoginPaymentEndToEnd() override {
        api_.stop();
        apiThread_.join();
    }

    std::unique_ptr<Child> start(const std::string& page, std::vector<std::string> extra) {
        extra.insert(extra.end(), {"--wechat-api", "http://127.0.0.1:" + std::to_string(apiPort_),
                                   "--quit-after", "90"});
        return launchApp(page, logFile(), "app", extra);
    }
    std::string logFile() const { return (temp_.path() / "app.log").string(); }
    bool loggedContaining(const std::string& part) const {
        std::ifstream in(logFile());
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::optional<e2e::RecordingServer::Hit> load(int number) {
        for (auto& hit : site_.hitsFor("/report"))
            if (hit.param("loads") == std::to_string(number)) return hit;
        return std::nullopt;
    }
    std::string screen() {
        Child tool({QRLN_BINARY, "dump-views", "--data-dir", dataDir_.string()},
                   temp_.path() / "dump");
        tool.wait(30);
        return readFile((temp_.path() / "dump.out").string());
    }
    static void quit(Child& app) {
        app.signal(SIGTERM);
        app.wait();
    }

    e2e::RecordingServer site_;
    httplib::Server api_;
    int apiPort_ = 0;
    std::thread apiThread_;
    std::atomic<bool> refresh_{false};
};

TEST_F(LoginPaymentEndToEnd, LoginGivesThePageTheProfileThenReloads) {
    auto app = start(site_.url("/account?do=login"), {"--wechat", "approve"});
    ASSERT_TRUE(waitFor([&] { return load(2).has_value(); })) << app->output();
    auto login = nlohmann::json::parse(load(2)->param("login"), nullptr, false);
    ASSERT_TRUE(login.is_array()) << load(2)->param("login");
    EXPECT_EQ(login, nlohmann::json::array({"o6_bmasdasdsad6_2sgVt7hMZOPfL", "小明\"</script>\\",
                                            "http://img.test/h.png"}));
    EXPECT_TRUE(loggedContaining("unionid = o6_bmasdasdsad6_2sgVt7hMZOPfL"));
    quit(*app);
}

TEST_F(LoginPaymentEndToEnd, DeniedLoginCallsNothingAndDoesNotReload) {
    auto app = start(site_.url("/account?do=login"), {"--wechat", "deny"});
    ASSERT_TRUE(waitFor([&] { return loggedContaining("WeChat login: refused (errCode -4)"); }))
        << app->output();
    refresh_ = true;
    ASSERT_TRUE(waitFor([&] { return load(2).has_value(); })) << app->output();
    EXPECT_EQ(load(2)->param("login"), "");
    EXPECT_FALSE(loggedContaining("unionid = "));
    quit(*app);
}

TEST_F(LoginPaymentEndToEnd, APageOfAnotherHostGetsNoLoginScreen) {
    // The site is 127.0.0.1; the same server under the name "localhost" is
    // another host, where the start page sends the container. Without
    // --wechat a login would show WeChat's screen and wait.
    auto app = start(site_.url("/start"), {});
    std::string port = site_.url("").substr(std::string("http://127.0.0.1:").size());
    std::string page = "http://localhost:" + port + "/account?do=login";
    ASSERT_TRUE(waitFor([&] {
        return loggedContaining("app_share_login: refused for the page \"" + page + "\"");
    })) << app->output();
    std::string dump = screen();
    EXPECT_NE(dump.find("WebView"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("WeChatAuthorizationScreen"), std::string::npos) << dump;
    EXPECT_EQ(app->output().find("wechat.sendReq(auth"), std::string::npos);
    EXPECT_FALSE(loggedContaining("unionid = "));
    quit(*app);
}

TEST_F(LoginPaymentEndToEnd, PaymentAnswersThePageThenReloads) {
    struct Case {
        const char* choice;
        const char* answer;
    };
    for (const auto& c : {Case{"approve", "0"}, Case{"tamper", "-1"}}) {
        SCOPED_TRACE(c.choice);
        site_.clear();
        std::filesystem::remove_all(dataDir_);
        auto app = start(site_.url("/account?do=pay"), {"--pay", c.choice});
        ASSERT_TRUE(waitFor([&] { return load(2).has_value(); })) << app->output();
        EXPECT_EQ(load(2)->param("pay"), c.answer);
        EXPECT_TRUE(loggedContaining("statusCode : 0, resultInfo : "));
        quit(*app);
    }
}

TEST_F(LoginPaymentEndToEnd, AGenuineResultOfAnotherOrderReplayedIsNotPaid) {
    // Order E2E-2 waits on the checkout screen while a genuine paid result of
    // order E2E-1 (signed with the service's key) comes through the return
    // URL, as anyone who held such a result could send it.
    auto app = start(site_.url("/account?do=pay&tansid=E2E-2"), {});
    ASSERT_TRUE(waitFor([&] {
        return app->output().find("payment.startPay(E2E-2") != std::string::npos;
    })) << app->output();
    const app::AppConfig config;
    nlohmann::ordered_json transaction = {{"appid", config.paymentAppId},
                                          {"transid", "E2E-1"},
                                          {"result", 0},
                                          {"money", "1.00"},
                                          {"currency", "RMB"},
                                          {"transtime", "2026-12-12 18:00:00"}};
    const std::string transdata = transaction.dump();
    const nlohmann::json result = {
        {"RetCode", 0},
        {"Signature", services::PaymentOrderUtility::composeSignature(
                          transdata, demo::PaymentService::sign(transdata))}};
    const std::string replay = config.paymentReturnScheme +
                               "://pay?status=0&result=" + foundation::percentEncode(result.dump());
    Child tool({QRLN_BINARY, "open-url", replay, "--data-dir", dataDir_.string()},
               temp_.path() / "replay");
    ASSERT_EQ(tool.wait(30), 0) << tool.output();

    ASSERT_TRUE(waitFor([&] { return load(2).has_value(); })) << app->output();
    EXPECT_EQ(load(2)->param("pay"), "-1");
    EXPECT_TRUE(
        loggedContaining(R"(transid differs: expected "E2E-2", got "E2E-1"; the page hears -1)"));
    // The log holds no whole signed result to replay.
    EXPECT_FALSE(loggedContaining(demo::PaymentService::sign(transdata)));
    quit(*app);
}

}  // namespace
