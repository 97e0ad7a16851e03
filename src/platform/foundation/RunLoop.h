#pragma once
// The main thread's run loop: posted tasks and timers on one clock.
//
// Two clocks: the real one (monotonic time, the loop driven by GLib's default
// main context, which WebKitGTK needs) and a manual one for unit tests, where
// time only moves when a test calls advance(). Every UI step, timer and
// callback runs on the thread that drives the loop.
//
// Threads: post(), quit(), isLoopThread() and isManualClock() may be called
// from any thread; everything else belongs to the loop thread (debug builds
// check schedule and cancel). Switching the clock makes the calling thread
// the loop thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace foundation {

class RunLoop {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;

    // The process's main run loop (made on first use on the calling thread).
    static RunLoop& main();

    // Switch the main loop to the manual clock (tests). Starts at time 0;
    // drops all pending tasks and timers.
    void useManualClock();
    // Switch back to the real clock driven by GLib (desktop runner, e2e).
    void useRealClock();
    bool isManualClock() const { return manual_; }

    // Seconds on this loop's clock (loop thread).
    double now() const;

    // Thread-safe: run task on the loop's thread soon.
    void post(Task task);
    // Loop thread only: run task after delay seconds (0 = next turn).
    TimerId schedule(double delaySeconds, Task task);
    void cancel(TimerId id);
    bool isScheduled(TimerId id) const;

    // True on the thread that drives the loop.
    bool isLoopThread() const;

    // Manual clock: run posted tasks and every timer due up to now + seconds,
    // in due order, moving the clock to each timer's due time.
    void advance(double seconds);
    // Run posted tasks and due timers without moving the clock.
    void runPending();

    // Real clock: iterate GLib's default context until quit() or until
    // `until` returns true; gives up after timeoutSeconds (<0: never).
    // Returns true when stopped by quit() or `until`.
    bool run(double timeoutSeconds = -1, std::function<bool()> until = {});
    void quit();

    // Pending task and timer counts (tests).
    std::size_t pendingTimers() const;

private:
    RunLoop();
    friend struct RunLoopSource;
    bool dispatchDue();  // runs posted tasks and due timers; true if any ran
    double nextDueIn() const;

    // Read by post() and isLoopThread() on other threads while the loop
    // thread switches clocks.
    std::atomic<bool> manual_{false};
    std::atomic<std::thread::id> loopThread_;
    double manualNow_ = 0;  // loop thread only
    mutable std::mutex postMutex_;
    std::vector<Task> posted_;  // guarded by postMutex_
    struct Timer {
        double due;
        std::uint64_t seq;
        Task task;
    };
    std::map<TimerId, Timer> timers_;  // loop thread only, like the ids below
    // The same timers in firing order (due time, then scheduling order), so
    // the next one is found at once however many wait: a page's touches can
    // leave thousands of long-press timers armed.
    std::set<std::tuple<double, std::uint64_t, TimerId>> byDue_;
    TimerId nextId_ = 1;
    std::uint64_t seq_ = 0;
    std::atomic<bool> quit_{false};
    void* source_ = nullptr;  // GSource attached to the default main context
};

// A timer object in the platform's style: scheduled on the main loop,
// repeating or not, stoppable.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats,
                                                 std::function<void(Timer&)> action);
    ~Timer();
    void invalidate();
    bool isValid() const { return valid_; }
    double interval() const { return interval_; }

private:
    Timer() = default;
    void arm();
    double interval_ = 0;
    bool repeats_ = false;
    bool valid_ = true;
    RunLoop::TimerId id_ = 0;
    std::function<void(Timer&)> action_;
};

}  // namespace foundation
