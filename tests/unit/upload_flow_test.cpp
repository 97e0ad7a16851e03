// The picture upload from the page's command to the page's callback, in
// process on the scripted engine, with a real endpoint on 127.0.0.1: the
// page calls on every path, what the endpoint receives, the failures, and
// the picker and crop editor driven as the window drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "UploadTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePickerAlbumViewController.h"
#include "platform/ui/ImagePickerCameraViewController.h"
#include "platform/ui/NavigationController.h"

using namespace testing_support;

namespace {

constexpr const char* kStart = "javascript:startUploadPopup()";
constexpr const char* kClose = "javascript:closeUploadPopup()";

// The JSON object in "javascript:uploaded({...})".
nlohmann::json replyObject(const std::string& call) {
    auto open = call.find('('), close = call.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return nullptr;
    return nlohmann::json::parse(call.substr(open + 1, close - open - 1), nullptr, false);
}

// The centre of a view in window coordinates.
ui::Point centreOf(const ui::View& view) {
    auto frame = view.convertToRoot(view.bounds());
    return {frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2};
}

}  // namespace

TEST_F(UploadTest, CropToTheAskedSizeAndSendWithTheCookie) {
    addPhoto(album, "a.jpg", 800, 600);
    engine::ScriptedEngine::setCookieHeader("demo_session=s1; theme=dark");
    EXPECT_FALSE(upload(endpoint.url("/upload"), 600, 300));
    EXPECT_EQ(pageCalls(), (std::vector<std::string>{kStart}));
    settle();
    ASSERT_TRUE(picker());
    EXPECT_EQ(root->presentedViewController(), picker());
    ASSERT_TRUE(root->imageEditor);
    // 600 by 300 on a screen of scale 2: a box of 300 by 150 points.
    EXPECT_EQ(root->imageEditor->cropSize().width, 300);
    EXPECT_EQ(root->imageEditor->cropSize().height, 150);
    EXPECT_EQ(root->imageEditor->outputWidth(), 600);

    ASSERT_TRUE(picker()->pickItemAtIndex(0));
    settle();
    EXPECT_EQ(picker()->navigation()->topViewController(), root->imageEditor);
    EXPECT_EQ(root->imageEditor->sourceImage()->size().width, 800);
    root->imageEditor->done();
    ASSERT_TRUE(pumpUntil([&] { return closed(); }));
    settle();

    auto hits = endpoint.hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].cookie, "demo_session=s1; theme=dark");
    EXPECT_EQ(hits[0].contentType, app::uploadContentType());
    auto calls = pageCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], kStart);
    EXPECT_EQ(calls[2], kClose);
    auto reply = replyObject(calls[1]);
    ASSERT_TRUE(reply.is_object()) << calls[1];
    EXPECT_EQ(calls[1].rfind("javascript:uploaded({", 0), 0u);
    EXPECT_EQ(reply["name"], "photo");
    EXPECT_EQ(reply["field"], "photo");
    EXPECT_EQ(reply["filename"], "upload.jpg");
    EXPECT_EQ(reply["jpeg"], true);
    EXPECT_EQ(reply["width"], 600);
    EXPECT_EQ(reply["height"], 300);
    EXPECT_EQ(reply["cookie"], "demo_session=s1; theme=dark");
    EXPECT_EQ(engine::ScriptedEngine::cookieQueries(),
              (std::vector<std::string>{endpoint.url("/upload")}));
    EXPECT_TRUE(logHas("sub thread"));
    EXPECT_TRUE(logHas("sub thread start to run js"));
    EXPECT_TRUE(logHas("status=(null)"));
    // The picker went away with the editor in it.
    EXPECT_FALSE(picker());
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(UploadTest, ARotatedPhotoWithoutSizesArrivesUpright) {
    // Stored 64 by 32, shown turned a quarter clockwise: 32 by 64.
    addPhoto(album, "rotated.jpg", 64, 32, 6);
    struct Case {
        const char* what;
        int width, height;
    };
    const Case cases[] = {{"no sizes", 0, 0}, {"only a width", 600, 0}, {"only a height", 0, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = pageCalls().size();
        EXPECT_FALSE(upload(endpoint.url("/upload"), c.width, c.height));
        settle();
        ASSERT_TRUE(picker());
        ASSERT_TRUE(picker()->pickItemAtIndex(0));
        ASSERT_TRUE(pumpUntil([&] { return closed() && pageCalls().size() == before + 3; }));
        auto reply = replyObject(pageCalls()[before + 1]);
        ASSERT_TRUE(reply.is_object()) << pageCalls()[before + 1];
        EXPECT_EQ(reply["width"], 32);
        EXPECT_EQ(reply["height"], 64);
        settle();
        EXPECT_FALSE(picker());
    }
    // On the wire, byte for byte: the body the app builds around the JPEG,
    // with its content type and the page's cookie; the stored left edge
    // (red) at the top of the picture.
    RawEndpoint raw;
    engine::ScriptedEngine::setCookieHeader("sid=7");
    EXPECT_FALSE(upload(raw.url("/raw"), 0, 0, "uploaded", "pic 图"));
    settle();
    ASSERT_TRUE(picker()->pickItemAtIndex(0));
    ASSERT_TRUE(pumpUntil([&] {
        return closed() && pageCalls().back() == kClose &&
               pageCalls()[pageCalls().size() - 2] == "javascript:uploaded(\"raw ok\")";
    }));
    auto requests = raw.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head.rfind("POST /raw HTTP/1.1\r\n", 0), 0u) << requests[0].head;
    EXPECT_EQ(requests[0].header("Content-Type"), app::uploadContentType());
    EXPECT_EQ(requests[0].header("Cookie"), "sid=7");
    const std::string& body = requests[0].body;
    std::string marker = "Content-Type: application/octet-stream\r\n\r\n";
    auto start = body.find(marker);
    ASSERT_NE(start, std::string::npos);
    start += marker.size();
    std::string closing = std::string("\r\n--") + app::kUploadBoundary + "--\r\n";
    ASSERT_GT(body.size(), start + closing.size());
    std::string jpeg = body.substr(start, body.size() - closing.size() - start);
    EXPECT_EQ(body, app::uploadRequestBody("pic 图", jpeg));
    EXPECT_EQ(jpeg.substr(0, 3), "\xff\xd8\xff");
    auto sent = graphics::Image::fromData(jpeg);
    ASSERT_TRUE(sent) << sent.error();
    EXPECT_EQ((*sent)->orientation(), graphics::ImageOrientation::Up);
    auto top = (*sent)->pixelAt(16, 1), bottom = (*sent)->pixelAt(16, 62);
    EXPECT_GT(top.red, 0.6);
    EXPECT_LT(top.green, 0.4);
    EXPECT_GT(bottom.blue, 0.6);
    EXPECT_LT(bottom.green, 0.4);
}

TEST_F(UploadTest, PageCallsInOrderOnEveryPath) {
    addPhoto(album, "a.jpg", 400, 300);

    // Album cancelled: the closing call once the picker has gone.
    ASSERT_FALSE(upload(endpoint.url("/upload"), 600, 300));
    settle();
    picker()->cancel();
    EXPECT_EQ(pageCalls(), (std::vector<std::string>{kStart}));
    EXPECT_TRUE(picker());
    settle();
    EXPECT_FALSE(picker());
    EXPECT_EQ(pageCalls(), (std::vector<std::string>{kStart, kClose}));

    // Crop cancelled: the closing call at once, before the picker goes.
    ASSERT_FALSE(upload(endpoint.url("/upload"), 600, 300));
    settle();
    ASSERT_TRUE(picker()->pickItemAtIndex(0));
    settle();
    root->imageEditor->cancel();
    EXPECT_EQ(pageCalls(), (std::vector<std::string>{kStart, kClose, kStart, kClose}));
    EXPECT_TRUE(picker());
    settle();
    EXPECT_FALSE(picker());

    // Sent: the reply call, then the closing call, after the request.
    ASSERT_FALSE(upload(endpoint.url("/upload"), 600, 300));
    settle();
    ASSERT_TRUE(picker()->pickItemAtIndex(0));
    settle();
    root->imageEditor->done();
    ASSERT_TRUE(pumpUntil([&] { return pageCalls().size() == 7; }));
    auto calls = pageCalls();
    EXPECT_EQ(calls[4], kStart);
    EXPECT_EQ(calls[5].rfind("javascript:uploaded({", 0), 0u);
    EXPECT_EQ(calls[6], kClose);
    EXPECT_EQ(endpoint.hits().size(), 1u);
}

TEST_F(UploadTest, FailuresStillCallThePageAndClose) {
    addPhoto(album, "a.jpg", 40, 30);
    SilentPort silent;
    app::uploadRequestLimits().connectTimeoutSeconds = 2;
    app::uploadRequestLimits().idleTimeoutSeconds = 1;
    app::uploadRequestLimits().totalTimeoutSeconds = 3;
    struct Case {
        const char* what;
        std::string address;
        std::string callback;
        std::string call;
        std::string logged;  // a log line starting so
    };
    const Case cases[] = {
        {"no connection", "http://127.0.0.1:1/upload", "uploaded", "javascript:uploaded()",
         "upload: http://127.0.0.1:1/upload: transfer failed"},
        {"not an address", "not a url", "uploaded", "javascript:uploaded()",
         "upload: not a url: refused address"},
        {"an empty reply", endpoint.url("/empty"), "uploaded", "javascript:uploaded()", ""},
        {"no UTF-8", endpoint.url("/latin1"), "uploaded", "javascript:uploaded((null))", ""},
        {"a NUL inside the reply", endpoint.url("/nul"), "uploaded",
         std::string("javascript:uploaded({\"k\":\"a\0b\"})", 32), ""},
        {"an HTTP error", endpoint.url("/error"), "uploaded",
         "javascript:uploaded(\"server error\")", ""},
        {"no callback name", endpoint.url("/error"), "", "javascript:(null)(\"server error\")", ""},
        {"a server that never answers", silent.url("/upload"), "uploaded", "javascript:uploaded()",
         "upload: " + silent.url("/upload") + ": timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::Log::clear();
        auto before = pageCalls().size();
        ASSERT_FALSE(upload(c.address, 0, 0, c.callback));
        settle();
        ASSERT_TRUE(picker());
        ASSERT_TRUE(picker()->pickItemAtIndex(0));
        // The main loop keeps turning while the upload waits.
        int turns = 0;
        ASSERT_TRUE(pumpUntil([&] {
            ++turns;
            return pageCalls().size() == before + 3;
        }));
        EXPECT_GT(turns, 1);
        settle();
        auto calls = pageCalls();
        EXPECT_EQ(calls[before + 1], c.call);
        EXPECT_EQ(calls[before + 2], kClose);
        if (!c.logged.empty()) {
            bool found = false;
            for (const auto& line : foundation::Log::lines())
                found = found || line.rfind(c.logged, 0) == 0;
            EXPECT_TRUE(found) << c.logged;
        }
    }
}

TEST_F(UploadTest, AWindowGoneBeforeTheTaskStartsSendsNothing) {
    addPhoto(album, "a.jpg", 40, 30);
    auto page = app::WebViewController::create();
    navigation()->pushViewController(page, false);
    foundation::RunLoop::main().runPending();
    engine::ScriptedEngine::setHoldsCookieAnswers(true);
    nlohmann::json params = {{"uploadCgi", foundation::percentEncode(endpoint.url("/upload"))},
                             {"callbackWeb", "uploaded"},
                             {"uploadName", "photo"}};
    engineOf(*page).navigate(commandURL("app_util_uploadPic", params), ui::NavigationType::Other);
    settle();
    ASSERT_TRUE(page->picker_library_);
    ASSERT_TRUE(page->picker_library_->pickItemAtIndex(0));
    // The picker has gone and the upload waits for the cookies; the window
    // goes meanwhile.
    settle();
    ASSERT_FALSE(page->picker_library_);
    ASSERT_EQ(engine::ScriptedEngine::cookieQueries().size(), 1u);
    std::weak_ptr<app::WebViewController> gone = page;
    navigation()->popViewController(false);
    page.reset();
    foundation::RunLoop::main().runPending();
    EXPECT_TRUE(gone.expired());
    engine::ScriptedEngine::releaseHeldCookieAnswers();
    engine::ScriptedEngine::setHoldsCookieAnswers(false);
    ASSERT_TRUE(pumpUntil([&] { return app::uploadsUnderWay() == 0; }));
    EXPECT_TRUE(endpoint.hits().empty());
    EXPECT_TRUE(logHas("upload: the page's window is gone; nothing sent"));
}

TEST_F(UploadTest, ASecondPickerIsRefusedAndFieldsAreTakenAtTheStart) {
    addPhoto(album, "a.jpg", 800, 600);
    ASSERT_FALSE(upload(endpoint.url("/upload"), 600, 300, "uploaded", "photo"));
    settle();
    auto first = picker();
    ASSERT_TRUE(first);
    // A second command while the picker shows changes nothing under way.
    ASSERT_FALSE(upload(endpoint.url("/error"), 100, 50, "other", "second"));
    EXPECT_TRUE(logHas("app_util_uploadPic: a picture picker is already on screen; refused"));
    EXPECT_EQ(picker(), first);
    EXPECT_EQ(pageCalls(), (std::vector<std::string>{kStart}));
    ASSERT_TRUE(picker()->pickItemAtIndex(0));
    settle();
    root->imageEditor->done();
    ASSERT_TRUE(pumpUntil([&] { return closed(); }));
    auto hits = endpoint.hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].path, "/upload");
    auto reply = replyObject(pageCalls()[1]);
    EXPECT_EQ(pageCalls()[1].rfind("javascript:uploaded(", 0), 0u);
    EXPECT_EQ(reply["name"], "photo");
    EXPECT_EQ(reply["width"], 600);
    EXPECT_EQ(reply["height"], 300);
}

TEST_F(UploadTest, AnAskTooLargeIsRefusedAndThePageMayAskAgain) {
    addPhoto(album, "a.jpg", 800, 600);
    struct Case {
        const char* what;
        nlohmann::json width, height;  // as the page writes them
        bool refused;
    };
    const Case cases[] = {
        {"ordinary", 600, 300, false},
        {"under 300", 100, 50, false},
        {"8000 by 8000", 8000, 8000, true},
        {"32767 by 32767", 32767, 32767, true},
        {"a huge width", 2147483647, 300, true},
        {"a huge height", 300, 2147483647, true},
        {"1 by 2147483647", 1, 2147483647, true},
        {"beyond 32 bits, as text", "99999999999", "300", true},
        {"as a float", 300.5, 1e30, true},
        {"one size only: no crop, not refused", 2147483647, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::Log::clear();
        auto before = pageCalls().size();
        nlohmann::json params = {{"uploadCgi", foundation::percentEncode(endpoint.url("/upload"))},
                                 {"uploadName", "photo"},
                                 {"callbackWeb", "uploaded"},
                                 {"uploadWidth", c.width},
                                 {"uploadHeight", c.height}};
        ASSERT_FALSE(send(commandURL("app_util_uploadPic", params)));
        settle();
        auto lines = foundation::Log::lines();
        bool logged = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("app_util_uploadPic: refused, no picker: ", 0) == 0;
        });
        EXPECT_EQ(logged, c.refused);
        EXPECT_EQ(picker() != nullptr, !c.refused);
        EXPECT_EQ(pageCalls().size(), before + (c.refused ? 0 : 1));
        if (picker()) {
            // Cancelled: the page may ask again.
            picker()->cancel();
            ASSERT_TRUE(pumpUntil([&] { return !picker(); }));
            settle();
            EXPECT_EQ(pageCalls().back(), kClose);
        }
        // After a refusal the page asks again, and the picker shows.
        auto afterwards = pageCalls().size();
        ASSERT_FALSE(upload(endpoint.url("/upload"), 600, 300));
        settle();
        ASSERT_TRUE(picker());
        EXPECT_EQ(pageCalls().size(), afterwards + 1);
        EXPECT_EQ(root->imageEditor->outputWidth(), 600);
        picker()->cancel();
        ASSERT_TRUE(pumpUntil([&] { return !picker(); }));
        settle();
    }
    EXPECT_TRUE(endpoint.hits().empty());
}

TEST_F(UploadTest, SmallAskedSizesAreRedrawnAfterTheCrop) {
    addPhoto(album, "a.jpg", 800, 600);
    struct Case {
        int width, height;
        double boxWidth, boxHeight, outputWidth;
    };
    const Case cases[] = {{100, 50, 150, 75, 300}, {299, 200, 150, 300.0 / 299 * 200 / 2, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
        auto before = pageCalls().size();
        ASSERT_FALSE(upload(endpoint.url("/upload"), c.width, c.height));
        settle();
        EXPECT_NEAR(root->imageEditor->cropSize().width, c.boxWidth, 1e-3);
        EXPECT_NEAR(root->imageEditor->cropSize().height, c.boxHeight, 1e-3);
        EXPECT_NEAR(root->imageEditor->outputWidth(), c.outputWidth, 1e-3);
        ASSERT_TRUE(picker()->pickItemAtIndex(0));
        settle();
        root->imageEditor->done();
        ASSERT_TRUE(pumpUntil([&] { return pageCalls().size() == before + 3; }));
        settle();
        auto reply = replyObject(pageCalls()[before + 1]);
        EXPECT_EQ(reply["width"], c.width);
        EXPECT_EQ(reply["height"], c.height);
    }
}

TEST_F(UploadTest, TheWindowsTapsDriveThePickerAndTheEditor) {
    addPhoto(album, "a.jpg", 800, 600);
    addPhoto(album, "b.jpg", 300, 300);
    ASSERT_FALSE(upload(endpoint.url("/upload"), 600, 300));
    settle();
    auto albumScreen = std::dynamic_pointer_cast<ui::ImagePickerAlbumViewController>(
        picker()->navigation()->topViewController());
    ASSERT_TRUE(albumScreen);
    ASSERT_EQ(albumScreen->files().size(), 2u);
    // No camera on this machine: no camera button.
    EXPECT_TRUE(albumScreen->navigationItem().leftBarButtonItems().empty());
    auto cell = albumScreen->cellAt(1);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->image());
    ui::Application::shared().tap(centreOf(*cell));
    settle();
    ASSERT_EQ(picker()->navigation()->topViewController(), root->imageEditor);
    EXPECT_EQ(root->imageEditor->sourceImage()->size().width, 300);

    // The editor's layout: the save button with its tints, the box shown.
    auto save = root->imageEditor->saveButton;
    ASSERT_TRUE(save);
    EXPECT_EQ(save->currentTitle(), "保存");
    auto shown = root->imageEditor->cropView()->cropRect();
    EXPECT_NEAR(shown.width() / shown.height(), 2, 1e-9);
    ui::Application::shared().tap(centreOf(*save));
    EXPECT_TRUE(root->imageEditor->isRendering());
    EXPECT_EQ(save->tintColor(), app::ImageEditor::kRenderingTint);
    EXPECT_TRUE(save->isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return closed(); }));
    EXPECT_EQ(save->tintColor(), app::ImageEditor::kReadyTint);
    auto reply = replyObject(pageCalls()[1]);
    EXPECT_EQ(reply["width"], 600);
    EXPECT_EQ(reply["height"], 300);
}

TEST_F(UploadTest, TheEditorsAspectActionsAndZoomLimits) {
    auto editor = app::ImageEditor::initWithNibName(app::ImageEditor::kNibName);
    EXPECT_EQ(editor->cropSize().width, 300);
    EXPECT_EQ(editor->cropSize().height, 150);
    EXPECT_EQ(editor->minimumScale(), 0.2);
    EXPECT_EQ(editor->maximumScale(), 10);
    EXPECT_FALSE(editor->rotationEnabled());
    editor->view();
    ASSERT_TRUE(editor->saveButton);
    auto button = ui::Button::create();
    struct Case {
        void (app::ImageEditor::*action)(ui::Control&);
        double width, height;
    };
    const Case cases[] = {{&app::ImageEditor::setSquareAction, 320, 320},
                          {&app::ImageEditor::setLandscapeAction, 320, 240},
                          {&app::ImageEditor::setLPortraitAction, 240, 320}};
    editor->setOutputWidth(600);
    for (const auto& c : cases) {
        ((*editor).*(c.action))(*button);
        EXPECT_EQ(editor->cropSize().width, c.width);
        EXPECT_EQ(editor->cropSize().height, c.height);
        EXPECT_EQ(editor->outputWidth(), 600);
    }
    editor->zoomBy(100);
    EXPECT_EQ(editor->zoomScale(), 10);
    editor->zoomBy(0.0001);
    EXPECT_EQ(editor->zoomScale(), 0.2);
    editor->reset(false);
    EXPECT_EQ(editor->zoomScale(), 1);
    editor->viewDidUnload();
    EXPECT_FALSE(editor->saveButton);
}

TEST_F(UploadTest, TheCameraButtonWhereThereIsACamera) {
    addPhoto(album, "a.jpg", 40, 30);
    addPhoto(dataDir + "/camera", "shot.jpg", 50, 20);
    ui::ImagePickerController::setCameraDirectory(dataDir + "/camera");
    ASSERT_FALSE(upload(endpoint.url("/upload"), 0, 0));
    settle();
    auto top = picker()->navigation()->topViewController();
    const auto& left = top->navigationItem().leftBarButtonItems();
    ASSERT_EQ(left.size(), 1u);
    auto camera = std::dynamic_pointer_cast<ui::Button>(left[0]->customView());
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->currentTitle(), "相机");
    camera->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(picker()->sourceType(), ui::ImagePickerSourceType::Camera);
    auto screen = std::dynamic_pointer_cast<ui::ImagePickerCameraViewController>(
        picker()->navigation()->topViewController());
    ASSERT_TRUE(screen);
    // The camera's screen gets no camera button.
    EXPECT_TRUE(screen->navigationItem().leftBarButtonItems().empty());
    screen->shutterButton()->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(pumpUntil([&] { return closed() && pageCalls().size() == 3; }));
    settle();
    auto reply = replyObject(pageCalls()[1]);
    EXPECT_EQ(reply["width"], 50);
    EXPECT_EQ(reply["height"], 20);

    // openCamera: the camera at once, its own editing on, no page calls.
    root->openCamera();
    settle();
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->sourceType(), ui::ImagePickerSourceType::Camera);
    EXPECT_TRUE(picker()->allowsEditing());
    EXPECT_EQ(pageCalls().size(), 3u);
    picker()->cancel();
    settle();
    EXPECT_FALSE(picker());
}
