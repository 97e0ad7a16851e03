// The start page's popover menu and the feedback screen end to end, with the
// real web engine under Xvfb: a real click on the menu button opens the
// menu, a click on its first row opens the release notes (the site's
// about.html) in a new web container; the feedback row brings the feedback
// screen with its page, its two bar buttons and its links, and "返回" takes
// it away. The screen is read back through `qrln dump-views`.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "E2eProcess.h"
#include "E2eSupport.h"
#include "RecordingServer.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;
using e2e::readFile;
using e2e::waitFor;
using Json = nlohmann::json;

struct Point {
    double x, y;
};

Point centreOf(const Json& frame) {
    return {frame[0].get<double>() + frame[2].get<double>() / 2,
            frame[1].get<double>() + frame[3].get<double>() / 2};
}

std::string textOf(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return "";
    return object[key].get<std::string>();
}

void eachView(const Json& view, const std::function<void(const Json&)>& visit) {
    if (!view.is_object()) return;
    visit(view);
    for (const auto& sub : view.value("subviews", Json::array())) eachView(sub, visit);
}

std::vector<Json> viewsWhere(const Json& dump, const std::function<bool(const Json&)>& match) {
    std::vector<Json> found;
    for (const auto& window : dump.value("windows", Json::array()))
        eachView(window, [&](const Json& view) {
            if (match(view)) found.push_back(view);
        });
    return found;
}

std::vector<Json> viewsOfClass(const Json& dump, const std::string& name) {
    return viewsWhere(dump, [&](const Json& view) { return textOf(view, "class") == name; });
}

// The button titled `title` for the normal state, or null.
Json buttonTitled(const Json& dump, const std::string& title) {
    auto found = viewsWhere(dump, [&](const Json& view) {
        return textOf(view, "class") == "Button" && view.contains("titles") &&
               textOf(view["titles"], "normal") == title;
    });
    return found.empty() ? Json() : found.front();
}

// The first controller presented by a controller of the key window's tree
// (the start page presents the feedback screen), or null.
Json presentedIn(const Json& controller) {
    if (!controller.is_object()) return Json();
    if (controller.contains("presentedViewController") &&
        controller["presentedViewController"].is_object())
        return controller["presentedViewController"];
    for (const auto& child : controller.value("viewControllers", Json::array()))
        if (auto found = presentedIn(child); !found.is_null()) return found;
    return Json();
}

Json presented(const Json& dump) {
    for (const auto& window : dump.value("windows", Json::array()))
        if (auto found = presentedIn(window.value("rootViewController", Json())); !found.is_null())
            return found;
    return Json();
}

std::optional<std::string> onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        auto colon = folders.find(':', start);
        auto folder = folders.substr(start, colon - start);
        fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return std::nullopt;
}

// The start page, the release notes and the feedback page with a link.
class Site : public e2e::RecordingServer {
public:
    Site() {
        page("/", "起始页", "<p>start</p>");
        page("/about.html", "版本说明页", "<p>about</p>");
        page("/feedback.html", "反馈页",
             "<a id='faq' href='/faq.html' style='display:block;height:200px'>常见问题</a>");
        page("/faq.html", "常见问题", "<p>faq</p>");
        start();
    }

private:
    void page(const std::string& path, const std::string& title, const std::string& body) {
        std::string html = "<!doctype html><html><head><meta charset='utf-8'><title>" + title +
                           "</title></head><body style='margin:0'>" + body + "</body></html>";
        get(path, [html](const httplib::Request&, httplib::Response& response) {
            response.set_content(html, "text/html; charset=utf-8");
        });
    }
};

class MenuEndToEnd : public e2e::AppProcessTest {
protected:
    std::unique_ptr<Child> startApp(std::vector<std::string> extra = {}) {
        auto app = launchApp(site_.url("/"), logFile(), "app", extra);
        EXPECT_TRUE(waitFor([&] { return logged("currentURL: " + site_.url("/")); }))
            << "the start page did not load; app output:\n"
            << app->output();
        return app;
    }

    void quit(Child& app) {
        app.signal(SIGTERM);
        auto status = app.wait();
        ASSERT_TRUE(status.has_value()) << "the app did not quit";
        EXPECT_EQ(*status, 0) << app.output();
    }

    fs::path logFile() const { return temp_.path() / "app.log"; }
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::ifstream in(logFile());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool logged(const std::string& line) const {
        for (const auto& each : logLines())
            if (each == line) return true;
        return false;
    }

    int run(std::vector<std::string> argv, std::string* out = nullptr, std::string* all = nullptr) {
        fs::path stem = temp_.path() / ("tool" + std::to_string(++tools_));
        Child tool(argv, stem);
        auto status = tool.wait(30);
        if (out) *out = readFile(stem.string() + ".out");
        if (all) *all = tool.output();
        return status.value_or(-1);
    }

    std::optional<Json> dumpViews() {
        std::string out, all;
        int status = run({QRLN_BINARY, "dump-views", "--data-dir", dataDir_.string()}, &out, &all);
        EXPECT_EQ(status, 0) << all;
        auto dump = Json::parse(out, nullptr, false);
        if (status != 0 || !dump.is_object()) return std::nullopt;
        return dump;
    }

    bool waitForScreen(const std::function<bool(const Json&)>& found, Json& last) {
        bool failed = false;
        bool seen = waitFor([&] {
            auto dump = dumpViews();
            if (!dump) return failed = true;
            last = std::move(*dump);
            return found(last);
        });
        return seen && !failed;
    }

    // A real mouse click on the window at a point of the screen.
    void click(Point at) {
        auto xdotool = onPath("xdotool");
        ASSERT_TRUE(xdotool) << "xdotool is not installed (make deps installs it)";
        std::string out, all;
        ASSERT_EQ(run({*xdotool, "search", "--onlyvisible", "--name", "Quorlin神器"}, &out, &all),
                  0)
            << all;
        std::string window = out.substr(0, out.find('\n'));
        ASSERT_FALSE(window.empty());
        ASSERT_EQ(
            run({*xdotool, "mousemove", "--window", window, std::to_string(static_cast<int>(at.x)),
                 std::to_string(static_cast<int>(at.y)), "click", "1"},
                nullptr, &all),
            0)
            << all;
    }

    // Clicks the menu button and waits for the menu; its three row buttons.
    std::vector<Json> openMenu() {
        Json last;
        bool barReady = waitForScreen(
            [](const Json& dump) {
                const auto& stack = dump["controllers"];
                return stack.size() == 1 && stack[0]["right"].size() == 2 &&
                       stack[0]["right"][0].value("onScreen", false);
            },
            last);
        EXPECT_TRUE(barReady) << last.dump(1);
        if (!barReady) return {};
        EXPECT_EQ(last["controllers"][0]["right"][0]["picture"], "top_more.png");
        click(centreOf(last["controllers"][0]["right"][0]["frame"]));
        bool shown = waitForScreen(
            [](const Json& dump) {
                auto panels = viewsOfClass(dump, "PopoverPanel");
                return !panels.empty() && panels[0].value("alpha", 0.0) == 1;
            },
            last);
        EXPECT_TRUE(shown) << "no menu after a click on the menu button:\n" << last.dump(1);
        std::vector<Json> rows;
        for (const auto& panel : viewsOfClass(last, "PopoverPanel"))
            eachView(panel, [&](const Json& view) {
                if (textOf(view, "class") == "Button") rows.push_back(view);
            });
        EXPECT_EQ(rows.size(), 3u) << last.dump(1);
        return rows;
    }

    Site site_;
    int tools_ = 0;
};

TEST_F(MenuEndToEnd, AClickOnTheMenuButtonOpensTheMenuAndItsFirstRowTheReleaseNotes) {
    auto app = startApp({"--quit-after", "120"});
    auto rows = openMenu();
    ASSERT_EQ(rows.size(), 3u);
    // The menu lies over the page, below the bar.
    EXPECT_GE(rows[0]["frame"][1].get<double>(), 20 + 44);
    click(centreOf(rows[0]["frame"]));

    Json last;
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) {
            return dump["controllers"].size() == 2 && viewsOfClass(dump, "PopoverPanel").empty();
        },
        last))
        << "the about page did not come, or the menu stayed:\n"
        << last.dump(1);
    const auto& about = last["controllers"][1];
    EXPECT_EQ(about["title"], "版本说明");
    EXPECT_EQ(about["left"][0]["picture"], "back.png");
    EXPECT_TRUE(about["right"].empty());
    EXPECT_TRUE(waitFor([&] { return !site_.hitsFor("/about.html").empty(); })) << app->output();
    EXPECT_TRUE(waitFor([&] { return logged("currentURL: " + site_.url("/about.html")); }));
    EXPECT_TRUE(logged("关于我们"));
    quit(*app);
}

TEST_F(MenuEndToEnd, TheFeedbackScreenWithItsTwoBarButtonsAndItsLinks) {
    auto app = startApp({"--quit-after", "120", "--feedback", "ok"});
    auto rows = openMenu();
    ASSERT_EQ(rows.size(), 3u);
    click(centreOf(rows[2]["frame"]));

    Json last;
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) {
            return !buttonTitled(dump, "返回").is_null() &&
                   !buttonTitled(dump, "清除缓存").is_null();
        },
        last))
        << "no feedback screen with its two bar buttons:\n"
        << last.dump(1);
    auto shown = presented(last);
    ASSERT_TRUE(shown.is_object()) << last.dump(1);
    EXPECT_NE(textOf(shown, "class").find("NavigationController"), std::string::npos);
    ASSERT_EQ(shown["viewControllers"].size(), 1u);
    EXPECT_NE(textOf(shown["viewControllers"][0], "class").find("FeedbackViewController"),
              std::string::npos);
    EXPECT_EQ(shown["viewControllers"][0]["navigationItem"]["title"], "反馈");
    ASSERT_TRUE(waitFor([&] { return !site_.hitsFor("/feedback.html").empty(); })) << app->output();
    // The left one at the left, the right one at the right.
    Json quitButton = buttonTitled(last, "返回");
    Json cleanButton = buttonTitled(last, "清除缓存");
    EXPECT_LT(centreOf(quitButton["frame"]).x, 375.0 / 2);
    EXPECT_GT(centreOf(cleanButton["frame"]).x, 375.0 / 2);

    // "清除缓存" empties the caches and leaves the screen.
    click(centreOf(cleanButton["frame"]));
    EXPECT_TRUE(waitFor([&] { return logged("web engine: cached responses removed"); }))
        << app->output();
    ASSERT_TRUE(dumpViews());
    EXPECT_FALSE(buttonTitled(*dumpViews(), "返回").is_null());

    // A link in the page opens on the feedback stack, untitled.
    click({100, 20 + 44 + 50});
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) {
            auto top = presented(dump);
            return top.is_object() && top["viewControllers"].size() == 2;
        },
        last))
        << "the link did not open on the feedback stack:\n"
        << last.dump(1);
    EXPECT_TRUE(waitFor([&] { return !site_.hitsFor("/faq.html").empty(); })) << app->output();
    EXPECT_EQ(last["controllers"].size(), 1u);
    EXPECT_TRUE(presented(last)["viewControllers"][1]["navigationItem"]["title"].is_null());

    // Back to the feedback screen, then "返回" takes it away.
    Json back;
    eachView(viewsOfClass(last, "NavigationBar").back(), [&](const Json& view) {
        if (textOf(view, "class") == "Button" && back.is_null()) back = view;
    });
    ASSERT_FALSE(back.is_null()) << last.dump(1);
    click(centreOf(back["frame"]));
    ASSERT_TRUE(
        waitForScreen([](const Json& dump) { return !buttonTitled(dump, "返回").is_null(); }, last))
        << last.dump(1);
    click(centreOf(buttonTitled(last, "返回")["frame"]));
    ASSERT_TRUE(waitForScreen([](const Json& dump) { return presented(dump).is_null(); }, last))
        << "the feedback screen stayed after 返回:\n"
        << last.dump(1);
    quit(*app);
}

TEST_F(MenuEndToEnd, AFailingFeedbackServiceShowsTheMessageBar) {
    auto app = startApp({"--quit-after", "120", "--feedback", "error-no-msg"});
    auto rows = openMenu();
    ASSERT_EQ(rows.size(), 3u);
    click(centreOf(rows[2]["frame"]));
    Json last;
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) { return !viewsOfClass(dump, "MessageBarView").empty(); }, last))
        << last.dump(1);
    auto bar = viewsOfClass(last, "MessageBarView")[0];
    EXPECT_EQ(textOf(bar, "messageType"), "error");
    bool titled = false;
    eachView(bar, [&](const Json& view) {
        if (textOf(view, "text") == "接口调用失败，请保持网络通畅！") titled = true;
    });
    EXPECT_TRUE(titled) << bar.dump(1);
    EXPECT_TRUE(presented(last).is_null());
    quit(*app);
}

}  // namespace
