// Options of a run: where saved pictures go (--album), and the answer the
// share stand-in gives (--share-result).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/CommandLine.h"

namespace {

TEST(CommandLineAlbumTest, AlbumFolderIsARunOption) {
    struct Case {
        std::vector<std::string> arguments;
        const char* album;  // nothing: refused
    };
    const Case cases[] = {
        {{"--album", "/tmp/pictures"}, "/tmp/pictures"},
        {{"demo", "--album=relative/dir"}, "relative/dir"},
        {{"--site", "http://x/"}, ""},
        {{"--album"}, nullptr},
        {{"--album", ""}, nullptr},
        {{"push", "{}", "--album", "/tmp/p"}, nullptr},
        {{"open-url", "x://y", "--album", "/tmp/p"}, nullptr},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + " ";
        SCOPED_TRACE(joined);
        auto parsed = shell::parseCommandLine(c.arguments);
        if (!c.album) {
            EXPECT_FALSE(parsed.options);
            EXPECT_FALSE(parsed.error.empty());
            continue;
        }
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->albumDirectory, c.album);
    }
    EXPECT_NE(shell::usage().find("--album DIR"), std::string::npos);
}

TEST(CommandLineShareResultTest, ResponseCodeForTheShareStandIn) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> code;
        bool accepted;
    };
    const Case cases[] = {
        {{"--share-result", "500"}, 500, true},
        {{"demo", "--share-result=200"}, 200, true},
        {{}, std::nullopt, true},
        {{"--share-result", "abc"}, std::nullopt, false},
        {{"--share-result", "20x"}, std::nullopt, false},
        {{"--share-result", "99"}, std::nullopt, false},
        {{"--share-result", ""}, std::nullopt, false},
        {{"push", "{}", "--share-result", "200"}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + " ";
        SCOPED_TRACE(joined);
        auto parsed = shell::parseCommandLine(c.arguments);
        ASSERT_EQ(parsed.options.has_value(), c.accepted) << parsed.error;
        if (c.accepted) {
            EXPECT_EQ(parsed.options->shareResult, c.code);
        }
    }
    EXPECT_NE(shell::usage().find("--share-result CODE"), std::string::npos);
}

}  // namespace
