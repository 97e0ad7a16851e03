#include "launch/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <thread>

#include "launch/ProcessTree.h"

namespace launch {

namespace {

constexpr std::size_t kRecentLines = 30;
constexpr auto kPollSlice = std::chrono::milliseconds(20);

// The process groups still running, for the signal handler: fixed slots of
// atomics, the only kind of state a handler may read.
std::array<std::atomic<pid_t>, 16> runningGroups{};

void rememberGroup(pid_t group) {
    for (auto& slot : runningGroups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group)) return;
    }
}

void forgetGroup(pid_t group) {
    for (auto& slot : runningGroups) {
        pid_t expected = group;
        if (slot.compare_exchange_strong(expected, 0)) return;
    }
}

std::chrono::milliseconds until(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return std::clamp(left, std::chrono::milliseconds(0), kPollSlice);
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with wait status " + std::to_string(status);
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& arguments,
                                                  std::string& error) {
    if (arguments.empty()) {
        error = "no program given";
        return nullptr;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    // Built before fork: the child may only make async-signal-safe calls,
    // since the driver has other threads (the page server).
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t driver = getpid();

    pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return nullptr;
    }
    if (pid == 0) {
        setpgid(0, 0);
        // Dies with the driver, however the driver ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != driver) _exit(127);
        int input = open("/dev/null", O_RDONLY);
        if (input >= 0) dup2(input, STDIN_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close_range(3, ~0U, 0);
        execve(argv[0], argv.data(), environ);
        static const char message[] = "cannot execute the program\n";
        [[maybe_unused]] auto written = write(STDERR_FILENO, message, sizeof message - 1);
        _exit(127);
    }
    // Also here, so that the group exists before anything signals it.
    setpgid(pid, pid);
    close(fds[1]);
    rememberGroup(pid);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, fds[0]));
}

ChildProcess::ChildProcess(pid_t pid, int outputFd) : pid_(pid), outputFd_(outputFd) {}

ChildProcess::~ChildProcess() {
    stop(std::chrono::seconds(2));
}

void ChildProcess::killAllFromSignalHandler() {
    for (auto& slot : runningGroups) {
        pid_t group = slot.load();
        if (group > 0) ::kill(-group, SIGKILL);
    }
}

void ChildProcess::readOnce(std::chrono::milliseconds timeout, std::vector<std::string>& lines) {
    if (outputFd_ < 0) {
        // Output is closed; the program may still run, so wait all the same.
        std::this_thread::sleep_for(timeout);
        return;
    }
    const std::size_t known = lines.size();
    pollfd entry{outputFd_, POLLIN, 0};
    int ready = poll(&entry, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return;
    char buffer[16384];
    ssize_t count = read(outputFd_, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (count <= 0) {
        close(outputFd_);
        outputFd_ = -1;
        if (!partialLine_.empty()) lines.push_back(std::move(partialLine_));
        partialLine_.clear();
    } else {
        partialLine_.append(buffer, static_cast<std::size_t>(count));
        std::size_t start = 0;
        for (auto end = partialLine_.find('\n'); end != std::string::npos;
             end = partialLine_.find('\n', start)) {
            lines.push_back(partialLine_.substr(start, end - start));
            start = end + 1;
        }
        partialLine_.erase(0, start);
    }
    for (auto line = lines.begin() + static_cast<std::ptrdiff_t>(known); line != lines.end();
         ++line) {
        recent_.push_back(*line);
        if (recent_.size() > kRecentLines) recent_.pop_front();
    }
}

bool ChildProcess::checkExited() {
    if (exited_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        exitDescription_ = describeStatus(status);
    }
    return exited_;
}

ChildProcess::Wait ChildProcess::waitForLine(const std::function<bool(const std::string&)>& match,
                                             Clock::time_point deadline) {
    while (true) {
        // Output written just before an exit is still read and matched.
        bool exitedBefore = checkExited();
        std::vector<std::string> lines;
        readOnce(exitedBefore ? std::chrono::milliseconds(0) : until(deadline), lines);
        if (std::any_of(lines.begin(), lines.end(), match)) return Wait::Matched;
        if (exitedBefore && lines.empty()) return Wait::Exited;
        if (!exitedBefore && Clock::now() >= deadline) return Wait::TimedOut;
    }
}

bool ChildProcess::keepRunningUntil(Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        if (checkExited()) return false;
        std::vector<std::string> dropped;
        readOnce(until(deadline), dropped);
    }
    return !checkExited();
}

bool ChildProcess::isGone(pid_t pid) {
    // Orphans of the program come to the driver, a subreaper, and are
    // reaped here. A process whose main thread has ended shows as a zombie
    // while its other threads still run, so for our own children only the
    // wait tells; for the others, a zombie is as good as gone.
    int status = 0;
    pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid) return true;
    if (waited == 0) return false;
    return !isRunning(pid);
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return;
    // Taken before the program goes: its children lose their parent link then.
    auto treeList = descendantsOf(pid_);
    std::set<pid_t> tree(treeList.begin(), treeList.end());
    if (!checkExited()) ::kill(pid_, SIGTERM);
    keepRunningUntil(Clock::now() + grace);
    if (!checkExited()) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        if (waitpid(pid_, &status, 0) == pid_) {
            exited_ = true;
            exitDescription_ = describeStatus(status);
        }
    }

    // WebKit's processes leave by themselves once their parent is gone;
    // whatever is still there after the grace is killed.
    auto remaining = [&] {
        for (pid_t member : membersOfGroup(pid_)) tree.insert(member);
        std::erase_if(tree, [](pid_t pid) { return isGone(pid); });
        return !tree.empty();
    };
    std::vector<std::string> dropped;
    for (auto deadline = Clock::now() + grace; remaining() && Clock::now() < deadline;)
        readOnce(until(deadline), dropped);
    if (remaining()) {
        ::kill(-pid_, SIGKILL);
        for (pid_t pid : tree) ::kill(pid, SIGKILL);
        for (auto deadline = Clock::now() + grace; remaining() && Clock::now() < deadline;)
            std::this_thread::sleep_for(kPollSlice);
    }
    forgetGroup(pid_);
    if (outputFd_ >= 0) close(outputFd_);
    outputFd_ = -1;
    pid_ = 0;
}

std::string ChildProcess::recentOutput() const {
    if (recent_.empty()) return "  (no output)\n";
    std::string text;
    for (const auto& line : recent_) text += "  | " + line + "\n";
    return text;
}

}  // namespace launch
