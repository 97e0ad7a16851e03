// The program's files are found beside its executable, and the desktop entry
// hands the system's return URLs to the running application.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/AppConfig.h"
#include "platform/foundation/Bundle.h"

namespace {

namespace fs = std::filesystem;

TEST(BundleTest, FindsTheBuildTreesFoldersRelativeToTheRunningProgram) {
    foundation::Bundle bundle(app::kBundleName);
    auto resources = bundle.dataPath("resources");
    ASSERT_FALSE(resources.empty());
    EXPECT_TRUE(fs::exists(fs::path(resources) / "back@2x.png"));
    auto extensions = bundle.libraryPath("webext");
    ASSERT_FALSE(extensions.empty());
    EXPECT_TRUE(fs::exists(fs::path(extensions) / "libqrlnwebext.so"));
    // Never the source tree: the build tree is found from the executable.
    auto exe = fs::path(foundation::Bundle::executableDirectory());
    EXPECT_EQ(fs::path(resources).parent_path().parent_path().parent_path(), exe.parent_path());
}

TEST(BundleTest, MissingFoldersAndUnknownNamesGiveNothing) {
    EXPECT_EQ(foundation::Bundle(app::kBundleName).dataPath("no-such-folder"), "");
    EXPECT_EQ(foundation::Bundle("no-such-program").dataPath("resources"), "");
}

// The x-scheme-handler entries are the application's own return schemes, so
// the system routes payment, WeChat and QQ returns to `qrln open-url`.
TEST(DesktopEntryTest, HandlesTheReturnSchemesOfTheConfigurationWithNameAndIcon) {
    std::ifstream in(QRLN_DESKTOP_FILE);
    ASSERT_TRUE(in) << QRLN_DESKTOP_FILE;
    std::set<std::string> schemes;
    std::string exec, icon, name;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
        if (line.rfind("Icon=", 0) == 0) icon = line.substr(5);
        if (line.rfind("Name=", 0) == 0) name = line.substr(5);
        if (line.rfind("MimeType=", 0) != 0) continue;
        std::stringstream types(line.substr(9));
        for (std::string type; std::getline(types, type, ';');)
            if (type.rfind("x-scheme-handler/", 0) == 0) schemes.insert(type.substr(17));
    }
    const auto& c = app::AppConfig{};
    EXPECT_EQ(schemes,
              (std::set<std::string>{c.paymentReturnScheme, c.weChatAppId, "tencent" + c.qqAppId}));
    EXPECT_EQ(exec, "qrln open-url %u");
    EXPECT_EQ(name, app::kApplicationName);
    EXPECT_EQ(icon, app::kBundleName);
    // The icon the entry and the window name is among the resources.
    auto resources = foundation::Bundle(app::kBundleName).dataPath("resources");
    EXPECT_TRUE(fs::exists(fs::path(resources) / "icons/hicolor/scalable/apps" /
                           (std::string(app::kBundleName) + ".svg")));
}

}  // namespace
