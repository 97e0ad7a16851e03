// The run loop and the global queue driven from several threads at once.
// These cases are built a second time under ThreadSanitizer (tsan_tests),
// which turns any unsynchronised access they provoke into a failure; here
// they check what the threads see: every task once, on the loop thread, in
// each poster's order, and no thread left waiting for good.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

using namespace foundation;
using testing_support::PlatformTest;

namespace {

// Every loop run and every wait below gives up after this long, so a broken
// case fails instead of hanging (slow sanitizer builds stay far below it).
constexpr auto kDeadline = std::chrono::seconds(30);

enum class Clock { Manual, Real };

std::string clockName(const testing::TestParamInfo<Clock>& info) {
    return info.param == Clock::Manual ? "ManualClock" : "RealClock";
}

// Drives the main loop on this thread until `until` holds; false when the
// deadline passes first. `until` runs on the loop thread.
bool drive(const std::function<bool()>& until) {
    auto& loop = RunLoop::main();
    if (!loop.isManualClock())
        return loop.run(std::chrono::duration<double>(kDeadline).count(), until);
    // The manual clock moves only when told: run what the other threads post,
    // letting them get on between turns.
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!until()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        loop.runPending();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Waits on this thread, without running the loop, until `done` holds.
bool waitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// What the posted tasks record. Shared, not on the test's stack: a task or a
// worker that outlives a failed case must still find it.
struct PostRecord {
    explicit PostRecord(int posters, int tasks)
        : next(static_cast<std::size_t>(posters), 0),
          runs(static_cast<std::size_t>(posters * tasks), 0) {}
    // Touched by posted tasks only, so by the loop thread alone.
    std::vector<int> next;  // per poster: the index its next task should carry
    std::vector<int> runs;  // per task: how often it ran
    int ran = 0, outOfOrder = 0, offLoop = 0;
    std::thread::id loopThread = std::this_thread::get_id();

    static RunLoop::Task task(std::shared_ptr<PostRecord> record, int poster, int index,
                              int tasksPerPoster) {
        return [record, poster, index, tasksPerPoster] {
            auto p = static_cast<std::size_t>(poster);
            if (index < record->next[p]) ++record->outOfOrder;
            record->next[p] = index + 1;
            if (std::this_thread::get_id() != record->loopThread) ++record->offLoop;
            ++record->runs[static_cast<std::size_t>(poster * tasksPerPoster + index)];
            ++record->ran;
        };
    }
};

}  // namespace

// Cases that hold on either clock: the manual one of the unit tests and the
// real one driven through GLib's main context.
class ThreadingTest : public PlatformTest, public testing::WithParamInterface<Clock> {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        if (GetParam() == Clock::Real) RunLoop::main().useRealClock();
    }
};

INSTANTIATE_TEST_SUITE_P(Clocks, ThreadingTest, testing::Values(Clock::Manual, Clock::Real),
                         clockName);

TEST_P(ThreadingTest, TasksPostedFromManyThreadsWhileTheLoopRunsRunOnceEachInPostingOrder) {
    constexpr int kPosters = 8, kTasks = 500;
    auto& loop = RunLoop::main();
    auto record = std::make_shared<PostRecord>(kPosters, kTasks);
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&loop, record, p] {
            for (int i = 0; i < kTasks; ++i) loop.post(PostRecord::task(record, p, i, kTasks));
        });
    bool finished = drive([&] { return record->ran == kPosters * kTasks; });
    for (auto& poster : posters) poster.join();

    EXPECT_TRUE(finished) << record->ran << " of " << kPosters * kTasks << " tasks ran";
    EXPECT_EQ(record->offLoop, 0);
    EXPECT_EQ(record->outOfOrder, 0);
    for (int runs : record->runs) ASSERT_EQ(runs, 1);
}

TEST_P(ThreadingTest, SyncOnMainFromGlobalQueueTasksRunsOnTheLoopAndReturnsItsResult) {
    constexpr int kTasks = 32, kCalls = 20;
    struct State {
        std::thread::id loopThread = std::this_thread::get_id();
        int total = 0, offLoop = 0, finished = 0;  // loop thread only
        std::atomic<int> lost{0};
    };
    auto state = std::make_shared<State>();
    for (int t = 0; t < kTasks; ++t)
        GlobalQueue::defaultPriority().async([state] {
            for (int i = 0; i < kCalls; ++i) {
                int seen = 0;
                syncOnMain([&] {
                    if (std::this_thread::get_id() != state->loopThread) ++state->offLoop;
                    seen = ++state->total;
                });
                // Written on the loop thread; syncOnMain has waited for it.
                if (seen == 0) ++state->lost;
            }
            // Told through the loop, which wakes it up to look.
            asyncOnMain([state] { ++state->finished; });
        });
    ASSERT_TRUE(drive([&] { return state->finished == kTasks; }))
        << state->finished << " of " << kTasks << " queue tasks finished";
    GlobalQueue::defaultPriority().waitIdle();

    EXPECT_EQ(state->total, kTasks * kCalls);
    EXPECT_EQ(state->offLoop, 0);
    EXPECT_EQ(state->lost, 0);
}

TEST_P(ThreadingTest, SyncOnMainOnTheLoopThreadRunsAtOnce) {
    bool ran = false;
    syncOnMain([&] { ran = true; });
    EXPECT_TRUE(ran);
}

class RunLoopThreadsTest : public PlatformTest {};

// The main thread may wait for the queue only in short turns, running its
// loop in between: a queue task may be waiting for the loop (syncOnMain).
TEST_F(RunLoopThreadsTest, WaitingForTheQueueInShortTurnsLetsItsTasksWaitForTheLoop) {
    constexpr int kTasks = 8;
    struct State {
        std::atomic<bool> release{false};
        int ran = 0;  // loop thread only
    };
    auto state = std::make_shared<State>();
    auto& queue = GlobalQueue::defaultPriority();
    queue.async([state] {
        while (!state->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_FALSE(queue.waitIdleFor(0.01));
    state->release = true;
    for (int t = 0; t < kTasks; ++t)
        queue.async([state] { syncOnMain([state] { ++state->ran; }); });
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!queue.waitIdleFor(0.001) && std::chrono::steady_clock::now() < deadline)
        RunLoop::main().runPending();
    EXPECT_TRUE(queue.waitIdleFor(0));
    EXPECT_EQ(state->ran, kTasks);
}

TEST_F(RunLoopThreadsTest, ClockSwitchesWhileThreadsPostRunEachTaskAtMostOnceAndKeepLaterPosts) {
    constexpr int kPosters = 4, kTasks = 2000;
    auto& loop = RunLoop::main();
    auto record = std::make_shared<PostRecord>(kPosters, kTasks);
    std::atomic<int> postersDone{0}, sawLoopThread{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&, record, p] {
            for (int i = 0; i < kTasks; ++i) {
                loop.post(PostRecord::task(record, p, i, kTasks));
                // Read while the main thread switches clocks.
                if (loop.isLoopThread()) ++sawLoopThread;
                (void)loop.isManualClock();
            }
            ++postersDone;
        });
    // A switch drops what is pending; between switches some of it runs.
    // Bounded: the posters never wait, so they finish on their own.
    for (int turn = 0; postersDone < kPosters; ++turn) {
        if (turn % 2)
            loop.useRealClock();
        else
            loop.useManualClock();
        loop.runPending();
    }
    for (auto& poster : posters) poster.join();

    EXPECT_EQ(sawLoopThread, 0);
    EXPECT_EQ(record->offLoop, 0);
    EXPECT_EQ(record->outOfOrder, 0);
    for (int runs : record->runs) ASSERT_LE(runs, 1);

    // After the last switch, posts from other threads are kept and run.
    loop.useManualClock();
    int markers = 0;
    std::vector<std::thread> late;
    for (int p = 0; p < kPosters; ++p) late.emplace_back([&] { loop.post([&] { ++markers; }); });
    for (auto& poster : late) poster.join();
    loop.runPending();
    EXPECT_EQ(markers, kPosters);
}

TEST_F(RunLoopThreadsTest, SyncOnMainReturnsWithALogLineWhenTheLoopDropsItsTask) {
    auto& loop = RunLoop::main();
    struct State {
        std::atomic<bool> ran{false}, returned{false};
    };
    auto state = std::make_shared<State>();
    GlobalQueue::defaultPriority().async([state] {
        syncOnMain([state] { state->ran = true; });
        state->returned = true;
    });
    // This thread never runs what is posted here, it only drops it by
    // switching the clock: the waiting queue task must come back by itself.
    bool returned = waitFor([&] {
        loop.useManualClock();
        return state->returned.load();
    });
    ASSERT_TRUE(returned) << "a queue task still waits for a task the loop dropped";
    GlobalQueue::defaultPriority().waitIdle();

    EXPECT_FALSE(state->ran);
    int logged = 0;
    for (const auto& line : Log::lines())
        if (line.find("syncOnMain") != std::string::npos) ++logged;
    EXPECT_EQ(logged, 1);  // one dropped task, one line
}

TEST_F(RunLoopThreadsTest, TimersCancelledThroughPostsFromOtherThreadsNeverFire) {
    constexpr int kTimers = 200, kCancellers = 4;
    auto& loop = RunLoop::main();
    std::vector<int> fired;
    std::vector<RunLoop::TimerId> ids;
    for (int i = 0; i < kTimers; ++i)
        ids.push_back(loop.schedule(1 + i * 0.01, [&fired, i] { fired.push_back(i); }));
    // Other threads ask for the odd ones to go; scheduling and cancelling
    // stay on the loop thread.
    int cancelled = 0;
    std::vector<std::thread> cancellers;
    for (int c = 0; c < kCancellers; ++c)
        cancellers.emplace_back([&, c] {
            for (int i = 2 * c + 1; i < kTimers; i += 2 * kCancellers) {
                RunLoop::TimerId id = ids[static_cast<std::size_t>(i)];
                loop.post([&loop, &cancelled, id] {
                    loop.cancel(id);
                    ++cancelled;
                });
            }
        });
    bool allCancelled = drive([&] { return cancelled == kTimers / 2; });
    for (auto& canceller : cancellers) canceller.join();
    ASSERT_TRUE(allCancelled) << cancelled << " of " << kTimers / 2 << " cancellations arrived";

    loop.advance(2 + kTimers * 0.01);
    std::vector<int> expected;
    for (int i = 0; i < kTimers; i += 2) expected.push_back(i);
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(RunLoopThreadsTest,
       RepeatingTimerInvalidatedThroughAPostFromAnotherThreadStopsOnTheRealClock) {
    auto& loop = RunLoop::main();
    loop.useRealClock();
    struct State {
        int fires = 0, firesAtInvalidation = -1;  // loop thread only
        bool settled = false;                     // loop thread only
        std::atomic<bool> firedThrice{false};
        std::shared_ptr<Timer> timer;
    };
    auto state = std::make_shared<State>();
    state->timer = Timer::scheduledTimer(0.001, true, [state](Timer&) {
        if (++state->fires == 3) state->firedThrice = true;
    });
    std::thread stopper([&loop, state] {
        if (!waitFor([&] { return state->firedThrice.load(); })) return;
        loop.post([&loop, state] {
            state->timer->invalidate();
            state->firesAtInvalidation = state->fires;
            // Long enough for the dead timer to have come due many times.
            loop.schedule(0.05, [state] { state->settled = true; });
        });
    });
    bool settled = drive([&] { return state->settled; });
    stopper.join();
    ASSERT_TRUE(settled) << "the timer fired " << state->fires << " times and was never stopped";

    EXPECT_EQ(state->fires, state->firesAtInvalidation);
    EXPECT_FALSE(state->timer->isValid());
    EXPECT_EQ(loop.pendingTimers(), 0u);
}
