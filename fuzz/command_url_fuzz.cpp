// Fuzz target: a page's load request through a web container's decision, as
// the web view asks it: the command URL parser with its percent decoding and
// JSON, the command table with every command run for real, the link-click
// reload and the touch protocol with its long-press timer and image sheet;
// then taps on whatever the command put on screen (share sheets, the picture
// picker and crop editor, the payment app's screen), and the share, upload and
// payment that follow.
//
// Input: byte 0 picks the navigation type, byte 1 whether the window has
// long-press sharing (bit 0), whether a share sheet is already up (bit 1),
// what the page answers to every script (bits 2-3: "IMG", "A", a picture's
// address, nothing), how many taps follow (bits 4-5, their points in window
// points from the input's last two bytes each) and the payment app's answer
// (bits 6-7: its screen waits, pay, cancel, pay with the transaction changed
// after signing); the rest, before the taps' bytes, is the URL text.
//
// Checked: a command URL is always refused; the parsed parameters are an
// object or nothing; every log line stays short; the page hears paysuccess
// at most once, and "0" only when the payment app paid a genuine order.
//
// Each input gets a fresh window, navigation controller and container on the
// scripted engine and the manual clock; the clock then moves on so that
// timers, animations and replies run, and the screen is cleared. Picture
// downloads, uploads and shares' pictures go to a proxy on a closed local
// port, so no input reaches the network. The album holds one small picture
// for the picker to offer.
#include <cairo.h>
#include <glib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../demo/PaymentService.h"
#include "FuzzedApplication.h"
#include "app/AppConfig.h"
#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/services/CallRecorder.h"
#include "platform/services/PaymentClient.h"
#include "platform/services/ShareClient.h"
#include "platform/services/WeChatClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PhotoAlbum.h"
#include "platform/ui/Window.h"
#include "share/WeixinShareHandler.h"
#include "web/PageCommands.h"
#include "web/QVZCallbackURL.h"
#include "web/WebViewController.h"

namespace {

using fuzzing::check;

// The longest line a decision may log: the address (cut at 2,000 bytes) and
// its length note, or a command's four quoted excerpts of 300 bytes.
constexpr std::size_t kLongestLogLine = 4096;

// Every save of a picture ends in a line of its own: the address refused, or
// the download failed.
bool saveEnded() {
    for (const auto& line : foundation::Log::lines())
        if (line.rfind("app_share_saveImag: ", 0) == 0) return true;
    return false;
}

// Valid UTF-8 with NUL bytes allowed ("%00" decodes to U+0000): every
// piece between NULs is valid to GLib, which refuses the NUL itself.
bool isUTF8(const std::string& text) {
    std::size_t start = 0;
    for (;;) {
        std::size_t nul = text.find('\0', start);
        std::size_t end = nul == std::string::npos ? text.size() : nul;
        if (!g_utf8_validate_len(text.data() + start, end - start, nullptr)) return false;
        if (nul == std::string::npos) return true;
        start = nul + 1;
    }
}

// What the page answers to every script it is asked, the touch protocol's
// questions about the element under a finger among them.
const std::optional<std::string> kScriptAnswers[] = {std::string("IMG"), std::string("A"),
                                                     std::string("http://127.0.0.1:9/picture.png"),
                                                     std::nullopt};

const services::PaymentChoice kPaymentChoices[] = {
    services::PaymentChoice::Ask, services::PaymentChoice::Approve, services::PaymentChoice::Cancel,
    services::PaymentChoice::Tamper};

// One small picture in the album, for the picker to offer.
void putPictureInAlbum() {
    if (!ui::PhotoAlbum::pictureFiles().empty()) return;
    std::filesystem::create_directories(ui::PhotoAlbum::directory());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 48, 32);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.5, 0.8);
    cairo_paint(cr);
    cairo_destroy(cr);
    const auto path = std::filesystem::path(ui::PhotoAlbum::directory()) / "picture.png";
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

std::size_t paySuccessCalls(const engine::ScriptedEngine& page, const std::string& answer) {
    std::size_t calls = 0;
    for (const auto& script : page.evaluatedScripts())
        if (script.rfind("javascript:paysuccess(", 0) == 0 &&
            (answer.empty() || script == "javascript:paysuccess(\"" + answer + "\")"))
            ++calls;
    return calls;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpFuzzedApplication();
    services::CallRecorder::setEcho(false);
    ui::PhotoAlbum::setDirectory(
        (std::filesystem::temp_directory_path() / "qrln-fuzz-album").string());
    putPictureInAlbum();
    // The payment app signs what it pays; WeChat knows the application, so
    // shares go on to its answer.
    demo::PaymentService::install();
    services::WeChatClient::registerApp(app::AppConfig{}.weChatAppId);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto type = static_cast<ui::NavigationType>(data[0] % 6);
    const bool longPress = data[1] & 1;
    const bool sheetUp = data[1] & 2;
    const auto& scriptAnswer = kScriptAnswers[(data[1] >> 2) & 3];
    const std::size_t taps = std::min<std::size_t>((data[1] >> 4) & 3, (size - 2) / 2);
    const auto paymentChoice = kPaymentChoices[(data[1] >> 6) & 3];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2 - 2 * taps);
    std::vector<ui::Point> points;
    for (std::size_t i = 0; i < taps; ++i) {
        const std::uint8_t* at = data + size - 2 * (taps - i);
        points.push_back({at[0] * 375.0 / 255, at[1] * 667.0 / 255});
    }
    foundation::Log::clear();
    services::PaymentClient::shared().reset();
    services::PaymentClient::setChoice(paymentChoice);

    // The parser on its own.
    auto url = foundation::URL::parse(text);
    if (url) {
        auto command = app::QVZCallbackURL::initWithUrl(*url);
        if (command.methodParams()) check(command.methodParams()->is_object());
    }
    if (auto decoded = app::QVZCallbackURL::decodeFromPercentEscapeString(text))
        check(isUTF8(*decoded));

    // The whole road: the web view asks its delegate, the progress proxy
    // passes the question on to the container.
    auto root = app::WebViewController::create();
    root->url = "http://127.0.0.1:9/";
    root->mblongclickSave = longPress;
    auto navigation = ui::NavigationController::create(root);
    auto window = ui::Window::create(ui::Rect::make(0, 0, 375, 667));
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    foundation::RunLoop::main().runPending();
    root->mbShowingShareTileSheet = sheetUp;
    auto& engine = dynamic_cast<engine::ScriptedEngine&>(root->webView->engine());
    engine.setDefaultScriptResult(scriptAnswer);

    bool allowed = engine.navigate(text, type);
    const bool command = url && url->scheme() == app::kCommandScheme;
    if (command) check(!allowed);

    // A picture save ends, its download refused by the proxy, before the
    // next input: no transfer may still run when the process exits.
    if (command && url->host() == "app_share_saveImag") {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!saveEnded() && std::chrono::steady_clock::now() < deadline) {
            foundation::RunLoop::main().runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        check(saveEnded());
    }
    // Taps on what is on screen by now (a long press's sheet has opened).
    foundation::RunLoop::main().advance(1);
    for (const auto& point : points) {
        ui::Application::shared().tap(point);
        fuzzing::settle();
        foundation::RunLoop::main().advance(1);
    }
    fuzzing::settle();
    foundation::RunLoop::main().advance(2);
    fuzzing::settle();
    for (const auto& line : foundation::Log::lines()) check(line.size() < kLongestLogLine);
    check(paySuccessCalls(engine, "") <= 1);
    if (paySuccessCalls(engine, "0") > 0)
        check(paymentChoice == services::PaymentChoice::Approve ||
              paymentChoice == services::PaymentChoice::Ask);

    for (auto& alert : ui::AlertView::visibleAlerts()) alert->removeFromSuperview();
    ui::Pasteboard::general().reset();
    ui::Application::shared().reset();
    services::PaymentClient::shared().reset();
    services::ShareClient::reset();
    // The handler keeps the last share's completion.
    app::WeixinShareHandler::resetShared();
    fuzzing::settle();
    // Whatever the input made is freed again: libFuzzer takes an input that
    // allocates more than it frees for a leak, and checks it at length.
    foundation::Log::clear();
    services::CallRecorder::clear();
    ui::Animator::shared().clearRecords();
    return 0;
}
