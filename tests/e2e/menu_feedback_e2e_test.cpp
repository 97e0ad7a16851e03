// The start page's popover menu and the feedback screen end to end, with the
// real web engine under Xvfb: a real click on the menu button opens the
// menu, a click on its first row opens the release notes (the site's
// about.html) in a new web container; the feedback row brings the feedback
// screen with its page, its two bar buttons and its links (each page below
// the bar), and "返回" takes it away. The screen is read back through
// `qrln dump-views`.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "RecordingServer.h"
#include "WindowDriver.h"

namespace {

using namespace e2e;

// The button titled `title` for the normal state, or null.
Json buttonTitled(const Json& dump, const std::string& title) {
    auto found = viewsWhere(dump, [&](const Json& view) {
        return textOf(view, "class") == "Button" && view.contains("titles") &&
               textOf(view["titles"], "normal") == title;
    });
    return found.empty() ? Json() : found.front();
}

// The web view whose address ends with `url` (a whole address or a path),
// or null.
Json webViewShowing(const Json& dump, const std::string& url) {
    auto found = viewsWhere(dump, [&](const Json& view) {
        std::string shown = textOf(view, "url");
        return textOf(view, "class") == "WebView" && shown.size() >= url.size() &&
               shown.compare(shown.size() - url.size(), url.size(), url) == 0;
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

class MenuEndToEnd : public WindowTest {
protected:
    std::unique_ptr<Child> startApp(std::vector<std::string> extra = {}) {
        auto app = launchApp(site_.url("/"), logFile(), "app", extra);
        EXPECT_TRUE(waitFor([&] { return logged("currentURL: " + site_.url("/")); }))
            << "the start page did not load; app output:\n"
            << app->output();
        return app;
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

    // Opens the menu and clicks its feedback row, the third.
    void clickFeedbackRow() {
        auto rows = openMenu();
        ASSERT_EQ(rows.size(), 3u);
        click(centreOf(rows[2]["frame"]));
    }

    Site site_;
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
    ASSERT_NO_FATAL_FAILURE(clickFeedbackRow());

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

    // The feedback page starts below the bar.
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) { return webViewShowing(dump, "/feedback.html").is_object(); }, last))
        << last.dump(1);
    EXPECT_EQ(webViewShowing(last, "/feedback.html")["frame"], Json::parse("[0, 64, 375, 603]"));

    // A link in the page opens on the feedback stack, untitled, and starts
    // below the bar too: the bar's picture is opaque, so nothing of the
    // page lies under it.
    click({100, 20 + 44 + 50});
    const std::string faq = site_.url("/faq.html");
    ASSERT_TRUE(waitForScreen(
        [&](const Json& dump) {
            auto top = presented(dump);
            return top.is_object() && top["viewControllers"].size() == 2 &&
                   webViewShowing(dump, faq).is_object();
        },
        last))
        << "the link did not open on the feedback stack:\n"
        << last.dump(1);
    EXPECT_TRUE(waitFor([&] { return !site_.hitsFor("/faq.html").empty(); })) << app->output();
    EXPECT_EQ(last["controllers"].size(), 1u);
    EXPECT_TRUE(presented(last)["viewControllers"][1]["navigationItem"]["title"].is_null());
    EXPECT_EQ(webViewShowing(last, faq)["frame"], Json::parse("[0, 64, 375, 603]")) << last.dump(1);

    // Back to the feedback screen with the standard back button, which
    // reads "返回" like the feedback screen's own; then that one takes the
    // screen away.
    Json back;
    eachView(viewsOfClass(last, "NavigationBar").back(), [&](const Json& view) {
        if (textOf(view, "class") == "Button" && back.is_null()) back = view;
    });
    ASSERT_FALSE(back.is_null()) << last.dump(1);
    EXPECT_EQ(textOf(back["titles"], "normal"), "返回");
    click(centreOf(back["frame"]));
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) {
            auto top = presented(dump);
            return top.is_object() && top["viewControllers"].size() == 1 &&
                   !buttonTitled(dump, "返回").is_null();
        },
        last))
        << last.dump(1);
    click(centreOf(buttonTitled(last, "返回")["frame"]));
    ASSERT_TRUE(waitForScreen([](const Json& dump) { return presented(dump).is_null(); }, last))
        << "the feedback screen stayed after 返回:\n"
        << last.dump(1);
    quit(*app);
}

TEST_F(MenuEndToEnd, AFailingFeedbackServiceShowsTheMessageBar) {
    auto app = startApp({"--quit-after", "120", "--feedback", "error-no-msg"});
    ASSERT_NO_FATAL_FAILURE(clickFeedbackRow());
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
