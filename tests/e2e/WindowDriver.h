#pragma once
// Driving the running application's window from an end-to-end test: running
// `qrln` tools and installed programs, reading the screen through
// `qrln dump-views`, real clicks through xdotool, the app's log, and quitting
// the app. Also the walks over a screen description that most tests need.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "E2eProcess.h"
#include "E2eSupport.h"

namespace e2e {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// The title of the application's X window.
inline const char* const kWindowTitle = "Quorlin神器";

struct Point {
    double x, y;
};

// The centre of a described frame [x, y, width, height].
inline Point centreOf(const Json& frame) {
    return {frame[0].get<double>() + frame[2].get<double>() / 2,
            frame[1].get<double>() + frame[3].get<double>() / 2};
}

// A text member of a described view, or "" when it is absent or no text
// (a picture that failed to load is described as null).
inline std::string textOf(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return "";
    return object[key].get<std::string>();
}

// Every view of the tree, depth first.
inline void eachView(const Json& view, const std::function<void(const Json&)>& visit) {
    if (!view.is_object()) return;
    visit(view);
    for (const auto& sub : view.value("subviews", Json::array())) eachView(sub, visit);
}

// The views of every window for which `match` holds, in drawing order.
inline std::vector<Json> viewsWhere(const Json& dump,
                                    const std::function<bool(const Json&)>& match) {
    std::vector<Json> found;
    for (const auto& window : dump.value("windows", Json::array()))
        eachView(window, [&](const Json& view) {
            if (match(view)) found.push_back(view);
        });
    return found;
}

inline std::vector<Json> viewsOfClass(const Json& dump, const std::string& name) {
    return viewsWhere(dump, [&](const Json& view) { return textOf(view, "class") == name; });
}

// True when the screen shows one controller whose bar has its two buttons
// on the right (the menu's first, search's second), the one at `index` on
// screen.
inline bool barButtonOnScreen(const Json& dump, std::size_t index) {
    const auto& stack = dump["controllers"];
    return stack.size() == 1 && stack[0]["right"].size() == 2 &&
           stack[0]["right"][index].value("onScreen", false);
}

// The program's full path from PATH (posix_spawn does not search it), or
// nothing.
inline std::optional<std::string> onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        auto colon = folders.find(':', start);
        auto folder = folders.substr(start, colon - start);
        fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return std::nullopt;
}

// What a failed `qrln dump-views` does: a test fails on it, or, while the
// app may still be coming up, the look is tried again.
enum class OnDumpFailure { Report, Retry };

// An application-process test that reads and drives the app's window. The
// app logs to logFile().
class WindowTest : public AppProcessTest {
protected:
    fs::path logFile() const { return temp_.path() / "app.log"; }

    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::ifstream in(logFile());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    long countLogged(const std::string& line) const {
        auto lines = logLines();
        return std::count(lines.begin(), lines.end(), line);
    }
    bool logged(const std::string& line) const { return countLogged(line) > 0; }
    bool loggedStarting(const std::string& prefix) const {
        for (const auto& line : logLines())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    bool loggedContaining(const std::string& part) const {
        for (const auto& line : logLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Asks the app to quit and checks that it ends cleanly.
    void quit(Child& app) {
        app.signal(SIGTERM);
        auto status = app.wait();
        ASSERT_TRUE(status.has_value()) << "the app did not quit";
        EXPECT_EQ(*status, 0) << app.output();
    }

    // Runs a program to its end (at most `seconds`); its exit status (-1 when
    // it did not end), standard output, and both outputs.
    int run(const std::vector<std::string>& argv, std::string* out = nullptr,
            std::string* all = nullptr, double seconds = 30) {
        fs::path stem = temp_.path() / ("tool" + std::to_string(++tools_));
        Child tool(argv, stem);
        auto status = tool.wait(seconds);
        if (out) *out = readFile(stem.string() + ".out");
        if (all) *all = tool.output();
        return status.value_or(-1);
    }
    // `qrln ARGUMENTS`, as given.
    int runTool(std::vector<std::string> arguments, std::string* out = nullptr,
                std::string* all = nullptr) {
        arguments.insert(arguments.begin(), QRLN_BINARY);
        return run(arguments, out, all);
    }
    // `qrln ARGUMENTS` on this test's data directory.
    int runQrln(std::vector<std::string> arguments, std::string* out = nullptr,
                std::string* all = nullptr) {
        arguments.insert(arguments.end(), {"--data-dir", dataDir_.string()});
        return runTool(std::move(arguments), out, all);
    }
    // An installed program (found on PATH), at most 10 s.
    int runInstalled(const std::string& program, std::vector<std::string> arguments,
                     std::string* out = nullptr, std::string* all = nullptr) {
        auto path = onPath(program);
        EXPECT_TRUE(path) << program << " is not installed (make deps installs it)";
        if (!path) return -1;
        arguments.insert(arguments.begin(), *path);
        return run(arguments, out, all, 10);
    }

    // The running app's screen, or nothing (with the reason reported unless
    // a failure is to be retried).
    std::optional<Json> dumpViews(OnDumpFailure onFailure = OnDumpFailure::Report) {
        std::string out, all;
        int status = runQrln({"dump-views"}, &out, &all);
        auto dump = Json::parse(out, nullptr, false);
        if (onFailure == OnDumpFailure::Report) {
            EXPECT_EQ(status, 0) << all;
            EXPECT_TRUE(dump.is_object()) << out;
        }
        if (status != 0 || !dump.is_object()) return std::nullopt;
        return dump;
    }

    // Dumps the screen until `found` holds for a dump (kept in `last`). A
    // reported failure ends the wait at once.
    bool waitForScreen(const std::function<bool(const Json&)>& found, Json& last,
                       double seconds = kDeadlineSeconds,
                       OnDumpFailure onFailure = OnDumpFailure::Report) {
        bool failed = false;
        bool seen = waitFor(
            [&] {
                auto dump = dumpViews(onFailure);
                if (!dump) {
                    if (onFailure == OnDumpFailure::Report) failed = true;
                    return failed;
                }
                last = std::move(*dump);
                return found(last);
            },
            seconds);
        return seen && !failed;
    }

    // `qrln tap` at a point of the screen.
    void tap(Point at) {
        std::string all;
        ASSERT_EQ(runQrln({"tap", std::to_string(at.x), std::to_string(at.y)}, nullptr, &all), 0)
            << all;
    }

    // The X window of the app, found by its title.
    std::string appWindow() {
        std::string out, all;
        EXPECT_EQ(runInstalled("xdotool", {"search", "--onlyvisible", "--name", kWindowTitle}, &out,
                               &all),
                  0)
            << all;
        return out.substr(0, out.find('\n'));
    }

    void xdotool(std::vector<std::string> arguments) {
        std::string all;
        ASSERT_EQ(runInstalled("xdotool", std::move(arguments), nullptr, &all), 0) << all;
    }

    // A real mouse click on the window at a point of the screen.
    void click(Point at) {
        std::string window = appWindow();
        ASSERT_FALSE(window.empty()) << "no window titled " << kWindowTitle;
        xdotool({"mousemove", "--window", window, std::to_string(static_cast<int>(at.x)),
                 std::to_string(static_cast<int>(at.y)), "click", "1"});
    }

private:
    int tools_ = 0;
};

}  // namespace e2e
