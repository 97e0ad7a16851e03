// The control socket against real clients on a real unix socket, served on
// GLib's main loop as in the application: a client that does not take its
// answer, idles, trickles, floods or streams without a line break is
// dropped or turned away without holding anyone else up, and the socket's
// name is only taken over from a dead socket.
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../common/Sockets.h"
#include "TestSupport.h"
#include "platform/foundation/Log.h"
#include "shell/ControlClient.h"
#include "shell/ControlSocket.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kDeadlineSeconds = 30;  // for any one wait

// Turns the main loop until the condition holds; false when the deadline
// passes first, so a broken socket fails the test instead of hanging it.
bool pumpUntil(const std::function<bool()>& condition, double seconds = kDeadlineSeconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    for (;;) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (condition()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Turns the main loop for a while, for things that must not happen.
void pumpFor(double seconds) {
    auto until = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    pumpUntil([&] { return Clock::now() > until; });
}

template <class T>
bool ready(const std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::size_t logCount(const std::string& part) {
    auto lines = foundation::Log::lines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

// A client that does exactly what it is told, blocking, from any thread.
class RawClient {
public:
    explicit RawClient(const std::string& path) {
        fd_ = test_sockets::connectUnix(path, connected_);
    }
    ~RawClient() { close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Sends until done or refused; the bytes that went.
    std::size_t send(const std::string& data) { return test_sockets::sendAll(fd_, data); }
    // True once the other side has closed (all it sent is read and dropped).
    bool closedByPeer() {
        char buffer[65536];
        for (;;) {
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                received_.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    // Everything until the other side closes, or what came by the deadline.
    std::string readAll() {
        auto deadline = Clock::now() + std::chrono::seconds(static_cast<long>(kDeadlineSeconds));
        while (!closedByPeer() && Clock::now() < deadline) {
            pollfd waiting{fd_, POLLIN, 0};
            ::poll(&waiting, 1, 100);
        }
        return received_;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

class ControlSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::makeTempDir("qrln-control");
        ASSERT_FALSE(dir.empty());
        path = shell::ControlSocket::pathFor(dir);
        foundation::Log::setEchoToStderr(false);
        foundation::Log::clear();
    }
    void TearDown() override {
        socket.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A socket whose handler answers "ok " and the request, or for "big" an
    // answer far larger than any socket buffer.
    void listen(shell::ControlLimits limits = {}) {
        socket = std::make_unique<shell::ControlSocket>(
            path,
            [this](const std::string& line) {
                ++handled;
                if (line == "big") return std::string(kBigAnswer, 'b');
                return "ok " + line;
            },
            limits);
        std::string error;
        ASSERT_TRUE(socket->start(error)) << error;
    }

    std::future<shell::ControlReply> sendInBackground(const std::string& line,
                                                      double timeout = 20) {
        return std::async(std::launch::async, [this, line, timeout] {
            return shell::sendControlLine(path, line, timeout);
        });
    }

    shell::ControlReply send(const std::string& line) {
        auto reply = sendInBackground(line);
        EXPECT_TRUE(pumpUntil([&] { return ready(reply); }));
        return reply.get();
    }

    static constexpr std::size_t kBigAnswer = 8 << 20;
    std::string dir, path;
    std::unique_ptr<shell::ControlSocket> socket;
    std::atomic<int> handled{0};
};

TEST_F(ControlSocketTest, AnswersEachClientOneLine) {
    listen();
    struct Case {
        const char* request;
        bool ok;
        std::string text;
    };
    const Case cases[] = {
        {"push {}", true, "push {}"},
        // Line breaks in a payload are blanks by the time it travels.
        {"open-url a\nb", true, "open-url a b"},
        {"", false, "empty request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        auto reply = send(c.request);
        EXPECT_TRUE(reply.delivered) << reply.text;
        EXPECT_EQ(reply.ok, c.ok);
        EXPECT_EQ(reply.text, c.text);
    }
    EXPECT_TRUE(pumpUntil([&] { return socket->connectionCount() == 0; }));
}

// A client that asks and never reads its answer used to hold the whole
// window in a blocking write.
TEST_F(ControlSocketTest, AClientThatDoesNotTakeItsAnswerHoldsNobodyUp) {
    shell::ControlLimits limits;
    limits.replyMilliseconds = 300;
    listen(limits);
    RawClient stuck(path);
    ASSERT_TRUE(stuck.connected());
    ASSERT_EQ(stuck.send("big\n"), 4u);
    ASSERT_TRUE(pumpUntil([&] { return handled == 1; }));

    auto other = sendInBackground("push {}");
    ASSERT_TRUE(pumpUntil([&] { return ready(other); }));
    auto reply = other.get();
    EXPECT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, "push {}");

    // After its time the stuck client is let go, its answer cut short.
    EXPECT_TRUE(pumpUntil([&] { return socket->connectionCount() == 0; }));
    EXPECT_EQ(logCount("control: the client did not take its answer within 300 ms"), 1u);
    std::string got = stuck.readAll();
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), kBigAnswer);
}

TEST_F(ControlSocketTest, IdleAndTricklingClientsAreClosed) {
    shell::ControlLimits limits;
    limits.requestMilliseconds = 200;
    listen(limits);
    RawClient idle(path), trickling(path);
    ASSERT_TRUE(idle.connected() && trickling.connected());
    // A byte now and then does not keep a connection: the request has a
    // time to arrive in, whole.
    std::atomic<bool> stop{false};
    std::thread drip([&] {
        while (!stop) {
            trickling.send("p");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_TRUE(pumpUntil([&] { return idle.closedByPeer(); }));
    EXPECT_TRUE(pumpUntil([&] { return socket->connectionCount() == 0; }));
    stop = true;
    drip.join();
    EXPECT_EQ(logCount("control: no complete request within 200 ms"), 2u);
    EXPECT_EQ(handled, 0);
}

TEST_F(ControlSocketTest, ConnectionsPastTheCapAreTurnedAwayAndRealClientsWaitTheirTurn) {
    shell::ControlLimits limits;
    limits.maxConnections = 3;
    limits.requestMilliseconds = 60000;
    listen(limits);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 3; ++i) idle.push_back(std::make_unique<RawClient>(path));
    ASSERT_TRUE(pumpUntil([&] { return socket->connectionCount() == 3; }));

    // Many more: each told at once, none kept, one log line for them all.
    std::vector<std::unique_ptr<RawClient>> more;
    for (int i = 0; i < 20; ++i) more.push_back(std::make_unique<RawClient>(path));
    for (auto& client : more) {
        ASSERT_TRUE(pumpUntil([&] { return client->closedByPeer(); }));
        EXPECT_EQ(client->readAll(), "error: busy\n");
    }
    EXPECT_EQ(socket->connectionCount(), 3u);
    EXPECT_EQ(logCount("control: 3 connections open; turning further clients away"), 1u);

    // A real client keeps offering its request, and gets in once an idle
    // one leaves.
    auto reply = sendInBackground("open-url qrlnpay://x");
    pumpFor(0.3);
    EXPECT_FALSE(ready(reply));
    idle.front()->close();
    ASSERT_TRUE(pumpUntil([&] { return ready(reply); }));
    auto answer = reply.get();
    EXPECT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.text, "open-url qrlnpay://x");
}

// Out of descriptors, the listening socket stays readable with the client
// still queued: accepting pauses (one log line) instead of spinning, and
// picks up the waiting clients once descriptors are free.
TEST_F(ControlSocketTest, AcceptingBacksOffWhileDescriptorsRunOut) {
    shell::ControlLimits limits;
    limits.acceptRetryMilliseconds = 50;
    limits.requestMilliseconds = 60000;
    listen(limits);
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_unique<RawClient>(path));
        ASSERT_TRUE(waiting.back()->connected());
    }

    // UBSan checks a type the first time it sees it through a pipe of its
    // own: let it see the log's types while it still can.
    foundation::Log::write("control test: before the descriptors run out");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);  // no new descriptor at all
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    bool refused = pumpUntil([] { return logCount("control: cannot accept a connection") > 0; });
    pumpFor(0.5);  // ten retries' worth
    std::size_t connectionsWhileOut = socket->connectionCount();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_TRUE(refused);
    EXPECT_EQ(connectionsWhileOut, 0u);
    EXPECT_EQ(logCount("control: cannot accept a connection: Too many open files; trying again "
                       "every 50 ms"),
              1u);
    EXPECT_TRUE(pumpUntil([&] { return socket->connectionCount() == 3; }));
    EXPECT_EQ(logCount("control: accepting connections again"), 1u);
}

// Memory stays at the limit: the client is cut off as soon as it passes it,
// not when its line ends (this one never ends).
TEST_F(ControlSocketTest, ARequestWithoutALineBreakIsCutOffAtTheLimit) {
    listen();
    RawClient streaming(path);
    ASSERT_TRUE(streaming.connected());
    constexpr std::size_t kGiveUpAfter = 256u << 20;
    auto sent = std::async(std::launch::async, [&] {
        const std::string chunk(64 * 1024, 'x');
        std::size_t total = 0;
        while (total < kGiveUpAfter) {
            std::size_t n = streaming.send(chunk);
            total += n;
            if (n < chunk.size()) break;
        }
        return total;
    });
    ASSERT_TRUE(pumpUntil([&] { return ready(sent); }));
    std::size_t total = sent.get();
    // What the socket buffers held on top of the limit, and no more.
    EXPECT_LT(total, shell::kMaxRequestBytes + (4u << 20));
    EXPECT_GT(total, shell::kMaxRequestBytes);
    EXPECT_EQ(streaming.readAll(), "error: request too long\n");
    EXPECT_EQ(logCount("control: a request passed 1048576 bytes without a line break; client "
                       "dropped"),
              1u);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(pumpUntil([&] { return socket->connectionCount() == 0; }));
}

TEST_F(ControlSocketTest, OnlyADeadSocketIsReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool starts;
        std::string error;  // a piece of it
    };
    auto stale = [](const std::string& at) {
        // Bound and closed without removing the file, as after a crash.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, at.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    };
    const Case cases[] = {
        {"nothing there", [](const std::string&) {}, true, ""},
        {"a stale socket", stale, true, ""},
        {"a regular file", [](const std::string& at) { std::ofstream(at) << "keep me"; }, false,
         "is a regular file, not a socket; it is left as it is"},
        {"a folder", [](const std::string& at) { fs::create_directory(at); }, false,
         "is a folder, not a socket"},
        {"a link to a file",
         [](const std::string& at) {
             std::ofstream(at + ".target") << "keep me";
             fs::create_symlink(at + ".target", at);
         },
         false, "is a symbolic link, not a socket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string at = dir + "/" + std::to_string(&c - cases) + ".sock";
        c.make(at);
        auto before = fs::symlink_status(at).type();
        std::string error;
        {
            shell::ControlSocket control(at, [](const std::string&) { return "ok"; });
            EXPECT_EQ(control.start(error), c.starts);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            if (c.starts) {
                EXPECT_EQ(fs::status(at).type(), fs::file_type::socket);
            } else {
                EXPECT_EQ(fs::symlink_status(at).type(), before);
            }
        }
        // Stopping removes only the socket it made.
        EXPECT_EQ(fs::exists(fs::symlink_status(at)), !c.starts);
    }
    // The regular file's content is untouched.
    std::ifstream kept(dir + "/2.sock");
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "keep me");
}

TEST_F(ControlSocketTest, ALiveSocketIsNotTakenOver) {
    listen();
    shell::ControlSocket second(path, [](const std::string&) { return "ok"; });
    std::string error;
    EXPECT_FALSE(second.start(error));
    EXPECT_NE(error.find("another application already listens on " + path), std::string::npos)
        << error;
    // The first one still answers.
    EXPECT_TRUE(send("push {}").ok);
}

// A file put in the socket's place while the application ran is someone
// else's by the time it stops.
TEST_F(ControlSocketTest, StoppingLeavesAFileThatTookTheSocketsPlace) {
    listen();
    ASSERT_TRUE(fs::remove(path));
    std::ofstream(path) << "someone else's";
    socket.reset();
    EXPECT_TRUE(fs::is_regular_file(path));
}

}  // namespace
