// The application's activations follow the real window's focus under Xvfb:
// the launch activates once (the window's first focus adds nothing), and
// when the window loses the focus and gets it back, the application is
// active again and checks for updates again. With the demo offering a newer
// version, the update alert answered with "下次再说" comes back. Without a
// window manager the focus is moved with xdotool windowfocus: to the root
// window and back to the app's.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "WindowDriver.h"

namespace {

using namespace e2e;

constexpr const char* kResigned = "window: lost the focus; the application resigns active";
constexpr const char* kBecameActive = "window: has the focus again; the application becomes active";

class ActivationEndToEnd : public WindowTest {
protected:
    // The X server's root window: focusing it takes the focus from the app.
    std::string rootWindow() {
        std::string out, all;
        EXPECT_EQ(runInstalled("xdotool", {"search", "--maxdepth", "0", "--name", ""}, &out, &all),
                  0)
            << all;
        return out.substr(0, out.find('\n'));
    }

    // The update alert's buttons once one alert is on screen (nothing when
    // none comes, or more than one).
    std::vector<Json> waitForOneAlert(Json& last) {
        std::vector<Json> buttons;
        waitForScreen(
            [&](const Json& dump) {
                auto alerts = viewsOfClass(dump, "StyledAlertView");
                if (alerts.size() != 1) return false;
                buttons.clear();
                eachView(alerts[0], [&](const Json& view) {
                    if (textOf(view, "class") == "StyledAlertButton") buttons.push_back(view);
                });
                return true;
            },
            last, kDeadlineSeconds, OnDumpFailure::Retry);
        return buttons;
    }

    bool waitForNoAlert(Json& last) {
        return waitForScreen(
            [](const Json& dump) { return viewsOfClass(dump, "StyledAlertView").empty(); }, last,
            kDeadlineSeconds, OnDumpFailure::Retry);
    }
};

TEST_F(ActivationEndToEnd, LosingAndRegainingTheFocusChecksForUpdatesAgain) {
    auto app = launchDemo(logFile(), "app", {"--update-version", "1.1", "--quit-after", "180"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(dataDir_ / "qrln.sock"); })) << app->output();
    std::string window = appWindow();
    ASSERT_FALSE(window.empty()) << "no window titled " << kWindowTitle;

    Json last;
    auto buttons = waitForOneAlert(last);
    ASSERT_EQ(buttons.size(), 2u) << last.dump(1) << app->output();
    ASSERT_NO_FATAL_FAILURE(tap(centreOf(buttons[1]["frame"])));  // 下次再说
    ASSERT_TRUE(waitFor([&] { return logged("next Clicked"); })) << app->output();
    ASSERT_TRUE(waitForNoAlert(last)) << last.dump(1);
    // The window's own first focus was no second activation: no second
    // alert came up behind the first.
    EXPECT_EQ(countLogged(kBecameActive), 0);
    EXPECT_EQ(countLogged(kResigned), 0);

    // Away and back: resigned, active again, and the newer version is
    // offered once more.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        xdotool({"windowfocus", rootWindow()});
        ASSERT_TRUE(waitFor([&] { return countLogged(kResigned) == round; })) << app->output();
        xdotool({"windowfocus", window});
        ASSERT_TRUE(waitFor([&] { return countLogged(kBecameActive) == round; })) << app->output();
        buttons = waitForOneAlert(last);
        ASSERT_EQ(buttons.size(), 2u) << last.dump(1) << app->output();
        ASSERT_NO_FATAL_FAILURE(tap(centreOf(buttons[1]["frame"])));
        ASSERT_TRUE(waitFor([&] { return countLogged("next Clicked") == round + 1; }))
            << app->output();
        ASSERT_TRUE(waitForNoAlert(last)) << last.dump(1);
    }
    quit(*app);
}

}  // namespace
