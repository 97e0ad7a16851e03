// The page-to-application-to-page round trip on the real engine, next to the
// same loop on a bare WebKitGTK web view, in one process under Xvfb.
//
//   xvfb-run -a build/bench/roundtrip_bench [--trips N] [--warmup N]
//       [--pairs N] [--deadline SECONDS] [--app-log stderr|none|FILE] [--taps]
//
// A page (roundtrip/TripPage.h) sends a touch start on its picture as a
// "mirvatolsenweb:touch:start:X:Y" navigation; the native side refuses it
// and asks the page "document.elementFromPoint(X, Y).tagName", then ".src".
// The page times each trip from its send to the first query's arrival and
// sends the next trip after the second. The application loop goes through
// the application's web container (roundtrip/AppLoop.h), the bare loop
// through a decide-policy handler that runs the same two queries at once
// (roundtrip/BareLoop.h). After a warm-up of each, they alternate: the
// application's batch, then the bare one, --pairs times. The figures are
// the medians and 99th percentiles of each side and the ratio of the
// medians, which holds on any machine.
//
// By default the page sends touch starts only, and each arms the
// container's 0.8-second long press, which a later start replaces without
// stopping: about as many timers wait on the run loop as trips run in 0.8 s.
// With --taps each trip ends with a touch end instead, as a finger's tap
// does, and at most one waits.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchNumber.h"
#include "DemoServer.h"
#include "app/AppConfig.h"
#include "platform/engine/webkit/WebKitEngine.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/WebView.h"
#include "roundtrip/AppLoop.h"
#include "roundtrip/BareLoop.h"
#include "roundtrip/Statistics.h"
#include "roundtrip/TripDriver.h"
#include "roundtrip/TripPage.h"

namespace {

namespace fs = std::filesystem;
using roundtrip::Batch;
using roundtrip::Summary;

// Long enough for every long-press timer the application's trips armed to
// have fired before the other side runs.
constexpr double kSettleSeconds = 1.0;
// The page's clock must step finer than this for sub-millisecond figures.
constexpr double kFinestUsefulStepMs = 0.1;

struct Options {
    int trips = 1000;
    int warmup = 100;
    int pairs = 3;
    double deadlineSeconds = 60;
    // Where the application's log lines go: "none", "stderr" (as the desktop
    // program writes them) or a file.
    std::string appLog = "none";
    // Each trip ends with a touch end, as a finger's tap does; without, the
    // page sends touch starts only and every one arms a long press.
    bool taps = false;
};

const char* kUsage =
    "usage: roundtrip_bench [--trips N] [--warmup N] [--pairs N] [--deadline SECONDS]\n"
    "                       [--app-log stderr|none|FILE] [--taps]\n"
    "  --trips N           timed trips per batch (default 1000)\n"
    "  --warmup N          untimed trips of each loop first (default 100)\n"
    "  --pairs N           application and bare batches, alternating (default 3)\n"
    "  --deadline SECONDS  time any one wait gets (default 60)\n"
    "  --app-log WHERE     the application's log lines: none (default), stderr, or a file\n"
    "  --taps              end each trip with a touch end, 5 ms before the next start\n"
    "Needs a display: run it as xvfb-run -a roundtrip_bench.\n";

using bench::parseNumber;

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (name == "--taps") {
            options.taps = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "roundtrip_bench: %s needs a value\n", name.c_str());
            return std::nullopt;
        }
        std::string value = argv[++i];
        auto count = [&](int low, int high, int& into) {
            auto number = parseNumber(value, low, high);
            if (!number || *number != std::floor(*number)) return false;
            into = static_cast<int>(*number);
            return true;
        };
        std::optional<double> number;
        bool good = false;
        if (name == "--trips")
            good = count(1, 1000000, options.trips);
        else if (name == "--warmup")
            good = count(0, 1000000, options.warmup);
        else if (name == "--pairs")
            good = count(1, 100, options.pairs);
        else if (name == "--deadline" && (number = parseNumber(value, 1, 3600))) {
            options.deadlineSeconds = *number;
            good = true;
        } else if (name == "--app-log" && !value.empty()) {
            options.appLog = value;
            good = true;
        }
        if (!good) {
            std::fprintf(stderr, "roundtrip_bench: bad option %s %s\n", name.c_str(),
                         value.c_str());
            return std::nullopt;
        }
    }
    return options;
}

// A folder of our own under the temporary directory for the page, removed
// on the way out.
struct WorkFolder {
    fs::path path;
    ~WorkFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

bool makeWorkFolder(WorkFolder& folder) {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "roundtrip_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    folder.path = pattern;
    return fs::create_directories(folder.path / "site", error);
}

void setAppLog(const std::string& where) {
    foundation::Log::setEchoToStderr(where == "stderr");
    if (where != "stderr" && where != "none") foundation::Log::setFile(where);
}

// The application's engine set up as its runner sets it up, with the user
// agent the application registers (the extension carries it). No data
// directory: a trip stores nothing, and WebKit's network process would go on
// writing into one after the work folder is removed.
void installEngine() {
    foundation::Bundle bundle(app::kBundleName);
    graphics::Image::setResourceDirectory(bundle.dataPath("resources"));
    engine::WebKitEngine::setExtensionDirectory(bundle.libraryPath("webext"));
    engine::WebKitEngine::install();
    foundation::UserDefaults::standard().registerDefaults(
        {{"UserAgent", ui::WebView::engineUserAgent() +
                           "{clientTag:roundtrip-bench};{token:(null)};{app_version:" +
                           app::config().bundleVersion + "}"}});
}

// The system's load over the last minute, which the 99th percentiles follow
// more than anything measured here.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string oneMinute;
    if (!(in >> oneMinute)) return "unknown";
    return oneMinute + " on " + std::to_string(std::thread::hardware_concurrency()) + " cores";
}

bool fail(const std::string& why) {
    std::fprintf(stderr, "roundtrip_bench: %s\n", why.c_str());
    return false;
}

// One side of the comparison and the durations of its timed batches.
struct Side {
    const char* name;
    roundtrip::TripDriver& driver;
    std::vector<double> first;
    std::vector<double> second;
};

// Runs one batch and reports it on standard error; false when it failed.
// The durations of timed batches are kept.
bool runBatch(Side& side, const Options& options, int trips, const std::string& label, bool timed) {
    Batch batch = side.driver.run(trips, options.taps);
    if (!batch.failure.empty())
        return fail(std::string(side.name) + " " + label + ": " + batch.failure);
    Summary summary = roundtrip::summarise(batch.first);
    Summary full = roundtrip::summarise(batch.second);
    std::fprintf(stderr,
                 "  %-4s %-8s median %.3f ms mean %.3f ms p99 %.3f ms max %.3f ms; to the second "
                 "query median %.3f ms p99 %.3f ms; %.0f trips/s\n",
                 side.name, label.c_str(), summary.median, summary.mean, summary.p99, summary.max,
                 full.median, full.p99, batch.seconds > 0 ? trips / batch.seconds : 0.0);
    if (timed) {
        side.first.insert(side.first.end(), batch.first.begin(), batch.first.end());
        side.second.insert(side.second.end(), batch.second.begin(), batch.second.end());
    }
    // Quiet time before the other side runs.
    foundation::RunLoop::main().run(kSettleSeconds, {});
    return true;
}

double ratio(double app, double bare) {
    return bare > 0 ? app / bare : 0;
}

void report(const Options& options, const Side& appSide, const Side& bareSide) {
    Summary app = roundtrip::summarise(appSide.first);
    Summary bare = roundtrip::summarise(bareSide.first);
    Summary appFull = roundtrip::summarise(appSide.second);
    Summary bareFull = roundtrip::summarise(bareSide.second);
    double medians = ratio(app.median, bare.median);
    std::printf(
        "round trip page\u2192app\u2192page (%d trips \u00d7 %d%s): app median %.3f ms p99 "
        "%.2f ms, bare median %.3f ms p99 %.2f ms, ratio %.2f\n",
        options.trips, options.pairs, options.taps ? ", taps" : "", app.median, app.p99,
        bare.median, bare.p99, medians);
    // The medians move in the page clock's steps; the means, over thousands
    // of trips, show differences smaller than one step.
    std::printf("means: app %.4f ms, bare %.4f ms, ratio %.2f\n", app.mean, bare.mean,
                ratio(app.mean, bare.mean));
    std::printf(
        "to the second query (\".src\"): app median %.3f ms p99 %.2f ms, bare median %.3f ms "
        "p99 %.2f ms, ratio %.2f\n",
        appFull.median, appFull.p99, bareFull.median, bareFull.p99,
        ratio(appFull.median, bareFull.median));
    // Judged on the figures as printed: medians are whole clock steps, and
    // 0.22 / 0.20 must count as 1.10.
    bool met = std::lround(medians * 100) <= 110 && app.p99 < 3.0;
    std::printf("goal (ratio at most 1.10, app p99 under 3 ms): %s\n", met ? "met" : "not met");
    // Out before anything at exit can end the process without flushing.
    std::fflush(stdout);
}

bool runBenchmark(const Options& options, const std::string& url) {
    roundtrip::AppLoop appLoop(url);
    if (!appLoop.webView()) return fail("the application's web container got no WebKit engine");
    // The same page size for both.
    roundtrip::BareLoop bareLoop(url, appLoop.width(), appLoop.height());
    roundtrip::TripDriver appDriver(appLoop.webView(), options.deadlineSeconds);
    roundtrip::TripDriver bareDriver(bareLoop.webView(), options.deadlineSeconds);
    std::string error;
    if (!appDriver.waitUntilReady(error)) return fail("application loop: " + error);
    if (!bareDriver.waitUntilReady(error)) return fail("bare loop: " + error);
    auto resolution = appDriver.clockResolution();
    if (!resolution) return fail("the page does not tell its clock's resolution");
    std::fprintf(stderr, "page %s; its clock steps by %.3f ms; load average %s\n", url.c_str(),
                 *resolution, loadAverage().c_str());
    if (*resolution > kFinestUsefulStepMs)
        return fail("the page's clock is too coarse for trips under a millisecond");

    Side app{"app", appDriver, {}, {}};
    Side bare{"bare", bareDriver, {}, {}};
    if (options.warmup > 0) {
        for (Side* side : {&app, &bare})
            if (!runBatch(*side, options, options.warmup, "warm-up", false)) return false;
    }
    for (int pair = 1; pair <= options.pairs; ++pair) {
        for (Side* side : {&app, &bare})
            if (!runBatch(*side, options, options.trips, "pair " + std::to_string(pair), true))
                return false;
    }
    if (appLoop.showsImageSheet())
        std::fprintf(stderr,
                     "  (the application's image sheet came up: long-press timers of earlier "
                     "trips fired while the finger was still down)\n");
    report(options, app, bare);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = parseOptions(argc, argv);
    if (!parsed) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const Options& options = *parsed;
    // No accessibility bus to look for, for either side.
    setenv("GTK_A11Y", "none", 1);
    setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 1);
    setenv("NO_AT_BRIDGE", "1", 1);

    WorkFolder work;
    if (!makeWorkFolder(work)) {
        std::perror("roundtrip_bench: cannot make a work folder");
        return 2;
    }
    std::string error;
    if (!roundtrip::writeTripPage((work.path / "site").string(), error)) {
        std::fprintf(stderr, "roundtrip_bench: %s\n", error.c_str());
        return 2;
    }
    demo::DemoServer server((work.path / "site").string());
    // A cross-origin isolated page gets performance.now() in 20 µs steps;
    // any other, in whole milliseconds, too coarse for trips under one.
    server.server().set_default_headers({{"Cross-Origin-Opener-Policy", "same-origin"},
                                         {"Cross-Origin-Embedder-Policy", "require-corp"}});
    if (!server.start()) {
        std::fprintf(stderr, "roundtrip_bench: %s\n", server.error().c_str());
        return 2;
    }
    setAppLog(options.appLog);
    if (!gtk_init_check()) {
        std::fputs(
            "roundtrip_bench: cannot open a display; run it as xvfb-run -a roundtrip_bench\n",
            stderr);
        return 2;
    }
    installEngine();
    // GLib's default context drives the application's loop, as in the runner.
    foundation::RunLoop::main().useRealClock();

    bool done = runBenchmark(options, server.rootURL() + "index.html");
    server.stop();
    return done ? 0 : 1;
}
