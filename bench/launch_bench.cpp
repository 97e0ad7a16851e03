// Launch time and memory of the application against a bare WebKitGTK window
// (bare_webkit_window), measured side by side in one run on the same page
// from a local server, so the figures are ratios that hold on any machine.
//
//   xvfb-run -a build/bench/launch_bench [--runs N] [--app PATH] [--bare PATH]
//       [--settle SECONDS] [--deadline SECONDS] [--work-dir DIR]
//
// Each program gets one untimed warm-up launch, then they launch in turn,
// each timed from spawn to its first page loaded: the application's
// "currentURL: <page>" log line, the bare window's "loaded" line. Each keeps
// its own data directory across launches, as a user's would be. Then one more
// launch of each stays up --settle seconds and the PSS of its whole process
// tree (WebKit's web and network processes included) is summed. A launch that
// fails or does not load before --deadline is reported and counts as failed.
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BenchNumber.h"
#include "DemoServer.h"
#include "launch/ChildProcess.h"
#include "launch/ProcessTree.h"

namespace {

namespace fs = std::filesystem;
using launch::ChildProcess;
using launch::Clock;

constexpr auto kStopGrace = std::chrono::seconds(5);

// Set by a signal that ends the run; the launch under way is cut short and
// the driver cleans up on its way out.
volatile std::sig_atomic_t interruptedBy = 0;

struct Options {
    int runs = 15;
    std::string app;
    std::string bare;
    double settleSeconds = 3;
    double deadlineSeconds = 30;
    std::string workDirectory;
};

struct Program {
    std::string name;
    std::vector<std::string> arguments;
    std::function<bool(const std::string&)> loaded;
};

struct Launch {
    std::optional<double> seconds;
    std::optional<launch::TreeMemory> memory;
    std::string failure;
};

const char* kUsage =
    "usage: launch_bench [--runs N] [--app PATH] [--bare PATH] [--settle SECONDS]\n"
    "                    [--deadline SECONDS] [--work-dir DIR]\n"
    "  --runs N            timed launches of each program (default 15)\n"
    "  --app PATH          the application (default: ../qrln beside this program)\n"
    "  --bare PATH         the bare window (default: bare_webkit_window beside this program)\n"
    "  --settle SECONDS    wait after load before reading memory (default 3)\n"
    "  --deadline SECONDS  time a launch gets to load its page (default 30)\n"
    "  --work-dir DIR      data directories and logs (default: a temporary folder, removed)\n"
    "Needs a display: run it as xvfb-run -a launch_bench.\n";

using bench::parseNumber;

std::optional<Options> parseOptions(int argc, char** argv) {
    std::error_code error;
    fs::path here = fs::read_symlink("/proc/self/exe", error).parent_path();
    Options options;
    options.app = (here / ".." / "qrln").lexically_normal().string();
    options.bare = (here / "bare_webkit_window").string();
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "launch_bench: %s needs a value\n", name.c_str());
            return std::nullopt;
        }
        std::string value = argv[++i];
        std::optional<double> number;
        if (name == "--runs" && (number = parseNumber(value, 1, 1000)) &&
            *number == std::floor(*number))
            options.runs = static_cast<int>(*number);
        else if (name == "--settle" && (number = parseNumber(value, 0, 600)))
            options.settleSeconds = *number;
        else if (name == "--deadline" && (number = parseNumber(value, 1, 600)))
            options.deadlineSeconds = *number;
        else if (name == "--app")
            options.app = value;
        else if (name == "--bare")
            options.bare = value;
        else if (name == "--work-dir")
            options.workDirectory = value;
        else {
            std::fprintf(stderr, "launch_bench: bad option %s %s\n", name.c_str(), value.c_str());
            return std::nullopt;
        }
    }
    for (const auto* program : {&options.app, &options.bare}) {
        if (access(program->c_str(), X_OK) != 0) {
            std::fprintf(stderr, "launch_bench: cannot run %s (build it first)\n",
                         program->c_str());
            return std::nullopt;
        }
    }
    return options;
}

// Launches program once and times it to its first loaded page; with
// measureMemory it then stays up for the settle time and its tree is weighed.
Launch launchOnce(const Program& program, const Options& options, bool measureMemory) {
    Launch result;
    auto started = Clock::now();
    std::string error;
    auto child = ChildProcess::start(program.arguments, error);
    if (!child) {
        result.failure = "cannot start: " + error;
        return result;
    }
    auto deadline = started + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(options.deadlineSeconds));
    auto outcome = child->waitForLine(program.loaded, deadline);
    if (outcome == ChildProcess::Wait::Matched) {
        result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    } else {
        char reason[128];
        if (outcome == ChildProcess::Wait::TimedOut)
            std::snprintf(reason, sizeof reason, "no page loaded within %g s",
                          options.deadlineSeconds);
        else
            std::snprintf(reason, sizeof reason, "%s before loading a page",
                          child->exitDescription().c_str());
        result.failure = std::string(reason) + "; its last output:\n" + child->recentOutput();
    }
    if (result.seconds && measureMemory) {
        auto settled = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(options.settleSeconds));
        if (child->keepRunningUntil(settled)) {
            result.memory = launch::treeMemory(child->pid());
        } else {
            result.failure = child->exitDescription() + " before its memory was read; its last " +
                             "output:\n" + child->recentOutput();
        }
    }
    child->stop(kStopGrace);
    return result;
}

// One launch, reported on standard error as it ends; false when it failed.
bool launchAndReport(const Program& program, const Options& options, const std::string& label,
                     bool measureMemory, Launch& result) {
    result = launchOnce(program, options, measureMemory);
    if (interruptedBy) return false;
    if (!result.failure.empty() || !result.seconds) {
        std::fprintf(stderr, "%s %s: FAILED: %s", program.name.c_str(), label.c_str(),
                     result.failure.c_str());
        return false;
    }
    std::fprintf(stderr, "%s %s: loaded in %.3f s", program.name.c_str(), label.c_str(),
                 *result.seconds);
    if (result.memory) {
        const auto& memory = *result.memory;
        std::fprintf(stderr, ", %.1f MiB PSS (%.1f MiB private) in %zu processes",
                     memory.pssKiB / 1024.0, memory.privateKiB / 1024.0, memory.processes.size());
        if (memory.unreadable) std::fprintf(stderr, ", %d unreadable", memory.unreadable);
        for (const auto& process : memory.processes)
            std::fprintf(stderr, "\n    %-16s %7.1f MiB PSS %7.1f MiB private",
                         process.name.c_str(), process.pssKiB / 1024.0,
                         process.privateKiB / 1024.0);
    }
    std::fputc('\n', stderr);
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool writePage(const fs::path& siteDirectory) {
    std::error_code error;
    fs::create_directories(siteDirectory, error);
    std::ofstream page(siteDirectory / "index.html", std::ios::trunc);
    page << "<!doctype html>\n<html><head><meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>Launch benchmark</title></head>\n"
            "<body><h1>Launch benchmark</h1>\n"
            "<p>The same small page for every program measured.</p></body></html>\n";
    return static_cast<bool>(page.flush());
}

void onInterrupt(int signal) {
    interruptedBy = signal;
    ChildProcess::killAllFromSignalHandler();
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = parseOptions(argc, argv);
    if (!parsed) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Options options = *parsed;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::fputs("launch_bench: no display; run it as xvfb-run -a launch_bench\n", stderr);
        return 2;
    }
    // Quiet and alike for both: no accessibility bus to look for.
    setenv("GTK_A11Y", "none", 1);
    setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    // WebKit's processes that outlive their parent come to us, to be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);

    bool temporary = options.workDirectory.empty();
    if (temporary) {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "launch_bench.XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("launch_bench: mkdtemp");
            return 2;
        }
        options.workDirectory = pattern;
    }
    fs::path work(options.workDirectory);
    if (!writePage(work / "site")) {
        std::fprintf(stderr, "launch_bench: cannot write the page under %s\n", work.c_str());
        return 2;
    }
    demo::DemoServer server((work / "site").string());
    if (!server.start()) {
        std::fprintf(stderr, "launch_bench: page server: %s\n", server.error().c_str());
        return 2;
    }
    const std::string url = server.rootURL();
    // A safety net: a program the driver somehow loses still quits.
    const std::string quitAfter =
        std::to_string(static_cast<int>(options.deadlineSeconds + options.settleSeconds + 60));

    Program app{"app",
                {options.app, "--site", url, "--data-dir", (work / "app-data").string(), "--log",
                 (work / "app.log").string(), "--quit-after", quitAfter},
                [marker = "currentURL: " + url](const std::string& line) {
                    return line.starts_with(marker);
                }};
    Program bare{
        "bare",
        {options.bare, url, "--data-dir", (work / "bare-data").string(), "--quit-after", quitAfter},
        [](const std::string& line) { return line.starts_with("loaded "); }};

    // Warm-ups first, then the timed launches in turn, then one launch each
    // for memory.
    struct Step {
        const Program* program;
        std::string label;
        bool measureMemory;
    };
    std::vector<Step> plan{{&app, "warm-up", false}, {&bare, "warm-up", false}};
    for (int run = 1; run <= options.runs; ++run) {
        std::string label = "run " + std::to_string(run) + "/" + std::to_string(options.runs);
        plan.push_back({&app, label, false});
        plan.push_back({&bare, label, false});
    }
    plan.push_back({&app, "memory", true});
    plan.push_back({&bare, "memory", true});

    int failures = 0;
    std::vector<double> appSeconds;
    std::vector<double> bareSeconds;
    std::optional<launch::TreeMemory> appMemory;
    std::optional<launch::TreeMemory> bareMemory;
    for (const auto& step : plan) {
        if (interruptedBy) break;
        Launch launched;
        bool loaded =
            launchAndReport(*step.program, options, step.label, step.measureMemory, launched);
        if (interruptedBy) break;
        bool isApp = step.program == &app;
        if (!loaded)
            ++failures;
        else if (step.measureMemory)
            (isApp ? appMemory : bareMemory) = launched.memory;
        else if (step.label != "warm-up")
            (isApp ? appSeconds : bareSeconds).push_back(*launched.seconds);
    }
    server.stop();
    auto removeWork = [&] {
        std::error_code error;
        if (temporary) fs::remove_all(work, error);
    };
    if (interruptedBy) {
        std::fprintf(stderr, "launch_bench: interrupted by signal %d\n",
                     static_cast<int>(interruptedBy));
        removeWork();
        return 128 + interruptedBy;
    }

    if (!appSeconds.empty() && !bareSeconds.empty()) {
        double appMedian = median(appSeconds);
        double bareMedian = median(bareSeconds);
        std::string count =
            appSeconds.size() == bareSeconds.size()
                ? std::to_string(appSeconds.size())
                : std::to_string(appSeconds.size()) + " and " + std::to_string(bareSeconds.size());
        std::printf(
            "launch to first page loaded (median of %s): app %.3f s, bare %.3f s, ratio %.2f\n",
            count.c_str(), appMedian, bareMedian, appMedian / bareMedian);
    } else {
        std::printf("launch to first page loaded: no median, every launch of %s failed\n",
                    appSeconds.empty() ? "the app" : "the bare window");
    }
    if (appMemory && bareMemory) {
        double appMiB = appMemory->pssKiB / 1024.0;
        double bareMiB = bareMemory->pssKiB / 1024.0;
        std::printf(
            "memory (PSS of the process tree, %g s after load): app %.1f MiB, bare %.1f MiB, "
            "difference %.1f MiB\n",
            options.settleSeconds, appMiB, bareMiB, appMiB - bareMiB);
        // PSS splits a shared library's pages among every process on the
        // machine that maps it, so other WebKit programs running meanwhile
        // lower it; pages private to the tree do not move with them.
        double appPrivate = appMemory->privateKiB / 1024.0;
        double barePrivate = bareMemory->privateKiB / 1024.0;
        std::printf(
            "memory (private to the process tree, same moment): app %.1f MiB, bare %.1f "
            "MiB, difference %.1f MiB\n",
            appPrivate, barePrivate, appPrivate - barePrivate);
    } else {
        std::printf("memory: not measured, a launch failed\n");
    }
    if (failures) std::printf("%d launches failed (see above)\n", failures);

    removeWork();
    return failures ? 1 : 0;
}
