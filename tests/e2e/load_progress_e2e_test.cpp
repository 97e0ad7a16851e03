// The web container's load-progress bar in the real application, with the
// real web engine under Xvfb: every load ends with the bar faded out and the
// network activity indicator hidden, whether it finished or was turned away
// by the engine (a start page or a link that answers with a file it does not
// show); a normal load afterwards still runs the bar from 0 to 1. The tests
// hold the server's answers until they have seen the load under way, so
// nothing depends on timing. (A page's scripts do not run while its own
// navigation waits, so a stop is tried on the engine itself: see
// webkit_engine_test.cpp.)
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "E2eProcess.h"
#include "E2eSupport.h"
#include "RecordingServer.h"
#include "WindowDriver.h"

namespace {

using e2e::Child;
using e2e::Json;

constexpr double kWait = 30;  // seconds for any one look at the screen

// Answers that wait until the test lets them go (or a minute passes, so that
// a failed test does not hang its server).
class Gates {
public:
    void wait(const std::string& name) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] { return open_[name]; });
    }
    void open(const std::string& name) {
        {
            std::lock_guard lock(mutex_);
            open_[name] = true;
        }
        changed_.notify_all();
    }
    void openAll() {
        {
            std::lock_guard lock(mutex_);
            everything_ = true;
            for (auto& [name, isOpen] : open_) isOpen = true;
        }
        changed_.notify_all();
    }
    bool everything() {
        std::lock_guard lock(mutex_);
        return everything_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, bool> open_;
    bool everything_ = false;
};

// What the start page is told to do next: an address to go to.
class Commands {
public:
    void set(const std::string& command) {
        std::lock_guard lock(mutex_);
        command_ = command;
    }
    std::string get() {
        std::lock_guard lock(mutex_);
        return command_;
    }

private:
    std::mutex mutex_;
    std::string command_;
};

// The start page asks for its next address every 150 ms and goes to each new
// one once.
constexpr const char* kStartPage =
    "<!doctype html><html><head><meta charset='utf-8'><title>start</title></head>"
    "<body>start<script>"
    "var done = {};"
    "setInterval(function () {"
    "  fetch('/command?at=' + Date.now()).then(function (r) { return r.text(); })"
    "    .then(function (c) {"
    "      if (!c || done[c]) return;"
    "      done[c] = true;"
    "      location.href = c;"
    "    }, function () {});"
    "}, 150);"
    "</script></body></html>";

struct Bar {
    double alpha = -1;
    double progress = -1;
    bool indicator = false;
};

// The root container's bar (the first progress view of the key window) and
// the network activity indicator.
std::optional<Bar> barOf(const Json& dump) {
    auto bars = e2e::viewsOfClass(dump, "ProgressView");
    if (bars.empty()) return std::nullopt;
    Bar bar;
    bar.alpha = bars.front().value("alpha", -1.0);
    bar.progress = bars.front().value("progress", -1.0);
    bar.indicator =
        dump.value("statusBar", Json::object()).value("networkActivityIndicatorVisible", false);
    return bar;
}

// A load under way: the bar shown, the indicator on.
bool loading(const Json& dump) {
    auto bar = barOf(dump);
    return bar && bar->indicator && bar->alpha == 1;
}

// The end of a load: the bar full and fading or faded out, the indicator off.
bool ended(const Json& dump) {
    auto bar = barOf(dump);
    return bar && !bar->indicator && bar->alpha == 0 && bar->progress == 1;
}

class LoadProgressEndToEnd : public e2e::WindowTest {
protected:
    LoadProgressEndToEnd() {
        server_.get("/start", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kStartPage, "text/html");
        });
        server_.get("/command", [this](const httplib::Request&, httplib::Response& response) {
            response.set_header("Cache-Control", "no-store");
            response.set_content(commands_.get(), "text/plain");
        });
        // A file WebKit does not show, and a plain page; each waits for its
        // gate, named by its "gate" parameter, when it has one.
        server_.get("/file.bin",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        if (request.has_param("gate")) gates_.wait(request.get_param_value("gate"));
                        response.set_content(std::string(4096, 'x'), "application/octet-stream");
                    });
        server_.get("/page", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.has_param("gate")) gates_.wait(request.get_param_value("gate"));
            response.set_content(
                "<!doctype html><html><head><title>page</title></head>"
                "<body>page</body></html>",
                "text/html");
        });
        server_.start();
    }
    ~LoadProgressEndToEnd() override {
        // Held answers go out before the server stops.
        gates_.openAll();
    }

    std::unique_ptr<Child> startAt(const std::string& path) {
        return launchApp(server_.url(path), logFile(), "app");
    }

    // Waits for the screen to satisfy `condition`; the bar as last seen.
    bool see(const std::function<bool(const Json&)>& condition, const char* what, Json& last) {
        bool seen = waitForScreen(condition, last, kWait, e2e::OnDumpFailure::Retry);
        auto bar = barOf(last);
        EXPECT_TRUE(seen) << what << "; bar alpha " << (bar ? bar->alpha : -1) << ", progress "
                          << (bar ? bar->progress : -1) << ", indicator "
                          << (bar && bar->indicator);
        return seen;
    }

    e2e::RecordingServer server_;
    Gates gates_;
    Commands commands_;
};

TEST_F(LoadProgressEndToEnd, StartPageAnsweredWithAFileEndsTheBar) {
    auto app = startAt("/file.bin?gate=first");
    Json screen;
    // Held: the load is under way.
    ASSERT_TRUE(see(loading, "the start page's load under way", screen));
    gates_.open("first");
    EXPECT_TRUE(see(ended, "the bar ended after the file", screen));
    EXPECT_FALSE(server_.hitsFor("/file.bin").empty());
    quit(*app);
}

TEST_F(LoadProgressEndToEnd, LinkToAFileEndsTheBarAndTheNextLoadRunsIt) {
    auto app = startAt("/start");
    Json screen;
    ASSERT_TRUE(see(ended, "the start page loaded", screen));

    // A link to a file WebKit does not show: the engine turns it away.
    commands_.set("/file.bin?gate=file");
    ASSERT_TRUE(see(loading, "the file's load under way", screen));
    gates_.open("file");
    ASSERT_TRUE(see(ended, "the bar ended after the file", screen));

    // A normal load afterwards starts from 0 and ends at 1.
    commands_.set("/page?gate=normal");
    ASSERT_TRUE(see(
        [](const Json& dump) {
            auto bar = barOf(dump);
            return loading(dump) && bar->progress < 1;
        },
        "the normal load under way, short of 1", screen));
    gates_.open("normal");
    EXPECT_TRUE(see(ended, "the bar ended after the normal load", screen));
    EXPECT_FALSE(server_.hitsFor("/page").empty());
    quit(*app);
}

}  // namespace
