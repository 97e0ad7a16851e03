#pragma once
// Crash-safety tests: a forked child works until it is killed with SIGKILL
// at a chosen moment, and the test then reads what the child left on disk.
#include <gtest/gtest.h>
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

// Forks a child that runs `work` (which never returns), kills it after
// `delay` and checks that it ended by that kill and by nothing else.
inline void killWhileWorking(const std::function<void()>& work, std::chrono::milliseconds delay) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        _exit(0);  // not reached: the child works until it is killed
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
