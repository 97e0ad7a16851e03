// Scripting the running application's window without a mouse, with the real
// web engine under Xvfb: `qrln dump-views` reads the screen, `qrln tap`
// presses what it shows. A pushed page opens a second container; its back
// button, found in the description, is tapped, and the stack shrinks.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "E2eProcess.h"
#include "E2eSupport.h"
#include "ReportingSite.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;
using e2e::readFile;
using e2e::waitFor;
using Json = nlohmann::json;

// Every view in the tree, depth first, with the classes of its ancestors.
void eachView(const Json& view, std::vector<std::string>& ancestors,
              const std::function<void(const Json&, const std::vector<std::string>&)>& visit) {
    visit(view, ancestors);
    ancestors.push_back(view.value("class", ""));
    for (const auto& sub : view.value("subviews", Json::array())) eachView(sub, ancestors, visit);
    ancestors.pop_back();
}

bool isBackButton(const Json& view) {
    return view.is_object() && view.value("class", "") == "Button" &&
           view.contains("backgroundImages") &&
           view["backgroundImages"].value("normal", "") == "back.png";
}

class ViewScriptEndToEnd : public e2e::AppProcessTest {
protected:
    std::unique_ptr<Child> startApp(std::vector<std::string> extra) {
        return launchApp(site_.url("/"), temp_.path() / "app.log", "app", extra);
    }

    // Runs `qrln ARGUMENTS`; its exit status, standard output and both
    // outputs together.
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

    // The running application's screen, or nothing (with the reason
    // reported) when `qrln dump-views` fails or prints no JSON.
    std::optional<Json> dumpViews() {
        std::string out, all;
        int status = runTool({"dump-views", "--data-dir", dataDir_.string()}, &out, &all);
        EXPECT_EQ(status, 0) << all;
        auto description = Json::parse(out, nullptr, false);
        EXPECT_TRUE(description.is_object()) << out;
        if (status != 0 || !description.is_object()) return std::nullopt;
        return description;
    }

    static const Json& navigation(const Json& description) {
        return description["windows"][0]["rootViewController"];
    }

    e2e::ReportingSite site_{{{"/", "start", ""}, {"/pushed", "pushed", ""}}};
    int tools_ = 0;
};

TEST_F(ViewScriptEndToEnd, TheBackButtonFoundInTheDumpIsTappedAndTheStackShrinks) {
    fs::path finalDump = temp_.path() / "final.json";
    auto app = startApp({"--quit-after", "120", "--dump-views", finalDump.string()});
    ASSERT_TRUE(waitFor([&] { return fs::exists(dataDir_ / "qrln.sock"); })) << app->output();
    ASSERT_TRUE(waitFor([&] { return site_.reported("start"); })) << app->output();

    auto before = dumpViews();
    ASSERT_TRUE(before);
    ASSERT_FALSE((*before)["windows"].empty());
    EXPECT_EQ((*before)["windows"][0]["key"], true);
    EXPECT_EQ(navigation(*before)["class"], "NavigationController");
    EXPECT_EQ(navigation(*before)["viewControllers"].size(), 1u) << before->dump(2);

    std::string pushed = site_.url("/pushed");
    std::string all;
    ASSERT_EQ(runTool({"push", R"({"url":")" + pushed + R"(","title":"T"})", "--data-dir",
                       dataDir_.string()},
                      nullptr, &all),
              0)
        << all;
    ASSERT_TRUE(waitFor([&] { return site_.reported("pushed"); })) << app->output();

    // The top screen's left item is the back button; the bar lays it out on
    // its next pass, after which the same button shows in the bar.
    Json back;
    Json last;
    auto backButtonShows = [&] {
        auto description = dumpViews();
        if (!description) return true;  // failed already; stop waiting
        last = *description;
        const auto& stack = navigation(last)["viewControllers"];
        if (stack.size() != 2) return false;
        for (const auto& item : stack[1]["navigationItem"]["left"])
            if (isBackButton(item["customView"])) back = item["customView"];
        if (back.is_null()) return false;
        bool inBar = false;
        std::vector<std::string> ancestors;
        eachView(last["windows"][0], ancestors,
                 [&](const Json& view, const std::vector<std::string>& above) {
                     bool underBar =
                         std::find(above.begin(), above.end(), "NavigationBar") != above.end();
                     if (underBar && isBackButton(view) && view["frame"] == back["frame"] &&
                         view["hidden"] == false)
                         inBar = true;
                 });
        return inBar;
    };
    ASSERT_TRUE(waitFor(backButtonShows)) << last.dump(2);
    ASSERT_FALSE(back.is_null()) << last.dump(2);
    const auto& top = navigation(last)["viewControllers"][1];
    EXPECT_EQ(top["class"], "WebViewController");
    EXPECT_EQ(top["navigationItem"]["title"], "T");
    EXPECT_EQ(last["controllers"][1]["url"], pushed);

    const auto& frame = back["frame"];
    double x = frame[0].get<double>() + frame[2].get<double>() / 2;
    double y = frame[1].get<double>() + frame[3].get<double>() / 2;
    // Within the bar, under the status bar.
    EXPECT_GT(y, 20);
    EXPECT_LT(y, 64);
    ASSERT_EQ(
        runTool({"tap", std::to_string(x), std::to_string(y), "--data-dir", dataDir_.string()},
                nullptr, &all),
        0)
        << all;

    // The tap is handled before its answer comes: the very next look shows
    // one screen fewer, the start page on top.
    auto after = dumpViews();
    ASSERT_TRUE(after);
    const auto& stack = navigation(*after)["viewControllers"];
    ASSERT_EQ(stack.size(), 1u) << after->dump(2);
    EXPECT_EQ(stack[0]["navigationItem"]["title"],
              navigation(*before)["viewControllers"][0]["navigationItem"]["title"]);
    ASSERT_EQ((*after)["controllers"].size(), 1u);
    EXPECT_EQ((*after)["controllers"][0]["url"], site_.url("/"));

    // The file written at quit is the same description.
    app->signal(SIGTERM);
    auto status = app->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << app->output();
    auto written = Json::parse(readFile(finalDump), nullptr, false);
    ASSERT_TRUE(written.is_object()) << readFile(finalDump);
    EXPECT_EQ(navigation(written)["viewControllers"].size(), 1u);
    for (const char* key : {"controllers", "screen", "statusBar", "windows"})
        EXPECT_TRUE(written.contains(key)) << key;
}

TEST_F(ViewScriptEndToEnd, WithoutARunningAppOrWithBadCoordinatesTheToolsFail) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"dump-views", "--data-dir", dataDir_.string()}, 1, "no running application"},
        {{"tap", "10", "10", "--data-dir", dataDir_.string()}, 1, "no running application"},
        {{"tap", "ten", "10", "--data-dir", dataDir_.string()}, 2, "must be numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        std::string out, all;
        EXPECT_EQ(runTool(c.arguments, &out, &all), c.status);
        EXPECT_NE(all.find(c.says), std::string::npos) << all;
        EXPECT_TRUE(out.empty()) << out;
    }
}

}  // namespace
