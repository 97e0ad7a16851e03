// The log stays bounded however much a process writes to it: 40,000 refused
// page commands once held 112 MiB of log lines in memory and grew the log
// file to 78 MiB.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

using foundation::Log;
using testing_support::PlatformTest;

namespace {

namespace fs = std::filesystem;

// Line `n`: its number, then filler up to `size` bytes.
std::string numbered(int n, std::size_t size = 300) {
    std::string line = "line " + std::to_string(n) + " ";
    line.resize(size, 'x');
    return line;
}

std::vector<std::string> linesOf(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LogTest : public PlatformTest {
protected:
    void TearDown() override {
        Log::setFile("");
        Log::clear();
        PlatformTest::TearDown();
    }
};

}  // namespace

TEST_F(LogTest, TheRecordKeepsTheNewestLinesWithinItsBounds) {
    struct Case {
        const char* what;
        std::size_t lineSize;
        int count;
    };
    const Case cases[] = {
        {"many short lines", 60, 40000},
        {"long lines", 2000, 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        for (int n = 1; n <= c.count; ++n) Log::write(numbered(n, c.lineSize));
        auto lines = Log::lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_LE(lines.size(), Log::kRecordLines);
        std::size_t bytes = std::accumulate(
            lines.begin(), lines.end(), std::size_t{0},
            [](std::size_t sum, const std::string& line) { return sum + line.size(); });
        EXPECT_LE(bytes, Log::kRecordBytes);
        // The newest, in order, without a gap.
        int first = c.count - static_cast<int>(lines.size()) + 1;
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], numbered(first + static_cast<int>(i), c.lineSize)) << i;
    }

    // A huge line is kept as its start; the file has it whole.
    const fs::path file = fs::path(dataDir) / "qrln.log";
    Log::setFile(file.string());
    std::string huge(Log::kRecordBytes + 1, 'h');
    Log::write(huge);
    Log::write("after");
    auto lines = Log::lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "after");
    // Compared, not printed: a failure would print megabytes.
    EXPECT_TRUE(lines[lines.size() - 2] == Log::excerpt(huge, Log::kRecordLineBytes));
    EXPECT_TRUE(linesOf(file) == (std::vector<std::string>{huge, "after"}));
}

TEST_F(LogTest, TheFileIsMovedAsideOnceFullAndTheNextIsBegun) {
    const fs::path file = fs::path(dataDir) / "qrln.log";
    const fs::path older = fs::path(dataDir) / "qrln.log.1";
    const std::size_t rotateAt = 1024 * 1024;
    const std::size_t lineBytes = 300 + 1;
    std::ofstream(older) << "a log of a run before\n";
    Log::setFile(file.string(), rotateAt);

    const int count = 40000;
    for (int n = 1; n <= count; ++n) Log::write(numbered(n));

    // Both under the size plus the line that passed it; nothing else beside.
    EXPECT_LT(fs::file_size(file), rotateAt);
    EXPECT_GE(fs::file_size(older), rotateAt);
    EXPECT_LT(fs::file_size(older), rotateAt + lineBytes);
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(dataDir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"qrln.log", "qrln.log.1"}));

    // The two files hold the newest lines in order, the older file first.
    auto lines = linesOf(older);
    auto newer = linesOf(file);
    lines.insert(lines.end(), newer.begin(), newer.end());
    ASSERT_FALSE(lines.empty());
    int first = count - static_cast<int>(lines.size()) + 1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], numbered(first + static_cast<int>(i))) << i;

    // A file already there counts with what it holds.
    Log::setFile(file.string(), fs::file_size(file) + 10);
    Log::write(numbered(count + 1));
    EXPECT_EQ(linesOf(older).back(), numbered(count + 1));
    EXPECT_EQ(fs::file_size(file), 0u);
}
