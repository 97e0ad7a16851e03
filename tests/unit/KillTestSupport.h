#pragma once
// Crash-safety tests: a forked child works until it is killed with SIGKILL
// at a chosen moment, and the test then reads what the child left on disk.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

namespace testing_support {

// Forks a child that runs `work` (which never returns) and kills it `delay`
// after the child has called `reportProgress` for the first time. Counting
// the delay from the child's first finished write, not from the fork, keeps
// the kill among the writes on a loaded machine where the child starts late.
// Checks that the child ended by that kill and by nothing else.
inline void killWhileWorking(
    const std::function<void(const std::function<void()>& reportProgress)>& work,
    std::chrono::milliseconds delay) {
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(progress[0]);
        bool reported = false;
        work([&] {
            if (reported) return;
            reported = true;
            const char byte = 1;
            if (write(progress[1], &byte, 1) != 1) _exit(3);
        });
        _exit(0);  // not reached: the child works until it is killed
    }
    close(progress[1]);
    pollfd ready{progress[0], POLLIN, 0};
    const int polled = poll(&ready, 1, 60'000);
    close(progress[0]);
    if (polled != 1) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        FAIL() << "the child reported no finished write within a minute";
    }
    std::this_thread::sleep_for(delay);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// The JSON file the killed child left, whole: a missing or torn file fails
// the test.
inline void readWholeJson(const std::string& path, nlohmann::json& stored) {
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "no defaults file after the kill";
    std::stringstream text;
    text << file.rdbuf();
    ASSERT_NO_THROW(stored = nlohmann::json::parse(text.str()))
        << "torn: " << text.str().size() << " bytes";
}

}  // namespace testing_support
