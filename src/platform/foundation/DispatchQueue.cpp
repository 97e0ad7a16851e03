#include "platform/foundation/DispatchQueue.h"

#include <chrono>
#include <future>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace foundation {

GlobalQueue& GlobalQueue::defaultPriority() {
    static GlobalQueue* queue = new GlobalQueue();  // threads live for the process
    return *queue;
}

GlobalQueue::GlobalQueue() {
    unsigned n = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < n; ++i) {
        threads_.emplace_back([this] { worker(); });
        threads_.back().detach();
    }
}

void GlobalQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void GlobalQueue::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && busy_ == 0; });
}

bool GlobalQueue::waitIdleFor(double seconds) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return tasks_.empty() && busy_ == 0; });
}

void GlobalQueue::worker() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !tasks_.empty(); });
            task = std::move(tasks_.front());
            tasks_.pop_front();
            ++busy_;
        }
        task();
        {
            std::lock_guard lock(mutex_);
            --busy_;
            if (tasks_.empty() && busy_ == 0) idle_.notify_all();
        }
    }
}

void asyncOnMain(std::function<void()> task) {
    RunLoop::main().post(std::move(task));
}

void syncOnMain(std::function<void()> task) {
    if (RunLoop::main().isLoopThread()) {
        task();
        return;
    }
    // The posted task is the promise's only owner: when the loop drops it unrun (a
    // clock switch clears what is pending), the promise goes with it and the
    // wait below ends instead of blocking this thread for good.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    bool ran = false;
    RunLoop::main().post([&task, &ran, done = std::move(done)] {
        task();
        ran = true;
        done->set_value();
    });
    finished.wait();
    if (!ran) Log::write("syncOnMain: the main loop dropped the task before running it");
}

}  // namespace foundation
