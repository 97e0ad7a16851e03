// The embedded demo site's server: serves the site folder on 127.0.0.1 with
// UTF-8 pages, refuses what lies outside it, and reports a missing folder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "DemoServer.h"

namespace {

namespace fs = std::filesystem;

class DemoServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qrln-demo-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "site");
        std::ofstream(root_ / "site" / "index.html") << "<title>首页 Start</title>";
        std::ofstream(root_ / "secret.txt") << "outside the site";
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(DemoServerTest, ServesTheSiteFolderAtItsRootURL) {
    demo::DemoServer server((root_ / "site").string());
    ASSERT_TRUE(server.start()) << server.error();
    EXPECT_EQ(server.rootURL(), "http://127.0.0.1:" + std::to_string(server.port()) + "/");

    httplib::Client client("127.0.0.1", server.port());
    struct Case {
        const char* path;
        int status;
    };
    const Case cases[] = {
        {"/", 200},
        {"/index.html", 200},
        {"/missing.html", 404},
        {"/../secret.txt", 404},
        {"/%2e%2e/secret.txt", 404},
    };
    for (const auto& c : cases) {
        auto response = client.Get(c.path);
        ASSERT_TRUE(response) << c.path;
        EXPECT_EQ(response->status, c.status) << c.path;
        EXPECT_EQ(response->body.find("outside the site"), std::string::npos) << c.path;
    }
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "<title>首页 Start</title>");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");

    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(client.Get("/"));
}

TEST_F(DemoServerTest, MissingSiteFolderIsReported) {
    demo::DemoServer server((root_ / "nowhere").string());
    EXPECT_FALSE(server.start());
    EXPECT_NE(server.error().find("nowhere"), std::string::npos) << server.error();
    EXPECT_FALSE(server.isRunning());
}

TEST_F(DemoServerTest, TheBuiltInSiteHasAStartPageWithATitle) {
    demo::DemoServer server;
    ASSERT_TRUE(server.start()) << server.error();
    httplib::Client client("127.0.0.1", server.port());
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<title>"), std::string::npos);
    EXPECT_NE(page->body.find("href="), std::string::npos);
}

}  // namespace
