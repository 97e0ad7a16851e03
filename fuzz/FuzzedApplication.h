#pragma once
// Shared set-up of the fuzz targets that drive the application's screens:
// quiet logs, the manual clock, the scripted engine, the application's
// resources from the source tree, and every http and https transfer sent to
// a closed port, so it is refused at once.
//
// Include it in one file per fuzz binary: it defines LeakSanitizer's
// default suppressions, as tests/lsan.supp does for the unit tests
// (fontconfig keeps its font caches, made when a view measures its text,
// for the life of the process).
#include <cstddef>
#include <cstdlib>

#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace fuzzing {

inline void setUpFuzzedApplication() {
    foundation::Log::setEchoToStderr(false);
    foundation::RunLoop::main().useManualClock();
    engine::ScriptedEngine::install();
    engine::ScriptedEngine::setAnswersScriptsLater(false);
#ifdef QRLN_FUZZ_RESOURCES
    graphics::Image::setResourceDirectory(QRLN_FUZZ_RESOURCES);
#endif
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        setenv(name, "http://127.0.0.1:1", 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
}

inline void check(bool holds) {
    if (!holds) std::abort();
}

// Every log line shorter than `limit`: outside text reaches the log cut short.
inline void checkLogLinesShorterThan(std::size_t limit) {
    for (const auto& line : foundation::Log::lines()) check(line.size() < limit);
}

// Runs what the input set going, until it rests: the main loop's posted
// tasks and the global queue's transfers (refused by the closed proxy at
// once), whose answers come back through the main loop and may start more.
// A background task may wait for the main thread (syncOnMain), so the wait
// for the queue goes in short turns with the main loop run in between.
inline void settle(int rounds = 4) {
    auto& loop = foundation::RunLoop::main();
    auto& queue = foundation::GlobalQueue::defaultPriority();
    for (int round = 0; round < rounds; ++round) {
        loop.runPending();
        while (!queue.waitIdleFor(0.001)) loop.runPending();
        loop.runPending();
    }
}

}  // namespace fuzzing
