// `qrln open-page` with the real web engine under Xvfb: the demo's about page
// opened with layout 3 shows the settings button, found in
// `qrln dump-views`; `qrln tap` on it brings the settings screen. Anything but
// an http or https page is refused by the command line before it reaches the
// application.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "DemoServer.h"
#include "E2eProcess.h"
#include "E2eSupport.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;
using e2e::readFile;
using e2e::waitFor;
using Json = nlohmann::json;

bool isSettingsButton(const Json& view) {
    return view.is_object() && view.value("class", "") == "Button" &&
           view.contains("backgroundImages") && view["backgroundImages"].is_object() &&
           view["backgroundImages"].value("normal", "") == "set.png";
}

// Whether a view that `match` accepts shows (not hidden) under a view of
// class `ancestor`.
bool showsUnder(const Json& view, const std::string& ancestor, bool under,
                const std::function<bool(const Json&)>& match) {
    if (!view.is_object()) return false;
    if (under && match(view) && view.value("hidden", true) == false) return true;
    bool below = under || view.value("class", "") == ancestor;
    for (const auto& sub : view.value("subviews", Json::array()))
        if (showsUnder(sub, ancestor, below, match)) return true;
    return false;
}

class OpenPageEndToEnd : public e2e::AppProcessTest {
protected:
    // Runs `qrln ARGUMENTS` to its end; its exit status, standard output and
    // both outputs together.
    int runTool(const std::vector<std::string>& arguments, std::string* out = nullptr,
                std::string* all = nullptr) {
        std::vector<std::string> argv = {QRLN_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        fs::path stem = temp_.path() / ("tool" + std::to_string(++tools_));
        Child tool(argv, stem);
        auto status = tool.wait(30);
        if (out) *out = readFile(stem.string() + ".out");
        if (all) *all = tool.output();
        return status.value_or(-1);
    }

    std::optional<Json> dumpViews() {
        std::string out, all;
        int status = runTool({"dump-views", "--data-dir", dataDir_.string()}, &out, &all);
        EXPECT_EQ(status, 0) << all;
        auto description = Json::parse(out, nullptr, false);
        if (status != 0 || !description.is_object()) return std::nullopt;
        return description;
    }

    static const Json& stackOf(const Json& description) {
        return description["windows"][0]["rootViewController"]["viewControllers"];
    }

    int tools_ = 0;
};

TEST_F(OpenPageEndToEnd, LayoutThreeCarriesTheSettingsButtonThatOpensTheSettingsScreen) {
    demo::DemoServer site;
    ASSERT_TRUE(site.start()) << site.error();
    fs::path log = temp_.path() / "app.log";
    auto app = launchApp(site.rootURL(), log, "app", {"--quit-after", "120"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(dataDir_ / "qrln.sock"); })) << app->output();

    std::string about = site.rootURL() + "about.html";
    std::string all;
    ASSERT_EQ(runTool({"open-page", about, "--layout", "3", "--data-dir", dataDir_.string()},
                      nullptr, &all),
              0)
        << all;

    // The new container's only bar button is the settings button; once the
    // bar has laid it out, the same button shows in the bar.
    Json last, settingsButton;
    auto settingsButtonShows = [&] {
        auto description = dumpViews();
        if (!description) return true;  // failed already; stop waiting
        last = *description;
        const auto& stack = stackOf(last);
        if (!stack.is_array() || stack.size() != 2) return false;
        const auto& item = stack[1]["navigationItem"];
        if (!item.contains("right") || item["right"].size() != 1) return false;
        if (!isSettingsButton(item["right"][0]["customView"])) return false;
        settingsButton = item["right"][0]["customView"];
        return showsUnder(last["windows"][0], "NavigationBar", false, [&](const Json& view) {
            return isSettingsButton(view) && view["frame"] == settingsButton["frame"];
        });
    };
    ASSERT_TRUE(waitFor(settingsButtonShows)) << last.dump(2);
    ASSERT_FALSE(settingsButton.is_null()) << last.dump(2);
    const auto& top = stackOf(last)[1];
    EXPECT_EQ(top["class"], "WebViewController");
    EXPECT_TRUE(top["navigationItem"].value("left", Json::array()).empty()) << top.dump(2);
    EXPECT_EQ(last["controllers"][1]["url"], about);

    const auto& frame = settingsButton["frame"];
    double x = frame[0].get<double>() + frame[2].get<double>() / 2;
    double y = frame[1].get<double>() + frame[3].get<double>() / 2;
    EXPECT_GT(y, 20);  // in the bar, under the status bar
    EXPECT_LT(y, 64);
    ASSERT_EQ(
        runTool({"tap", std::to_string(x), std::to_string(y), "--data-dir", dataDir_.string()},
                nullptr, &all),
        0)
        << all;

    auto settingsOnTop = [&] {
        auto description = dumpViews();
        if (!description) return true;
        last = *description;
        const auto& stack = stackOf(last);
        return stack.is_array() && stack.size() == 3 &&
               stack[2].value("class", "") == "SettingViewController";
    };
    ASSERT_TRUE(waitFor(settingsOnTop)) << last.dump(2);
    EXPECT_EQ(stackOf(last)[2]["class"], "SettingViewController") << last.dump(2);
    // Its table is on screen.
    EXPECT_TRUE(showsUnder(last["windows"][0], "Window", true, [](const Json& view) {
        return view.value("class", "") == "TableView";
    })) << last.dump(2);

    app->signal(SIGTERM);
    EXPECT_TRUE(app->wait().has_value()) << app->output();
}

TEST_F(OpenPageEndToEnd, OnlyWebPagesAreOpened) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"open-page", "file:///etc/passwd"},
         "only http and https pages are opened, not \"file:///etc/passwd\""},
        {{"open-page", "javascript:alert(1)", "--layout", "3"},
         "only http and https pages are opened"},
        {{"open-page", "http://127.0.0.1:9/", "--layout", "three"}, "--layout: not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--data-dir", dataDir_.string()});
        std::string all;
        EXPECT_EQ(runTool(arguments, nullptr, &all), 2) << all;
        EXPECT_NE(all.find(c.message), std::string::npos) << all;
    }
}

}  // namespace
