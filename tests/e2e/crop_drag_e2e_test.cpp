// Dragging and wheeling the crop editor end to end, with the real window
// under Xvfb: a page asks for an upload, the album's picture is picked, and
// wheel notches over the picture zoom it in, a real mouse drag through
// xdotool moves it under the crop box by the dragged distance and a far drag
// stops where its edge meets the box; a plain click on the picture area
// moves nothing. With QRLN_E2E_SHOT_DIR set, the screen
// before and after the drag is kept there as X window dumps.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../common/LoopbackHttpServer.h"
#include "../common/TestPhotos.h"
#include "UploadAskingPage.h"
#include "UploadService.h"
#include "WindowDriver.h"

namespace {

using namespace e2e;

// A page that asks for an upload of a 600 by 300 crop once it has loaded.
class AskingSite {
public:
    AskingSite() {
        auto& server = http_.server();
        demo::UploadService::addRoutes(server);
        server.Get("/ask", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(uploadAskingPage("crop", url("/upload"), 600, 300,
                                                  "function startUploadPopup() {}\n"
                                                  "function closeUploadPopup() {}\n"
                                                  "function uploaded(reply) {}\n"),
                                 "text/html; charset=utf-8");
        });
        http_.start();
    }
    ~AskingSite() { http_.stop(); }
    std::string url(const std::string& path) const { return http_.url(path); }

private:
    test_http::LoopbackHttpServer http_;
};

class CropDragEndToEnd : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        albumDir_ = temp_.path() / "album";
        fs::create_directories(albumDir_);
    }

    // Dumps the screen until a view matches; that view (null on time-out).
    Json waitForView(const std::function<bool(const Json&)>& match) {
        Json view, last;
        waitForScreen(
            [&](const Json& dump) {
                auto found = viewsWhere(dump, match);
                if (found.empty()) return false;
                view = found.front();
                return true;
            },
            last, kDeadlineSeconds, OnDumpFailure::Retry);
        return view;
    }

    static bool isCropView(const Json& view) { return view.value("class", "") == "CropEditorView"; }

    // The crop view once its picture stands elsewhere than `before`.
    Json waitForPictureOtherThan(const Json& before) {
        return waitForView(
            [&](const Json& view) { return isCropView(view) && view["imageRect"] != before; });
    }

    // The whole X screen as an X window dump, when asked to keep shots
    // (xwdtopnm and pnmtopng make PNGs of them).
    void shoot(const std::string& name) {
        const char* dir = std::getenv("QRLN_E2E_SHOT_DIR");
        if (!dir || !*dir) return;
        fs::create_directories(dir);
        std::string out = (fs::path(dir) / (name + ".xwd")).string(), all;
        ASSERT_EQ(runInstalled("xwd", {"-root", "-silent", "-out", out}, nullptr, &all), 0) << all;
    }

    AskingSite site_;
    fs::path albumDir_;
};

}  // namespace

TEST_F(CropDragEndToEnd, MouseDragMovesThePictureAndTheWheelZoomsIt) {
    std::ofstream(albumDir_ / "photo.jpg", std::ios::binary) << test_photos::jpegPhoto(1200, 900);
    auto app = launchApp(site_.url("/ask"), logFile(), "app",
                         {"--album", albumDir_.string(), "--quit-after", "120"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(dataDir_ / "qrln.sock"); }))
        << "no control socket; app output:\n"
        << app->output();

    auto cell = waitForView([](const Json& view) {
        return view.value("class", "") == "ImageView" && view.value("tag", 0) == 1000;
    });
    ASSERT_FALSE(cell.is_null()) << "no picture grid on screen";
    // The picker slides in for 0.35 s; its frames are final at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_NO_FATAL_FAILURE(tap(centreOf(cell["frame"])));
    auto editor = waitForView(isCropView);
    ASSERT_FALSE(editor.is_null()) << "no crop editor on screen";
    // The editor slides in too.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    editor = waitForView(isCropView);
    Json before = editor["imageRect"];
    Point from = centreOf(editor["frame"]);
    std::string window = appWindow();
    ASSERT_FALSE(window.empty());

    // A click that does not move is a tap: the picture stays.
    ASSERT_NO_FATAL_FAILURE(click(from));
    ASSERT_NO_FATAL_FAILURE(shoot("before"));

    auto at = [](double value) { return std::to_string(static_cast<int>(value)); };
    // Four wheel notches up over the picture zoom it in (1.1 times each),
    // which gives it room to move over the box in both directions.
    ASSERT_NO_FATAL_FAILURE(
        xdotool({"mousemove", "--window", window, at(from.x), at(from.y), "sleep", "0.1", "click",
                 "--repeat", "4", "--delay", "50", "4"}));
    const double filledWidth = before[2].get<double>();
    auto zoomed = waitForView([&](const Json& view) {
        return isCropView(view) && view["imageRect"][2].get<double>() > filledWidth * 1.46;
    });
    ASSERT_FALSE(zoomed.is_null()) << "the wheel did not zoom";
    ASSERT_NO_FATAL_FAILURE(shoot("after-wheel"));
    Json beforeDrag = zoomed["imageRect"];

    // Pressed, moved in steps, released: 60 right and 30 up.
    std::vector<std::string> drag = {"mousemove", "--window",  window, at(from.x),
                                     at(from.y),  "mousedown", "1"};
    for (int step = 1; step <= 6; ++step)
        drag.insert(drag.end(), {"sleep", "0.05", "mousemove", "--window", window,
                                 at(from.x + 10 * step), at(from.y - 5 * step)});
    drag.insert(drag.end(), {"sleep", "0.1", "mouseup", "1"});
    ASSERT_NO_FATAL_FAILURE(xdotool(drag));
    auto moved = waitForPictureOtherThan(beforeDrag);
    ASSERT_FALSE(moved.is_null()) << "the picture did not move; app output:\n" << app->output();
    // Settled: the release may come after the first change was seen.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    moved = waitForView(isCropView);
    Json after = moved["imageRect"];
    EXPECT_NEAR(after[0].get<double>() - beforeDrag[0].get<double>(), 60, 1) << after << beforeDrag;
    EXPECT_NEAR(after[1].get<double>() - beforeDrag[1].get<double>(), -30, 1)
        << after << beforeDrag;
    EXPECT_EQ(after[2], beforeDrag[2]);
    EXPECT_EQ(after[3], beforeDrag[3]);
    ASSERT_NO_FATAL_FAILURE(shoot("after-drag"));

    // Dragged much further, the picture stops where its edge meets the box.
    drag = {"mousemove", "--window", window, at(from.x), at(from.y), "mousedown", "1"};
    for (int step = 1; step <= 6; ++step)
        drag.insert(drag.end(), {"sleep", "0.05", "mousemove", "--window", window,
                                 at(from.x + 25 * step), at(from.y + 25 * step)});
    drag.insert(drag.end(), {"sleep", "0.1", "mouseup", "1"});
    ASSERT_NO_FATAL_FAILURE(xdotool(drag));
    auto stopped = waitForPictureOtherThan(after);
    ASSERT_FALSE(stopped.is_null()) << "the picture did not move";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stopped = waitForView(isCropView);
    const Json& picture = stopped["imageRect"];
    const Json& box = stopped["cropRect"];
    EXPECT_NEAR(picture[0].get<double>(), box[0].get<double>(), 0.01) << picture << box;
    EXPECT_NEAR(picture[1].get<double>(), box[1].get<double>(), 0.01) << picture << box;
    ASSERT_NO_FATAL_FAILURE(shoot("after-far-drag"));
    quit(*app);
}
