// The WebKitGTK engine against a local HTTP server, under Xvfb: navigation
// decisions and their types, load events, script results, and the custom
// user agent as the server and the page see it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "../common/Sockets.h"
#include "E2eSupport.h"
#include "RecordingServer.h"
#include "app/AppConfig.h"
#include "platform/engine/webkit/UserAgentOverride.h"
#include "platform/engine/webkit/WebKitEngine.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewProgress.h"

namespace {

using engine::NavigationType;
using engine::WebKitEngine;

constexpr double kDeadline = 20;  // seconds for any one wait

bool waitUntil(const std::function<bool()>& condition, double seconds = kDeadline) {
    return foundation::RunLoop::main().run(seconds, condition);
}

// For conditions that run the loop themselves (a script's answer): asks
// again until true or the deadline passes.
bool eventually(const std::function<bool()>& probe) {
    double end = foundation::RunLoop::main().now() + kDeadline;
    while (foundation::RunLoop::main().now() < end) {
        if (probe()) return true;
        waitUntil([] { return false; }, 0.05);
    }
    return false;
}

// Records every client call; answers navigations with `allow`.
struct RecordingClient : engine::WebEngineClient {
    struct Asked {
        std::string url, method;
        NavigationType type;
    };
    std::vector<Asked> asked;
    std::function<bool(const std::string& url, NavigationType)> allow =
        [](const std::string&, NavigationType) { return true; };
    int started = 0, finished = 0, stopped = 0;
    std::vector<std::string> failures;
    std::vector<double> progress;

    bool engineShouldStartLoad(const foundation::URLRequest& request,
                               NavigationType type) override {
        asked.push_back({request.url, request.method, type});
        return allow(request.url, type);
    }
    void engineDidStartLoad() override { ++started; }
    void engineDidFinishLoad() override { ++finished; }
    void engineDidFailLoad(const std::string& error) override { failures.push_back(error); }
    void engineDidStopLoad() override { ++stopped; }
    void engineEstimatedProgress(double value) override { progress.push_back(value); }

    bool wasAsked(const std::string& url) const {
        return std::any_of(asked.begin(), asked.end(),
                           [&](const Asked& a) { return a.url == url; });
    }
};

// One engine shown in its own window, with a recording client.
struct ShownEngine {
    std::unique_ptr<WebKitEngine> engine = std::make_unique<WebKitEngine>();
    RecordingClient client;
    GtkWidget* window = gtk_window_new();

    ShownEngine() { show(); }
    // An engine made elsewhere (a related one), shown in a window of its own.
    explicit ShownEngine(std::unique_ptr<engine::WebEngine> made)
        : engine(static_cast<WebKitEngine*>(made.release())) {
        show();
    }
    void show() {
        engine->setClient(&client);
        gtk_window_set_default_size(GTK_WINDOW(window), 375, 600);
        gtk_window_set_child(GTK_WINDOW(window), engine->widget());
        gtk_window_present(GTK_WINDOW(window));
    }
    ~ShownEngine() {
        engine.reset();
        gtk_window_destroy(GTK_WINDOW(window));
    }

    // Loads and waits for the client to hear of the finished load.
    bool load(const std::string& url) {
        int before = client.finished;
        engine->loadRequest({url, "GET"});
        return waitUntil([&] { return client.finished > before; });
    }

    std::optional<std::string> evaluate(const std::string& script);
};

// Runs a script and waits for its answer. The answer lands in shared state,
// so one that comes after a failed wait writes nowhere stale.
std::optional<std::string> evaluateIn(WebKitEngine& engine, const std::string& script) {
    struct Answer {
        bool done = false;
        std::optional<std::string> result;
    };
    auto answer = std::make_shared<Answer>();
    engine.evaluateJavaScript(script, [answer](std::optional<std::string> value) {
        answer->result = std::move(value);
        answer->done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return answer->done; })) << "no result for " << script;
    return answer->result;
}

std::optional<std::string> ShownEngine::evaluate(const std::string& script) {
    return evaluateIn(*engine, script);
}

// The pages the tests load, on a server that records every request.
std::unique_ptr<e2e::RecordingServer> makeServer() {
    auto server = std::make_unique<e2e::RecordingServer>();
    server->get("/page", [](const httplib::Request& request, httplib::Response& response) {
        std::string title = request.has_param("title") ? request.get_param_value("title") : "Page";
        response.set_content("<!doctype html><html><head><meta charset='utf-8'><title>" + title +
                                 "</title></head><body style='height:3000px'>"
                                 "<a id='link' href='/target'>go</a>"
                                 "<a id='blank' href='/opened' target='_blank'>open</a>"
                                 "<form id='form' action='/submitted' method='get'>"
                                 "<input name='q' value='1'></form>"
                                 "<img src='/pixel.png?" +
                                 title + "'></body></html>",
                             "text/html");
    });
    for (const char* path : {"/target", "/submitted", "/opened", "/frame", "/other"})
        server->get(path, [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                "<!doctype html><html><head><title>Other</title></head><body>x</body></html>",
                "text/html");
        });
    // A file WebKit does not show: it turns the load away.
    server->get("/file.bin", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(4096, 'x'), "application/octet-stream");
    });
    server->get("/pixel.png", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
    });
    server->get("/cookie", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "kept=yes; Path=/; Max-Age=3600");
        response.set_content("<html><body>cookie</body></html>", "text/html");
    });
    // A session cookie (no expiry), and what comes back of the cookies.
    server->get("/session", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "e2e_sid=s-42; Path=/");
        response.set_content("<html><body>session</body></html>", "text/html");
    });
    server->get("/echo-cookie", [](const httplib::Request& request, httplib::Response& response) {
        nlohmann::json reply = {{"cookie", request.get_header_value("Cookie")}};
        response.set_content(reply.dump(), "application/json");
    });
    // A page with a frame of another host ("localhost"), the same in a
    // sandbox without scripts, and a frame that inherits the page's origin.
    server->get("/framed", [](const httplib::Request& request, httplib::Response& response) {
        std::string other = "http://localhost:" + request.get_header_value("Host").substr(10);
        response.set_content(
            "<!doctype html><html><body><iframe src='" + other +
                "/frame'></iframe><iframe sandbox src='" + other +
                "/frame'></iframe><iframe srcdoc='<p>x</p>'></iframe></body></html>",
            "text/html");
    });
    server->get("/slow", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        response.set_content("<html><body>late</body></html>", "text/html");
    });
    // Records the touches its handlers see: on the pad element and, by
    // bubbling, on the document, set the ways pages set them.
    server->get("/touch", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            "<!doctype html><html><head><meta charset='utf-8'></head>"
            "<body style='margin:0;height:3000px'>"
            "<div id='pad' style='position:absolute;left:20px;top:30px;width:200px;height:200px'>"
            "</div>"
            "<div id='inline' style='position:absolute;left:20px;top:300px;width:50px;height:50px'"
            " ontouchstart=\"seen.push('inline ' + event.targetTouches[0].clientX)\"></div>"
            "<script>"
            "window.seen = [];"
            "function point(list) {"
            "  var t = list && list[0];"
            "  return t ? [t.clientX, t.clientY, t.pageX, t.pageY, t.screenX, t.screenY,"
            "              t.identifier, t.target.id].join(',') : '-';"
            "}"
            "function note(where) { return function (e) {"
            "  seen.push([where, e.type, e.target.id || e.target.nodeName, point(e.targetTouches),"
            "             point(e.changedTouches), e.touches.length].join(' '));"
            "}; }"
            "document.getElementById('pad').addEventListener('touchstart', note('pad'));"
            "document.getElementById('pad').ontouchmove = note('pad');"
            "document.getElementById('pad').ontouchend = note('pad');"
            "document.ontouchstart = note('doc');"
            "document.ontouchmove = note('doc');"
            "document.ontouchend = note('doc');"
            "document.ontouchcancel = note('doc');"
            "</script></body></html>",
            "text/html");
    });
    server->start();
    return server;
}

// Made on first use and kept for the process: GTK, one data directory for
// WebKit's shared session, and the server.
struct Environment {
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("webkit-engine-test-" + std::to_string(getpid()));
    std::unique_ptr<e2e::RecordingServer> server;

    Environment() {
        std::filesystem::remove_all(dataDir);
        WebKitEngine::setDataDirectory(dataDir.string());
        WebKitEngine::setExtensionDirectory(
            foundation::Bundle(app::kBundleName).libraryPath("webext"));
        gtk_init();
        foundation::RunLoop::main().useRealClock();
        server = makeServer();
    }
    ~Environment() {
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
    static Environment& get() {
        static Environment environment;
        return environment;
    }
};

class WebKitEngineTest : public ::testing::Test {
protected:
    void SetUp() override { server().clear(); }
    static e2e::RecordingServer& server() { return *Environment::get().server; }
};

TEST_F(WebKitEngineTest, LoadFinishesAndReportsProgress) {
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/page")));
    EXPECT_EQ(shown.client.started, 1);
    EXPECT_TRUE(shown.client.failures.empty());
    ASSERT_FALSE(shown.client.asked.empty());
    EXPECT_EQ(shown.client.asked.front().url, server().url("/page"));
    EXPECT_EQ(shown.client.asked.front().method, "GET");
    EXPECT_EQ(shown.client.asked.front().type, NavigationType::Other);
    EXPECT_EQ(shown.engine->currentURL(), server().url("/page"));
    // From exactly 0 at the start to exactly 1 at the end, never back.
    const auto& progress = shown.client.progress;
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1);
    EXPECT_FALSE(shown.engine->isLoading());
}

// Each case loads its pages, runs a script in the last one and expects one
// navigation of the given type to the given target, which then loads.
struct NavigationCase {
    const char* name;
    std::vector<const char*> pages;
    const char* script;
    const char* target;  // path and query on the server
    NavigationType type;
};

void PrintTo(const NavigationCase& c, std::ostream* out) {
    *out << c.name;
}

class NavigationTypeTest : public WebKitEngineTest,
                           public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(NavigationTypeTest, ArrivesWithItsTypeAndLoads) {
    const auto& param = GetParam();
    ShownEngine shown;
    for (const char* page : param.pages) ASSERT_TRUE(shown.load(server().url(page)));
    shown.client.asked.clear();
    int finished = shown.client.finished;
    const std::string expected = server().url(param.target);
    auto askedForTarget = [&] {
        return std::count_if(shown.client.asked.begin(), shown.client.asked.end(),
                             [&](const auto& a) { return a.url == expected; });
    };
    shown.evaluate(param.script);
    ASSERT_TRUE(waitUntil([&] { return askedForTarget() > 0; })) << "never asked for " << expected;
    auto asked = std::find_if(shown.client.asked.begin(), shown.client.asked.end(),
                              [&](const auto& a) { return a.url == expected; });
    EXPECT_EQ(asked->type, param.type);
    EXPECT_TRUE(waitUntil([&] {
        return shown.client.finished > finished && shown.engine->currentURL() == expected;
    }));
    // Asked once only, even when WebKit first offers it as a new window.
    EXPECT_EQ(askedForTarget(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationTypeTest,
    ::testing::Values(
        NavigationCase{"link",
                       {"/page"},
                       "document.getElementById('link').click()",
                       "/target",
                       NavigationType::LinkClicked},
        NavigationCase{"newWindowLink",
                       {"/page"},
                       "document.getElementById('blank').click()",
                       "/opened",
                       NavigationType::LinkClicked},
        NavigationCase{"form",
                       {"/page"},
                       "document.getElementById('form').submit()",
                       "/submitted?q=1",
                       NavigationType::FormSubmitted},
        NavigationCase{
            "assignment", {"/page"}, "location.href = '/target'", "/target", NavigationType::Other},
        NavigationCase{
            "back", {"/page", "/other"}, "history.back()", "/page", NavigationType::BackForward},
        NavigationCase{
            "reload", {"/page", "/other"}, "location.reload()", "/other", NavigationType::Reload}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WebKitEngineTest, EngineReloadIsAskedAsReload) {
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/page")));
    shown.client.asked.clear();
    int finished = shown.client.finished;
    shown.engine->reload();
    ASSERT_TRUE(waitUntil([&] { return shown.client.finished > finished; }));
    ASSERT_EQ(shown.client.asked.size(), 1u);
    EXPECT_EQ(shown.client.asked[0].type, NavigationType::Reload);
    EXPECT_EQ(server().hitsFor("/page").size(), 2u);
}

// A client may drop its web view from inside any of its calls, as a screen
// that closes itself does; the engine must not touch itself afterwards.
TEST_F(WebKitEngineTest, ClientMayDestroyTheEngineFromItsCalls) {
    for (const char* moment : {"ask", "start", "progress", "finish"}) {
        SCOPED_TRACE(moment);
        ShownEngine shown;
        struct Destroying : RecordingClient {
            std::string moment;
            std::unique_ptr<WebKitEngine>* engine = nullptr;
            void dropAt(const char* now) {
                if (moment == now) engine->reset();
            }
            bool engineShouldStartLoad(const foundation::URLRequest& r, NavigationType t) override {
                bool allowed = RecordingClient::engineShouldStartLoad(r, t);
                dropAt("ask");
                return allowed;
            }
            void engineDidStartLoad() override {
                RecordingClient::engineDidStartLoad();
                dropAt("start");
            }
            void engineEstimatedProgress(double value) override {
                RecordingClient::engineEstimatedProgress(value);
                dropAt("progress");
            }
            void engineDidFinishLoad() override {
                RecordingClient::engineDidFinishLoad();
                dropAt("finish");
            }
        } client;
        client.moment = moment;
        client.engine = &shown.engine;
        shown.engine->setClient(&client);
        shown.engine->loadRequest({server().url("/page"), "GET"});
        ASSERT_TRUE(waitUntil([&] { return !shown.engine; }));
        // Whatever WebKit still had queued for the dropped view runs now.
        waitUntil([] { return false; }, 0.3);
    }
    ShownEngine after;
    EXPECT_TRUE(after.load(server().url("/other")));
}

TEST_F(WebKitEngineTest, RefusedNavigationKeepsThePage) {
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/page")));
    std::string refused = server().url("/target");
    shown.client.allow = [&](const std::string& url, NavigationType) { return url != refused; };
    int finishedBefore = shown.client.finished;
    int startedBefore = shown.client.started;
    auto progressBefore = shown.client.progress.size();
    shown.evaluate("document.getElementById('link').click()");
    ASSERT_TRUE(waitUntil([&] { return shown.client.wasAsked(refused); }));
    // A script queued after the refusal runs in the page that stayed.
    EXPECT_EQ(shown.evaluate("document.title"), "Page");
    EXPECT_EQ(shown.engine->currentURL(), server().url("/page"));
    EXPECT_TRUE(shown.client.failures.empty());
    EXPECT_EQ(shown.client.finished, finishedBefore);
    EXPECT_EQ(shown.client.started, startedBefore);
    EXPECT_EQ(shown.client.progress.size(), progressBefore);
    EXPECT_TRUE(server().hitsFor("/target").empty());
}

TEST_F(WebKitEngineTest, CustomSchemeIsAskedWithItsCaseAndCanBeRefused) {
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/page")));
    shown.client.allow = [](const std::string& url, NavigationType) {
        return url.rfind("http", 0) == 0;
    };
    shown.evaluate("location.href = 'myapp://Open_Page?x=1'");
    ASSERT_TRUE(waitUntil([&] { return shown.client.wasAsked("myapp://Open_Page?x=1"); }));
    EXPECT_EQ(shown.evaluate("document.title"), "Page");
    EXPECT_TRUE(shown.client.failures.empty());
}

TEST_F(WebKitEngineTest, NewIframesAreAsked) {
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/page")));
    shown.evaluate(
        "for (const p of ['/frame?a', '/frame?b']) {"
        "  const f = document.createElement('iframe'); f.src = p; document.body.appendChild(f);"
        "}");
    EXPECT_TRUE(waitUntil([&] {
        return shown.client.wasAsked(server().url("/frame?a")) &&
               shown.client.wasAsked(server().url("/frame?b"));
    }));
}

TEST_F(WebKitEngineTest, FramesReportTheirDocumentsAndASurveyFindsTheSilentOnes) {
    ShownEngine shown;
    const std::string page = server().url("/framed");
    const std::string site = server().url("");  // its origin
    const std::string other =
        "http://localhost:" + site.substr(std::string("http://127.0.0.1:").size());
    ASSERT_TRUE(shown.load(page));
    EXPECT_EQ(shown.engine->committedURL(), page);
    EXPECT_FALSE(shown.engine->mainFrameLoadPending());
    auto reportedFrom = [&](const std::string& origin) {
        for (const auto& frame : shown.engine->knownSubframeDocuments())
            if (frame.origin == origin) return true;
        return false;
    };
    // The sandboxed frame runs no script and reports nothing.
    ASSERT_TRUE(waitUntil([&] { return reportedFrom(other) && reportedFrom(site); }));
    EXPECT_EQ(shown.engine->knownSubframeDocuments().size(), 2u);
    bool answered = false;
    std::optional<std::vector<engine::FrameDocument>> surveyed;
    shown.engine->surveySubframes([&](std::optional<std::vector<engine::FrameDocument>> found) {
        surveyed = std::move(found);
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_TRUE(surveyed);
    ASSERT_EQ(surveyed->size(), 3u);
    EXPECT_EQ((*surveyed)[0].origin, other);
    EXPECT_EQ((*surveyed)[0].address, other + "/frame");
    EXPECT_EQ((*surveyed)[1].origin, "");
    EXPECT_EQ((*surveyed)[2].origin, site);
    EXPECT_EQ((*surveyed)[2].address, "about:srcdoc");
    // A frame that goes is forgotten.
    shown.evaluate("document.querySelector('iframe').remove()");
    EXPECT_TRUE(waitUntil([&] { return !reportedFrom(other); }));
    // A main-frame load under way is not the document on screen.
    shown.engine->loadRequest({server().url("/slow"), "GET"});
    ASSERT_TRUE(waitUntil([&] { return shown.engine->mainFrameLoadPending(); }));
    EXPECT_EQ(shown.engine->currentURL(), server().url("/slow"));
    EXPECT_EQ(shown.engine->committedURL(), page);
    shown.engine->stopLoading();
    EXPECT_TRUE(waitUntil([&] { return !shown.engine->mainFrameLoadPending(); }));
    EXPECT_EQ(shown.engine->committedURL(), page);
}

TEST_F(WebKitEngineTest, FailedLoadIsReportedWithoutFinish) {
    int port = test_sockets::closedLoopbackPort();
    ASSERT_GT(port, 0);
    // Nothing listens there; an address that is no URL at all.
    for (std::string address :
         {"http://127.0.0.1:" + std::to_string(port) + "/", std::string("not a url")}) {
        SCOPED_TRACE(address);
        ShownEngine shown;
        shown.engine->loadRequest({address, "GET"});
        ASSERT_TRUE(waitUntil([&] { return !shown.client.failures.empty(); }));
        EXPECT_TRUE(waitUntil([&] { return !shown.engine->isLoading(); }));
        EXPECT_EQ(shown.client.finished, 0);
        EXPECT_EQ(shown.client.started, 1);
        // The progress bar is told the load is over.
        EXPECT_TRUE(waitUntil([&] { return shown.client.progress.back() == 1.0; }));
    }
}

TEST_F(WebKitEngineTest, StoppedLoadIsNotAFailure) {
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/page")));
    int started = shown.client.started;
    int finished = shown.client.finished;
    shown.engine->loadRequest({server().url("/slow"), "GET"});
    ASSERT_TRUE(waitUntil([&] { return shown.client.started > started; }));
    shown.engine->stopLoading();
    EXPECT_TRUE(waitUntil([&] { return !shown.engine->isLoading(); }));
    // Let any late report arrive before looking.
    EXPECT_EQ(shown.evaluate("1"), "1");
    EXPECT_TRUE(shown.client.failures.empty());
    EXPECT_EQ(shown.client.finished, finished);
    EXPECT_EQ(shown.client.stopped, 1);
    EXPECT_EQ(shown.client.progress.back(), 1.0);
}

// The progress proxy over the real engine: however a load ends (finished,
// turned away because it is a file WebKit does not show, as a start page or
// from a link, or stopped), the proxy reports 0 first and 1 once, last; only
// a finished load reaches the delegate as finished, and none as a failure.
TEST_F(WebKitEngineTest, ProgressProxyEndsEveryLoadAtOne) {
    WebKitEngine::install();
    struct Recorder : ui::WebViewDelegate, ui::WebViewProgressDelegate {
        std::vector<float> reports;
        std::vector<std::string> ends;
        void webViewDidFinishLoad(ui::WebView&) override { ends.push_back("finish"); }
        void webViewDidFailLoadWithError(ui::WebView&, const std::string& error) override {
            ends.push_back("fail " + error);
        }
        void webViewDidStopLoad(ui::WebView&) override { ends.push_back("stop"); }
        void webViewProgressUpdateProgress(ui::WebViewProgress&, float value) override {
            reports.push_back(value);
        }
    };
    auto view = ui::WebView::create(ui::Rect::make(0, 0, 375, 600));
    auto proxy = ui::WebViewProgress::create();
    auto recorder = std::make_shared<Recorder>();
    view->setDelegate(proxy);
    proxy->setWebViewProxyDelegate(recorder);
    proxy->setProgressDelegate(recorder);
    auto& engine = dynamic_cast<WebKitEngine&>(view->engine());
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 375, 600);
    gtk_window_set_child(GTK_WINDOW(window), engine.widget());
    gtk_window_present(GTK_WINDOW(window));

    struct Step {
        const char* name;
        std::function<void()> go;
        const char* end;
    };
    const Step steps[] = {
        {"file as start page",
         [&] {
             view->loadRequest({server().url("/file.bin"), "GET"});
         },
         "stop"},
        {"page",
         [&] {
             view->loadRequest({server().url("/page"), "GET"});
         },
         "finish"},
        {"link to a file", [&] { evaluateIn(engine, "location.href = '/file.bin'"); }, "stop"},
        {"stopped",
         [&] {
             view->loadRequest({server().url("/slow"), "GET"});
             // Stopped once the load has started.
             ASSERT_TRUE(waitUntil([&] { return !recorder->reports.empty(); }));
             view->stopLoading();
         },
         "stop"},
        {"page after them",
         [&] {
             view->loadRequest({server().url("/other"), "GET"});
         },
         "finish"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        recorder->reports.clear();
        recorder->ends.clear();
        step.go();
        ASSERT_TRUE(waitUntil([&] { return !recorder->ends.empty(); }));
        // Let any late report arrive before looking.
        EXPECT_EQ(evaluateIn(engine, "1"), "1");
        EXPECT_EQ(recorder->ends, (std::vector<std::string>{step.end}));
        const auto& reports = recorder->reports;
        ASSERT_GE(reports.size(), 2u);
        EXPECT_EQ(reports.front(), 0.0f);
        EXPECT_EQ(reports.back(), 1.0f);
        EXPECT_EQ(std::count(reports.begin(), reports.end(), 1.0f), 1);
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    }
    view.reset();
    gtk_window_destroy(GTK_WINDOW(window));
}

TEST_F(WebKitEngineTest, ScriptResultsComeBackAsText) {
    struct Case {
        const char* script;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"'abc'", "abc"},
        {"''", ""},
        {"document.title", "T\xC3\xAFtle"},
        {"1 + 2", "3"},
        {"1 / 4", "0.25"},
        {"1 < 2", "true"},
        {"[1, 2]", "1,2"},
        {"null", std::nullopt},
        {"void 0", std::nullopt},
        {"throw new Error('boom')", std::nullopt},
        {"(((", std::nullopt},
        // Scripts written as javascript: URLs (a label to JavaScript).
        {"javascript:'x'", "x"},
    };
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/page?title=T%C3%AFtle")));
    for (const auto& c : cases) EXPECT_EQ(shown.evaluate(c.script), c.expected) << c.script;
}

TEST_F(WebKitEngineTest, ScriptReplyAfterTheEngineIsGoneIsDropped) {
    auto shown = std::make_unique<ShownEngine>();
    ASSERT_TRUE(shown->load(server().url("/page")));
    bool called = false;
    shown->engine->evaluateJavaScript(
        "(function () { var end = Date.now() + 300; while (Date.now() < end); return 1; })()",
        [&](std::optional<std::string>) { called = true; });
    shown.reset();
    // A later engine's script finishing shows the old reply had its chance.
    ShownEngine next;
    ASSERT_TRUE(next.load(server().url("/other")));
    EXPECT_EQ(next.evaluate("'after'"), "after");
    waitUntil([] { return false; }, 0.5);
    EXPECT_FALSE(called);
}

std::string enginesOwnAgent() {
    WebKitSettings* fresh = webkit_settings_new();
    std::string own = webkit_settings_get_user_agent(fresh);
    g_object_unref(fresh);
    return own;
}

// A view that is never shown and has loaded nothing, as the application
// makes one to learn the engine's own agent.
TEST_F(WebKitEngineTest, FreshViewReportsTheEnginesOwnAgent) {
    WebKitEngine engine;
    RecordingClient client;
    engine.setClient(&client);
    EXPECT_EQ(evaluateIn(engine, "navigator.userAgent"), enginesOwnAgent());
    EXPECT_TRUE(client.asked.empty());
    EXPECT_EQ(client.started, 0);
}

// The engine's own agent is known without a view or a web process.
TEST_F(WebKitEngineTest, OwnAgentNeedsNoView) {
    auto before = WebKitEngine::live().size();
    WebKitEngine::install();
    EXPECT_EQ(engine::engineUserAgent(), enginesOwnAgent());
    EXPECT_EQ(WebKitEngine::live().size(), before);
}

// Without the extension, an agent goes to WebKit's settings only in the form
// they take; anything else would be refused with a critical warning.
TEST(UserAgentFormTest, ProductListsAreWhatTheSettingsTake) {
    struct Case {
        const char* agent;
        bool taken;
    };
    const Case cases[] = {
        {"Mozilla/5.0", true},
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", true},
        {"A/1 (nested (comment)) B", true},
        {"Engine/1.0{clientTag:qrln-iphone};{token:X};{app_version:1.0}", false},
        {"A/1 B:2", false},
        {"(comment first)", false},
        {"A/1 (unclosed", false},
        {"A/", false},
        {"", false},
        {"A/1\r\nX: y", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agent);
        EXPECT_EQ(engine::UserAgentOverride::isProductList(c.agent), c.taken);
        if (!c.taken) continue;  // WebKit would log a critical warning
        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_user_agent(settings, c.agent);
        EXPECT_STREQ(webkit_settings_get_user_agent(settings), c.agent);
        g_object_unref(settings);
    }
}

TEST_F(WebKitEngineTest, FreshViewReportsItsCustomAgent) {
    WebKitEngine engine;
    engine.setCustomUserAgent("Fresh {clientTag:f}");
    EXPECT_EQ(evaluateIn(engine, "navigator.userAgent"), "Fresh {clientTag:f}");
    engine.setCustomUserAgent("");
    EXPECT_EQ(evaluateIn(engine, "navigator.userAgent"), enginesOwnAgent());
}

TEST_F(WebKitEngineTest, CustomAgentReachesServerAndPage) {
    const std::string agent = "Base {clientTag:x};{token:ABC};{app_version:1.0}";
    ShownEngine shown;
    shown.engine->setCustomUserAgent(agent);
    ASSERT_TRUE(shown.load(server().url("/page?title=agent")));
    EXPECT_EQ(shown.evaluate("navigator.userAgent"), agent);
    auto pages = server().hitsFor("/page?title=agent");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].agents, std::vector<std::string>{agent});
    // Subresources carry it as well.
    ASSERT_TRUE(waitUntil([&] { return !server().hitsFor("/pixel.png?agent").empty(); }));
    EXPECT_EQ(server().hitsFor("/pixel.png?agent")[0].agents, std::vector<std::string>{agent});
    // So do navigations the page starts and documents of frames.
    shown.evaluate(
        "const f = document.createElement('iframe'); f.src = '/frame'; "
        "document.body.appendChild(f); 'ok'");
    ASSERT_TRUE(waitUntil([&] { return !server().hitsFor("/frame").empty(); }));
    EXPECT_EQ(server().hitsFor("/frame")[0].agents, std::vector<std::string>{agent});
    EXPECT_TRUE(eventually([&] {
        return shown.evaluate(
                   "document.querySelector('iframe').contentWindow.navigator.userAgent") == agent;
    }));
}

// Another site may be served by another web process; the agent travels with
// the view, not with the process.
TEST_F(WebKitEngineTest, AgentFollowsTheViewToAnotherSite) {
    const std::string agent = "Cross {site:1};{x:y}";
    ShownEngine shown;
    shown.engine->setCustomUserAgent(agent);
    ASSERT_TRUE(shown.load(server().url("/page")));
    std::string otherSite = server().url("/target?site=2");
    otherSite.replace(otherSite.find("127.0.0.1"), 9, "localhost");
    int finished = shown.client.finished;
    shown.evaluate("location.href = '" + otherSite + "'");
    ASSERT_TRUE(waitUntil([&] { return shown.client.finished > finished; }));
    EXPECT_EQ(shown.engine->currentURL(), otherSite);
    ASSERT_EQ(server().hitsFor("/target?site=2").size(), 1u);
    EXPECT_EQ(server().hitsFor("/target?site=2")[0].agents, std::vector<std::string>{agent});
    EXPECT_EQ(shown.evaluate("navigator.userAgent"), agent);
}

TEST_F(WebKitEngineTest, AgentChangeAppliesToLaterLoadsAndCanBeUndone) {
    const std::string own = enginesOwnAgent();
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/page")));
    shown.engine->setCustomUserAgent("First/1 {a:b}");
    ASSERT_TRUE(shown.load(server().url("/target")));
    shown.engine->setCustomUserAgent("Second/2 {c:d};");
    ASSERT_TRUE(shown.load(server().url("/other")));
    EXPECT_EQ(shown.evaluate("navigator.userAgent"), "Second/2 {c:d};");
    shown.engine->setCustomUserAgent("");
    ASSERT_TRUE(shown.load(server().url("/submitted")));
    EXPECT_EQ(shown.evaluate("navigator.userAgent"), own);

    EXPECT_EQ(server().hitsFor("/page")[0].agents, std::vector<std::string>{own});
    EXPECT_EQ(server().hitsFor("/target")[0].agents, std::vector<std::string>{"First/1 {a:b}"});
    EXPECT_EQ(server().hitsFor("/other")[0].agents, std::vector<std::string>{"Second/2 {c:d};"});
    EXPECT_EQ(server().hitsFor("/submitted")[0].agents, std::vector<std::string>{own});
}

TEST_F(WebKitEngineTest, TwoViewsSendTheirOwnAgents) {
    ShownEngine first, second;
    first.engine->setCustomUserAgent("One {clientTag:1};{token:A}");
    second.engine->setCustomUserAgent("Two {clientTag:2};{token:B}");
    first.engine->loadRequest({server().url("/target"), "GET"});
    second.engine->loadRequest({server().url("/other"), "GET"});
    ASSERT_TRUE(waitUntil([&] { return first.client.finished > 0 && second.client.finished > 0; }));
    EXPECT_EQ(server().hitsFor("/target").at(0).agents,
              std::vector<std::string>{"One {clientTag:1};{token:A}"});
    EXPECT_EQ(server().hitsFor("/other").at(0).agents,
              std::vector<std::string>{"Two {clientTag:2};{token:B}"});
    EXPECT_EQ(first.evaluate("navigator.userAgent"), "One {clientTag:1};{token:A}");
    EXPECT_EQ(second.evaluate("navigator.userAgent"), "Two {clientTag:2};{token:B}");
}

// A view opened from another (WebKit's related view, for the shared web
// process) keeps settings and scripts of its own, and the opener's session.
TEST_F(WebKitEngineTest, ARelatedViewHasItsOwnAgentInItsOpenersSession) {
    ShownEngine opener;
    opener.engine->setCustomUserAgent("Opener {clientTag:1};{token:A}");
    ASSERT_TRUE(opener.load(server().url("/session")));
    ShownEngine related(opener.engine->makeRelated());
    ASSERT_TRUE(related.engine);
    related.engine->setCustomUserAgent("Related {clientTag:2};{token:B}");
    ASSERT_TRUE(related.load(server().url("/target")));
    EXPECT_EQ(server().hitsFor("/target").at(0).agents,
              std::vector<std::string>{"Related {clientTag:2};{token:B}"});
    EXPECT_EQ(related.evaluate("navigator.userAgent"), "Related {clientTag:2};{token:B}");
    EXPECT_EQ(opener.evaluate("navigator.userAgent"), "Opener {clientTag:1};{token:A}");
    EXPECT_EQ(related.evaluate("document.cookie"), "e2e_sid=s-42");
}

TEST_F(WebKitEngineTest, AgentWithQuotesAndBackslashesReachesThePageIntact) {
    const std::string agent = "Odd \"quoted\" \\ back 'single' </script> \xE4\xB8\xAD";
    ShownEngine shown;
    shown.engine->setCustomUserAgent(agent);
    ASSERT_TRUE(shown.load(server().url("/page")));
    EXPECT_EQ(shown.evaluate("navigator.userAgent"), agent);
}

TEST_F(WebKitEngineTest, PersistentCookiesReachTheCookieFile) {
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/cookie")));
    std::string file = WebKitEngine::cookieFile();
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(
        waitUntil([&] { return e2e::readFile(file).find("kept\tyes") != std::string::npos; }));
}

// The HTTP client's requests carry the cookies the web views hold for their
// host, session cookies included, read from WebKit's store; another host
// (the same server as localhost) gets none.
TEST_F(WebKitEngineTest, HttpClientRequestsCarryThePagesSessionCookie) {
    WebKitEngine::install();
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/session")));
    auto cookieAt = [](const std::string& url) -> std::optional<std::string> {
        struct Answer {
            bool done = false;
            std::optional<std::string> cookie;
        };
        auto answer = std::make_shared<Answer>();
        foundation::HTTPClient::create()->GET(
            url,
            [answer](const nlohmann::json& reply) {
                answer->cookie = reply.value("cookie", std::string());
                answer->done = true;
            },
            [answer](const foundation::Error&) { answer->done = true; });
        EXPECT_TRUE(waitUntil([&] { return answer->done; })) << url;
        return answer->cookie;
    };
    auto here = cookieAt(server().url("/echo-cookie"));
    ASSERT_TRUE(here);
    EXPECT_NE(here->find("e2e_sid=s-42"), std::string::npos) << *here;
    std::string elsewhere = server().url("/echo-cookie");
    elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
    EXPECT_EQ(cookieAt(elsewhere), "");
}

TEST_F(WebKitEngineTest, ScrollMovesThePage) {
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/page")));
    shown.engine->scrollTo({0, 120}, false);
    EXPECT_TRUE(eventually([&] { return shown.evaluate("window.scrollY") == "120"; }));
    shown.engine->scrollTo({0, 0}, true);
    EXPECT_TRUE(eventually([&] { return shown.evaluate("window.scrollY") == "0"; }));
}

TEST_F(WebKitEngineTest, SnapshotGivesAPicture) {
    ShownEngine shown;
    ASSERT_TRUE(shown.load(server().url("/page")));
    bool done = false;
    int width = 0, height = 0;
    shown.engine->snapshot([&](cairo_surface_t* surface) {
        done = true;
        if (!surface) return;
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

// The touches the mouse makes, delivered as the mouse watcher delivers them: the
// page's handlers see start, move and end on the element the touch began on,
// bubbling to the document, with the touch's points and lists.
TEST_F(WebKitEngineTest, EmulatedTouchesReachThePagesHandlers) {
    using engine::TouchPhase;
    struct Step {
        TouchPhase phase;
        graphics::Point point;
    };
    struct Case {
        const char* name;
        double scrollY;
        std::vector<Step> steps;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"press, drag and release on the pad",
         0,
         {{TouchPhase::Began, {50, 60}},
          {TouchPhase::Moved, {70, 90}},
          {TouchPhase::Ended, {70, 90}}},
         {"pad touchstart pad 50,60,50,60,50,60,0,pad 50,60,50,60,50,60,0,pad 1",
          "doc touchstart pad 50,60,50,60,50,60,0,pad 50,60,50,60,50,60,0,pad 1",
          "pad touchmove pad 70,90,70,90,70,90,0,pad 70,90,70,90,70,90,0,pad 1",
          "doc touchmove pad 70,90,70,90,70,90,0,pad 70,90,70,90,70,90,0,pad 1",
          "pad touchend pad - 70,90,70,90,70,90,0,pad 0",
          "doc touchend pad - 70,90,70,90,70,90,0,pad 0"}},
        {"dragged off the pad, the pad stays the target",
         0,
         {{TouchPhase::Began, {30, 40}},
          {TouchPhase::Moved, {300, 500}},
          {TouchPhase::Cancelled, {300, 500}}},
         {"pad touchstart pad 30,40,30,40,30,40,0,pad 30,40,30,40,30,40,0,pad 1",
          "doc touchstart pad 30,40,30,40,30,40,0,pad 30,40,30,40,30,40,0,pad 1",
          "pad touchmove pad 300,500,300,500,300,500,0,pad 300,500,300,500,300,500,0,pad 1",
          "doc touchmove pad 300,500,300,500,300,500,0,pad 300,500,300,500,300,500,0,pad 1",
          "doc touchcancel pad - 300,500,300,500,300,500,0,pad 0"}},
        {"outside any element, the body",
         0,
         {{TouchPhase::Began, {300, 20}}, {TouchPhase::Ended, {301, 21}}},
         {"doc touchstart BODY 300,20,300,20,300,20,0, 300,20,300,20,300,20,0, 1",
          "doc touchend BODY - 301,21,301,21,301,21,0, 0"}},
        {"scrolled page: page points differ from client points",
         100,
         {{TouchPhase::Began, {50, 60}}, {TouchPhase::Ended, {50, 60}}},
         {"pad touchstart pad 50,60,50,160,50,60,0,pad 50,60,50,160,50,60,0,pad 1",
          "doc touchstart pad 50,60,50,160,50,60,0,pad 50,60,50,160,50,60,0,pad 1",
          "pad touchend pad - 50,60,50,160,50,60,0,pad 0",
          "doc touchend pad - 50,60,50,160,50,60,0,pad 0"}},
    };
    ShownEngine shown;
    EXPECT_TRUE(shown.engine->mouseTouchEmulation());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(shown.load(server().url("/touch")));
        EXPECT_EQ(shown.evaluate("'ontouchstart' in document && 'ontouchmove' in window"), "true");
        if (c.scrollY > 0) {
            shown.engine->scrollTo({0, c.scrollY}, false);
            ASSERT_TRUE(eventually([&] { return shown.evaluate("window.scrollY") == "100"; }));
        }
        for (const Step& step : c.steps) shown.engine->emulateTouch(step.phase, step.point);
        // Scripts run in order: this one sees every touch delivered.
        auto seen = shown.evaluate("seen.join('\\n')");
        std::string expected;
        for (const auto& line : c.seen) expected += (expected.empty() ? "" : "\n") + line;
        EXPECT_EQ(seen.value_or("(nothing)"), expected);
    }
}

// Handlers a page set before the handler properties existed (the emulation
// was off when it loaded), and inline ontouchstart attributes, still run.
TEST_F(WebKitEngineTest, EmulatedTouchesReachHandlersSetWithoutTheProperties) {
    using engine::TouchPhase;
    ShownEngine shown;
    shown.engine->setMouseTouchEmulation(false);
    EXPECT_FALSE(shown.engine->mouseTouchEmulation());
    ASSERT_TRUE(shown.load(server().url("/touch")));
    // The page's own assignments are plain properties of their objects.
    EXPECT_EQ(shown.evaluate("'ontouchstart' in window"), "false");
    shown.engine->emulateTouch(TouchPhase::Began, {40, 320});
    shown.engine->emulateTouch(TouchPhase::Ended, {40, 320});
    shown.engine->emulateTouch(TouchPhase::Began, {50, 60});
    EXPECT_EQ(
        shown.evaluate("seen.join('|')"),
        "inline 40|doc touchstart inline 40,320,40,320,40,320,0,inline "
        "40,320,40,320,40,320,0,inline 1|doc touchend inline - 40,320,40,320,40,320,0,inline "
        "0|pad touchstart pad 50,60,50,60,50,60,0,pad 50,60,50,60,50,60,0,pad 1|doc touchstart "
        "pad 50,60,50,60,50,60,0,pad 50,60,50,60,50,60,0,pad 1");

    // Turned on again: the next page has the properties from its start.
    shown.engine->setMouseTouchEmulation(true);
    ASSERT_TRUE(shown.load(server().url("/touch")));
    EXPECT_EQ(shown.evaluate("'ontouchstart' in window"), "true");
    // A handler set by a later script replaces the page's in its place among
    // the listeners; an element's handler returning false cancels the touch
    // (the document's listeners are passive, as on the phone).
    shown.evaluate(
        "seen = [];"
        "document.getElementById('pad').ontouchstart = function (e) {"
        "  seen.push('pad handler ' + e.targetTouches[0].clientY); return false; };"
        "document.addEventListener('touchstart', function (e) {"
        "  seen.push('prevented ' + e.defaultPrevented); });"
        "document.ontouchstart = function () { seen.push('doc handler'); }; 'set'");
    shown.engine->emulateTouch(TouchPhase::Began, {50, 61});
    EXPECT_EQ(shown.evaluate("seen.slice(1).join('|')"),
              "pad handler 61|doc handler|prevented true");
}

TEST_F(WebKitEngineTest, LiveListsEnginesAndGeometryIsKept) {
    auto before = WebKitEngine::live().size();
    {
        ShownEngine shown;
        auto engines = WebKitEngine::live();
        EXPECT_EQ(engines.size(), before + 1);
        EXPECT_EQ(engines.back(), shown.engine.get());
        int told = 0;
        WebKitEngine::setGeometryListener([&](WebKitEngine&) { ++told; });
        shown.engine->setGeometry(graphics::Rect::make(0, 64, 375, 603), false);
        WebKitEngine::setGeometryListener(nullptr);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(shown.engine->frameInWindow(), graphics::Rect::make(0, 64, 375, 603));
        EXPECT_FALSE(shown.engine->isVisible());
    }
    EXPECT_EQ(WebKitEngine::live().size(), before);
}

}  // namespace
