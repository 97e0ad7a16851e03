// `qrln open-page` as the launched application receives it: the page goes the
// way of a pushed page, on top of the stack, with the layout asked for; a
// layout other than 0, 1 and 2 carries the settings button, whose tap pushes
// the settings screen. Anything but an http or https page, or a request
// without a layout number, is refused and logged, and nothing is pushed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "screens/SettingViewController.h"
#include "shell/CommandLine.h"
#include "shell/RemoteCommands.h"

using namespace testing_support;

namespace {

constexpr double kSettle = 1;  // longer than any slide

using Pictures = std::vector<std::shared_ptr<graphics::Image>>;

// The bar buttons' pictures, as the bar shows them.
Pictures barPictures(const std::vector<std::shared_ptr<ui::BarButtonItem>>& items) {
    Pictures pictures;
    for (const auto& item : items) {
        auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
        pictures.push_back(button ? button->backgroundImage(ui::ControlState::Normal) : nullptr);
    }
    return pictures;
}

Pictures named(const std::vector<std::string>& names) {
    Pictures pictures;
    for (const auto& name : names) pictures.push_back(graphics::Image::named(name));
    return pictures;
}

}  // namespace

class RemoteOpenPageTest : public AppTest {
protected:
    std::shared_ptr<app::WebViewController> topPage() const {
        return std::dynamic_pointer_cast<app::WebViewController>(navigation()->topViewController());
    }
};

TEST_F(RemoteOpenPageTest, OpensThePageWithTheLayoutGiven) {
    launch();
    struct Case {
        int layout;
        std::vector<std::string> left, right;
    };
    const Case cases[] = {
        {3, {}, {"set.png"}},  {2, {"back.png"}, {"share.png"}},
        {1, {"back.png"}, {}}, {0, {}, {"top_more.png", "top_search.png"}},
        {-4, {}, {"set.png"}}, {100, {}, {"set.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const std::string address = "http://127.0.0.1:9/about.html?l=" + std::to_string(c.layout);
        auto depth = navigation()->viewControllers().size();
        EXPECT_EQ(shell::runRemoteCommand("open-page " + std::to_string(c.layout) + " " + address),
                  "ok");
        foundation::RunLoop::main().runPending();
        ASSERT_EQ(navigation()->viewControllers().size(), depth + 1);
        auto page = topPage();
        ASSERT_TRUE(page);
        EXPECT_NE(page, delegate->mwebVc);
        EXPECT_EQ(page->url, address);
        EXPECT_EQ(page->nTitleType, c.layout);
        EXPECT_EQ(page->strTitle, "");
        EXPECT_FALSE(page->mblongclickSave);
        EXPECT_EQ(barPictures(page->navigationItem().leftBarButtonItems()), named(c.left));
        EXPECT_EQ(barPictures(page->navigationItem().rightBarButtonItems()), named(c.right));
    }
}

TEST_F(RemoteOpenPageTest, TheSettingsButtonOfLayoutThreePushesTheSettingsScreen) {
    launch();
    ASSERT_EQ(shell::runRemoteCommand("open-page 3 https://127.0.0.1:9/about.html"), "ok");
    foundation::RunLoop::main().runPending();
    auto page = topPage();
    ASSERT_TRUE(page);
    const auto& items = page->navigationItem().rightBarButtonItems();
    ASSERT_EQ(items.size(), 1u);
    auto button = std::dynamic_pointer_cast<ui::Button>(items[0]->customView());
    ASSERT_TRUE(button);
    button->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
    foundation::RunLoop::main().advance(kSettle);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<app::SettingViewController>(navigation()->topViewController()));
    EXPECT_EQ(navigation()->viewControllers().size(), 3u);
}

TEST_F(RemoteOpenPageTest, RefusedRequestsPushNothing) {
    launch();
    struct Case {
        std::string name;
        std::string line;
        std::string answer;
        std::string logged;  // a piece of the one log line
    };
    const std::string huge(700 * 1024, 'u');
    const Case cases[] = {
        {"file page", "open-page 3 file:///etc/passwd",
         "error: only http and https pages are opened", "not an http or https page"},
        {"script", "open-page 3 javascript:alert(1)", "error: only http and https pages are opened",
         "not an http or https page"},
        {"no host", "open-page 3 http://", "error: only http and https pages are opened",
         "not an http or https page"},
        {"no URL", "open-page 3", "error: only http and https pages are opened",
         "not an http or https page"},
        {"no layout", "open-page http://127.0.0.1:9/",
         "error: open-page takes a layout number and a URL", "no layout number"},
        {"nothing", "open-page", "error: open-page takes a layout number and a URL",
         "no layout number"},
        {"layout with a fraction", "open-page 3.5 http://127.0.0.1:9/",
         "error: open-page takes a layout number and a URL", "no layout number"},
        {"layout past an int", "open-page 99999999999 http://127.0.0.1:9/",
         "error: open-page takes a layout number and a URL", "no layout number"},
        {"layout with a plus sign", "open-page +3 http://127.0.0.1:9/",
         "error: open-page takes a layout number and a URL", "no layout number"},
        // A request line is bytes, not a C string: a NUL inside the number
        // does not end it.
        {"layout with a NUL inside",
         std::string("open-page 3\0"
                     "9 http://127.0.0.1:9/",
                     33),
         "error: open-page takes a layout number and a URL", "no layout number"},
        {"huge", "open-page 3 " + huge, "error: only http and https pages are opened",
         "not an http or https page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::Log::clear();
        EXPECT_EQ(shell::runRemoteCommand(c.line), c.answer);
        foundation::RunLoop::main().runPending();
        EXPECT_EQ(navigation()->viewControllers().size(), 1u);
        auto lines = foundation::Log::lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("control: open-page refused, " + c.logged), std::string::npos)
            << lines[0];
        EXPECT_LT(lines[0].size(), 600u) << "logged cut short";
    }
}

TEST_F(RemoteOpenPageTest, NoApplicationNoPage) {
    // Before any launch there is no start page to open from.
    EXPECT_EQ(shell::runRemoteCommand("open-page 3 http://127.0.0.1:9/"),
              "error: the application has no start page to open it from");
}

// The command line: open-page takes a web page, --layout (a whole number) and
// --data-dir only; --layout goes with open-page alone.
TEST(CommandLineOpenPageTest, UrlLayoutAndDataDirectory) {
    struct Case {
        std::vector<std::string> arguments;
        bool accepted;
        std::string url;
        int layout;
    };
    const Case cases[] = {
        {{"open-page", "http://127.0.0.1:8/about.html"}, true, "http://127.0.0.1:8/about.html", 2},
        {{"open-page", "https://x/", "--layout", "3"}, true, "https://x/", 3},
        {{"open-page", "HTTP://x/", "--layout=0", "--data-dir", "/tmp/d"}, true, "HTTP://x/", 0},
        {{"open-page", "http://x/", "--layout", "-1"}, true, "http://x/", -1},
        {{"open-page", "http://x/", "--layout", "123456789"}, true, "http://x/", 123456789},
        {{"open-page"}, false, "", 0},
        {{"open-page", "file:///etc/passwd"}, false, "", 0},
        {{"open-page", "javascript:alert(1)"}, false, "", 0},
        {{"open-page", "-"}, false, "", 0},
        {{"open-page", "127.0.0.1:8/about.html"}, false, "", 0},
        {{"open-page", "http://x/", "--layout"}, false, "", 0},
        {{"open-page", "http://x/", "--layout", ""}, false, "", 0},
        {{"open-page", "http://x/", "--layout", "three"}, false, "", 0},
        {{"open-page", "http://x/", "--layout", "3.0"}, false, "", 0},
        {{"open-page", "http://x/", "--layout", " 3"}, false, "", 0},
        {{"open-page", "http://x/", "--layout", "1234567890"}, false, "", 0},
        {{"open-page", "http://x/", "--log", "/tmp/l"}, false, "", 0},
        {{"open-page", "http://x/", "http://y/"}, false, "", 0},
        {{"--layout", "3"}, false, "", 0},
        {{"demo", "--layout", "3"}, false, "", 0},
        {{"push", "{}", "--layout", "3"}, false, "", 0},
        {{"tap", "1", "2", "--layout", "3"}, false, "", 0},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        auto parsed = shell::parseCommandLine(c.arguments);
        ASSERT_EQ(parsed.options.has_value(), c.accepted) << parsed.error;
        if (!c.accepted) {
            EXPECT_FALSE(parsed.error.empty());
            continue;
        }
        EXPECT_EQ(parsed.options->command, shell::Command::OpenPage);
        EXPECT_EQ(parsed.options->argument, c.url);
        EXPECT_EQ(parsed.options->pageLayout, c.layout);
    }
    auto refused = shell::parseCommandLine({"open-page", "file:///etc/passwd"});
    EXPECT_EQ(refused.error,
              "open-page: only http and https pages are opened, not \"file:///etc/passwd\"");
    EXPECT_NE(shell::usage().find("qrln open-page URL [--layout N] [--data-dir DIR]"),
              std::string::npos);
}
