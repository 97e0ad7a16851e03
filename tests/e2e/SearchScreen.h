#pragma once
// The search screen as the end-to-end tests reach it: a real click on the
// start page's search button, and its search field read back through
// `qrln dump-views`.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "WindowDriver.h"

namespace e2e {

// The search field of a screen description, if one shows.
inline std::optional<Json> searchBar(const Json& dump) {
    auto bars = viewsOfClass(dump, "SearchBar");
    if (bars.empty()) return std::nullopt;
    return bars[0];
}

class SearchScreenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(onPath("xdotool")) << "xdotool is not installed (make deps installs it)";
    }

    // The app may still be opening its control socket: a failed look is
    // tried again.
    bool waitForScreen(const std::function<bool(const Json&)>& found, Json& last) {
        return WindowTest::waitForScreen(found, last, kDeadlineSeconds, OnDumpFailure::Retry);
    }

    // Clicks the start page's search button and waits for the search field
    // with the keyboard.
    void openSearch() {
        Json last;
        ASSERT_TRUE(waitForScreen(
            [](const Json& dump) {
                const auto& stack = dump["controllers"];
                return stack.size() == 1 && stack[0]["right"].size() == 2 &&
                       stack[0]["right"][1].value("onScreen", false);
            },
            last))
            << last.dump(1);
        EXPECT_EQ(last["controllers"][0]["right"][1]["picture"], "top_search.png");
        click(centreOf(last["controllers"][0]["right"][1]["frame"]));
        ASSERT_TRUE(waitForScreen(
            [](const Json& dump) {
                auto bar = searchBar(dump);
                return bar && bar->value("firstResponder", false) &&
                       textOf(dump["controllers"].back(), "class") == "SearchViewController";
            },
            last))
            << "no search field with the keyboard after a click on the search button:\n"
            << last.dump(1);
    }
};

}  // namespace e2e
