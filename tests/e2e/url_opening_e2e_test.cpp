// The addresses the application opens, end to end under Xvfb. In a test run
// (--open-urls log) the update alert's first button only logs the
// descriptor's address. With --open-urls system the address goes through
// GIO to the desktop's default handler for http: here a desktop of the
// test's own (XDG folders in its temporary folder) whose only browser is a
// script that writes down each address it is given; the menu's store-review
// row ("itms-apps") is refused and reaches no handler.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "WindowDriver.h"

namespace {

using namespace e2e;

// Sets the environment variable while it lives, as it was afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The user's desktop folders under `root`, with one application, the
// default for http and https, that appends its address to a file. The
// application launched meanwhile inherits them.
class TestDesktop {
public:
    explicit TestDesktop(const fs::path& root)
        : root_(root),
          dataHome_("XDG_DATA_HOME", (root / "data").string()),
          configHome_("XDG_CONFIG_HOME", (root / "config").string()) {
        fs::create_directories(root / "data" / "applications");
        fs::create_directories(root / "config");
        fs::path browser = root / "browser.sh";
        std::ofstream(browser) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << openedFile().string()
                               << "'\n";
        chmod(browser.c_str(), 0755);
        std::ofstream(root / "data" / "applications" / "qrln-test-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=qrln test browser\nExec="
            << browser.string()
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n";
        std::ofstream(root / "config" / "mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/http=qrln-test-browser.desktop\n"
               "x-scheme-handler/https=qrln-test-browser.desktop\n";
    }

    fs::path openedFile() const { return root_ / "opened.txt"; }
    // The addresses the browser was given, in order.
    std::vector<std::string> opened() const {
        std::vector<std::string> lines;
        std::ifstream in(openedFile());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    fs::path root_;
    ScopedVariable dataHome_, configHome_;
};

class URLOpeningEndToEnd : public WindowTest {
protected:
    // The update alert's buttons once it is on screen.
    std::vector<Json> waitForAlertButtons(Json& last) {
        std::vector<Json> buttons;
        waitForScreen(
            [&](const Json& dump) {
                buttons = viewsOfClass(dump, "StyledAlertButton");
                return !buttons.empty();
            },
            last, kDeadlineSeconds, OnDumpFailure::Retry);
        return buttons;
    }

    // The demo's address, from its first line on standard error.
    static std::string demoRoot(Child& app) {
        std::string output = app.output();
        const std::string marker = "the demo site runs at ";
        auto at = output.find(marker);
        if (at == std::string::npos) return "";
        at += marker.size();
        return output.substr(at, output.find('\n', at) - at);
    }
};

TEST_F(URLOpeningEndToEnd, ATestRunOnlyLogsTheUpdateAddress) {
    auto app = launchDemo(logFile(), "app", {"--update-version", "1.1", "--quit-after", "120"});
    Json last;
    auto buttons = waitForAlertButtons(last);
    ASSERT_EQ(buttons.size(), 2u) << last.dump(1) << app->output();
    ASSERT_NO_FATAL_FAILURE(tap(centreOf(buttons[0]["frame"])));  // 马上去更新
    std::string address = demoRoot(*app) + "about.html";
    ASSERT_TRUE(waitFor([&] {
        return logged("open URL: " + address + " (only logged: --open-urls log)");
    })) << app->output();
    EXPECT_FALSE(loggedStarting("open URL: handing"));
    quit(*app);
}

TEST_F(URLOpeningEndToEnd, TheUpdateAddressGoesToTheDesktopsBrowser) {
    TestDesktop desktop(temp_.path() / "desktop");
    auto app =
        launchDemo(logFile(), "app",
                   {"--update-version", "1.1", "--open-urls", "system", "--quit-after", "120"});
    Json last;
    auto buttons = waitForAlertButtons(last);
    ASSERT_EQ(buttons.size(), 2u) << last.dump(1) << app->output();
    ASSERT_NO_FATAL_FAILURE(tap(centreOf(buttons[0]["frame"])));  // 马上去更新
    std::string address = demoRoot(*app) + "about.html";
    ASSERT_TRUE(waitFor([&] { return desktop.opened() == std::vector<std::string>{address}; }))
        << readFile(desktop.openedFile()) << app->output();
    EXPECT_TRUE(waitFor([&] { return logged("open URL: the desktop opened " + address); }))
        << app->output();
    EXPECT_TRUE(logged("open URL: handing " + address + " to the desktop"));
    // The alert is gone and the app goes on.
    EXPECT_TRUE(waitForScreen(
        [](const Json& dump) { return viewsOfClass(dump, "StyledAlertView").empty(); }, last))
        << last.dump(1);
    quit(*app);
}

TEST_F(URLOpeningEndToEnd, TheStoreReviewAddressReachesNoHandler) {
    TestDesktop desktop(temp_.path() / "desktop");
    auto app = launchDemo(logFile(), "app", {"--open-urls", "system", "--quit-after", "120"});
    Json last;
    ASSERT_TRUE(waitForScreen([](const Json& dump) { return barButtonOnScreen(dump, 0); }, last,
                              kDeadlineSeconds, OnDumpFailure::Retry))
        << last.dump(1) << app->output();
    ASSERT_NO_FATAL_FAILURE(tap(centreOf(last["controllers"][0]["right"][0]["frame"])));
    std::vector<Json> rows;
    ASSERT_TRUE(waitForScreen(
        [&](const Json& dump) {
            rows.clear();
            for (const auto& panel : viewsOfClass(dump, "PopoverPanel"))
                if (panel.value("alpha", 0.0) == 1)
                    eachView(panel, [&](const Json& view) {
                        if (textOf(view, "class") == "Button") rows.push_back(view);
                    });
            return rows.size() == 3;
        },
        last))
        << last.dump(1);
    ASSERT_NO_FATAL_FAILURE(tap(centreOf(rows[1]["frame"])));  // the store's review page
    ASSERT_TRUE(waitFor([&] { return loggedStarting("open URL: refused itms-apps://"); }))
        << app->output();
    // Refused before GIO is asked: nothing was handed on, nothing started.
    EXPECT_TRUE(desktop.opened().empty()) << readFile(desktop.openedFile());
    EXPECT_FALSE(loggedStarting("open URL: handing"));
    quit(*app);
}

}  // namespace
