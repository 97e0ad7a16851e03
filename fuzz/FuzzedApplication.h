#pragma once
// Shared set-up of the fuzz targets that drive the application's screens:
// quiet logs, the manual clock, the scripted engine, and every http and
// https transfer sent to a closed port, so it is refused at once.
//
// Include it in one file per fuzz binary: it defines LeakSanitizer's
// default suppressions, as tests/lsan.supp does for the unit tests
// (fontconfig keeps its font caches, made when a view measures its text,
// for the life of the process).
#include <cstdlib>

#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace fuzzing {

inline void setUpFuzzedApplication() {
    foundation::Log::setEchoToStderr(false);
    foundation::RunLoop::main().useManualClock();
    engine::ScriptedEngine::install();
    engine::ScriptedEngine::setAnswersScriptsLater(false);
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        setenv(name, "http://127.0.0.1:1", 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
}

}  // namespace fuzzing
