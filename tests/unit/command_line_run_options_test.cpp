// Options of a run: where saved pictures go (--album), the answer the share
// stand-in gives (--share-result), and the picture download's time-out
// (--download-timeout), which tests shorten to see a dead server's failure
// without waiting half a minute.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/CommandLine.h"

namespace {

template <class T>
struct OptionCase {
    std::vector<std::string> arguments;
    T value;  // what the option holds when the arguments are accepted
    bool accepted;
};

// Parses each case's arguments; accepted ones must give the value, refused
// ones an error. The option's help line must be there too.
template <class T, class Field>
void checkRunOption(const std::vector<OptionCase<T>>& cases, Field field,
                    const std::string& helpLine) {
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + " ";
        SCOPED_TRACE(joined);
        auto parsed = shell::parseCommandLine(c.arguments);
        ASSERT_EQ(parsed.options.has_value(), c.accepted) << parsed.error;
        if (c.accepted) {
            EXPECT_EQ(field(*parsed.options), c.value);
        } else {
            EXPECT_FALSE(parsed.error.empty());
        }
    }
    EXPECT_NE(shell::usage().find(helpLine), std::string::npos);
}

TEST(CommandLineRunOptionsTest, AlbumFolder) {
    checkRunOption<std::string>(
        {
            {{"--album", "/tmp/pictures"}, "/tmp/pictures", true},
            {{"demo", "--album=relative/dir"}, "relative/dir", true},
            {{"--site", "http://x/"}, "", true},
            {{"--album"}, "", false},
            {{"--album", ""}, "", false},
            {{"push", "{}", "--album", "/tmp/p"}, "", false},
            {{"open-url", "x://y", "--album", "/tmp/p"}, "", false},
        },
        [](const shell::Options& options) { return options.albumDirectory; }, "--album DIR");
}

TEST(CommandLineRunOptionsTest, ResponseCodeForTheShareStandIn) {
    checkRunOption<std::optional<int>>(
        {
            {{"--share-result", "500"}, 500, true},
            {{"demo", "--share-result=200"}, 200, true},
            {{}, std::nullopt, true},
            {{"--share-result", "abc"}, std::nullopt, false},
            {{"--share-result", "20x"}, std::nullopt, false},
            {{"--share-result", "99"}, std::nullopt, false},
            {{"--share-result", ""}, std::nullopt, false},
            {{"push", "{}", "--share-result", "200"}, std::nullopt, false},
        },
        [](const shell::Options& options) { return options.shareResult; }, "--share-result CODE");
}

TEST(CommandLineRunOptionsTest, DownloadTimeOutInPositiveSeconds) {
    checkRunOption<std::optional<double>>(
        {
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
        },
        [](const shell::Options& options) { return options.downloadTimeoutSeconds; },
        "--download-timeout SECONDS");
}

}  // namespace
