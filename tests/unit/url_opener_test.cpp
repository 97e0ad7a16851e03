// The runner's URL opener: which addresses reach the desktop's default
// handler, which are only logged, and which are refused, with the log line
// each one gives. The desktop is replaced, except for an address of a scheme
// that no desktop handles: no test starts a browser.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "shell/URLOpener.h"

namespace {

enum class Fate { Launched, Refused };

struct OpenCase {
    std::string url;
    Fate fate;
};

const std::vector<OpenCase> kCases = {
    {"http://127.0.0.1:8080/about.html", Fate::Launched},
    {"https://example.org/download?v=1.1", Fate::Launched},
    {"HTTPS://Example.org/", Fate::Launched},
    {"itms-apps://itunes.apple.test/WebObjects/MZStore.woa/wa/"
     "viewContentsUserReviews?type=Purple+Software&id=1234567890",
     Fate::Refused},
    {"file:///etc/passwd", Fate::Refused},
    {"javascript:alert(1)", Fate::Refused},
    {"data:text/html,<script>alert(1)</script>", Fate::Refused},
    {"mailto:someone@example.org", Fate::Refused},
    {"ftp://example.org/file", Fate::Refused},
    {"http://", Fate::Refused},  // no host
    {"http:/example.org", Fate::Refused},
    {"example.org/page", Fate::Refused},  // no scheme
    {"", Fate::Refused},
    {"not a url at all", Fate::Refused},
};

class URLOpenerTest : public ::testing::Test {
protected:
    void SetUp() override { foundation::Log::clear(); }
    static bool loggedStarting(const std::string& prefix) {
        auto lines = foundation::Log::lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
};

TEST_F(URLOpenerTest, OnlyWebAddressesReachTheDesktop) {
    std::vector<std::string> launched;
    auto open = shell::makeURLOpener(shell::URLOpening::System,
                                     [&](const std::string& url) { launched.push_back(url); });
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.url);
        foundation::Log::clear();
        launched.clear();
        bool handedOn = open(c.url);
        EXPECT_EQ(shell::opensOnDesktop(c.url), c.fate == Fate::Launched);
        if (c.fate == Fate::Launched) {
            EXPECT_TRUE(handedOn);
            EXPECT_EQ(launched, std::vector<std::string>{c.url});
            EXPECT_TRUE(loggedStarting("open URL: handing " + c.url + " to the desktop"));
        } else {
            EXPECT_FALSE(handedOn);
            EXPECT_TRUE(launched.empty());
            EXPECT_TRUE(loggedStarting("open URL: refused "));
        }
    }
}

TEST_F(URLOpenerTest, LogModeLaunchesNothing) {
    std::vector<std::string> launched;
    auto open = shell::makeURLOpener(shell::URLOpening::Log,
                                     [&](const std::string& url) { launched.push_back(url); });
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.url);
        foundation::Log::clear();
        EXPECT_FALSE(open(c.url));
        EXPECT_TRUE(loggedStarting(c.fate == Fate::Launched ? "open URL: " + c.url + " (only logged"
                                                            : std::string("open URL: refused ")));
    }
    EXPECT_TRUE(launched.empty());
}

// Installed in the application, the opener sees every address the
// application opens, and the application still records each one.
TEST_F(URLOpenerTest, TheApplicationHandsItsAddressesToTheOpener) {
    auto& application = ui::Application::shared();
    application.reset();
    std::vector<std::string> launched;
    application.setURLOpener(shell::makeURLOpener(
        shell::URLOpening::System, [&](const std::string& url) { launched.push_back(url); }));
    EXPECT_TRUE(application.openURL("https://example.org/new"));
    EXPECT_FALSE(application.openURL("itms-apps://store.test/app"));
    EXPECT_EQ(launched, std::vector<std::string>{"https://example.org/new"});
    EXPECT_EQ(application.openedURLs(),
              (std::vector<std::string>{"https://example.org/new", "itms-apps://store.test/app"}));
    application.reset();
}

// The desktop's side for real, on an address of a scheme no desktop
// handles: GIO's failure comes back to the main loop as a log line.
TEST_F(URLOpenerTest, TheDesktopsFailureIsALogLine) {
    const std::string url = "qrln-no-handler-test://nowhere/page";
    shell::launchOnDesktop(url);
    const std::string failed = "open URL: the desktop cannot open " + url + ": ";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!loggedStarting(failed) && std::chrono::steady_clock::now() < deadline)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    EXPECT_TRUE(loggedStarting(failed)) << ::testing::PrintToString(foundation::Log::lines());
}

}  // namespace
