// The runner's --album option: where saved pictures go.
#include <gtest/gtest.h>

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

}  // namespace
