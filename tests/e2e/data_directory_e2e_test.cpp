// The data directory as the real binary keeps it, under Xvfb: one instance
// at a time (a second one started alongside says so and exits, so a fresh
// directory gets one device token), the directory and WebKit's cookie file
// private to the user (a link in the cookie file's place moved aside), what a
// killed run left cleared away, and a keychain file nobody can use moved
// aside instead of lost.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "E2eProcess.h"
#include "E2eSupport.h"
#include "RecordingServer.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;
using e2e::readFile;
using e2e::TempDir;
using e2e::waitFor;

constexpr const char* kCookieName = "kept";

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 07777;
}

std::string octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

// The device token in a request's user agent.
std::string tokenOf(const std::string& agent) {
    static const std::regex form(R"(\{token:([0-9A-F-]{36})\})");
    std::smatch match;
    return std::regex_search(agent, match, form) ? match[1].str() : "";
}

// A start page that sets a cookie with an expiry (only those are written to
// the cookie file) and then asks for /report, so the test knows it ran.
class Site : public e2e::RecordingServer {
public:
    Site() {
        get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Set-Cookie",
                                std::string(kCookieName) + "=yes; Max-Age=3600; Path=/");
            response.set_content(
                "<!doctype html><html><head><title>start</title></head><body>"
                "<script>fetch('/report');</script></body></html>",
                "text/html; charset=utf-8");
        });
        get("/report", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        start();
    }
};

class DataDirectoryEndToEnd : public e2e::AppProcessTest {
protected:
    // `logName`: whose log file it writes; its own by default.
    std::unique_ptr<Child> startApp(const std::string& name, std::string logName = {}) {
        if (logName.empty()) logName = name;
        return launchApp(site_.url("/"), logFile(logName), name, {"--quit-after", "90"});
    }

    bool reported(std::size_t atLeast = 1) {
        return waitFor([&] { return site_.hitsFor("/report").size() >= atLeast; });
    }

    void quit(Child& app) {
        app.signal(SIGTERM);
        auto status = app.wait();
        ASSERT_TRUE(status.has_value()) << "the app did not quit";
        EXPECT_EQ(*status, 0) << app.output();
    }

    fs::path logFile(const std::string& name) const { return temp_.path() / (name + ".log"); }
    std::string log(const std::string& name) const { return readFile(logFile(name)); }
    fs::path cookieFile() const { return dataDir_ / "cookies.txt"; }

    Site site_;
};

TEST_F(DataDirectoryEndToEnd, SecondInstanceOnTheSameDataDirectorySaysSoAndExits) {
    // Both at once, on a directory that does not exist yet: before the lock,
    // each made a token of its own and wrote it over the other's.
    auto first = startApp("first");
    auto second = startApp("second");
    ASSERT_TRUE(waitFor([&] { return first->exited() || second->exited(); }))
        << "both instances kept running\nfirst:\n"
        << first->output() << "\nsecond:\n"
        << second->output();
    Child& refused = first->exited() ? *first : *second;
    Child& running = first->exited() ? *second : *first;
    auto status = refused.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0) << refused.output();
    // It names the holder, unless it looked in the instant between the
    // holder's lock and the holder writing its id.
    const std::string said = refused.output();
    const std::string refusal =
        "another instance is already running on the data directory " + dataDir_.string();
    EXPECT_NE(said.find(refusal), std::string::npos) << said;
    if (said.find(refusal + " (process") != std::string::npos) {
        EXPECT_NE(said.find(refusal + " (process " + std::to_string(running.pid()) + ")"),
                  std::string::npos)
            << said;
    }
    EXPECT_TRUE(running.running()) << running.output();

    // The one left runs normally, with the one token the keychain holds.
    ASSERT_TRUE(reported()) << running.output();
    auto keychain = nlohmann::json::parse(readFile(dataDir_ / "keychain.json"), nullptr, false);
    ASSERT_TRUE(keychain.is_object()) << readFile(dataDir_ / "keychain.json");
    ASSERT_EQ(keychain.size(), 1u) << keychain.dump();
    ASSERT_EQ(keychain.begin()->size(), 1u) << keychain.dump();
    std::string token = keychain.begin()->begin()->get<std::string>();
    for (const auto& hit : site_.hitsFor("/")) EXPECT_EQ(tokenOf(hit.agents.at(0)), token);

    // One more, on the running one's log file as well: refused before it
    // empties that log.
    const std::string runningName = first->exited() ? "second" : "first";
    std::string before = log(runningName);
    ASSERT_FALSE(before.empty());
    auto third = startApp("third", runningName);
    auto thirdStatus = third->wait();
    ASSERT_TRUE(thirdStatus.has_value());
    EXPECT_NE(*thirdStatus, 0) << third->output();
    EXPECT_EQ(log(runningName).substr(0, before.size()), before);
    quit(running);

    // Its end lets go of the directory at once, even with WebKit's own
    // processes still on their way out.
    auto next = startApp("next");
    ASSERT_TRUE(reported(2)) << next->output();
    EXPECT_EQ(tokenOf(site_.hitsFor("/").back().agents.at(0)), token);
    quit(*next);
}

TEST_F(DataDirectoryEndToEnd, DataDirectoryAndCookieFileArePrivate) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> setUp;
        std::vector<std::string> said;    // lines on standard error
        std::vector<std::string> logged;  // lines in the log file too
        bool linkedAway = false;          // the cookie file was a link to `elsewhere`
    };
    // Readable by others, outside the data directory.
    const fs::path elsewhere = temp_.path() / "elsewhere.txt";
    const std::string elsewhereText = "# HTTP Cookie File\n";
    const fs::path elsewhereFolder = temp_.path() / "elsewhere-data";
    const auto linkedCookies = [&](const fs::path& dir) {
        fs::create_directories(dir);
        std::ofstream(elsewhere) << elsewhereText;
        ::chmod(elsewhere.c_str(), 0644);
        fs::create_symlink(elsewhere, dir / "cookies.txt");
        // WebKit's website data folder as a link to a folder open to others.
        fs::create_directories(elsewhereFolder);
        ::chmod(elsewhereFolder.c_str(), 0755);
        fs::create_symlink(elsewhereFolder, dir / "webkit-data");
    };
    const auto wideDirectory = [](const fs::path& dir) {
        fs::create_directories(dir);
        ::chmod(dir.c_str(), 0755);
        std::ofstream(dir / "cookies.txt") << "# HTTP Cookie File\n";
        ::chmod((dir / "cookies.txt").c_str(), 0644);
        // What runs killed mid-write left behind.
        std::ofstream(dir / "defaults.json.tmp.999999") << "{\"half";
        std::ofstream(dir / "keychain.json.tmp.4000000") << "{";
    };
    const Case cases[] = {
        {"fresh", [](const fs::path&) {}, {}, {}},
        {"wide",
         wideDirectory,
         // Said before the log file is opened: the data directory comes first.
         {dataDir_.string() + " was open to others (mode 0755); now 0700"},
         {(dataDir_ / "cookies.txt").string() + " was open to others (mode 0644); now 0600",
          "removed " + (dataDir_ / "defaults.json.tmp.999999").string() +
              ", left by a write that never finished",
          "removed " + (dataDir_ / "keychain.json.tmp.4000000").string() +
              ", left by a write that never finished"}},
        // It once had WebKit write the session into the link's target.
        {"linked", linkedCookies, {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
        site_.clear();
        c.setUp(dataDir_);

        auto app = startApp(c.name);
        ASSERT_TRUE(reported()) << app->output();
        // WebKit writes the cookie in its network process, after the page.
        ASSERT_TRUE(waitFor([&] {
            return readFile(cookieFile()).find(std::string(kCookieName) + "\tyes") !=
                   std::string::npos;
        })) << "no cookie in "
            << cookieFile() << ":\n"
            << readFile(cookieFile()) << app->output();
        quit(*app);

        EXPECT_EQ(octal(modeOf(dataDir_)), "0700");
        EXPECT_EQ(octal(modeOf(cookieFile())), "0600");
        EXPECT_EQ(octal(modeOf(dataDir_ / "keychain.json")), "0600");
        for (const char* folder : {"webkit-data", "webkit-cache"})
            EXPECT_EQ(octal(modeOf(dataDir_ / folder) & 077), "0000") << folder;
        for (const char* left : {"defaults.json.tmp.999999", "keychain.json.tmp.4000000"})
            EXPECT_FALSE(fs::exists(dataDir_ / left)) << left;
        std::string text = log(c.name);
        for (const auto& line : c.logged)
            EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\nlog:\n" << text;
        std::string output = app->output();
        for (const auto& line : c.logged) EXPECT_NE(output.find(line + "\n"), std::string::npos);
        for (const auto& line : c.said)
            EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
        if (!c.linkedAway) continue;
        EXPECT_EQ(readFile(elsewhere), elsewhereText);
        EXPECT_EQ(octal(modeOf(elsewhere)), "0644");
        const auto setAside = [&](const std::string& name) {
            std::vector<fs::path> aside;
            for (auto& entry : fs::directory_iterator(dataDir_))
                if (entry.path().filename().string().rfind(name + ".unreadable-", 0) == 0)
                    aside.push_back(entry.path());
            return aside;
        };
        auto aside = setAside("cookies.txt");
        ASSERT_EQ(aside.size(), 1u) << text;
        EXPECT_TRUE(fs::is_symlink(aside[0]));
        EXPECT_NE(text.find(cookieFile().string() +
                            " is a symbolic link, not a file of our own; moved to " +
                            aside[0].string() + "\n"),
                  std::string::npos)
            << text;
        // The linked folder got nothing and kept its mode; WebKit's data went
        // into a folder of our own.
        EXPECT_TRUE(fs::is_empty(elsewhereFolder));
        EXPECT_EQ(octal(modeOf(elsewhereFolder)), "0755");
        EXPECT_FALSE(fs::is_symlink(dataDir_ / "webkit-data"));
        auto folderAside = setAside("webkit-data");
        ASSERT_EQ(folderAside.size(), 1u) << text;
        EXPECT_NE(text.find((dataDir_ / "webkit-data").string() +
                            " is a symbolic link, not a folder of our own; moved to " +
                            folderAside[0].string() + "\n"),
                  std::string::npos)
            << text;
    }
}

TEST_F(DataDirectoryEndToEnd, UnusableKeychainIsMovedAsideAndTheAppStarts) {
    // 60,000 levels deep: every launch used to stall on it.
    fs::create_directories(dataDir_);
    std::string deep =
        R"({"other": {"item": )" + std::string(60000, '[') + std::string(60000, ']') + "}}";
    std::ofstream(dataDir_ / "keychain.json") << deep;

    auto app = startApp("deep");
    ASSERT_TRUE(reported()) << app->output();
    std::string token = tokenOf(site_.hitsFor("/").front().agents.at(0));
    EXPECT_FALSE(token.empty());
    quit(*app);

    std::vector<fs::path> aside;
    for (auto& entry : fs::directory_iterator(dataDir_))
        if (entry.path().filename().string().rfind("keychain.json.unreadable-", 0) == 0)
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), deep);
    EXPECT_EQ(octal(modeOf(aside[0])), "0600");
    EXPECT_NE(readFile(dataDir_ / "keychain.json").find(token), std::string::npos);
    std::string text = log("deep");
    EXPECT_NE(text.find("nested deeper than 64 levels"), std::string::npos) << text;
    EXPECT_NE(text.find("keychain: moved unreadable file " + (dataDir_ / "keychain.json").string() +
                        " to " + aside[0].string()),
              std::string::npos)
        << text;
}

}  // namespace
