// Options of a run: where saved pictures go (--album), the answers of the
// vendor stand-ins, the servers put in place of the compiled-in hosts, and the
// picture download's time-out (--download-timeout), which tests shorten to
// see a dead server's failure without waiting half a minute.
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

// The vendor stand-ins' answers: one of a few words each, refused otherwise.
TEST(CommandLineRunOptionsTest, StandInChoices) {
    using Field = std::string shell::Options::*;
    struct Choice {
        std::string name;
        Field field;
        std::vector<std::string> words;
    };
    const std::vector<Choice> choices = {
        {"--wechat", &shell::Options::wechatChoice, {"approve", "deny"}},
        {"--pay", &shell::Options::payChoice, {"approve", "cancel", "tamper"}},
        {"--feedback", &shell::Options::feedbackChoice, {"ok", "error", "error-no-msg"}},
        {"--ads", &shell::Options::adsChoice, {"ok", "fail"}},
    };
    for (const auto& choice : choices) {
        std::vector<OptionCase<std::string>> cases = {
            {{choice.name, "maybe"}, "", false},
            {{choice.name, ""}, "", false},
            {{choice.name}, "", false},
            {{choice.name, choice.words[0] + "x"}, "", false},
            {{"push", "{}", choice.name, choice.words[0]}, "", false},
        };
        for (const auto& word : choice.words) {
            cases.push_back({{choice.name, word}, word, true});
            cases.push_back({{"demo", choice.name + "=" + word}, word, true});
        }
        checkRunOption(
            cases, [&](const shell::Options& o) { return o.*choice.field; },
            choice.name + " " + choice.words[0] + "|");
    }
}

// Servers put in place of the compiled-in hosts: web addresses only.
TEST(CommandLineRunOptionsTest, ServerAddresses) {
    using Field = std::string shell::Options::*;
    const std::vector<std::pair<std::string, Field>> servers = {
        {"--wechat-api", &shell::Options::wechatApiURL},
        {"--update-server", &shell::Options::updateServerURL},
    };
    for (const auto& [name, field] : servers) {
        checkRunOption<std::string>(
            {
                {{name, "http://127.0.0.1:8080"}, "http://127.0.0.1:8080", true},
                {{"demo", name + "=https://example.org/api"}, "https://example.org/api", true},
                {{name, "file:///etc/passwd"}, "", false},
                {{name, "127.0.0.1:8080"}, "", false},
                {{name, ""}, "", false},
                {{"tap", "1", "2", name, "http://x/"}, "", false},
            },
            [field](const shell::Options& o) { return o.*field; }, name + " URL");
    }
}

TEST(CommandLineRunOptionsTest, CameraFolderAndOfferedVersion) {
    checkRunOption<std::string>(
        {
            {{"--camera", "/tmp/shots"}, "/tmp/shots", true},
            {{"--camera", ""}, "", false},
            {{"open-url", "x://y", "--camera", "/tmp"}, "", false},
        },
        [](const shell::Options& o) { return o.cameraDirectory; }, "--camera DIR");
    checkRunOption<std::string>(
        {
            {{"demo", "--update-version", "9.9"}, "9.9", true},
            {{"--update-version", "9.9"}, "", false},  // only the demo serves a descriptor
            {{"demo", "--update-version", ""}, "", false},
        },
        [](const shell::Options& o) { return o.updateVersion; }, "--update-version V");
}

// What happens to the addresses the application opens: the desktop's
// handler by default, only the log for tests; a run option, not a remote one.
TEST(CommandLineRunOptionsTest, OpeningOfAddresses) {
    checkRunOption<std::string>(
        {
            {{}, "system", true},
            {{"demo"}, "system", true},
            {{"--open-urls", "log"}, "log", true},
            {{"demo", "--open-urls=system"}, "system", true},
            {{"--open-urls", "browser"}, "", false},
            {{"--open-urls", ""}, "", false},
            {{"--open-urls"}, "", false},
            {{"push", "{}", "--open-urls", "log"}, "", false},
            {{"dump-views", "--open-urls=system"}, "", false},
        },
        [](const shell::Options& o) { return o.openURLs; }, "--open-urls system|log");
}

}  // namespace
