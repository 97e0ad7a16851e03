// The search history survives a SIGKILL while the screen stores it: a child
// process adds keyword after keyword through the search screen's own
// operation, the test kills it at a random moment and reads what is on the
// disk. The stored list is always one the child wrote whole: the old one or
// a newer one, never a torn or mixed one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "KillTestSupport.h"
#include "TestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "screens/SearchViewController.h"

namespace {

constexpr int kOldEntries = 3000;

std::string oldEntry(int i) {
    // Long entries make each write take a while.
    return "旧关键词" + std::to_string(i) + std::string(60, 'x');
}

[[noreturn]] void searchForever(const std::string& directory,
                                const std::function<void()>& reportProgress) {
    foundation::UserDefaults::standard().setStorageDirectory(directory);
    auto screen = app::SearchViewController::create();
    for (int round = 0;; ++round) {
        screen->setSearchArrayByUserDefaults("新" + std::to_string(round));
        reportProgress();
    }
}

TEST(SearchHistoryKillTest, AKilledWriteLeavesTheOldHistoryOrANewerOne) {
    const std::string directory = testing_support::makeTempDir("qrln-search-kill");
    ASSERT_FALSE(directory.empty());
    auto& defaults = foundation::UserDefaults::standard();
    std::vector<std::string> old;
    for (int i = 0; i < kOldEntries; ++i) old.push_back(oldEntry(i));

    std::mt19937 random(4242);
    std::uniform_int_distribution<int> delayMs(5, 120);
    int newest = -1;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        defaults.setStorageDirectory(directory);
        defaults.setObject(app::SearchViewController::kHistoryKey,
                           foundation::UserDefaults::Value(old));
        const std::string path = defaults.storagePath();
        ASSERT_NO_FATAL_FAILURE(testing_support::killWhileWorking(
            [&](const auto& reportProgress) { searchForever(directory, reportProgress); },
            std::chrono::milliseconds(delayMs(random))));
        nlohmann::json stored;
        ASSERT_NO_FATAL_FAILURE(testing_support::readWholeJson(path, stored));
        const auto& history = stored[app::SearchViewController::kHistoryKey];
        ASSERT_TRUE(history.is_array());
        ASSERT_GE(history.size(), static_cast<std::size_t>(kOldEntries));
        for (int i = 0; i < kOldEntries; i += 500) EXPECT_EQ(history[i], oldEntry(i));
        // Then the new keywords, each once and in the order searched.
        for (std::size_t i = kOldEntries; i < history.size(); ++i)
            ASSERT_EQ(history[i], "新" + std::to_string(i - kOldEntries));
        newest = std::max(newest, static_cast<int>(history.size()) - kOldEntries);
    }
    // The kills fell among the writes.
    EXPECT_GT(newest, 0);
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
}

}  // namespace
