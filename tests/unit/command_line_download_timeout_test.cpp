// The album download's time-out as a run option (--download-timeout), which
// tests shorten to see a dead server's failure without waiting half a minute.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/CommandLine.h"

namespace {

TEST(CommandLineDownloadTimeoutTest, PositiveSecondsOfARunOnly) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<double> seconds;
        bool accepted;
    };
    const Case cases[] = {
        {{"--download-timeout", "4"}, 4, true},
        {{"demo", "--download-timeout=0.5"}, 0.5, true},
        {{}, std::nullopt, true},
        {{"--download-timeout", "0"}, std::nullopt, false},
        {{"--download-timeout", "-3"}, std::nullopt, false},
        {{"--download-timeout", "4s"}, std::nullopt, false},
        {{"--download-timeout", "inf"}, std::nullopt, false},
        {{"--download-timeout", ""}, std::nullopt, false},
        {{"--download-timeout"}, std::nullopt, false},
        {{"dump-views", "--download-timeout", "4"}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + " ";
        SCOPED_TRACE(joined);
        auto parsed = shell::parseCommandLine(c.arguments);
        ASSERT_EQ(parsed.options.has_value(), c.accepted) << parsed.error;
        if (c.accepted)
            EXPECT_EQ(parsed.options->downloadTimeoutSeconds, c.seconds);
        else
            EXPECT_FALSE(parsed.error.empty());
    }
    EXPECT_NE(shell::usage().find("--download-timeout SECONDS"), std::string::npos);
}

}  // namespace
