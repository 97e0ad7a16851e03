#pragma once
// Dispatch queues: the main queue (the main run loop) and the default-priority
// global queue (a small thread pool). A background task that needs the main
// thread posts to it and waits with syncOnMain; the main thread never waits
// for the pool.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace foundation {

class GlobalQueue {
public:
    static GlobalQueue& defaultPriority();
    void async(std::function<void()> task);
    // Waits until every task queued so far has finished (tests, shutdown).
    void waitIdle();
    // The same for at most `seconds`; true when they have finished. The main
    // thread waits in short turns and runs its loop in between, since a task
    // may be waiting for it (syncOnMain).
    bool waitIdleFor(double seconds);

private:
    GlobalQueue();
    void worker();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    std::size_t busy_ = 0;
    std::vector<std::thread> threads_;
};

// Run `task` on the main loop soon (thread-safe).
void asyncOnMain(std::function<void()> task);
// Run `task` on the main loop and wait for it; runs it directly when already
// on the main loop's thread. Returns unrun, with a log line, when the loop
// drops pending tasks (a clock switch) before getting to it.
void syncOnMain(std::function<void()> task);

}  // namespace foundation
