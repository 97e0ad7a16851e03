// "app_share_saveImag": the counter that shows the interstitial on every
// fifth save, and the picture's road from a real HTTP server on 127.0.0.1
// into the album folder, with every failure reported as a failed save.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CommandChannelSupport.h"
#include "DemoServer.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PhotoAlbum.h"
#include "platform/ui/ProgressHUD.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

// What the user is shown at the end of a save.
constexpr const char* kSaved = "成功保存到相册";
constexpr const char* kFailed = "保存失败";

// Whether the container asked for its interstitial since the vendor calls
// were last cleared: one that is not ready yet is replaced by a new one, a
// ready one is presented.
bool interstitialAsked() {
    for (const auto& call : services::CallRecorder::calls())
        if (call.rfind("ads.interstitial.create(", 0) == 0 ||
            call == "ads.interstitial.presentFromRootViewController")
            return true;
    return false;
}

class SavePictureCommandTest : public CommandChannelTest {
protected:
    void SetUp() override {
        CommandChannelTest::SetUp();
        album = dataDir + "/album";
        ui::PhotoAlbum::setDirectory(album);
    }

    // The page's save command for the address, percent-encoded twice as the
    // page must write it.
    bool save(const std::optional<std::string>& address) {
        nlohmann::json params = nlohmann::json::object();
        if (address) params["imageUrl"] = foundation::percentEncode(*address);
        return send(commandURL("app_share_saveImag", params));
    }
    // The HUDs on the windows that report the end of a save, with their
    // icons: "成功保存到相册 success" or "保存失败 error".
    static std::vector<std::string> reports() {
        std::vector<std::string> found;
        for (const auto& window : ui::Application::shared().windows())
            for (const auto& view : window->subviews())
                if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view)) {
                    auto icon = std::dynamic_pointer_cast<ui::ImageView>(hud->customView());
                    auto picture = icon && icon->image() ? icon->image()->resourceName() : "";
                    found.push_back(hud->labelText() + " " +
                                    (picture.find("success") != std::string::npos ? "success"
                                     : picture.find("error") != std::string::npos ? "error"
                                                                                  : "none"));
                }
        return found;
    }
    static void removeReports() {
        for (const auto& window : ui::Application::shared().windows())
            for (const auto& view : std::vector(window->subviews()))
                if (std::dynamic_pointer_cast<ui::ProgressHUD>(view)) view->removeFromSuperview();
    }
    // Turns of the main loop until the save has been reported (the
    // transfer runs on the global queue); gives up after 20 seconds.
    static void waitForReport() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reports().empty() && std::chrono::steady_clock::now() < deadline) {
            foundation::RunLoop::main().runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::string album;
};

}  // namespace

TEST_F(SavePictureCommandTest, EveryFifthSaveShowsTheInterstitial) {
    std::vector<int> counters;
    std::vector<int> shownAt;
    for (int save = 1; save <= 11; ++save) {
        foundation::Log::clear();
        services::CallRecorder::clear();
        EXPECT_FALSE(SavePictureCommandTest::save(std::nullopt));
        counters.push_back(app::gSaveImageCount);
        if (interstitialAsked()) shownAt.push_back(save);
    }
    EXPECT_EQ(shownAt, (std::vector<int>{5, 10}));
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}));

    // The counter is the process's, not the window's.
    app::gSaveImageCount = 4;
    auto page = app::WebViewController::create();
    navigation()->pushViewController(page, false);
    foundation::RunLoop::main().runPending();
    foundation::Log::clear();
    services::CallRecorder::clear();
    engineOf(*page).navigate(commandURL("app_share_saveImag", nlohmann::json::object()),
                             ui::NavigationType::Other);
    EXPECT_TRUE(interstitialAsked());
    EXPECT_EQ(app::gSaveImageCount, 0);
}

TEST_F(SavePictureCommandTest, PictureGoesIntoTheAlbumAndEveryFailureIsReported) {
    const fs::path site = dataDir + "/site";
    fs::create_directories(site);
    graphics::ImageContext context({4, 3}, true, 1);
    context.fillRect(ui::Rect::make(0, 0, 4, 3), graphics::Color::rgb255(200, 30, 40));
    auto png = context.image()->pngData();
    ASSERT_TRUE(png);
    std::ofstream(site / "p.png", std::ios::binary) << *png;
    std::ofstream(site / "index.html") << "<p>no picture</p>";
    demo::DemoServer server(site.string());
    ASSERT_TRUE(server.start()) << server.error();
    const std::string served = server.rootURL();

    struct Case {
        const char* what;
        std::optional<std::string> address;
        bool saved;
        std::string why;  // the line that says why it failed
    };
    const Case cases[] = {
        {"a picture", served + "p.png", true, ""},
        {"a page that is no picture", served + "index.html", false,
         "app_share_saveImag: the download is no picture"},
        {"a missing picture", served + "missing.png", false, "app_share_saveImag: download failed"},
        {"a closed port", "http://127.0.0.1:1/p.png", false, "app_share_saveImag: download failed"},
        {"a local file", "file:///etc/hostname", false,
         "app_share_saveImag: not a web address: \"file:///etc/hostname\""},
        {"no address", std::nullopt, false, "app_share_saveImag: not a web address: \"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = ui::PhotoAlbum::pictureFiles().size();
        foundation::Log::clear();
        removeReports();
        EXPECT_FALSE(save(c.address));
        EXPECT_EQ(root->strShareImg, c.address.value_or(""));
        if (c.address && c.address->rfind("http", 0) == 0) {
            // The command returns at once; the end comes on a later turn.
            EXPECT_TRUE(reports().empty());
        }
        waitForReport();
        auto lines = reports();
        ASSERT_EQ(lines.size(), 1u);
        auto after = ui::PhotoAlbum::pictureFiles();
        if (c.saved) {
            EXPECT_EQ(lines[0], std::string(kSaved) + " success");
            ASSERT_EQ(after.size(), before + 1);
            auto bytes = [](const std::string& path) {
                std::ifstream in(path, std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            };
            auto stored = graphics::Image::fromData(bytes(after.back()));
            ASSERT_TRUE(stored) << stored.error();
            EXPECT_EQ((*stored)->pixelWidth(), 4);
            EXPECT_EQ((*stored)->pixelHeight(), 3);
        } else {
            EXPECT_EQ(lines[0], std::string(kFailed) + " error");
            EXPECT_EQ(after.size(), before);
            bool explained = false;
            for (const auto& line : foundation::Log::lines())
                explained = explained || line.rfind(c.why, 0) == 0;
            EXPECT_TRUE(explained) << c.why;
        }
    }
}

TEST_F(SavePictureCommandTest, AContainerGoneBeforeTheDownloadEnds) {
    auto page = app::WebViewController::create();
    navigation()->pushViewController(page, false);
    foundation::RunLoop::main().runPending();
    const auto command =
        commandURL("app_share_saveImag", {{"imageUrl", "http%3A%2F%2F127.0.0.1%3A1%2Fp.png"}});
    engineOf(*page).navigate(command, ui::NavigationType::Other);
    std::weak_ptr<app::WebViewController> gone = page;
    navigation()->popViewController(false);
    page.reset();
    EXPECT_TRUE(gone.expired());
    foundation::Log::clear();
    removeReports();
    // A second save from the start page, to the same closed port: once it
    // has been reported, the first answer has come too (give it a little
    // longer, the queue has several threads) and found nobody.
    EXPECT_FALSE(send(command));
    waitForReport();
    for (int turn = 0; turn < 20; ++turn) {
        foundation::RunLoop::main().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(reports().size(), 1u);
}
