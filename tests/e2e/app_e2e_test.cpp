// The application binary end to end, with the real web engine under Xvfb:
// it starts against a page on 127.0.0.1, identifies itself with its user
// agent (header and navigator.userAgent alike), keeps its device token across
// starts, draws the start page under the yellow bar, and opens a pushed page
// in a second web container.
#include <cairo.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "E2eProcess.h"
#include "E2eSupport.h"
#include "ReportingSite.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;
using e2e::kDeadlineSeconds;
using e2e::readFile;
using e2e::TempDir;
using e2e::waitFor;

constexpr const char* kStartTitle = "E2E 起始页";

std::vector<std::string> readLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

long countOf(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

// The engine's own agent, then exactly one suffix, with nothing between.
const std::regex kAgentForm(
    R"(^(Mozilla/5\.0 .*[^ ])\{clientTag:qrln-iphone\};\{token:([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\};\{app_version:1\.0\}$)");

std::string tokenOf(const std::string& agent) {
    std::smatch match;
    return std::regex_match(agent, match, kAgentForm) ? match[2].str() : "";
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

class AppEndToEnd : public e2e::AppProcessTest {
protected:
    std::unique_ptr<Child> startApp(const std::string& name, std::vector<std::string> extra = {}) {
        return launchApp(site_.url("/"), logFile(name), name, extra);
    }

    int runTool(const std::vector<std::string>& arguments, const std::string& name,
                std::string* output = nullptr) {
        std::vector<std::string> all = {QRLN_BINARY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        Child tool(all, temp_.path() / name);
        auto status = tool.wait(30);
        if (output) *output = tool.output();
        return status.value_or(-1);
    }

    // Lets a running app finish its start page, then asks it to quit.
    void quitWhenStarted(Child& app) {
        EXPECT_TRUE(waitFor([&] { return site_.reportFrom("start").has_value(); }))
            << "the start page never reported; app output:\n"
            << app.output();
        app.signal(SIGTERM);
        auto status = app.wait();
        ASSERT_TRUE(status.has_value()) << "the app did not quit";
        EXPECT_EQ(*status, 0) << app.output();
    }

    fs::path logFile(const std::string& name) const { return temp_.path() / (name + ".log"); }
    fs::path socketFile() const { return dataDir_ / "qrln.sock"; }

    e2e::ReportingSite site_{{{"/", "start", kStartTitle}, {"/pushed", "pushed", "Pushed page"}}};
};

TEST_F(AppEndToEnd, StartsOnTheSiteUnderTheYellowBarWithItsUserAgent) {
    fs::path screenshot = temp_.path() / "shot.png";
    fs::path dump = temp_.path() / "views.json";
    auto app = startApp("first", {"--quit-after", "8", "--screenshot", screenshot.string(),
                                  "--dump-views", dump.string()});
    auto status = app->wait();
    ASSERT_TRUE(status.has_value()) << "the app did not quit after 8 seconds";
    ASSERT_EQ(*status, 0) << app->output();

    // Every request carries exactly one User-Agent header, and it has the
    // application's form with one suffix.
    auto hits = site_.hits();
    ASSERT_FALSE(site_.hitsFor("/").empty()) << app->output();
    for (const auto& hit : hits) {
        ASSERT_EQ(hit.agents.size(), 1u) << hit.path;
        EXPECT_TRUE(std::regex_match(hit.agents[0], kAgentForm))
            << hit.path << ": " << hit.agents[0];
        EXPECT_EQ(occurrences(hit.agents[0], "{clientTag:"), 1u) << hit.agents[0];
    }
    std::string header = site_.hitsFor("/").front().agents[0];
    auto report = site_.reportFrom("start");
    ASSERT_TRUE(report.has_value()) << "the page did not report navigator.userAgent";
    EXPECT_EQ(report->param("ua"), header);

    // One appearance (both appearance calls log the same line) and one load.
    auto lines = readLines(logFile("first"));
    EXPECT_EQ(countOf(lines, "viewDidAppear"), 2);
    EXPECT_EQ(countOf(lines, "currentURL: " + site_.url("/")), 1);
    EXPECT_EQ(countOf(lines, std::string("title: ") + kStartTitle), 1);

    // The bar: rows 20 to 64 in points, at scale 2; nothing yellow just
    // above (status bar) or below (the page).
    cairo_surface_t* png = cairo_image_surface_create_from_png(screenshot.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << "no screenshot at " << screenshot;
    EXPECT_EQ(cairo_image_surface_get_width(png), 750);
    EXPECT_EQ(cairo_image_surface_get_height(png), 1334);
    cairo_surface_flush(png);
    auto pixel = [&](int x, int y) {
        const unsigned char* row =
            cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
        std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
        return Pixel{static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
                     static_cast<int>(argb & 0xff)};
    };
    const Pixel yellow{252, 204, 25};
    for (int x : {4, 60, 745})
        for (int y = 40; y < 128; ++y) ASSERT_EQ(pixel(x, y), yellow) << "at " << x << "," << y;
    EXPECT_NE(pixel(4, 38), yellow);
    EXPECT_NE(pixel(4, 130), yellow);
    // The page itself shows below the bar: its blue body.
    EXPECT_EQ(pixel(700, 1200), (Pixel{0x33, 0x66, 0xcc}));
    cairo_surface_destroy(png);

    auto views = nlohmann::json::parse(readFile(dump), nullptr, false);
    ASSERT_TRUE(views.is_object()) << readFile(dump);
    ASSERT_EQ(views["controllers"].size(), 1u);
    const auto& root = views["controllers"][0];
    EXPECT_EQ(root["title"], "Quorlin神器");
    EXPECT_TRUE(root["left"].empty());
    ASSERT_EQ(root["right"].size(), 2u);
    EXPECT_EQ(root["right"][0]["picture"], "top_more.png");
    EXPECT_EQ(root["right"][1]["picture"], "top_search.png");
    EXPECT_EQ(root["url"], site_.url("/"));
}

TEST_F(AppEndToEnd, SecondStartWithTheSameDataSendsTheSameToken) {
    auto first = startApp("first", {"--quit-after", "60"});
    quitWhenStarted(*first);
    ASSERT_FALSE(site_.hitsFor("/").empty());
    std::string firstToken = tokenOf(site_.hitsFor("/").back().agents.at(0));
    ASSERT_FALSE(firstToken.empty()) << site_.hitsFor("/").back().agents.at(0);

    auto before = site_.hitsFor("/").size();
    auto second = startApp("second", {"--quit-after", "60"});
    ASSERT_TRUE(waitFor([&] { return site_.hitsFor("/").size() > before; })) << second->output();
    auto hit = site_.hitsFor("/").back();
    ASSERT_EQ(hit.agents.size(), 1u);
    // Built afresh from the engine's agent: still one suffix.
    EXPECT_EQ(occurrences(hit.agents[0], "{clientTag:"), 1u) << hit.agents[0];
    EXPECT_EQ(tokenOf(hit.agents[0]), firstToken);
    second->signal(SIGTERM);
    EXPECT_TRUE(second->wait().has_value());
}

TEST_F(AppEndToEnd, PushOpensASecondContainerWithBackAndShare) {
    fs::path dump = temp_.path() / "views.json";
    auto app = startApp("push", {"--quit-after", "90", "--dump-views", dump.string()});
    ASSERT_TRUE(waitFor([&] { return fs::exists(socketFile()); }))
        << "no control socket; app output:\n"
        << app->output();
    ASSERT_TRUE(waitFor([&] { return site_.reportFrom("start").has_value(); })) << app->output();

    // A payload that is no JSON is refused and logged; the app goes on.
    std::string output;
    EXPECT_EQ(runTool({"push", "{not json", "--data-dir", dataDir_.string()}, "bad", &output), 1);
    EXPECT_NE(output.find("not valid JSON"), std::string::npos) << output;

    std::string pushed = site_.url("/pushed");
    EXPECT_EQ(runTool({"push", R"({"url":")" + pushed + R"(","title":"T"})", "--data-dir",
                       dataDir_.string()},
                      "good", &output),
              0)
        << output;
    ASSERT_TRUE(waitFor([&] { return site_.reportFrom("pushed").has_value(); }))
        << "the pushed page was not loaded; app output:\n"
        << app->output();
    EXPECT_EQ(site_.reportFrom("pushed")->param("ua"),
              site_.hitsFor("/pushed").front().agents.at(0));
    // The page's report can come before its load has finished and the
    // engine has answered the title and address queries: wait for the line.
    auto logged = [&] {
        auto lines = readLines(logFile("push"));
        return std::find(lines.begin(), lines.end(), "currentURL: " + pushed) != lines.end();
    };
    EXPECT_TRUE(waitFor(logged)) << app->output();

    app->signal(SIGTERM);
    auto status = app->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(fs::exists(socketFile())) << "the socket outlived the app";

    auto lines = readLines(logFile("push"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("not valid JSON") != std::string::npos;
                            }),
              1);
    // Each page loaded once, each in its own container.
    EXPECT_EQ(countOf(lines, "currentURL: " + site_.url("/")), 1);
    EXPECT_EQ(countOf(lines, "currentURL: " + pushed), 1);
    EXPECT_EQ(countOf(lines, "title: Pushed page"), 1);

    auto views = nlohmann::json::parse(readFile(dump), nullptr, false);
    ASSERT_TRUE(views.is_object()) << readFile(dump);
    ASSERT_EQ(views["controllers"].size(), 2u) << views.dump(2);
    const auto& top = views["controllers"][1];
    EXPECT_EQ(top["class"], "WebViewController");
    EXPECT_EQ(top["title"], "T");
    ASSERT_EQ(top["left"].size(), 1u);
    EXPECT_EQ(top["left"][0]["picture"], "back.png");
    ASSERT_EQ(top["right"].size(), 1u);
    EXPECT_EQ(top["right"][0]["picture"], "share.png");
    EXPECT_EQ(top["url"], pushed);
}

TEST_F(AppEndToEnd, PushAndOpenURLWithoutARunningAppFail) {
    struct Case {
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {{"push", R"({"url":"http://127.0.0.1/x"})", "--data-dir", dataDir_.string()}},
        {{"open-url", "qrlnpay://result", "--data-dir", dataDir_.string()}},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(runTool(c.arguments, "alone", &output), 1) << c.arguments[0];
        EXPECT_NE(output.find("no running application"), std::string::npos) << output;
    }
}

// What a user or a bug report needs: the application's name and the version
// the update check compares, and the WebKitGTK it runs on.
TEST_F(AppEndToEnd, VersionNamesTheApplicationAndWebKit) {
    std::string output;
    ASSERT_EQ(runTool({"--version"}, "version", &output), 0) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(^Quorlin神器 \(qrln\) 1\.0\n)"))) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(\nWebKitGTK \d+\.\d+\.\d+\n$)"))) << output;
}

}  // namespace
