// Typing into the search field as into a desktop text field, with real keys
// under Xvfb (xdotool) and the real clipboard (xclip): GTK's own code-point
// entry (Ctrl+Shift+U, hex digits, space: an input method that needs no
// daemon) composes "中", a paste brings the clipboard's text, the cursor keys
// and Delete edit, Shift selects, Ctrl+X, Ctrl+V and Ctrl+A work. The same
// sequence is first tried on a plain GtkEntry, so that the sequence itself
// is known to be good here. Then the input method loses and regains the
// focus with the window, a click and a drag in the text place the caret and
// select, the method's candidate window follows the caret, and the composed
// keyword goes out in the search request.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "RecordingServer.h"
#include "SearchScreen.h"

namespace {

using namespace e2e;

// What a text field shows: its text, the selection (start and length in
// characters; the caret when the length is 0) and the composition.
struct FieldState {
    std::string text;
    long start = 0, length = 0;
    std::string marked;
    bool operator==(const FieldState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FieldState& state) {
    return out << "\"" << state.text << "\" [" << state.start << "," << state.length
               << "] marked \"" << state.marked << "\"";
}

// A field that describes no selection shows [-1,-1].
FieldState fieldState(const Json& field) {
    Json range = field.value("selectedRange", Json::array({-1, -1}));
    if (!range.is_array() || range.size() != 2 || !range[0].is_number() || !range[1].is_number())
        range = Json::array({-1, -1});
    return FieldState{textOf(field, "text"), range[0].get<long>(), range[1].get<long>(),
                      textOf(field, "markedText")};
}

// One step: the clipboard's new text (put there first, by xclip), then the
// keys, then what the field must show and what the clipboard must hold.
struct Step {
    const char* what;
    const char* clipboard;
    std::vector<std::string> keys;
    FieldState shows;
    const char* copied = nullptr;
};

const Step kSequence[] = {
    {"code point entry under way",
     nullptr,
     {"key", "ctrl+shift+u", "4", "e", "2", "d"},
     {"", 0, 0, "u4e2d"}},
    {"code point entry ended", nullptr, {"key", "space"}, {"中", 1, 0, ""}},
    {"typed", nullptr, {"type", "--delay", "60", "abc"}, {"中abc", 4, 0, ""}},
    {"pasted", "XY", {"key", "ctrl+v"}, {"中abcXY", 6, 0, ""}},
    {"left twice", nullptr, {"key", "Left", "Left"}, {"中abcXY", 4, 0, ""}},
    {"home, delete", nullptr, {"key", "Home", "Delete"}, {"abcXY", 0, 0, ""}},
    {"shift+end", nullptr, {"key", "shift+End"}, {"abcXY", 0, 5, ""}},
    {"cut", nullptr, {"key", "ctrl+x"}, {"", 0, 0, ""}, "abcXY"},
    {"pasted back", nullptr, {"key", "ctrl+v"}, {"abcXY", 5, 0, ""}},
    {"select all", nullptr, {"key", "ctrl+a"}, {"abcXY", 0, 5, ""}},
};

class TextInputEndToEnd : public SearchScreenTest {
protected:
    void SetUp() override {
        SearchScreenTest::SetUp();
        ASSERT_TRUE(onPath("xclip")) << "xclip is not installed (make deps installs it)";
    }

    // The first visible X window with this title.
    std::string windowNamed(const std::string& title) {
        std::string out;
        waitFor([&] {
            runInstalled("xdotool", {"search", "--onlyvisible", "--name", title}, &out);
            return !out.empty();
        });
        return out.substr(0, out.find('\n'));
    }

    void putOnClipboard(const std::string& text) {
        auto xclip = onPath("xclip");
        ASSERT_TRUE(xclip);
        // xclip stays in the background as the clipboard's owner until
        // another program takes the clipboard.
        std::string all;
        ASSERT_EQ(run({"/bin/sh", "-c", "printf %s \"$1\" | \"$2\" -selection clipboard", "sh",
                       text, *xclip},
                      nullptr, &all),
                  0)
            << all;
    }

    std::string clipboardText() {
        std::string out;
        runInstalled("xclip", {"-selection", "clipboard", "-o"}, &out);
        return out;
    }

    // Runs the sequence on the focused window, reading the field with
    // `read` after each step.
    void runSequence(const std::function<std::optional<FieldState>()>& read) {
        for (const auto& step : kSequence) {
            SCOPED_TRACE(step.what);
            if (step.clipboard) {
                ASSERT_NO_FATAL_FAILURE(putOnClipboard(step.clipboard));
            }
            ASSERT_NO_FATAL_FAILURE(xdotool(step.keys));
            std::optional<FieldState> seen;
            bool shown = waitFor([&] {
                seen = read();
                return seen == step.shows;
            });
            ASSERT_TRUE(shown) << "the field shows " << (seen ? *seen : FieldState{"?", 0, 0, ""})
                               << ", not " << step.shows;
            if (step.copied) {
                EXPECT_EQ(clipboardText(), step.copied);
            }
        }
    }

    // The app's search field as `qrln dump-views` describes it.
    std::optional<FieldState> appField() {
        auto dump = dumpViews(OnDumpFailure::Retry);
        if (!dump) return std::nullopt;
        auto bar = searchBar(*dump);
        if (!bar) return std::nullopt;
        return fieldState(*bar);
    }

    // The caret as last placed for the input method's candidate window
    // (x, y, width, height), from the log.
    std::optional<std::vector<int>> candidateWindow() const {
        static const std::regex line(
            R"(text input: candidate window at the caret (-?\d+),(-?\d+) (\d+)x(\d+))");
        std::optional<std::vector<int>> last;
        for (const auto& text : logLines()) {
            std::smatch match;
            if (std::regex_search(text, match, line))
                last = std::vector<int>{std::stoi(match[1]), std::stoi(match[2]),
                                        std::stoi(match[3]), std::stoi(match[4])};
        }
        return last;
    }
};

TEST_F(TextInputEndToEnd, APlainGtkEntryTakesTheSequence) {
    Child probe({GTK_ENTRY_PROBE}, temp_.path() / "probe");
    ASSERT_TRUE(probe.started());
    // Its last line.
    auto read = [&]() -> std::optional<FieldState> {
        std::string out = readFile(temp_.path() / "probe.out");
        auto end = out.find_last_of('\n');
        if (end == std::string::npos) return std::nullopt;
        auto start = out.find_last_of('\n', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        auto state = Json::parse(out.substr(start, end - start), nullptr, false);
        if (!state.is_object()) return std::nullopt;
        return fieldState(state);
    };
    // Up and running: it has reported its empty entry.
    ASSERT_TRUE(waitFor([&] { return read() == FieldState{"", 0, 0, ""}; })) << probe.output();
    std::string window = windowNamed("gtk-entry-probe");
    ASSERT_FALSE(window.empty()) << probe.output();
    xdotool({"windowfocus", "--sync", window});
    runSequence(read);
}

TEST_F(TextInputEndToEnd, TheSearchFieldTakesTheSameSequenceAndSearchesForTheComposedKeyword) {
    RecordingServer site;
    site.get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<!doctype html><title>start</title><p>start</p>",
                             "text/html; charset=utf-8");
    });
    site.get("/ajax/searchShenqis", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"status":1,"data":[]})", "text/html; charset=utf-8");
    });
    site.start();
    auto app = launchApp(site.url("/"), logFile(), "app", {"--quit-after", "180"});
    ASSERT_NO_FATAL_FAILURE(openSearch());
    xdotool({"windowfocus", "--sync", appWindow()});
    EXPECT_TRUE(waitFor([&] { return logged("text input: focus in"); }));
    ASSERT_NO_FATAL_FAILURE(runSequence([&] { return appField(); }));

    // Another window taking the focus takes it from the input method too,
    // and coming back gives it back.
    Child other({GTK_ENTRY_PROBE}, temp_.path() / "other");
    std::string otherWindow = windowNamed("gtk-entry-probe");
    ASSERT_FALSE(otherWindow.empty()) << other.output();
    xdotool({"windowfocus", "--sync", otherWindow});
    EXPECT_TRUE(waitFor([&] { return logged("text input: focus out"); }));
    xdotool({"windowfocus", "--sync", appWindow()});
    EXPECT_TRUE(waitFor([&] { return countLogged("text input: focus in") == 2; }));
    // Gone, it covers none of the clicks below.
    other.signal(SIGTERM);
    other.wait();

    // Where the text begins: the caret at its start stands there.
    auto dump = dumpViews();
    ASSERT_TRUE(dump && searchBar(*dump));
    const Json frame = (*searchBar(*dump))["frame"];
    double textLeft = frame[0].get<double>() + 8 + 26;  // field margin, magnifier
    double middle = frame[1].get<double>() + frame[3].get<double>() / 2;
    // A click just inside the text's start puts the caret there.
    click({textLeft + 1, middle});
    ASSERT_TRUE(waitFor([&] {
        return appField() == FieldState{"abcXY", 0, 0, ""};
    })) << *appField();
    ASSERT_TRUE(waitFor([&] {
        auto placed = candidateWindow();
        return placed && (*placed)[0] == static_cast<int>(textLeft) - 1;
    })) << "the candidate window was not placed at the caret";
    // A drag from there to the field's end selects the text.
    std::string window = appWindow();
    xdotool({"mousemove", "--window", window, std::to_string(static_cast<int>(textLeft + 1)),
             std::to_string(static_cast<int>(middle)), "mousedown", "1", "mousemove", "--window",
             window, std::to_string(static_cast<int>(frame[0].get<double>() + 250)),
             std::to_string(static_cast<int>(middle)), "mouseup", "1"});
    ASSERT_TRUE(waitFor([&] {
        return appField() == FieldState{"abcXY", 0, 5, ""};
    })) << *appField();

    // The composed keyword replaces the selection and is searched for.
    xdotool({"key", "ctrl+shift+u", "4", "e", "2", "d", "space"});
    ASSERT_TRUE(waitFor([&] { return appField() == FieldState{"中", 1, 0, ""}; })) << *appField();
    ASSERT_TRUE(waitFor([&] {
        auto placed = candidateWindow();
        return placed && (*placed)[0] > static_cast<int>(textLeft) + 5;
    })) << "the candidate window did not follow the caret past the composed character";
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return !site.hitsFor("/ajax/searchShenqis").empty(); }))
        << "no search request";
    EXPECT_EQ(site.hitsFor("/ajax/searchShenqis")[0].param("keyword"), "中");
    // The search key took the keyboard from the field.
    EXPECT_TRUE(waitFor([&] { return countLogged("text input: focus out") == 2; }));
    quit(*app);
}

}  // namespace
