#pragma once
// Debug builds: stop at once when a main-thread-only call comes from another
// thread. Such a call races with the loop and spoils the view tree or the
// timer table only now and then, far from its cause; aborting at the call,
// with its name, shows where it came from. Compiled out under NDEBUG.
//
// "Main thread" is the thread that drives the main run loop: the one that made
// it, or the one that last switched its clock (tests switch on the thread that
// runs them).
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/RunLoop.h"

namespace foundation {

#ifdef NDEBUG
inline void assertMainThread(const char* /*where*/) {}
#else
inline void assertMainThread(const char* where) {
    if (RunLoop::main().isLoopThread()) return;
    std::fprintf(stderr,
                 "%s called off the main thread (only the thread that drives the main run loop "
                 "may call it)\n",
                 where);
    std::fflush(stderr);
    std::abort();
}
#endif

}  // namespace foundation
