// Fuzz target: a page's load request through a web container's decision, as
// the web view asks it: the command URL parser with its percent decoding and
// JSON, the command table with every command run for real, the link-click
// reload and the touch protocol with its long-press timer and image sheet.
//
// Input: byte 0 picks the navigation type, byte 1 whether the window has
// long-press sharing (bit 0) and whether a share sheet is already up (bit 1);
// the rest is the URL text. Checked: a command URL is always refused; the
// parsed parameters are an object or nothing; every log line stays short.
//
// Each input gets a fresh window, navigation controller and container on the
// scripted engine and the manual clock; the clock then moves on so that
// timers, animations and replies run, and the screen is cleared. Picture
// downloads go to a proxy on a closed local port, so no input reaches the
// network.
#include <glib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "FuzzedApplication.h"
#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/services/CallRecorder.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PhotoAlbum.h"
#include "platform/ui/Window.h"
#include "web/PageCommands.h"
#include "web/QVZCallbackURL.h"
#include "web/WebViewController.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpFuzzedApplication();
    services::CallRecorder::setEcho(false);
    ui::PhotoAlbum::setDirectory(
        (std::filesystem::temp_directory_path() / "qrln-fuzz-album").string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto type = static_cast<ui::NavigationType>(data[0] % 6);
    const bool longPress = data[1] & 1;
    const bool sheetUp = data[1] & 2;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    foundation::Log::clear();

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
    // Every question about the page is answered as if a picture were there.
    engine.setDefaultScriptResult(std::string("IMG"));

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
    foundation::RunLoop::main().advance(2);
    for (const auto& line : foundation::Log::lines()) check(line.size() < kLongestLogLine);

    for (auto& alert : ui::AlertView::visibleAlerts()) alert->removeFromSuperview();
    ui::Pasteboard::general().reset();
    ui::Application::shared().reset();
    foundation::RunLoop::main().runPending();
    // Whatever the input made is freed again: libFuzzer takes an input that
    // allocates more than it frees for a leak, and checks it at length.
    foundation::Log::clear();
    services::CallRecorder::clear();
    ui::Animator::shared().clearRecords();
    return 0;
}
