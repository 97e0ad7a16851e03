// The picture upload end to end, with the real web engine under Xvfb: a
// page on 127.0.0.1 sets a session cookie and asks for an upload; the
// picker's grid cell and the crop editor's save button are tapped with
// `qrln tap` where `qrln dump-views` shows them; the endpoint (the demo's
// upload service) receives the JPEG, and the page's callback reports the
// endpoint's reply, then its popup closes.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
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

// The site: pages that ask for an upload once they have loaded, the
// upload service, and "/report" where the pages say what they were called
// with.
class UploadSite {
public:
    struct Report {
        std::string event, reply;
    };

    UploadSite() {
        auto& server = http_.server();
        server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(mutex_);
            if (request.path == "/upload")
                uploadCookies_.push_back(request.get_header_value("Cookie"));
            if (request.path == "/report")
                reports_.push_back(
                    {request.get_param_value("event"), request.get_param_value("reply")});
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server.set_keep_alive_max_count(1);
        demo::UploadService::addRoutes(server);
        server.Get("/report", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        server.Get("/ask", [this](const httplib::Request& request, httplib::Response& response) {
            response.set_content(page(request.get_param_value("w"), request.get_param_value("h")),
                                 "text/html; charset=utf-8");
        });
        http_.start();
    }
    ~UploadSite() { http_.stop(); }

    std::string url(const std::string& path) const { return http_.url(path); }
    std::vector<Report> reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    std::vector<std::string> uploadCookies() {
        std::lock_guard lock(mutex_);
        return uploadCookies_;
    }
    std::vector<std::string> events() {
        std::vector<std::string> names;
        for (const auto& report : reports()) names.push_back(report.event);
        return names;
    }

private:
    // The page: a session cookie, the three page functions, the command.
    std::string page(const std::string& width, const std::string& height) const {
        auto size = [](const std::string& text) {
            return text.empty() ? std::nullopt : std::optional<int>(std::stoi(text));
        };
        return uploadAskingPage(
            "upload", url("/upload"), size(width), size(height),
            "document.cookie = 'e2e_session=abc123; path=/';\n"
            "function report(event, reply) {\n"
            "  fetch('/report?event=' + event + '&reply=' +\n"
            "        encodeURIComponent(reply === undefined ? '' : JSON.stringify(reply)));\n"
            "}\n"
            "function startUploadPopup() { report('start'); }\n"
            "function closeUploadPopup() { report('close'); }\n"
            "function uploaded(reply) { report('uploaded', reply); }\n");
    }

    test_http::LoopbackHttpServer http_;
    std::mutex mutex_;
    std::vector<Report> reports_;
    std::vector<std::string> uploadCookies_;
};

// The first view of the screen for which `match` holds, or null.
Json findView(const Json& dump, const std::function<bool(const Json&)>& match) {
    auto found = viewsWhere(dump, match);
    return found.empty() ? Json() : found.front();
}

class UploadEndToEnd : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        albumDir_ = temp_.path() / "album";
        fs::create_directories(albumDir_);
    }

    std::unique_ptr<Child> startApp(const std::string& path) {
        auto app = launchApp(site_.url(path), logFile(), "app",
                             {"--album", albumDir_.string(), "--quit-after", "120"});
        EXPECT_TRUE(waitFor([&] { return fs::exists(dataDir_ / "qrln.sock"); }))
            << "no control socket; app output:\n"
            << app->output();
        return app;
    }

    // Dumps the screen until a view matches; that view (null on time-out).
    Json waitForView(const std::function<bool(const Json&)>& match) {
        Json view, last;
        waitForScreen(
            [&](const Json& dump) {
                view = findView(dump, match);
                return !view.is_null();
            },
            last, kDeadlineSeconds, OnDumpFailure::Retry);
        return view;
    }

    void tapCentreOf(const Json& view) { tap(centreOf(view["frame"])); }

    // Taps the album's first picture once the picker has slid in.
    void pickFirstPicture() {
        auto cell = waitForView([](const Json& view) {
            return view.value("class", "") == "ImageView" && view.value("tag", 0) == 1000;
        });
        ASSERT_FALSE(cell.is_null()) << "no picture grid on screen";
        // The picker slides in for 0.35 s; its frames are final at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_NO_FATAL_FAILURE(tapCentreOf(cell));
    }

    // Waits for the page's popup to close; the page was told, in order, of
    // the start, the endpoint's reply and the close.
    void waitForTheWholeUpload(Child& app) {
        ASSERT_TRUE(waitFor([&] {
            auto events = site_.events();
            return std::count(events.begin(), events.end(), "close") > 0;
        })) << "the page's popup did not close; app output:\n"
            << app.output();
        EXPECT_EQ(site_.events(), (std::vector<std::string>{"start", "uploaded", "close"}));
    }

    // The endpoint's reply as the page's callback got it.
    Json uploadedReply() {
        for (const auto& report : site_.reports())
            if (report.event == "uploaded") return Json::parse(report.reply, nullptr, false);
        return nullptr;
    }

    UploadSite site_;
    fs::path albumDir_;
};

}  // namespace

TEST_F(UploadEndToEnd, CroppedToTheAskedSizeWithThePagesCookie) {
    std::ofstream(albumDir_ / "photo.jpg", std::ios::binary) << test_photos::jpegPhoto(1200, 900);
    auto app = startApp("/ask?w=600&h=300");
    ASSERT_NO_FATAL_FAILURE(pickFirstPicture());
    auto save = waitForView([](const Json& view) {
        return view.value("class", "") == "TintedButton" &&
               view.value("titles", Json::object()).value("normal", "") == "保存";
    });
    ASSERT_FALSE(save.is_null()) << "no crop editor on screen";
    auto editor =
        waitForView([](const Json& view) { return view.value("class", "") == "CropEditorView"; });
    ASSERT_FALSE(editor.is_null());
    // 600 by 300 on a screen of scale 2: a box of 300 by 150 points.
    EXPECT_EQ(editor["cropRect"][2], 300);
    EXPECT_EQ(editor["cropRect"][3], 150);
    ASSERT_NO_FATAL_FAILURE(tapCentreOf(save));

    ASSERT_NO_FATAL_FAILURE(waitForTheWholeUpload(*app));
    auto reply = uploadedReply();
    ASSERT_TRUE(reply.is_object()) << "the callback got no object";
    EXPECT_EQ(reply["name"], "portrait");
    EXPECT_EQ(reply["field"], "portrait");
    EXPECT_EQ(reply["filename"], "upload.jpg");
    EXPECT_EQ(reply["jpeg"], true);
    EXPECT_EQ(reply["width"], 600);
    EXPECT_EQ(reply["height"], 300);
    EXPECT_EQ(reply["cookie"], "e2e_session=abc123");
    EXPECT_EQ(site_.uploadCookies(), (std::vector<std::string>{"e2e_session=abc123"}));
    // The picker has gone.
    EXPECT_TRUE(waitFor([&] {
        std::string out;
        return runQrln({"dump-views"}, &out) == 0 &&
               out.find("ImagePickerController") == std::string::npos;
    }));
    quit(*app);
}

TEST_F(UploadEndToEnd, ARotatedPhotoWithoutSizesArrivesUpright) {
    // Stored 640 by 320 and tagged "turn a quarter clockwise": shown 320 by 640.
    std::ofstream(albumDir_ / "rotated.jpg", std::ios::binary)
        << test_photos::jpegPhoto(640, 320, 6);
    auto app = startApp("/ask");
    ASSERT_NO_FATAL_FAILURE(pickFirstPicture());
    ASSERT_NO_FATAL_FAILURE(waitForTheWholeUpload(*app));
    auto reply = uploadedReply();
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["width"], 320);
    EXPECT_EQ(reply["height"], 640);
    EXPECT_EQ(reply["filename"], "upload.jpg");
    quit(*app);
}
