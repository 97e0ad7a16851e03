// Long answers through the control socket, as the screen's description is:
// the client takes one whole however the application's writes split it,
// without holding up the main loop, and stops reading one that passes its
// limit.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "platform/foundation/Log.h"
#include "shell/ControlClient.h"
#include "shell/ControlProtocol.h"
#include "shell/ControlSocket.h"

namespace {

using Clock = std::chrono::steady_clock;

// Turns the main loop until the reply is in; false when 30 seconds pass
// first, so a broken socket fails the test instead of hanging it.
bool pumpUntilReady(const std::future<shell::ControlReply>& reply) {
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (reply.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ControlReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::makeTempDir("qrln-reply");
        ASSERT_FALSE(dir.empty());
        foundation::Log::setEchoToStderr(false);
        socket = std::make_unique<shell::ControlSocket>(
            shell::ControlSocket::pathFor(dir), [this](const std::string& line) {
                // "size N": an answer of N bytes after "ok ", ending in "end".
                std::size_t size = std::stoul(line.substr(5));
                std::string body(size - 3, 'x');
                return "ok " + body + "end";
            });
        std::string error;
        ASSERT_TRUE(socket->start(error)) << error;
    }
    void TearDown() override {
        socket.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    shell::ControlReply ask(std::size_t size, std::size_t limit) {
        auto reply = std::async(std::launch::async, [this, size, limit] {
            return shell::sendControlLine(shell::ControlSocket::pathFor(dir),
                                          "size " + std::to_string(size), 20, limit);
        });
        EXPECT_TRUE(pumpUntilReady(reply));
        return reply.get();
    }

    std::string dir;
    std::unique_ptr<shell::ControlSocket> socket;
};

TEST_F(ControlReplyTest, LongAnswersArriveWholeUpToTheLimit) {
    struct Case {
        const char* name;
        std::size_t size;   // of the answer after "ok "
        std::size_t limit;  // the client's, for the whole answer line
        bool taken;
    };
    const Case cases[] = {
        {"far more than a socket buffer", 6 << 20, shell::kMaxReplyBytes, true},
        {"exactly the limit", 100000 - 3, 100000, true},
        {"one byte past the limit", 100000 - 2, 100000, false},
        {"far past the limit", 6 << 20, 100000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = ask(c.size, c.limit);
        EXPECT_EQ(reply.delivered, c.taken) << reply.text.substr(0, 200);
        if (c.taken) {
            EXPECT_TRUE(reply.ok);
            ASSERT_EQ(reply.text.size(), c.size);
            EXPECT_EQ(reply.text.substr(c.size - 3), "end");
        } else {
            EXPECT_NE(reply.text.find("100000"), std::string::npos) << reply.text;
        }
    }
    // Clients that stopped reading are let go; the socket serves on.
    auto after = ask(10, 100);
    EXPECT_TRUE(after.ok) << after.text;
    EXPECT_EQ(after.text, "xxxxxxxend");
}

}  // namespace
