// The running application's control socket end to end: the real binary
// under Xvfb, real clients on its socket and the real `qrln push` and
// `qrln open-url`. Clients that hang, idle by the thousand, stream without a
// line break or send a hostile payload cost the window nothing: real
// requests still get through, and the log keeps only a short piece of what
// was refused. Long payloads come in on standard input, and a file that is
// not a socket is never deleted to make room for one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../common/Sockets.h"
#include "E2eSupport.h"
#include "ReportingSite.h"

namespace {

namespace fs = std::filesystem;
using e2e::readFile;
using e2e::waitFor;

// The usual limit on open files for a desktop session.
constexpr rlim_t kUsualOpenFiles = 1024;
// The longest log line a refused request may leave (a short piece of it and
// the words around that).
constexpr std::size_t kLongestLogLine = 1000;

std::vector<std::string> readLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t countContaining(const std::vector<std::string>& lines, const std::string& part) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

std::size_t longest(const std::vector<std::string>& lines) {
    std::size_t most = 0;
    for (const auto& line : lines) most = std::max(most, line.size());
    return most;
}

// A program run: standard input from a file (or nothing), output in files,
// at most the usual number of open files; killed if a test leaves it.
class Program {
public:
    Program(const std::vector<std::string>& arguments, const fs::path& stem,
            const fs::path& input = {}) {
        out_ = stem.string() + ".out";
        err_ = stem.string() + ".err";
        std::string in = input.empty() ? "/dev/null" : input.string();
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            rlimit files{kUsualOpenFiles, kUsualOpenFiles};
            ::setrlimit(RLIMIT_NOFILE, &files);
            int fdIn = ::open(in.c_str(), O_RDONLY);
            int fdOut = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int fdErr = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fdIn < 0 || fdOut < 0 || fdErr < 0) ::_exit(126);
            ::dup2(fdIn, 0);
            ::dup2(fdOut, 1);
            ::dup2(fdErr, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Program() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() { return pid_ > 0 && !poll(); }
    void signal(int number) {
        if (running()) ::kill(pid_, number);
    }
    // The exit status, or nothing when it did not end in time.
    std::optional<int> wait(double seconds = e2e::kDeadlineSeconds) {
        if (!started()) return std::nullopt;
        waitFor([this] { return poll(); }, seconds);
        if (!exited_) return std::nullopt;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }
    std::string output() const { return readFile(out_) + readFile(err_); }
    std::string standardOutput() const { return readFile(out_); }
    std::vector<std::string> errorLines() const { return readLines(err_); }

private:
    bool poll() {
        if (exited_) return true;
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return exited_;
    }
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
    std::string out_, err_;
};

// A client on the socket that does exactly what it is told. Sending and
// connecting give up after a while, so a server that stopped taking clients
// fails the test instead of hanging it.
class RawClient {
public:
    explicit RawClient(const fs::path& path) {
        fd_ = test_sockets::connectUnix(path.string(), connected_, 1);
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    std::size_t send(const std::string& data) { return test_sockets::sendAll(fd_, data); }
    // The answer line, or what came before the deadline.
    std::string answer(double seconds = e2e::kDeadlineSeconds) {
        std::string got;
        char buffer[4096];
        waitFor(
            [&] {
                pollfd ready{fd_, POLLIN, 0};
                if (::poll(&ready, 1, 50) <= 0) return false;
                ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
                if (n <= 0) return true;
                got.append(buffer, static_cast<std::size_t>(n));
                return got.find('\n') != std::string::npos;
            },
            seconds);
        return got;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class ControlSocketEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
            << "the end-to-end tests need a display: run them under xvfb-run -a";
        std::string pattern = (fs::temp_directory_path() / "qrln-control-e2e-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        temp_ = pattern;
        dataDir_ = temp_ / "data";
        fs::create_directories(dataDir_);
    }
    void TearDown() override {
        app_.reset();
        std::error_code ec;
        fs::remove_all(temp_, ec);
    }

    // Starts the application and waits for its start page and, unless told
    // otherwise, its control socket.
    void startApp(bool waitForSocket = true) {
        app_ = std::make_unique<Program>(
            std::vector<std::string>{QRLN_BINARY, "--site", site_.url("/"), "--data-dir",
                                     dataDir_.string(), "--log", logFile().string(), "--quit-after",
                                     "180", "--update-server", e2e::kClosedUpdateServer},
            temp_ / "app");
        ASSERT_TRUE(app_->started());
        ASSERT_TRUE(waitFor([&] { return site_.reported("start"); })) << app_->output();
        if (waitForSocket) {
            ASSERT_TRUE(waitFor([&] { return fs::is_socket(socketFile()); })) << app_->output();
        }
    }

    // Runs `qrln ARGUMENTS --data-dir DIR`; the exit status (-1: it hung).
    int runTool(std::vector<std::string> arguments, std::string* output = nullptr,
                const fs::path& input = {}) {
        arguments.insert(arguments.begin(), QRLN_BINARY);
        arguments.insert(arguments.end(), {"--data-dir", dataDir_.string()});
        Program tool(arguments, temp_ / ("tool" + std::to_string(++tools_)), input);
        auto status = tool.wait(40);
        if (output) *output = tool.output();
        return status.value_or(-1);
    }

    // A push of the /pushed page reaches the application and loads it.
    void expectPushGetsThrough() {
        std::string output;
        std::string payload = R"({"url":")" + site_.url("/pushed") + R"(","title":"T"})";
        EXPECT_EQ(runTool({"push", payload}, &output), 0) << output;
        EXPECT_TRUE(waitFor([&] { return site_.reported("pushed"); })) << app_->output();
    }

    // Asks the application to quit; it must end normally.
    void quitApp() {
        app_->signal(SIGTERM);
        auto status = app_->wait();
        ASSERT_TRUE(status.has_value()) << "the app did not quit";
        EXPECT_EQ(*status, 0) << app_->output();
    }

    fs::path logFile() const { return temp_ / "app.log"; }
    fs::path socketFile() const { return dataDir_ / "qrln.sock"; }

    fs::path temp_;
    fs::path dataDir_;
    e2e::ReportingSite site_{{{"/", "start", ""}, {"/pushed", "pushed", ""}}};
    std::unique_ptr<Program> app_;
    int tools_ = 0;
};

// The answer to an unknown request used to repeat it, written in a blocking
// call on the main thread: a client that sent 900 KB and read nothing froze
// the window.
TEST_F(ControlSocketEndToEnd, AClientThatReadsNothingFreezesNothing) {
    startApp();
    RawClient hung(socketFile());
    ASSERT_TRUE(hung.connected());
    const std::size_t size = 900 * 1024;
    ASSERT_EQ(hung.send(std::string(size, 'x') + "\n"), size + 1);

    expectPushGetsThrough();
    quitApp();
    auto lines = readLines(logFile());
    EXPECT_EQ(countContaining(lines, "control: unknown request: xxx"), 1u);
    EXPECT_EQ(countContaining(lines, "… (" + std::to_string(size) + " bytes)"), 1u);
    EXPECT_LT(longest(lines), kLongestLogLine);
    EXPECT_LT(longest(app_->errorLines()), kLongestLogLine);
}

// With the usual 1,024 open files, a thousand clients that connect and say
// nothing used to take every descriptor; the loop then spun on failed
// accepts and real requests waited for ever.
TEST_F(ControlSocketEndToEnd, AThousandIdleClientsLockNobodyOut) {
    startApp();
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(std::make_unique<RawClient>(socketFile()));
        // A full queue: the application stopped taking clients.
        if (!idle.back()->connected()) break;
    }

    expectPushGetsThrough();
    std::string output;
    EXPECT_EQ(runTool({"open-url", "qrlnpay://result"}, &output), 0) << output;
    EXPECT_NE(output.find("handled"), std::string::npos) << output;
    idle.clear();
    quitApp();
    auto lines = readLines(logFile());
    EXPECT_LE(countContaining(lines, "control: cannot accept"), 1u);
    EXPECT_EQ(countContaining(lines, "turning further clients away"), 1u);
}

// The request limit was checked only once a whole line had come: a client
// that never sent a line break drove the application's memory to gigabytes.
TEST_F(ControlSocketEndToEnd, AStreamWithoutALineBreakIsCutOffAtOneMegabyte) {
    startApp();
    RawClient streaming(socketFile());
    ASSERT_TRUE(streaming.connected());
    const std::string chunk(64 * 1024, 'x');
    const std::size_t giveUpAfter = 256u << 20;
    std::size_t sent = 0;
    while (sent < giveUpAfter) {
        std::size_t n = streaming.send(chunk);
        sent += n;
        if (n < chunk.size()) break;
    }
    EXPECT_LT(sent, (1u << 20) + (4u << 20)) << "the application kept reading";
    EXPECT_EQ(streaming.answer(), "error: request too long\n");

    expectPushGetsThrough();
    quitApp();
    auto lines = readLines(logFile());
    EXPECT_EQ(countContaining(lines,
                              "control: a request passed 1048576 bytes without a line "
                              "break; client dropped"),
              1u);
}

// A push payload nested 60,000 levels deep used to reach the push client,
// whose recursive walk ran off the stack.
TEST_F(ControlSocketEndToEnd, ADeepPushPayloadGetsAClearAnswer) {
    startApp();
    std::string deep;
    for (int i = 0; i < 60000; ++i) deep += "{\"a\":";
    deep += "1" + std::string(60000, '}');
    RawClient client(socketFile());
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.send("push " + deep + "\n"), deep.size() + 6);
    EXPECT_EQ(client.answer(), "error: the payload is nested deeper than 64 levels\n");

    expectPushGetsThrough();
    quitApp();
    auto lines = readLines(logFile());
    EXPECT_EQ(countContaining(lines,
                              "control: push payload refused, nested deeper than 64 "
                              "levels: {\"a\":{\"a\":"),
              1u);
    EXPECT_EQ(countContaining(lines, "… (" + std::to_string(deep.size()) + " bytes)"), 1u);
    EXPECT_LT(longest(lines), kLongestLogLine);
    EXPECT_LT(longest(app_->errorLines()), kLongestLogLine);
}

// Payloads longer than one command-line argument may be (128 KiB on Linux)
// come in on standard input.
TEST_F(ControlSocketEndToEnd, PushAndOpenURLReadStandardInputForDash) {
    startApp();
    fs::path payload = temp_ / "payload.json";
    std::ofstream(payload) << R"({"url":")" << site_.url("/pushed") << R"(","title":"T","note":")"
                           << std::string(300 * 1024, 'n') << "\"}\n";
    std::string output;
    EXPECT_EQ(runTool({"push", "-"}, &output, payload), 0) << output;
    EXPECT_TRUE(waitFor([&] { return site_.reported("pushed"); })) << app_->output();

    fs::path url = temp_ / "url.txt";
    std::ofstream(url) << "qrlnpay://result?status=9000\n";
    EXPECT_EQ(runTool({"open-url", "-"}, &output, url), 0) << output;
    EXPECT_NE(output.find("handled"), std::string::npos) << output;

    // Past the request limit: refused before anything is sent.
    fs::path huge = temp_ / "huge.json";
    std::ofstream(huge) << "{\"a\":\"" << std::string(2u << 20, 'h') << "\"}";
    EXPECT_EQ(runTool({"push", "-"}, &output, huge), 1);
    EXPECT_NE(output.find("standard input holds more than"), std::string::npos) << output;
    EXPECT_EQ(runTool({"push", "-"}, &output), 1);
    EXPECT_NE(output.find("nothing on standard input"), std::string::npos) << output;
    quitApp();
}

// The socket's name taken by a regular file: the file is someone's, not a
// socket left over, and must not be deleted; the application runs without
// its control socket.
TEST_F(ControlSocketEndToEnd, ARegularFileInTheSocketsPlaceIsKept) {
    std::ofstream(socketFile()) << "keep me\n";
    startApp(/*waitForSocket=*/false);
    auto said = [&] {
        return countContaining(readLines(logFile()),
                               "control: " + socketFile().string() +
                                   " is a regular file, not a socket; it is left as it is") == 1;
    };
    EXPECT_TRUE(waitFor(said)) << app_->output();
    EXPECT_EQ(readFile(socketFile()), "keep me\n");

    std::string output;
    EXPECT_EQ(runTool({"push", "{}"}, &output), 1);
    EXPECT_NE(output.find("no running application listens"), std::string::npos) << output;
    quitApp();
    EXPECT_EQ(readFile(socketFile()), "keep me\n");
}

}  // namespace
