// Scripting the running application's window without a mouse, with the real
// web engine under Xvfb: `qrln dump-views` reads the screen, `qrln tap`
// presses what it shows. A pushed page opens a second container; its back
// button, found in the description, is tapped, and the stack shrinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ReportingSite.h"
#include "WindowDriver.h"

namespace {

using namespace e2e;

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

class ViewScriptEndToEnd : public WindowTest {
protected:
    std::unique_ptr<Child> startApp(std::vector<std::string> extra) {
        return launchApp(site_.url("/"), logFile(), "app", extra);
    }

    static const Json& navigation(const Json& description) {
        return description["windows"][0]["rootViewController"];
    }

    e2e::ReportingSite site_{{{"/", "start", ""}, {"/pushed", "pushed", ""}}};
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

    Point at = centreOf(back["frame"]);
    // Within the bar, under the status bar.
    EXPECT_GT(at.y, 20);
    EXPECT_LT(at.y, 64);
    ASSERT_NO_FATAL_FAILURE(tap(at));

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
    ASSERT_NO_FATAL_FAILURE(quit(*app));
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
