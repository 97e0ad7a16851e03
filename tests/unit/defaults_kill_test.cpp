// The user defaults survive a SIGKILL at any instant of a write: a child
// process writes the review flag and a large value over and over, the test
// kills it at a random moment and reads what is on the disk. The file is
// always a whole earlier or later version, never a torn one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "KillTestSupport.h"
#include "TestSupport.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr std::size_t kPayloadBytes = 256 * 1024;

// Runs in the child until killed: every round stores a new version. The
// letters go on from the one stored, so every run adds versions of its own
// even when a loaded machine lets a child finish only a round or two.
[[noreturn]] void writeForever(const std::string& directory,
                               const std::function<void()>& reportProgress) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setStorageDirectory(directory);
    const std::string stored = defaults.stringForKey("payload").value_or("");
    const unsigned first = stored.empty() ? 0 : static_cast<unsigned>(stored[0] - 'a' + 1);
    for (unsigned round = first;; ++round) {
        defaults.setObject("vemkoreviewed", round % 2 ? "1" : "0");
        // One letter throughout: a mix of two rounds shows at once.
        defaults.setObject("payload",
                           std::string(kPayloadBytes, static_cast<char>('a' + round % 26)));
        reportProgress();
    }
}

TEST(DefaultsKillTest, AKilledWriteLeavesTheOldFileOrTheNewOne) {
    const std::string directory = testing_support::makeTempDir("qrln-kill");
    ASSERT_FALSE(directory.empty());
    foundation::UserDefaults::standard().setStorageDirectory(directory);
    const std::string path = foundation::UserDefaults::standard().storagePath();
    // The version a first run left behind.
    foundation::UserDefaults::standard().setObject("payload", std::string(kPayloadBytes, 'z'));
    foundation::UserDefaults::standard().setObject("vemkoreviewed", "1");

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMs(5, 150);
    std::set<char> versionsSeen;
    for (int run = 0; run < 25; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(testing_support::killWhileWorking(
            [&](const auto& reportProgress) { writeForever(directory, reportProgress); },
            std::chrono::milliseconds(delayMs(random))));
        nlohmann::json stored;
        ASSERT_NO_FATAL_FAILURE(testing_support::readWholeJson(path, stored));
        ASSERT_TRUE(stored.is_object());
        ASSERT_TRUE(stored.contains("payload") && stored["payload"].is_string());
        const std::string payload = stored["payload"].get<std::string>();
        ASSERT_EQ(payload.size(), kPayloadBytes);
        EXPECT_EQ(payload.find_first_not_of(payload[0]), std::string::npos);
        versionsSeen.insert(payload[0]);
        ASSERT_TRUE(stored.contains("vemkoreviewed"));
        EXPECT_TRUE(stored["vemkoreviewed"] == "0" || stored["vemkoreviewed"] == "1");

        // The next launch reads it as it is.
        foundation::UserDefaults::standard().setStorageDirectory(directory);
        EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("payload"), payload);
    }
    // The children did write: the kills fell among their writes.
    EXPECT_GT(versionsSeen.size(), 3u);
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
}

}  // namespace
