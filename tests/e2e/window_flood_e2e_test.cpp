// A page that floods the application with new windows, with the real web
// engine under Xvfb: it sends 1,000 "app_util_openNewWindow" commands (each
// from a new iframe, so that every one reaches the app), and pushed pages
// follow through `qrln push`. The application stays up, the stack stops at
// its limit, every further window is refused with a log line, and the pages
// that did open share one web process, so the process tree stays small.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "E2eProcess.h"
#include "E2eSupport.h"
#include "RecordingServer.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;
using e2e::readFile;
using e2e::waitFor;

constexpr int kCommands = 1000;
// WebViewController::kMaxStackedContainers: the start page and 15 windows.
constexpr std::size_t kStackLimit = 16;
// Pushed pages sent after the flood.
constexpr int kPushes = 20;
// The whole process tree (application, web and network processes) in
// proportional set size. A bare WebKitGTK window takes about 230 MiB; the
// start page and 15 small pages in one web process measured about 400 MiB,
// in a web process each about 830 MiB; 30 windows without the bound, 1.2 GB.
constexpr double kMaxTreeMiB = 800;

// Sends the commands in batches of 100 per turn, each from an iframe of its
// own, then reports how many it sent.
constexpr const char* kFloodPage = R"(<!doctype html><html><head><meta charset="utf-8">
<title>flood</title></head><body><p>flood</p><script>
var total = Number(new URLSearchParams(location.search).get('n')), sent = 0;
function batch() {
  for (var i = 0; i < 100 && sent < total; ++i, ++sent) {
    var args = {title: 'w' + sent, link: location.origin + '/child?i=' + sent,
                sharebutton: '1', longclick: '0'};
    var frame = document.createElement('iframe');
    frame.style.display = 'none';
    frame.src = 'qrlncall://app_util_openNewWindow?p=' + encodeURIComponent(JSON.stringify(args));
    document.body.appendChild(frame);
  }
  if (sent < total) setTimeout(batch, 0); else fetch('/report?sent=' + sent);
}
batch();
</script></body></html>)";

constexpr const char* kChildPage = R"(<!doctype html><html><head><meta charset="utf-8">
<title>child</title></head><body><p>child</p><script>
fetch('/report?child=' + new URLSearchParams(location.search).get('i'));
</script></body></html>)";

// Every process below `root` (its children, theirs, ...), from /proc.
std::vector<pid_t> descendants(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (comm) state ppid ...": the command name may hold blanks.
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        children[parent].push_back(static_cast<pid_t>(std::stol(name)));
    }
    std::vector<pid_t> found, queue{root};
    while (!queue.empty()) {
        pid_t next = queue.back();
        queue.pop_back();
        for (pid_t child : children[next]) {
            found.push_back(child);
            queue.push_back(child);
        }
    }
    return found;
}

std::string commandName(pid_t pid) {
    std::string name = readFile("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// Proportional set size in KiB, from smaps_rollup; 0 when it cannot be read.
long pssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Pss:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
    return 0;
}

class WindowFloodEndToEnd : public e2e::AppProcessTest {
protected:
    WindowFloodEndToEnd() {
        site_.get("/flood", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kFloodPage, "text/html; charset=utf-8");
        });
        site_.get("/child", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kChildPage, "text/html; charset=utf-8");
        });
        site_.get("/report", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        site_.start();
    }

    fs::path logFile() const { return temp_.path() / "app.log"; }
    int loggedLinesWith(const std::string& part, bool atStart = false) const {
        std::ifstream in(logFile());
        int count = 0;
        for (std::string line; std::getline(in, line);)
            if (atStart ? line.rfind(part, 0) == 0 : line.find(part) != std::string::npos) ++count;
        return count;
    }
    std::size_t childrenLoaded() {
        std::set<std::string> children;
        for (auto& hit : site_.hitsFor("/report"))
            if (!hit.param("child").empty()) children.insert(hit.param("child"));
        return children.size();
    }
    int runTool(const std::vector<std::string>& arguments, std::string* all = nullptr) {
        std::vector<std::string> argv = {QRLN_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        Child tool(argv, temp_.path() / ("tool" + std::to_string(++tools_)));
        auto status = tool.wait(30);
        if (all) *all = tool.output();
        return status.value_or(-1);
    }
    // The navigation stack's screens, as `qrln dump-views` describes them.
    std::optional<nlohmann::json> stack() {
        std::string all;
        fs::path stem = temp_.path() / ("dump" + std::to_string(++tools_));
        Child tool({QRLN_BINARY, "dump-views", "--data-dir", dataDir_.string()}, stem);
        if (tool.wait(30).value_or(-1) != 0) return std::nullopt;
        auto description = nlohmann::json::parse(readFile(stem.string() + ".out"), nullptr, false);
        if (!description.is_object()) return std::nullopt;
        return description["windows"][0]["rootViewController"]["viewControllers"];
    }

    e2e::RecordingServer site_;
    int tools_ = 0;
};

TEST_F(WindowFloodEndToEnd, AThousandNewWindowsKeepTheStackAndTheProcessesBounded) {
    auto app = launchApp(site_.url("/flood?n=" + std::to_string(kCommands)), logFile(), "app",
                         {"--quit-after", "300"});

    // Every command reached the container's decision (the log writes each
    // address first), and the page has sent them all.
    ASSERT_TRUE(waitFor(
        [&] {
            return loggedLinesWith("qrlncall://app_util_openNewWindow", true) >= kCommands ||
                   !app->running();
        },
        180))
        << app->output();
    ASSERT_TRUE(app->running()) << app->output();
    const int refused = loggedLinesWith("app_util_openNewWindow: not opening \"http://");
    const std::size_t opened = static_cast<std::size_t>(kCommands - refused);
    // The windows that did open have all loaded their pages.
    ASSERT_TRUE(waitFor([&] { return childrenLoaded() >= opened || !app->running(); }, 120))
        << childrenLoaded() << " of " << opened << " windows loaded\n"
        << app->output();

    auto screens = stack();
    ASSERT_TRUE(screens && screens->is_array());
    EXPECT_EQ(screens->size(), kStackLimit);
    EXPECT_EQ(opened, kStackLimit - 1);
    EXPECT_EQ(loggedLinesWith("web pages are open already"), refused);

    int webProcesses = 0;
    long treeKiB = pssKiB(app->pid());
    std::string names;
    for (pid_t pid : descendants(app->pid())) {
        std::string name = commandName(pid);
        names += name + " ";
        if (name.rfind("WebKitWebProces", 0) == 0) ++webProcesses;
        treeKiB += pssKiB(pid);
    }
    std::cout << "process tree after the flood: " << webProcesses << " web processes, "
              << treeKiB / 1024 << " MiB PSS (" << names << ")\n";
    // The start page's process serves every window opened from it; WebKit
    // may keep one spare.
    EXPECT_GE(webProcesses, 1) << names;
    EXPECT_LE(webProcesses, 2) << names;
    EXPECT_LT(treeKiB / 1024.0, kMaxTreeMiB) << names;

    // Pushed pages meet the same limit.
    for (int i = 0; i < kPushes; ++i) {
        std::string all;
        ASSERT_EQ(runTool({"push",
                           R"({"url":")" + site_.url("/child?i=push" + std::to_string(i)) +
                               R"(","title":"P"})",
                           "--data-dir", dataDir_.string()},
                          &all),
                  0)
            << all;
    }
    EXPECT_TRUE(waitFor([&] {
        return loggedLinesWith("push: not opening \"http://") >= kPushes || !app->running();
    })) << app->output();
    ASSERT_TRUE(app->running()) << app->output();
    screens = stack();
    ASSERT_TRUE(screens && screens->is_array());
    EXPECT_EQ(screens->size(), kStackLimit);

    app->signal(SIGTERM);
    EXPECT_TRUE(app->wait().has_value());
}

}  // namespace
