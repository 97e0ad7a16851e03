// Page commands end to end, with the real web engine under Xvfb: pages on
// 127.0.0.1 send "qrlncall://NAME?p=JSON" navigations, and what the user
// would see is read back through `qrln dump-views`, the X clipboard, the
// share stand-in's call record, the album folder and the servers' hits.
// Screens are tapped with `qrln tap`; the long press is a real mouse press on
// the window (xdotool), which the engine turns into the page's touch events,
// and a real click shows that the application's views in front of a page
// take the clicks there.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Pictures.h"
#include "RecordingServer.h"
#include "WindowDriver.h"

namespace {

using namespace e2e;

// The page area starts below the status bar and the navigation bar.
constexpr double kPageTop = 20 + 44;
// The picture the long-press page shows, in page points.
constexpr int kPictureLeft = 40, kPictureTop = 100, kPictureSize = 300;
// A press held this long is a long press (the app's timer takes 0.8 s).
constexpr auto kLongPress = std::chrono::milliseconds(1200);
// The share sheets slide in for 0.25 s and take no taps on their buttons
// meanwhile; this is waited after a sheet is first seen.
constexpr auto kAfterSlideIn = std::chrono::milliseconds(600);
// The album download's time-out for the dead-server case (the app's own is
// 30 s): long enough for a dump of the screen to come and go within it.
constexpr int kDownloadTimeoutSeconds = 4;

// A server that takes connections and never answers: the kernel completes
// each connection, the server reads what comes and says nothing. It counts
// connections taken and connections the client has closed.
class SilentServer {
public:
    SilentServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, 16) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SilentServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool listening() const { return port_ != 0; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int taken() const { return taken_; }
    int closedByClient() const { return closed_; }

private:
    void serve() {
        std::vector<int> open;
        while (!stop_) {
            std::vector<pollfd> watched{{listener_, POLLIN, 0}};
            for (int fd : open) watched.push_back({fd, POLLIN, 0});
            if (poll(watched.data(), watched.size(), 50) <= 0) continue;
            if (watched[0].revents & POLLIN) {
                int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    open.push_back(fd);
                    ++taken_;
                }
            }
            for (std::size_t i = 1; i < watched.size(); ++i) {
                if (!watched[i].revents) continue;
                char buffer[4096];
                if (recv(watched[i].fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) continue;
                close(watched[i].fd);
                std::erase(open, watched[i].fd);
                ++closed_;
            }
        }
        for (int fd : open) close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> taken_{0}, closed_{0};
    std::thread thread_;
};

// One command a page sends: its name, its JSON arguments, and the arguments
// the app decodes a second time (the page encodes those once more).
struct Command {
    std::string name;
    Json arguments;
    std::vector<std::string> encodedAgain;
};

// The site: a page per scenario that sends its commands once it has loaded,
// each in its own turn of the page's event loop (the engine delivers only
// the last of several navigations made in one turn), and the pictures.
class Site : public e2e::RecordingServer {
public:
    static constexpr guint32 kSavedColour = 0x2080c0ff;

    explicit Site(const SilentServer& silent) {
        commandPage("/open", [this] {
            return std::vector<Command>{
                {"app_share_setShareInfo",
                 {{"content", sharedText()},
                  {"url", sharedLink()},
                  {"imageUrl", sharedPicture()},
                  {"title", "分享标题"}},
                 {"content", "url", "imageUrl", "title"}},
                {"app_util_openNewWindow",
                 {{"title", "第二页"},
                  {"link", url("/second")},
                  {"sharebutton", "1"},
                  {"longclick", "1"}},
                 {"sharebutton"}},
            };
        });
        commandPage("/copy", [this] {
            return std::vector<Command>{
                // Nothing to copy: nothing copied, nothing announced.
                {"app_share_copyLink", Json::object(), {}},
                {"app_share_copyLink", {{"url", copiedLink()}}, {"url"}},
            };
        });
        commandPage("/save", [this] {
            return std::vector<Command>{
                {"app_share_saveImag", {{"imageUrl", url("/saved.png")}}, {"imageUrl"}}};
        });
        std::string never = silent.url("/never.png");
        commandPage("/save-from-silent-server", [never] {
            return std::vector<Command>{
                {"app_share_saveImag", {{"imageUrl", never}}, {"imageUrl"}}};
        });
        html("/second", [this] {
            return "<!doctype html><html><head><meta charset='utf-8'><title>second</title></head>"
                   "<body style='margin:0;height:100%;overflow:hidden'><img src='" +
                   pressedPicture() +
                   "' style='position:absolute;left:" + std::to_string(kPictureLeft) +
                   "px;top:" + std::to_string(kPictureTop) +
                   "px;width:" + std::to_string(kPictureSize) +
                   "px;height:" + std::to_string(kPictureSize) + "px'></body></html>";
        });
        get("/clicked", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        picture("/pressed.png", pngOfColour(60, 60, 0xd02040ff));
        picture("/shared.png", pngOfColour(20, 20, 0x20a040ff));
        picture("/saved.png", pngOfColour(48, 32, kSavedColour));
        start();
    }

    std::string sharedText() const { return "分享内容 & 更多 100%"; }
    std::string sharedLink() const { return url("/shared-link?a=1&b=二+三"); }
    std::string sharedPicture() const { return url("/shared.png"); }
    std::string pressedPicture() const { return url("/pressed.png"); }
    // Letters the two decodings must leave alone: "+", "&", "%", Chinese.
    std::string copiedLink() const {
        return url("/复制?a=1&b=2+3&c=%E4%B8%AD#片段-" + std::to_string(getpid()));
    }

private:
    void html(const std::string& path, std::function<std::string()> make) {
        // Made when asked for: the addresses need the port, known only once
        // the server listens.
        get(path, [make](const httplib::Request&, httplib::Response& response) {
            response.set_content(make(), "text/html; charset=utf-8");
        });
    }

    void commandPage(const std::string& path, std::function<std::vector<Command>()> commands) {
        html(path, [path, commands] {
            Json list = Json::array();
            for (const auto& command : commands())
                list.push_back({{"name", command.name},
                                {"args", command.arguments},
                                {"again", command.encodedAgain}});
            return "<!doctype html><html><head><meta charset='utf-8'><title>" + path +
                   "</title></head><body><p>" + path +
                   "</p><script>\n"
                   "var commands = " +
                   list.dump() +
                   ";\n"
                   "function send(command) {\n"
                   "  var args = command.args;\n"
                   "  command.again.forEach(function (key) {\n"
                   "    args[key] = encodeURIComponent(args[key]);\n"
                   "  });\n"
                   "  location.href = 'qrlncall://' + command.name + '?p=' +\n"
                   "      encodeURIComponent(JSON.stringify(args));\n"
                   "}\n"
                   "document.addEventListener('click', function (event) {\n"
                   "  fetch('/clicked?x=' + event.clientX + '&y=' + event.clientY);\n"
                   "});\n"
                   "window.addEventListener('load', function () {\n"
                   "  commands.forEach(function (command, i) {\n"
                   "    setTimeout(function () { send(command); }, 150 * (i + 1));\n"
                   "  });\n"
                   "});\n"
                   "</script></body></html>";
        });
    }

    void picture(const std::string& path, std::string png) {
        get(path, [png](const httplib::Request&, httplib::Response& response) {
            response.set_content(png, "image/png");
        });
    }
};

// The first label in the tree showing `text`, or null.
Json labelIn(const Json& tree, const std::string& text) {
    Json found;
    eachView(tree, [&](const Json& view) {
        if (found.is_null() && textOf(view, "class") == "Label" && textOf(view, "text") == text)
            found = view;
    });
    return found;
}

// The share sheet showing `title`, with its first picture button (tag 0)
// and that button's caption, or nothing while there is none.
struct Sheet {
    Json sheet, firstButton, firstCaption;
};

std::optional<Sheet> shareSheet(const Json& dump, const std::string& className,
                                const std::string& title) {
    for (const auto& sheet : viewsOfClass(dump, className)) {
        if (labelIn(sheet, title).is_null()) continue;
        Sheet found{sheet, nullptr, nullptr};
        eachView(sheet, [&](const Json& view) {
            if (found.firstButton.is_null() && textOf(view, "class") == "Button" &&
                view.value("tag", -1) == 0)
                found.firstButton = view;
        });
        found.firstCaption = labelIn(sheet, "朋友圈");
        return found;
    }
    return std::nullopt;
}

// The HUD showing `text`, or null.
Json hudShowing(const Json& dump, const std::string& text) {
    for (const auto& hud : viewsOfClass(dump, "ProgressHUD"))
        if (textOf(hud, "text") == text) return hud;
    return nullptr;
}

class PageCommandsEndToEnd : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(silent_.listening());
        albumDir_ = temp_.path() / "album";
    }

    // The app on the site's page at `path`, its screen scriptable, its page
    // loaded.
    std::unique_ptr<Child> startApp(const std::string& path, std::vector<std::string> extra = {}) {
        startPage_ = site_.url(path);
        std::vector<std::string> arguments = {"--album", albumDir_.string(), "--quit-after", "120"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto app = launchApp(startPage_, logFile(), "app", arguments);
        EXPECT_TRUE(waitFor([&] { return fs::exists(dataDir_ / "qrln.sock"); }))
            << "no control socket; app output:\n"
            << app->output();
        EXPECT_TRUE(waitFor([&] { return logged("currentURL: " + startPage_); }))
            << "the start page did not load; app output:\n"
            << app->output();
        return app;
    }

    // The new window the start page "/open" asks for: on top once its page
    // has loaded, with the touch script in it, and its slide-in over (the
    // container logs its appearance twice, when it starts and when it ends).
    void openSecondWindow(Child& app) {
        ASSERT_TRUE(waitFor([&] { return logged("currentURL: " + site_.url("/second")); }))
            << "the new window's page did not load; app output:\n"
            << app.output();
        ASSERT_TRUE(waitFor([&] { return countLogged("viewDidAppear") == 4; }))
            << "the new window did not finish coming in; app output:\n"
            << app.output();
    }

    // Waits until the sheet has slid in, taps its first button ("朋友圈").
    void tapFirstButtonOf(const std::string& className, const std::string& title) {
        Json last;
        ASSERT_TRUE(waitForScreen(
            [&](const Json& dump) { return shareSheet(dump, className, title).has_value(); }, last))
            << "no " << className << " \"" << title << "\" on screen:\n"
            << last.dump(1);
        std::this_thread::sleep_for(kAfterSlideIn);
        auto sheet = shareSheet(last, className, title);
        ASSERT_TRUE(sheet);
        ASSERT_FALSE(sheet->firstButton.is_null()) << sheet->sheet.dump(1);
        ASSERT_FALSE(sheet->firstCaption.is_null()) << sheet->sheet.dump(1);
        // The caption under the first button names it.
        EXPECT_EQ(sheet->firstCaption["frame"][0], sheet->firstButton["frame"][0]);
        EXPECT_EQ(textOf(sheet->firstButton["backgroundImages"], "normal"), "moments");
        ASSERT_NO_FATAL_FAILURE(tap(centreOf(sheet->firstButton["frame"])));
        Json after;
        EXPECT_TRUE(waitForScreen(
            [&](const Json& dump) { return viewsOfClass(dump, className).empty(); }, after))
            << "the sheet stayed after its button was tapped:\n"
            << after.dump(1);
    }

    SilentServer silent_;
    Site site_{silent_};
    fs::path albumDir_;
    std::string startPage_;
};

// A page's "app_util_openNewWindow" brings a second web container on top
// with the title and layout asked for (sharebutton "1": back and share),
// loading the link, and carrying the share info the page set before: the
// share button's sheet posts those texts.
TEST_F(PageCommandsEndToEnd, OpenNewWindowPushesAContainerThatCarriesTheShareInfo) {
    auto app = startApp("/open");
    ASSERT_NO_FATAL_FAILURE(openSecondWindow(*app));
    EXPECT_EQ(site_.hitsFor("/second").size(), 1u);
    EXPECT_EQ(site_.hitsFor("/open").size(), 1u);

    // The bar lays the new items out on its next pass.
    Json last;
    auto shareButtonInBar = [](const Json& dump) {
        const auto& stack = dump["controllers"];
        return stack.size() == 2 && stack[1]["right"].size() == 1 &&
               stack[1]["right"][0].value("onScreen", false) && stack[1]["left"].size() == 1 &&
               stack[1]["left"][0].value("onScreen", false);
    };
    ASSERT_TRUE(waitForScreen(shareButtonInBar, last)) << last.dump(1);
    const auto& stack = last["windows"][0]["rootViewController"]["viewControllers"];
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[1]["navigationItem"]["title"], "第二页");
    const auto& top = last["controllers"][1];
    EXPECT_EQ(top["class"], "WebViewController");
    EXPECT_EQ(top["title"], "第二页");
    EXPECT_EQ(top["url"], site_.url("/second"));
    EXPECT_EQ(top["left"][0]["picture"], "back.png");
    EXPECT_EQ(top["right"][0]["picture"], "share.png");
    EXPECT_EQ(last["controllers"][0]["url"], startPage_);
    // The bar shows the new title.
    EXPECT_EQ(viewsWhere(last,
                         [](const Json& view) {
                             return textOf(view, "class") == "Label" &&
                                    textOf(view, "text") == "第二页";
                         })
                  .size(),
              1u)
        << last.dump(1);

    ASSERT_NO_FATAL_FAILURE(tap(centreOf(top["right"][0]["frame"])));
    ASSERT_NO_FATAL_FAILURE(tapFirstButtonOf("ShareTileSheet", "将内容分享到"));
    // Moments shows the text as its title, the link as its link.
    std::string post = "[vendor] share.post([wxtimeline], \"" + site_.sharedText() +
                       "\", resource(1, \"" + site_.sharedPicture() + "\"), wxtimeline: link \"" +
                       site_.sharedLink() + "\" title \"" + site_.sharedText() + "\"";
    EXPECT_TRUE(waitFor([&] { return app->output().find(post) != std::string::npos; }))
        << "expected " << post << "\napp output:\n"
        << app->output();
    quit(*app);
}

// "app_share_copyLink" puts the link on the desktop clipboard and says so in
// an alert whose button takes it away; without a link nothing happens.
TEST_F(PageCommandsEndToEnd, CopyLinkPutsTheLinkOnTheClipboardAndTheAlertGoesOnItsButton) {
    auto app = startApp("/copy");
    Json last;
    auto alertShows = [](const Json& dump) { return !viewsOfClass(dump, "AlertView").empty(); };
    ASSERT_TRUE(waitForScreen(alertShows, last)) << app->output();

    std::string clipboard, all;
    auto copied = [&] {
        runInstalled("xclip", {"-o", "-selection", "clipboard"}, &clipboard, &all);
        return clipboard == site_.copiedLink();
    };
    EXPECT_TRUE(waitFor(copied, 10)) << "clipboard: \"" << clipboard << "\"\n"
                                     << all << "\nexpected: \"" << site_.copiedLink() << "\"";

    auto alerts = viewsOfClass(last, "AlertView");
    ASSERT_EQ(alerts.size(), 1u) << last.dump(1);
    const Json& alert = alerts[0];
    EXPECT_FALSE(labelIn(alert, "内容已复制到剪切板！").is_null()) << alert.dump(1);
    std::vector<Json> buttons;
    eachView(alert, [&](const Json& view) {
        if (textOf(view, "class") == "Button") buttons.push_back(view);
    });
    ASSERT_EQ(buttons.size(), 1u) << alert.dump(1);
    EXPECT_EQ(textOf(buttons[0]["titles"], "normal"), "确定");
    EXPECT_EQ(countLogged("app_share_copyLink: no link to copy"), 1);

    // The tap is handled before its answer comes.
    ASSERT_NO_FATAL_FAILURE(tap(centreOf(buttons[0]["frame"])));
    auto after = dumpViews();
    ASSERT_TRUE(after);
    EXPECT_TRUE(viewsOfClass(*after, "AlertView").empty()) << after->dump(1);
    quit(*app);
}

// In the window, a mouse click where the application's own view lies in
// front of the page (the alert's button) is that view's, and the page never
// sees it; the same click once the alert has gone is the page's.
TEST_F(PageCommandsEndToEnd, AClickOnAnAlertOverThePageIsTheAlertsNotThePages) {
    auto app = startApp("/copy");
    Json last;
    auto alertShows = [](const Json& dump) { return !viewsOfClass(dump, "AlertView").empty(); };
    ASSERT_TRUE(waitForScreen(alertShows, last)) << app->output();
    Json button;
    eachView(viewsOfClass(last, "AlertView")[0], [&](const Json& view) {
        if (textOf(view, "class") == "Button") button = view;
    });
    ASSERT_FALSE(button.is_null()) << last.dump(1);
    Point at = centreOf(button["frame"]);
    ASSERT_GT(at.y, kPageTop) << "the alert's button is not over the page";

    ASSERT_NO_FATAL_FAILURE(click(at));
    EXPECT_TRUE(waitForScreen(
        [](const Json& dump) { return viewsOfClass(dump, "AlertView").empty(); }, last))
        << "the alert stayed after a click on its button:\n"
        << last.dump(1);

    ASSERT_NO_FATAL_FAILURE(click(at));
    ASSERT_TRUE(waitFor([&] { return !site_.hitsFor("/clicked").empty(); }))
        << "the page took no click once the alert had gone; app output:\n"
        << app->output();
    // One report, this click's: had the page seen the click on the alert,
    // its report would have gone out first.
    auto clicks = site_.hitsFor("/clicked");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NEAR(std::stod(clicks[0].param("y")), at.y - kPageTop, 1);
    EXPECT_NEAR(std::stod(clicks[0].param("x")), at.x, 1);
    quit(*app);
}

// A long press with the mouse on a picture, in a window with long-press
// sharing: the page's touch script reports the touch, the image sheet
// opens, and its first button posts that picture (not the share info's) to
// the WeChat timeline.
TEST_F(PageCommandsEndToEnd, LongPressOnAPictureOpensTheImageSheetThatPostsThePicture) {
    auto app = startApp("/open");
    ASSERT_NO_FATAL_FAILURE(openSecondWindow(*app));
    std::string window = appWindow();
    ASSERT_FALSE(window.empty()) << "no window titled " << kWindowTitle;

    const int x = kPictureLeft + kPictureSize / 2;
    const int y = static_cast<int>(kPageTop) + kPictureTop + kPictureSize / 2;
    ASSERT_NO_FATAL_FAILURE(
        xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}));
    ASSERT_NO_FATAL_FAILURE(xdotool({"mousedown", "1"}));
    std::this_thread::sleep_for(kLongPress);
    // Held until the sheet shows, however slow the machine.
    Json last;
    bool sheetShows = waitForScreen(
        [](const Json& dump) {
            return shareSheet(dump, "ShareTileSheet2", "将图片分享到").has_value();
        },
        last);
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(sheetShows) << "no image sheet after a long press; app output:\n" << app->output();
    EXPECT_TRUE(logged("touch start!")) << app->output();
    EXPECT_TRUE(logged(site_.pressedPicture())) << app->output();

    ASSERT_NO_FATAL_FAILURE(tapFirstButtonOf("ShareTileSheet2", "将图片分享到"));
    std::string post =
        "[vendor] share.post([wxtimeline], \"\", resource(1, \"" + site_.pressedPicture() + "\")";
    EXPECT_TRUE(waitFor([&] { return app->output().find(post) != std::string::npos; }))
        << "expected " << post << "\napp output:\n"
        << app->output();
    EXPECT_EQ(app->output().find("[vendor] share.post([wxtimeline], \"\", resource(1, \"" +
                                 site_.sharedPicture()),
              std::string::npos);
    quit(*app);
}

// "app_share_saveImag" of a picture on 127.0.0.1: a new picture in the
// album folder, the same size and colour, and the success HUD.
TEST_F(PageCommandsEndToEnd, SaveImagWritesThePictureIntoTheAlbum) {
    auto app = startApp("/save");
    Json last;
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) { return !hudShowing(dump, "成功保存到相册").is_null(); }, last))
        << "no success HUD; app output:\n"
        << app->output();
    EXPECT_EQ(hudShowing(last, "成功保存到相册")["icon"], "ProgressHUD/success.png");
    EXPECT_EQ(site_.hitsFor("/saved.png").size(), 1u);

    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(albumDir_)) pictures.push_back(entry.path());
    ASSERT_EQ(pictures.size(), 1u);
    GError* error = nullptr;
    GdkPixbuf* saved = gdk_pixbuf_new_from_file(pictures[0].c_str(), &error);
    std::string why = error ? error->message : "";
    g_clear_error(&error);
    ASSERT_TRUE(saved) << pictures[0] << ": " << why;
    EXPECT_EQ(gdk_pixbuf_get_width(saved), 48);
    EXPECT_EQ(gdk_pixbuf_get_height(saved), 32);
    const guchar* centre = gdk_pixbuf_get_pixels(saved) + 16 * gdk_pixbuf_get_rowstride(saved) +
                           24 * gdk_pixbuf_get_n_channels(saved);
    // Within what JPEG keeps of a flat colour.
    EXPECT_NEAR(centre[0], (Site::kSavedColour >> 24) & 0xff, 8);
    EXPECT_NEAR(centre[1], (Site::kSavedColour >> 16) & 0xff, 8);
    EXPECT_NEAR(centre[2], (Site::kSavedColour >> 8) & 0xff, 8);
    g_object_unref(saved);
    quit(*app);
}

// Against a server that takes the connection and never answers, the screen
// is described while the download is still waiting (the main thread is
// free), and when the time-out ends it the failure HUD comes, with nothing
// in the album.
TEST_F(PageCommandsEndToEnd, SaveImagFromASilentServerFailsAfterTheTimeOutAndTheWindowGoesOn) {
    auto app = startApp("/save-from-silent-server",
                        {"--download-timeout", std::to_string(kDownloadTimeoutSeconds)});
    ASSERT_TRUE(waitFor([&] { return silent_.taken() == 1; }))
        << "the download never reached the server; app output:\n"
        << app->output();

    auto during = dumpViews();
    // Still waiting after the screen was described: described during it.
    EXPECT_EQ(silent_.closedByClient(), 0) << "the download ended before the screen answered";
    ASSERT_TRUE(during);
    EXPECT_TRUE(viewsOfClass(*during, "ProgressHUD").empty()) << during->dump(1);
    EXPECT_FALSE(loggedContaining("app_share_saveImag: download failed"));

    Json last;
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) { return !hudShowing(dump, "保存失败").is_null(); }, last))
        << "no failure HUD; app output:\n"
        << app->output();
    EXPECT_EQ(hudShowing(last, "保存失败")["icon"], "ProgressHUD/error.png");
    EXPECT_TRUE(loggedContaining("app_share_saveImag: download failed: timed out after " +
                                 std::to_string(kDownloadTimeoutSeconds) + " s"))
        << app->output();
    EXPECT_EQ(silent_.closedByClient(), 1);
    EXPECT_TRUE(!fs::exists(albumDir_) || fs::is_empty(albumDir_));
    quit(*app);
}

}  // namespace
