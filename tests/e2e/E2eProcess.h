#pragma once
// A temporary folder removed with everything in it, and a run of a program
// with its output in files (killed if the test leaves it running).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "E2eSupport.h"

extern char** environ;

namespace e2e {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrln-e2e-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::filesystem::path& outputStem) {
        stdout_ = outputStem.string() + ".out";
        stderr_ = outputStem.string() + ".err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, stdout_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, stderr_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // True once the program has ended (reaps it).
    bool exited() { return poll(); }
    bool running() const { return pid_ > 0 && !exited_; }
    void signal(int number) {
        if (running()) kill(pid_, number);
    }
    // The exit status, or nothing when it did not end in time.
    std::optional<int> wait(double seconds = kDeadlineSeconds) {
        if (!started()) return std::nullopt;
        waitFor([this] { return poll(); }, seconds);
        if (!exited_) return std::nullopt;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }
    std::string output() const { return readFile(stdout_) + readFile(stderr_); }

private:
    bool poll() {
        if (exited_) return true;
        if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return exited_;
    }
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
    std::string stdout_, stderr_;
};

// A test that runs the application binary: it needs a display, and it gets a
// temporary folder with a data directory path inside it.
class AppProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
            << "the end-to-end tests need a display: run them under xvfb-run -a";
        ASSERT_FALSE(temp_.path().empty());
        dataDir_ = temp_.path() / "data";
    }

    // The application binary on the site at `siteURL`, on this test's data
    // directory, logging to `logFile`, its output beside `outputName` in the
    // temporary folder; `extra` arguments last.
    std::unique_ptr<Child> launchApp(const std::string& siteURL,
                                     const std::filesystem::path& logFile,
                                     const std::string& outputName,
                                     const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments = {QRLN_BINARY,     "--site",          siteURL,
                                              "--data-dir",    dataDir_.string(), "--log",
                                              logFile.string()};
        if (std::find(extra.begin(), extra.end(), "--update-server") == extra.end())
            arguments.insert(arguments.end(), {"--update-server", kClosedUpdateServer});
        addOnlyLoggedURLs(arguments, extra);
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return spawn(arguments, outputName);
    }

    // `qrln demo` (the demo site with its own local servers) on this test's
    // data directory, logging to `logFile`; `extra` arguments last.
    std::unique_ptr<Child> launchDemo(const std::filesystem::path& logFile,
                                      const std::string& outputName,
                                      const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments = {QRLN_BINARY,       "demo",  "--data-dir",
                                              dataDir_.string(), "--log", logFile.string()};
        addOnlyLoggedURLs(arguments, extra);
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return spawn(arguments, outputName);
    }

    TempDir temp_;
    std::filesystem::path dataDir_;

private:
    // A test never starts the desktop's browser: addresses the app opens are
    // only logged, unless the test chooses --open-urls itself.
    static void addOnlyLoggedURLs(std::vector<std::string>& arguments,
                                  const std::vector<std::string>& extra) {
        bool chosen = std::any_of(extra.begin(), extra.end(), [](const std::string& argument) {
            return argument.rfind("--open-urls", 0) == 0;
        });
        if (!chosen) arguments.insert(arguments.end(), {"--open-urls", "log"});
    }

    std::unique_ptr<Child> spawn(const std::vector<std::string>& arguments,
                                 const std::string& outputName) {
        auto child = std::make_unique<Child>(arguments, temp_.path() / outputName);
        EXPECT_TRUE(child->started()) << "cannot start " << QRLN_BINARY;
        return child;
    }
};

}  // namespace e2e
