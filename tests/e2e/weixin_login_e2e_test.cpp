// Who gets the WeChat login, end to end with the real web engine under Xvfb:
// the site is 127.0.0.1 and the same server under the name "localhost" is
// another site. A page of another site that sends "app_share_login" while a
// load toward the site waits, or from a frame inside a page of the site,
// gets no login; an answer of WeChat that no login waits for is dropped;
// the site's own page still logs in. Pages report to "/report" what their
// getLogin received ("got"), at once and after a reload ("login", kept in
// sessionStorage), and poll "/go" for what to do next.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "E2eProcess.h"
#include "E2eSupport.h"
#include "RecordingServer.h"
#include "WeChatService.h"

namespace {

using e2e::Child;
using e2e::waitFor;

// Reports each load with what getLogin has received, and does what "/go"
// answers: "login" sends the command from the main frame, "login-frame"
// through a new hidden iframe, "clear-frames" removes every iframe first.
constexpr const char* kReportingScript = R"(<script>
var here = location.pathname;
var loads = Number(sessionStorage.getItem(here + 'loads') || 0) + 1;
sessionStorage.setItem(here + 'loads', loads);
fetch('/report?page=' + here + '&loads=' + loads +
      '&login=' + encodeURIComponent(sessionStorage.getItem(here + 'login') || ''));
function getLogin(unionid, nickname, headimgurl) {
  var values = JSON.stringify([unionid, nickname, headimgurl]);
  sessionStorage.setItem(here + 'login', values);
  fetch('/report?page=' + here + '&got=' + encodeURIComponent(values));
}
var command = 'qrlncall://app_share_login?p=%7B%7D';
function loginFromFrame() {
  var frame = document.createElement('iframe');
  frame.style.display = 'none';
  frame.src = command;
  document.body.appendChild(frame);
}
if (top === self) setInterval(function () {
  fetch('/go').then(function (r) { return r.text(); }).then(function (t) {
    if (t.indexOf('clear-frames') >= 0)
      document.querySelectorAll('iframe').forEach(function (f) { f.remove(); });
    if (t.indexOf('login-frame') >= 0) loginFromFrame();
    else if (t.indexOf('login') >= 0) location.href = command;
  });
}, 200);
</script>)";

// The script comes first: the page's own scripts use it.
std::string page(const std::string& body) {
    return std::string("<!doctype html><html><head><meta charset='utf-8'>") + kReportingScript +
           "</head><body>" + body + "</body></html>";
}

class WeixinLoginEndToEnd : public e2e::AppProcessTest {
protected:
    WeixinLoginEndToEnd() {
        serve("/account", page("<p>account</p>"));
        // A page of the site with a frame of another kind in it.
        serve("/framed-script", page("<iframe src='http://localhost:{port}/sender'>"));
        serve("/framed-data", page("<iframe src=\"data:text/html,<script>location.href='qrlncall://"
                                   "app_share_login?p=%7B%7D'</script>\"></iframe>"));
        serve("/framed-sandbox",
              page("<iframe sandbox src='http://localhost:{port}/silent-sender'>"));
        // Another site's pages: one sends the command from its script, one
        // without any script, through a frame of its own.
        serve("/sender", page("<script>location.href = command;</script>"));
        serve("/silent-sender",
              "<!doctype html><iframe src='qrlncall://app_share_login?p=%7B%7D'></iframe>");
        // Another site's page that sets off a load toward the site, which
        // answers slowly after a redirect, and sends the command through a
        // frame while the load waits.
        serve("/pending-sender", page("<script>location.href = '/bounce';"
                                      "setTimeout(loginFromFrame, 500);</script>"));
        site_.get("/bounce", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("http://127.0.0.1:" + port() + "/slow");
        });
        site_.get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            waitFor([this] { return release_.load(); }, 60);
            response.set_content(page("<p>slow</p>"), "text/html; charset=utf-8");
        });
        serve("/start-pending",
              "<!doctype html><script>location.href = "
              "'http://localhost:{port}/pending-sender';</script>");
        site_.get("/report", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        site_.get("/go", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(goMutex_);
            response.set_content(std::exchange(go_, std::string()), "text/plain");
        });
        site_.start();
        demo::WeChatProfile profile;
        profile.headimgurl = "http://img.test/h.png";
        demo::WeChatService::addRoutes(api_, profile);
        api_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            if (request.path == "/sns/oauth2/access_token") ++tokenRequests_;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        apiPort_ = api_.bind_to_any_port("127.0.0.1");
        apiThread_ = std::thread([this] { api_.listen_after_bind(); });
        waitFor([this] { return api_.is_running(); }, 10);
    }
    ~WeixinLoginEndToEnd() override {
        release_ = true;
        api_.stop();
        apiThread_.join();
    }

    std::string port() const {
        return site_.url("").substr(std::string("http://127.0.0.1:").size());
    }
    // The page at `path`; "{port}" in it stands for the server's port,
    // known once it listens.
    void serve(const std::string& path, const std::string& html) {
        site_.get(path, [this, html](const httplib::Request&, httplib::Response& response) {
            std::string text = html;
            if (auto at = text.find("{port}"); at != std::string::npos) text.replace(at, 6, port());
            response.set_content(text, "text/html; charset=utf-8");
        });
    }
    void tell(const std::string& action) {
        std::lock_guard lock(goMutex_);
        go_ = action;
    }

    std::unique_ptr<Child> start(const std::string& path, const std::string& wechat) {
        return launchApp(site_.url(path), logFile(), "app",
                         {"--wechat", wechat, "--wechat-api",
                          "http://127.0.0.1:" + std::to_string(apiPort_), "--quit-after", "90"});
    }
    std::string logFile() const { return (temp_.path() / "app.log").string(); }
    // Whether one line of the log holds `part` (and `alsoPart`).
    bool logged(const std::string& part, const std::string& alsoPart = "") const {
        std::ifstream in(logFile());
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos && line.find(alsoPart) != std::string::npos)
                return true;
        return false;
    }
    // What getLogin of the page at `path` received, from its reports.
    std::vector<std::string> received(const std::string& path) {
        std::vector<std::string> found;
        for (auto& hit : site_.hitsFor("/report")) {
            if (hit.param("page") != path) continue;
            if (!hit.param("got").empty()) found.push_back(hit.param("got"));
            if (!hit.param("login").empty()) found.push_back(hit.param("login"));
        }
        return found;
    }
    // Hands an incoming URL to the running application, as the system does.
    void openURL(const std::string& url) {
        Child tool({QRLN_BINARY, "open-url", url, "--data-dir", dataDir_.string()},
                   temp_.path() / "open-url");
        tool.wait(30);
    }
    static void quit(Child& app) {
        app.signal(SIGTERM);
        app.wait();
    }

    static constexpr const char* kProfile =
        R"(["o6_bmasdasdsad6_2sgVt7hMZOPfL","演示用户","http://img.test/h.png"])";

    e2e::RecordingServer site_;
    httplib::Server api_;
    int apiPort_ = 0;
    std::thread apiThread_;
    std::atomic<int> tokenRequests_{0};
    std::atomic<bool> release_{false};
    std::mutex goMutex_;
    std::string go_;
};

TEST_F(WeixinLoginEndToEnd, APageOfAnotherSiteGetsNoLoginWhileALoadTowardTheSiteWaits) {
    auto app = start("/start-pending", "approve");
    const std::string refusal =
        "app_share_login: refused for the page \"http://localhost:" + port() + "/pending-sender\"";
    // Refused at once, or else the sender receives the profile.
    ASSERT_TRUE(waitFor([&] { return logged(refusal) || !received("/pending-sender").empty(); }))
        << app->output();
    EXPECT_TRUE(received("/pending-sender").empty()) << received("/pending-sender")[0];
    EXPECT_TRUE(logged(refusal));
    EXPECT_FALSE(site_.hitsFor("/slow").empty()) << "the load toward the site never started";
    EXPECT_EQ(app->output().find("wechat.sendReq(auth"), std::string::npos);
    EXPECT_FALSE(logged("unionid = "));
    quit(*app);
}

TEST_F(WeixinLoginEndToEnd, AFrameOfAnotherSiteInsideASitePageGetsNoLogin) {
    struct Case {
        const char* path;
        std::string refusal;  // what the log line says of the frame
    };
    const std::string foreign = "http://localhost:" + port();
    const Case cases[] = {
        {"/framed-script",
         "it holds the frame \"" + foreign + "/sender\" of " + foreign + ", not of the site "},
        {"/framed-data", "of null, not of the site "},
        {"/framed-sandbox", "it holds a frame whose document cannot be told"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        site_.clear();
        std::filesystem::remove_all(dataDir_);
        std::filesystem::remove(logFile());
        auto app = start(c.path, "approve");
        const std::string prefix =
            "app_share_login: refused for the page \"" + site_.url(c.path) + "\": ";
        // Refused at once, or else WeChat is asked.
        ASSERT_TRUE(waitFor([&] {
            return logged(prefix, c.refusal) || logged("wechat: answering with ");
        })) << app->output();
        EXPECT_TRUE(logged(prefix, c.refusal)) << e2e::readFile(logFile());
        EXPECT_EQ(app->output().find("wechat.sendReq(auth"), std::string::npos);
        // Once the frame has gone, the page's own command logs it in.
        tell("clear-frames login-frame");
        ASSERT_TRUE(waitFor([&] { return !received(c.path).empty(); })) << e2e::readFile(logFile());
        EXPECT_EQ(nlohmann::json::parse(received(c.path)[0]), nlohmann::json::parse(kProfile));
        quit(*app);
    }
}

TEST_F(WeixinLoginEndToEnd, AnAnswerOfWeChatThatNoLoginWaitsForIsDropped) {
    auto app = start("/account", "deny");
    ASSERT_TRUE(waitFor([&] { return site_.hitsFor("/go").size() > 1; })) << app->output();
    // The registered identifier is the scheme of WeChat's return URLs.
    const std::string output = app->output(), registered = "wechat.registerApp(";
    auto at = output.find(registered);
    ASSERT_NE(at, std::string::npos) << output;
    at += registered.size();
    const std::string id = output.substr(at, output.find(')', at) - at);
    const std::string forged = id + "://oauth?errCode=0&code=FORGED&state=123";
    // Before any login nothing takes WeChat's answers; after a login the
    // user refused, nothing waits for one.
    openURL(forged);
    ASSERT_TRUE(waitFor([&] { return logged("wechat: no delegate for " + forged); }))
        << e2e::readFile(logFile());
    tell("login");
    ASSERT_TRUE(waitFor([&] { return logged("WeChat login: refused (errCode -4)"); }))
        << e2e::readFile(logFile());
    openURL(forged);
    // Dropped, or else its code is exchanged.
    ASSERT_TRUE(waitFor([&] {
        return logged("WeChat login: an answer with no login waiting") || tokenRequests_ > 0;
    })) << e2e::readFile(logFile());
    EXPECT_TRUE(logged("WeChat login: an answer with no login waiting"));
    EXPECT_EQ(tokenRequests_.load(), 0);
    EXPECT_FALSE(logged("unionid = "));
    EXPECT_TRUE(received("/account").empty());
    quit(*app);
}

TEST_F(WeixinLoginEndToEnd, TheSitesOwnPageLogsInFromItsMainFrameOrAHiddenFrame) {
    for (const char* action : {"login", "login-frame"}) {
        SCOPED_TRACE(action);
        site_.clear();
        std::filesystem::remove_all(dataDir_);
        auto app = start("/account", "approve");
        tell(action);
        ASSERT_TRUE(waitFor([&] { return !received("/account").empty(); }))
            << e2e::readFile(logFile());
        EXPECT_EQ(nlohmann::json::parse(received("/account")[0]), nlohmann::json::parse(kProfile));
        EXPECT_EQ(tokenRequests_.load(), 1);
        tokenRequests_ = 0;
        quit(*app);
    }
}

}  // namespace
