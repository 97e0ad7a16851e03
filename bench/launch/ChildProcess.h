#pragma once
// One program under measurement: started with its standard output and error
// on one pipe that we read line by line, in a process group of its own, and
// stopped with everything it started. Every wait has a deadline.
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace launch {

using Clock = std::chrono::steady_clock;

class ChildProcess {
public:
    // Reports the reason in error and gives nothing when the program cannot
    // be started. A program that cannot be executed is started and exits 127.
    static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments,
                                               std::string& error);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    enum class Wait { Matched, Exited, TimedOut };
    // Reads output until a line satisfies match, the program exits or the
    // deadline passes.
    Wait waitForLine(const std::function<bool(const std::string&)>& match,
                     Clock::time_point deadline);
    // Reads and drops output until the deadline, so the program never
    // blocks on a full pipe. False when it exited before then.
    bool keepRunningUntil(Clock::time_point deadline);

    // Asks the program to quit (SIGTERM), and after grace kills whatever of
    // its tree is left; returns once the whole tree is gone.
    void stop(std::chrono::milliseconds grace);

    // How it ended ("exited with status 1", "killed by signal 9"), once it has.
    const std::string& exitDescription() const { return exitDescription_; }
    // The last lines of output, for failure reports.
    std::string recentOutput() const;

    // Kills the running programs' process groups from a signal handler.
    static void killAllFromSignalHandler();

private:
    ChildProcess(pid_t pid, int outputFd);
    // Waits at most timeout for output and appends the complete lines read.
    void readOnce(std::chrono::milliseconds timeout, std::vector<std::string>& lines);
    bool checkExited();
    // Reaps pid when it is ours and has ended; true once it is gone.
    static bool isGone(pid_t pid);

    pid_t pid_;
    int outputFd_;
    bool exited_ = false;
    std::string exitDescription_;
    std::string partialLine_;
    std::deque<std::string> recent_;
};

}  // namespace launch
