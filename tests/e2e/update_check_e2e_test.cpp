// The update check with the real window under Xvfb: `qrln demo` offering a
// newer version than the application's shows the two-button update alert
// (seen in the screen description and in the screenshot), the review flag
// is stored, and tapping "下次再说" in the window takes the alert away.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "WindowDriver.h"
#include "platform/graphics/Image.h"

namespace {

using namespace e2e;

// The first view of the class in the tree, depth first.
std::optional<Json> findView(const Json& view, const std::string& className) {
    if (view.is_object() && view.value("class", "") == className) return view;
    for (const auto& sub : view.value("subviews", Json::array()))
        if (auto found = findView(sub, className)) return found;
    return std::nullopt;
}

std::vector<Json> findViews(const Json& view, const std::string& className) {
    std::vector<Json> out;
    std::function<void(const Json&)> walk = [&](const Json& v) {
        if (v.is_object() && v.value("class", "") == className) out.push_back(v);
        for (const auto& sub : v.value("subviews", Json::array())) walk(sub);
    };
    walk(view);
    return out;
}

class UpdateCheckEndToEnd : public WindowTest {
protected:
    std::unique_ptr<Child> startDemo(std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"--update-version", "1.1"});
        return launchDemo(logFile(), "app", extra);
    }

    // The alert as the screen description shows it, once it is up.
    std::optional<Json> waitForAlert(Json& last) {
        std::optional<Json> alert;
        waitFor([&] {
            auto description = dumpViews(OnDumpFailure::Retry);
            if (!description) return false;
            last = *description;
            alert = findView(last["windows"][0], "StyledAlertView");
            return alert.has_value();
        });
        return alert;
    }
};

TEST_F(UpdateCheckEndToEnd, ANewerVersionShowsTheAlertAndTheScreenshotHasIt) {
    fs::path shot = temp_.path() / "update_alert.png";
    auto app = startDemo({"--quit-after", "120", "--screenshot", shot.string()});
    ASSERT_TRUE(waitFor([&] { return fs::exists(dataDir_ / "qrln.sock"); })) << app->output();
    Json last;
    auto alert = waitForAlert(last);
    ASSERT_TRUE(alert) << last.dump(2) << app->output();
    EXPECT_EQ((*alert)["title"], "有新版本可以用了");
    EXPECT_EQ((*alert)["message"], "搜索更快，结果更准\n修复了分享到朋友圈的问题\n新的启动画面\n");
    ASSERT_EQ((*alert)["buttons"].size(), 2u);
    EXPECT_EQ((*alert)["buttons"][0], Json({{"title", "马上去更新"}, {"kind", "default"}}));
    EXPECT_EQ((*alert)["buttons"][1], Json({{"title", "下次再说"}, {"kind", "cancel"}}));
    EXPECT_EQ((*alert)["transition"], "bounce");

    // Stored for the next launch.
    auto stored = Json::parse(readFile(dataDir_ / "defaults.json"), nullptr, false);
    ASSERT_TRUE(stored.is_object()) << readFile(dataDir_ / "defaults.json");
    EXPECT_EQ(stored["vemkoreviewed"], "1");

    // Past the bounce, the screenshot at quit shows the panel.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto panel = findView(*alert, "StyledAlertPanel");
    ASSERT_TRUE(panel);
    auto buttons = findViews(*alert, "StyledAlertButton");
    ASSERT_EQ(buttons.size(), 2u);
    app->signal(SIGTERM);
    auto status = app->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << app->output();
    auto image = graphics::Image::fromData(readFile(shot));
    ASSERT_TRUE(image) << image.error();
    const double scale = (*image)->pixelWidth() / 375.0;
    auto pixel = [&](double x, double y) {
        return (*image)->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    const auto& p = (*panel)["frame"];
    auto white = pixel(p[0].get<double>() + p[2].get<double>() / 2, p[1].get<double>() + 8);
    EXPECT_GT(white.red, 0.95);
    EXPECT_GT(white.blue, 0.95);
    const auto& b = buttons[0]["frame"];
    auto blue = pixel(b[0].get<double>() + 6, b[1].get<double>() + 6);
    EXPECT_GT(blue.blue, 0.85);
    EXPECT_LT(blue.red, 0.25);
    std::error_code ec;
    fs::create_directories("/tmp/shots/update", ec);
    fs::copy_file(shot, "/tmp/shots/update/e2e_update_alert.png",
                  fs::copy_options::overwrite_existing, ec);
}

TEST_F(UpdateCheckEndToEnd, TappingLaterInTheWindowTakesTheAlertAway) {
    auto app = startDemo({"--quit-after", "120"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(dataDir_ / "qrln.sock"); })) << app->output();
    Json last;
    auto alert = waitForAlert(last);
    ASSERT_TRUE(alert) << last.dump(2) << app->output();
    auto buttons = findViews(*alert, "StyledAlertButton");
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(tap(centreOf(buttons[1]["frame"])));
    EXPECT_TRUE(waitFor([&] { return loggedContaining("next Clicked"); })) << app->output();
    EXPECT_TRUE(waitFor([&] {
        auto description = dumpViews(OnDumpFailure::Retry);
        return description && !findView((*description)["windows"][0], "StyledAlertView");
    }));
    app->signal(SIGTERM);
    EXPECT_EQ(app->wait(), 0) << app->output();
}

}  // namespace
