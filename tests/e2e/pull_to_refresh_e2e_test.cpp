// Pull-to-refresh in the real window: the mouse drags the page down past its
// top, or the wheel turns up at the top of the page, and the page is loaded
// again from its server.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "E2eProcess.h"
#include "E2eSupport.h"
#include "RecordingServer.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

// The page starts below the status bar and the navigation bar.
constexpr int kPageTop = 20 + 44;

constexpr const char* kPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>pull</title>
<style>body{margin:0;font:16px sans-serif} .row{height:80px;border-bottom:1px solid #ccc;padding:8px}</style>
</head><body>
<div class="row">Pull this page down to load it again.</div>
<div class="row">two</div><div class="row">three</div><div class="row">four</div>
<div class="row">five</div><div class="row">six</div><div class="row">seven</div>
<div class="row">eight</div><div class="row">nine</div><div class="row">ten</div>
</body></html>)HTML";

class PullToRefreshEndToEnd : public AppProcessTest {
protected:
    void SetUp() override {
        AppProcessTest::SetUp();
        server_.get("/pull", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kPage, "text/html; charset=utf-8");
        });
        server_.start();
    }

    std::unique_ptr<Child> startApp() {
        auto app = launchApp(server_.url("/pull"), logFile(), "app", {"--quit-after", "120"});
        EXPECT_TRUE(waitFor([&] { return finishedLoads() >= 1; }))
            << "the page did not load; app output:\n"
            << app->output();
        return app;
    }

    fs::path logFile() const { return temp_.path() / "app.log"; }
    long finishedLoads() const {
        std::ifstream in(logFile());
        long count = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find("finishedLoading") != std::string::npos) ++count;
        return count;
    }

    int run(const std::vector<std::string>& argv, std::string* out = nullptr) {
        Child tool(argv, temp_.path() / ("tool" + std::to_string(++tools_)));
        auto status = tool.wait(30);
        if (out) *out = readFile(temp_.path() / ("tool" + std::to_string(tools_) + ".out"));
        return status.value_or(-1);
    }
    static std::string xdotoolPath() {
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
            fs::path candidate = fs::path(dir) / "xdotool";
            if (fs::exists(candidate)) return candidate.string();
        }
        return {};
    }
    void xdotool(std::vector<std::string> arguments) {
        std::string tool = xdotoolPath();
        ASSERT_FALSE(tool.empty()) << "xdotool is not installed";
        arguments.insert(arguments.begin(), tool);
        ASSERT_EQ(run(arguments), 0) << arguments[1];
    }
    std::string appWindow() {
        std::string tool = xdotoolPath(), out;
        if (tool.empty()) return {};
        waitFor([&] {
            run({tool, "search", "--onlyvisible", "--name", "Quorlin"}, &out);
            return !out.empty();
        });
        return out.substr(0, out.find('\n'));
    }
    void quit(Child& app) {
        app.signal(SIGTERM);
        auto status = app.wait();
        ASSERT_TRUE(status.has_value()) << "the app did not quit";
        EXPECT_EQ(*status, 0) << app.output();
    }

    RecordingServer server_;
    int tools_ = 0;
};

TEST_F(PullToRefreshEndToEnd, DraggingThePageDownPastItsTopLoadsItAgain) {
    auto app = startApp();
    std::string window = appWindow();
    ASSERT_FALSE(window.empty()) << "no window titled Quorlin神器";
    ASSERT_EQ(server_.hitsFor("/pull").size(), 1u);

    // Pressed on the page near its top, dragged 120 points down in steps,
    // let go: past the 65 points that arm the header.
    const int x = 200, y = kPageTop + 60;
    ASSERT_NO_FATAL_FAILURE(
        xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}));
    ASSERT_NO_FATAL_FAILURE(xdotool({"mousedown", "1"}));
    // The page answers whether it is at its top before the drag counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int step = 1; step <= 12; ++step) {
        ASSERT_NO_FATAL_FAILURE(xdotool(
            {"mousemove", "--window", window, std::to_string(x), std::to_string(y + step * 10)}));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_NO_FATAL_FAILURE(xdotool({"mouseup", "1"}));

    EXPECT_TRUE(waitFor([&] { return server_.hitsFor("/pull").size() == 2; }))
        << "the page was not requested again; app output:\n"
        << app->output();
    EXPECT_TRUE(waitFor([&] { return finishedLoads() >= 2; })) << app->output();
    quit(*app);
}

// A short drag does not arm the header: nothing is loaded again.
TEST_F(PullToRefreshEndToEnd, AShortDragLoadsNothing) {
    auto app = startApp();
    std::string window = appWindow();
    ASSERT_FALSE(window.empty());
    const int x = 200, y = kPageTop + 60;
    ASSERT_NO_FATAL_FAILURE(
        xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}));
    ASSERT_NO_FATAL_FAILURE(xdotool({"mousedown", "1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int step = 1; step <= 4; ++step)
        ASSERT_NO_FATAL_FAILURE(xdotool(
            {"mousemove", "--window", window, std::to_string(x), std::to_string(y + step * 10)}));
    ASSERT_NO_FATAL_FAILURE(xdotool({"mouseup", "1"}));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(server_.hitsFor("/pull").size(), 1u);
    quit(*app);
}

TEST_F(PullToRefreshEndToEnd, TurningTheWheelUpAtTheTopLoadsItAgain) {
    auto app = startApp();
    std::string window = appWindow();
    ASSERT_FALSE(window.empty()) << "no window titled Quorlin神器";
    ASSERT_NO_FATAL_FAILURE(
        xdotool({"mousemove", "--window", window, "200", std::to_string(kPageTop + 200)}));
    // Notches of 20 points each, then a pause that lets go.
    for (int notch = 0; notch < 6; ++notch) {
        ASSERT_NO_FATAL_FAILURE(xdotool({"click", "4"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    EXPECT_TRUE(waitFor([&] { return server_.hitsFor("/pull").size() == 2; }))
        << "the page was not requested again; app output:\n"
        << app->output();
    quit(*app);
}

}  // namespace
