// The mouse as a finger on the page, end to end with the real web engine
// under Xvfb and real mouse input from xdotool: a click and a held press on a
// picture inside a link in a window with long-press sharing, drags that
// start on pictures, and the wheel at the top of a page, in a page's own
// scroller and over the application's views in front of a page.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Pictures.h"
#include "RecordingServer.h"
#include "WindowDriver.h"

namespace {

using namespace e2e;

// The page area starts below the status bar and the navigation bar.
constexpr int kPageTop = 20 + 44;
// The picture of the pages below, in page points.
constexpr int kPictureLeft = 40, kPictureTop = 100, kPictureSize = 200;
// Long enough for the app's long press (0.8 s) to have fired.
constexpr auto kPastLongPress = std::chrono::milliseconds(1500);

// The picture's centre on the screen, on a page at rest.
Point pictureCentre() {
    return {kPictureLeft + kPictureSize / 2.0, kPageTop + kPictureTop + kPictureSize / 2.0};
}

std::string htmlPage(const std::string& title, const std::string& head, const std::string& body) {
    return "<!doctype html><html><head><meta charset='utf-8'><title>" + title + "</title>" + head +
           "</head><body style='margin:0'>" + body + "</body></html>";
}

// The picture inside a link to /target.
std::string linkedPicture() {
    return "<a href='/target'><img src='/picture.png' style='position:absolute;left:" +
           std::to_string(kPictureLeft) + "px;top:" + std::to_string(kPictureTop) +
           "px;width:" + std::to_string(kPictureSize) +
           "px;height:" + std::to_string(kPictureSize) + "px'></a>";
}

class Site : public RecordingServer {
public:
    Site() {
        // Opens /linked in a new window with long-press sharing.
        page("/open-linked", [this] {
            std::string arguments = R"({"title":"linked","link":")" + url("/linked") +
                                    R"(","sharebutton":"1","longclick":"1"})";
            return htmlPage("open", "",
                            "<script>window.addEventListener('load', function () {"
                            "  setTimeout(function () {"
                            "    location.href = 'qrlncall://app_util_openNewWindow?p=' +"
                            "        encodeURIComponent('" +
                                arguments +
                                "');"
                                "  }, 150);"
                                "});</script>");
        });
        page("/linked", [] { return htmlPage("linked", "", linkedPicture()); });
        page("/target", [] { return htmlPage("target", "", "<p>target</p>"); });
        // A long page with the linked picture near its top that reports its
        // touches, drags and scrolling.
        page("/long", [] {
            return htmlPage("long", "",
                            linkedPicture() + "<div style='height:3000px'></div>" +
                                reportingScript("window", "window.scrollY"));
        });
        // A page that keeps its body still and scrolls an element of its own.
        page("/inner", [] {
            return htmlPage("inner",
                            "<style>html,body{height:100%;overflow:hidden}"
                            "#scroller{height:100%;overflow:auto}</style>",
                            "<div id='scroller'><div style='height:3000px'>rows</div></div>" +
                                reportingScript("document.getElementById('scroller')",
                                                "document.getElementById('scroller').scrollTop"));
        });
        // The long page, again at once the first time and after kSlowReload
        // every later time: a pull's refresh stays under way meanwhile.
        get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            if (slowServed_++ > 0) std::this_thread::sleep_for(kSlowReload);
            response.set_content(htmlPage("slow", "", "<div style='height:3000px'></div>"),
                                 "text/html; charset=utf-8");
        });
        get("/report", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        get("/picture.png", [](const httplib::Request&, httplib::Response& response) {
            static const std::string bytes = pngOfColour(40, 40, 0xd02040ff);
            response.set_content(bytes, "image/png");
        });
        start();
    }

    static constexpr auto kSlowReload = std::chrono::seconds(5);

    // The reports of one kind so far.
    std::vector<Hit> reports(const std::string& what) {
        std::vector<Hit> found;
        for (auto& hit : hitsFor("/report"))
            if (hit.param("what") == what) found.push_back(hit);
        return found;
    }
    // The scroll position the page reported last, or -1 before any report.
    double lastScroll() {
        auto scrolls = reports("scroll");
        return scrolls.empty() ? -1 : std::stod(scrolls.back().param("y"));
    }

private:
    // Reports each touch's end with the moves it saw, each drag start, and
    // where `scroller` rests once it has scrolled (a tenth of a second
    // after the last scroll event).
    static std::string reportingScript(const std::string& scroller, const std::string& position) {
        return "<script>"
               "var moves = 0, resting = null;"
               "function report(query) { fetch('/report?' + query); }"
               "document.addEventListener('touchmove', function () { moves++; });"
               "document.addEventListener('touchend', function () {"
               "  report('what=touchend&moves=' + moves); moves = 0; });"
               "document.addEventListener('dragstart', function (event) {"
               "  report('what=dragstart&prevented=' + event.defaultPrevented); });" +
               scroller +
               ".addEventListener('scroll', function () {"
               "  clearTimeout(resting);"
               "  resting = setTimeout(function () {"
               "    report('what=scroll&y=' + Math.round(" +
               position +
               ")); }, 100); });"
               "</script>";
    }

    void page(const std::string& path, std::function<std::string()> make) {
        get(path, [make](const httplib::Request&, httplib::Response& response) {
            response.set_content(make(), "text/html; charset=utf-8");
        });
    }

    std::atomic<int> slowServed_{0};
};

class MouseFingerEndToEnd : public WindowTest {
protected:
    std::unique_ptr<Child> startApp(const std::string& path) {
        auto app = launchApp(site_.url(path), logFile(), "app", {"--quit-after", "120"});
        EXPECT_TRUE(waitFor([&] { return fs::exists(dataDir_ / "qrln.sock"); }))
            << "no control socket; app output:\n"
            << app->output();
        EXPECT_TRUE(waitFor([&] { return logged("currentURL: " + site_.url(path)); }))
            << "the start page did not load; app output:\n"
            << app->output();
        return app;
    }

    // The window with long-press sharing on /linked, on top once it has come
    // in (the container logs its appearance when it starts and when it ends).
    void openLinkedWindow(Child& app) {
        ASSERT_TRUE(waitFor([&] { return logged("currentURL: " + site_.url("/linked")); }))
            << app.output();
        ASSERT_TRUE(waitFor([&] { return countLogged("viewDidAppear") == 4; })) << app.output();
    }

    // The index of the first log line equal to `line`, or the line count.
    std::size_t firstLogged(const std::string& line) const {
        auto lines = logLines();
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    }

    static bool imageSheetShows(const Json& dump) {
        for (const auto& sheet : viewsOfClass(dump, "ShareTileSheet2")) {
            bool titled = false;
            eachView(sheet, [&](const Json& view) {
                titled = titled || textOf(view, "text") == "将图片分享到";
            });
            if (titled) return true;
        }
        return false;
    }

    void mouse(const std::vector<std::string>& arguments) {
        std::string window = appWindow();
        ASSERT_FALSE(window.empty()) << "no window titled " << kWindowTitle;
        std::vector<std::string> all = arguments;
        if (all.size() >= 3 && all[0] == "mousemove")
            all.insert(all.begin() + 1, {"--window", window});
        xdotool(all);
    }
    void moveTo(Point at) {
        mouse({"mousemove", std::to_string(static_cast<int>(at.x)),
               std::to_string(static_cast<int>(at.y))});
    }

    // Pressed at `from`, a pause for the page to say whether it is at its
    // top, moved by `by` points down in steps of 10, held `hold`; let go
    // unless `release` is false.
    void drag(Point from, int by, bool release = true,
              std::chrono::milliseconds hold = std::chrono::milliseconds(200)) {
        ASSERT_NO_FATAL_FAILURE(moveTo(from));
        ASSERT_NO_FATAL_FAILURE(mouse({"mousedown", "1"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int steps = std::abs(by) / 10;
        for (int step = 1; step <= steps; ++step) {
            ASSERT_NO_FATAL_FAILURE(moveTo({from.x, from.y + (by > 0 ? 10 : -10) * step}));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        std::this_thread::sleep_for(hold);
        if (release) {
            ASSERT_NO_FATAL_FAILURE(mouse({"mouseup", "1"}));
        }
    }
    // One burst of wheel notches, 40 ms apart, in one run of xdotool so that
    // no pause of the test's own splits it; then a pause that ends it.
    void wheel(int notches) {
        ASSERT_NO_FATAL_FAILURE(mouse({"click", "--repeat", std::to_string(std::abs(notches)),
                                       "--delay", "40", notches > 0 ? "4" : "5"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    // The pointer over the page, the wheel turned down by `notches`, and
    // the page scrolled.
    void scrollDown(Child& app, int notches) {
        ASSERT_NO_FATAL_FAILURE(moveTo({200, kPageTop + 300}));
        ASSERT_NO_FATAL_FAILURE(wheel(-notches));
        ASSERT_TRUE(scrolledTo([](double y) { return y > 0; })) << app.output();
    }
    // Waits until the page has reported a scroll position that `holds`.
    bool scrolledTo(const std::function<bool(double)>& holds) {
        return waitFor([&] { return holds(site_.lastScroll()); }, 10);
    }

    // The bottom edge of the pull-to-refresh header on the screen: the top
    // of the page as it shows, pulled down or not.
    static double pageTopOnScreen(const Json& dump) {
        auto headers = viewsOfClass(dump, "DragReloadHeader");
        if (headers.empty()) return -1;
        const auto& frame = headers.back()["frame"];
        return frame[1].get<double>() + frame[3].get<double>();
    }
    static int headerState(const Json& dump) {
        auto headers = viewsOfClass(dump, "DragReloadHeader");
        return headers.empty() ? -1 : headers.back().value("state", -1);
    }

    Site site_;
};

// A plain click on a picture inside a link follows the link, and nothing
// more: the touch's end reaches the app before the click's navigation, so
// no long press fires over the next page.
TEST_F(MouseFingerEndToEnd, AClickOnAPictureInALinkFollowsTheLinkAndOpensNoSheet) {
    auto app = startApp("/open-linked");
    ASSERT_NO_FATAL_FAILURE(openLinkedWindow(*app));
    ASSERT_NO_FATAL_FAILURE(click(pictureCentre()));
    ASSERT_TRUE(waitFor([&] { return logged("currentURL: " + site_.url("/target")); }))
        << "the link was not followed; app output:\n"
        << app->output();
    std::this_thread::sleep_for(kPastLongPress);
    auto dump = dumpViews();
    ASSERT_TRUE(dump);
    EXPECT_FALSE(imageSheetShows(*dump)) << "an image sheet opened after a click";
    EXPECT_TRUE(logged("touch start!")) << app->output();
    ASSERT_TRUE(logged("touch end")) << "the touch's end never reached the app:\n" << app->output();
    // The decision on the link's navigation logs its address first.
    EXPECT_LT(firstLogged("touch end"), firstLogged(site_.url("/target"))) << app->output();
    quit(*app);
}

// A held press opens the image sheet; letting go does not follow the link
// under it, as a long press cancels the tap on a phone.
TEST_F(MouseFingerEndToEnd, AHeldPressOnAPictureInALinkOpensTheSheetAndFollowsNoLink) {
    auto app = startApp("/open-linked");
    ASSERT_NO_FATAL_FAILURE(openLinkedWindow(*app));
    ASSERT_NO_FATAL_FAILURE(moveTo(pictureCentre()));
    ASSERT_NO_FATAL_FAILURE(mouse({"mousedown", "1"}));
    Json last;
    bool sheetShows = waitForScreen(imageSheetShows, last);
    ASSERT_NO_FATAL_FAILURE(mouse({"mouseup", "1"}));
    ASSERT_TRUE(sheetShows) << "no image sheet after a long press; app output:\n" << app->output();
    std::this_thread::sleep_for(kPastLongPress);
    EXPECT_TRUE(site_.hitsFor("/target").empty()) << app->output();
    EXPECT_FALSE(loggedContaining(site_.url("/target"))) << app->output();
    auto dump = dumpViews();
    ASSERT_TRUE(dump);
    EXPECT_TRUE(imageSheetShows(*dump));
    quit(*app);
}

}  // namespace

namespace {

// A press and drag that starts on a picture inside a link is a drag like any
// other: no drag-and-drop of the picture, the page sees the touch move, the
// page at its top is pulled and loaded again, and the link is not followed.
TEST_F(MouseFingerEndToEnd, ADragFromAPictureInALinkPullsThePage) {
    auto app = startApp("/long");
    ASSERT_NO_FATAL_FAILURE(drag(pictureCentre(), 120));
    EXPECT_TRUE(waitFor([&] { return site_.hitsFor("/long").size() == 2; }))
        << "the page was not pulled and loaded again; app output:\n"
        << app->output();
    ASSERT_TRUE(waitFor([&] { return !site_.reports("touchend").empty(); })) << app->output();
    EXPECT_GT(std::stoi(site_.reports("touchend")[0].param("moves")), 0);
    for (const auto& start : site_.reports("dragstart"))
        EXPECT_EQ(start.param("prevented"), "true") << "the picture was dragged out of the page";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(site_.hitsFor("/target").empty()) << "the drag followed the link";
    quit(*app);
}

// The wheel: a burst that scrolls back up to the top and past it stops at
// the top, and what the page holds stays; a new burst at the top pulls.
TEST_F(MouseFingerEndToEnd, OnlyAWheelBurstBegunAtTheTopPulls) {
    auto app = startApp("/long");
    ASSERT_NO_FATAL_FAILURE(scrollDown(*app, 5));
    // Back up to the top and eight notches past it, in one burst.
    int back = 5 + 8;
    ASSERT_NO_FATAL_FAILURE(wheel(back));
    ASSERT_TRUE(scrolledTo([](double y) { return y == 0; })) << app->output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(site_.hitsFor("/long").size(), 1u) << "the overshoot loaded the page again";

    ASSERT_NO_FATAL_FAILURE(wheel(6));
    EXPECT_TRUE(waitFor([&] { return site_.hitsFor("/long").size() == 2; }))
        << "a burst at the top did not load the page again; app output:\n"
        << app->output();
    quit(*app);
}

// A page that scrolls an element of its own: the wheel scrolls that element,
// and does not pull while the element is not at its top.
TEST_F(MouseFingerEndToEnd, TheWheelScrollsAPagesOwnScrollerAndPullsNotWhileItIsScrolled) {
    auto app = startApp("/inner");
    ASSERT_NO_FATAL_FAILURE(scrollDown(*app, 8));
    double scrolled = site_.lastScroll();
    ASSERT_NO_FATAL_FAILURE(wheel(4));
    ASSERT_TRUE(scrolledTo([&](double y) { return y < scrolled; }))
        << "the page's scroller did not scroll up; app output:\n"
        << app->output();
    EXPECT_GT(site_.lastScroll(), 0) << "four notches should not reach the top of eight";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(site_.hitsFor("/inner").size(), 1u) << "the wheel pulled a scrolled page";
    quit(*app);
}

// The wheel over the open menu does not scroll the page behind it; with the
// menu gone it does.
TEST_F(MouseFingerEndToEnd, TheWheelOverAnOpenMenuDoesNotScrollThePage) {
    auto app = startApp("/long");
    Json last;
    ASSERT_TRUE(waitForScreen([](const Json& dump) { return barButtonOnScreen(dump, 0); }, last))
        << last.dump(1);
    ASSERT_NO_FATAL_FAILURE(click(centreOf(last["controllers"][0]["right"][0]["frame"])));
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) {
            auto panels = viewsOfClass(dump, "PopoverPanel");
            return !panels.empty() && panels[0].value("alpha", 0.0) == 1;
        },
        last))
        << "no menu; app output:\n"
        << app->output();
    Point overPanel = centreOf(viewsOfClass(last, "PopoverPanel")[0]["frame"]);
    ASSERT_GT(overPanel.y, kPageTop);
    for (Point at : {overPanel, Point{100, kPageTop + 400}}) {
        ASSERT_NO_FATAL_FAILURE(moveTo(at));
        ASSERT_NO_FATAL_FAILURE(wheel(-5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(site_.reports("scroll").empty()) << "the page behind the menu scrolled";

    // A click beside the menu closes it; then the wheel is the page's.
    ASSERT_NO_FATAL_FAILURE(click({100, kPageTop + 400}));
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) { return viewsOfClass(dump, "PopoverPanel").empty(); }, last));
    ASSERT_NO_FATAL_FAILURE(wheel(-5));
    EXPECT_TRUE(scrolledTo([](double y) { return y > 0; })) << app->output();
    quit(*app);
}

// While a refresh holds the page down ("正在加载..."), a drag moves the page
// from where it is held, the way the pointer goes.
TEST_F(MouseFingerEndToEnd, ADragWhileLoadingMovesThePageFromWhereItIsHeld) {
    auto app = startApp("/slow");
    ASSERT_NO_FATAL_FAILURE(drag({200, kPageTop + 100}, 120));
    Json last;
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) {
            return headerState(dump) == 2 && pageTopOnScreen(dump) == kPageTop + 60;
        },
        last, 10))
        << "the page is not held 60 points down while it loads:\n"
        << last.dump(1);

    // Down by 40 from where it is held: 100 down.
    ASSERT_NO_FATAL_FAILURE(drag({200, kPageTop + 200}, 40, false));
    auto dump = dumpViews();
    ASSERT_TRUE(dump);
    EXPECT_EQ(pageTopOnScreen(*dump), kPageTop + 100);
    ASSERT_NO_FATAL_FAILURE(mouse({"mouseup", "1"}));
    ASSERT_TRUE(
        waitForScreen([](const Json& d) { return pageTopOnScreen(d) == kPageTop + 60; }, last, 10))
        << last.dump(1);

    // Up by 30: 30 down.
    ASSERT_NO_FATAL_FAILURE(drag({200, kPageTop + 200}, -30, false));
    dump = dumpViews();
    ASSERT_TRUE(dump);
    EXPECT_EQ(pageTopOnScreen(*dump), kPageTop + 30);
    ASSERT_NO_FATAL_FAILURE(mouse({"mouseup", "1"}));
    EXPECT_EQ(headerState(*dump), 2);
    EXPECT_EQ(site_.hitsFor("/slow").size(), 2u);
    quit(*app);
}

}  // namespace
