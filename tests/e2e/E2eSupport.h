#pragma once
// Small helpers the end-to-end tests share: waiting on a condition with a
// deadline, and reading a whole file.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace e2e {

constexpr double kDeadlineSeconds = 60;  // for any one wait

// An update server on a closed port: the app's update check fails at once
// instead of going out to the compiled-in host, so a run stays on this
// machine.
inline const char* const kClosedUpdateServer = "http://127.0.0.1:9";

// Polls the condition until it holds or the deadline passes; a broken test
// then fails instead of hanging.
inline bool waitFor(const std::function<bool()>& condition, double seconds = kDeadlineSeconds) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (Clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// The file's bytes, or nothing when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace e2e
