#include "platform/foundation/RunLoop.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/ThreadCheck.h"

namespace foundation {

// GSource that hands GLib's default context our posted tasks and timers.
struct RunLoopSource {
    GSource base;
    RunLoop* loop;

    static gboolean prepare(GSource* source, gint* timeout) {
        auto* loop = reinterpret_cast<RunLoopSource*>(source)->loop;
        double due = loop->nextDueIn();
        if (due <= 0) {
            *timeout = 0;
            return TRUE;
        }
        *timeout = std::isinf(due) ? -1 : static_cast<gint>(std::ceil(due * 1000.0));
        return FALSE;
    }
    static gboolean check(GSource* source) {
        return reinterpret_cast<RunLoopSource*>(source)->loop->nextDueIn() <= 0;
    }
    static gboolean dispatch(GSource* source, GSourceFunc, gpointer) {
        reinterpret_cast<RunLoopSource*>(source)->loop->dispatchDue();
        return G_SOURCE_CONTINUE;
    }
};

static GSourceFuncs kRunLoopSourceFuncs = {RunLoopSource::prepare,
                                           RunLoopSource::check,
                                           RunLoopSource::dispatch,
                                           nullptr,
                                           nullptr,
                                           nullptr};

RunLoop::RunLoop() : loopThread_(std::this_thread::get_id()) {
    auto* source = g_source_new(&kRunLoopSourceFuncs, sizeof(RunLoopSource));
    reinterpret_cast<RunLoopSource*>(source)->loop = this;
    g_source_attach(source, nullptr);
    source_ = source;
}

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop();  // lives for the process
    return *loop;
}

void RunLoop::useManualClock() {
    // Destroyed after the lock is let go: what a dropped task holds may post
    // (and so take the lock) as it goes.
    std::vector<Task> dropped;
    std::map<TimerId, Timer> droppedTimers;
    byDue_.clear();
    {
        std::lock_guard lock(postMutex_);
        manual_ = true;
        manualNow_ = 0;
        dropped.swap(posted_);
        droppedTimers.swap(timers_);
        loopThread_ = std::this_thread::get_id();
    }
}

void RunLoop::useRealClock() {
    std::lock_guard lock(postMutex_);
    manual_ = false;
    loopThread_ = std::this_thread::get_id();
}

double RunLoop::now() const {
    if (manual_) return manualNow_;
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

void RunLoop::post(Task task) {
    bool wake;
    {
        // Read under the lock that switches the clock, so the wake-up goes
        // with the clock the task was queued for.
        std::lock_guard lock(postMutex_);
        posted_.push_back(std::move(task));
        wake = !manual_;
    }
    if (wake) g_main_context_wakeup(nullptr);
}

RunLoop::TimerId RunLoop::schedule(double delaySeconds, Task task) {
    assertMainThread("RunLoop::schedule");
    TimerId id = nextId_++;
    Timer timer{now() + std::max(0.0, delaySeconds), seq_++, std::move(task)};
    byDue_.emplace(timer.due, timer.seq, id);
    timers_[id] = std::move(timer);
    if (!manual_) g_main_context_wakeup(nullptr);
    return id;
}

void RunLoop::cancel(TimerId id) {
    assertMainThread("RunLoop::cancel");
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    byDue_.erase({it->second.due, it->second.seq, id});
    timers_.erase(it);
}

bool RunLoop::isScheduled(TimerId id) const {
    return timers_.count(id) != 0;
}

bool RunLoop::isLoopThread() const {
    return std::this_thread::get_id() == loopThread_.load();
}

std::size_t RunLoop::pendingTimers() const {
    return timers_.size();
}

double RunLoop::nextDueIn() const {
    {
        std::lock_guard lock(postMutex_);
        if (!posted_.empty()) return 0;
    }
    if (byDue_.empty()) return std::numeric_limits<double>::infinity();
    return std::get<0>(*byDue_.begin()) - now();
}

bool RunLoop::dispatchDue() {
    bool ran = false;
    std::vector<Task> tasks;
    {
        std::lock_guard lock(postMutex_);
        tasks.swap(posted_);
    }
    for (auto& task : tasks) {
        task();
        ran = true;
    }
    // Timers due now, earliest first; a timer scheduled while these run waits
    // for the next turn even with zero delay.
    double current = now();
    std::vector<TimerId> due;
    for (auto& [when, seq, id] : byDue_) {
        if (when > current) break;
        due.push_back(id);
    }
    for (TimerId id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;  // cancelled by an earlier task
        Task task = std::move(it->second.task);
        byDue_.erase({it->second.due, it->second.seq, id});
        timers_.erase(it);
        task();
        ran = true;
    }
    return ran;
}

void RunLoop::runPending() {
    // Posted tasks may post more; keep going while work is due now, bounded so
    // that a task that reposts itself forever cannot hang a test.
    for (int i = 0; i < 10000 && nextDueIn() <= 0; ++i) dispatchDue();
}

void RunLoop::advance(double seconds) {
    double end = manualNow_ + std::max(0.0, seconds);
    runPending();
    for (;;) {
        if (byDue_.empty()) break;
        double next = std::get<0>(*byDue_.begin());
        if (next > end) break;
        manualNow_ = std::max(manualNow_, next);
        runPending();
    }
    manualNow_ = end;
    runPending();
}

bool RunLoop::run(double timeoutSeconds, std::function<bool()> until) {
    quit_ = false;
    double deadline =
        timeoutSeconds < 0 ? std::numeric_limits<double>::infinity() : now() + timeoutSeconds;
    if (manual_) {
        while (!quit_ && !(until && until())) {
            if (now() >= deadline) return false;
            double step = std::min(0.01, deadline - now());
            advance(step);
        }
        return true;
    }
    // Wakes the blocking iteration at the deadline.
    guint guard = 0;
    bool guardFired = false;
    if (!std::isinf(deadline))
        guard = g_timeout_add(
            static_cast<guint>(std::max(1.0, timeoutSeconds * 1000.0)),
            [](gpointer fired) -> gboolean {
                *static_cast<bool*>(fired) = true;
                return G_SOURCE_REMOVE;
            },
            &guardFired);
    bool stopped = false;
    while (true) {
        if (quit_ || (until && until())) {
            stopped = true;
            break;
        }
        if (now() >= deadline) break;
        g_main_context_iteration(nullptr, TRUE);
    }
    if (guard && !guardFired) g_source_remove(guard);
    return stopped;
}

void RunLoop::quit() {
    quit_ = true;
    g_main_context_wakeup(nullptr);
}

// --- Timer ---------------------------------------------------------------

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats,
                                             std::function<void(Timer&)> action) {
    auto timer = std::shared_ptr<Timer>(new Timer());
    timer->interval_ = interval;
    timer->repeats_ = repeats;
    timer->action_ = std::move(action);
    timer->arm();
    return timer;
}

void Timer::arm() {
    // The run loop keeps the timer alive while it is scheduled.
    auto self = shared_from_this();
    id_ = RunLoop::main().schedule(interval_, [self] {
        self->id_ = 0;
        if (!self->valid_) return;
        if (self->repeats_)
            self->arm();
        else
            self->valid_ = false;
        // A copy: the action may invalidate the timer, which drops action_.
        auto action = self->action_;
        if (action) action(*self);
    });
}

Timer::~Timer() = default;

void Timer::invalidate() {
    valid_ = false;
    if (id_) RunLoop::main().cancel(id_);
    id_ = 0;
    action_ = nullptr;
}

}  // namespace foundation
