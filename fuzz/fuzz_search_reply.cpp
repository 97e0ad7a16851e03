// Fuzz target: a reply of the site's search API, as the HTTP client hands it
// to the search screen: text that is no JSON (or nested too deep) ends in the
// failure callback, anything else in the success callback, which reads the
// status and the items. Then the table shows what the screen holds and the
// screen is drawn.
//
// Checked: the screen ends in exactly one of results mode (results listed,
// the table showing one row per result) or the no-result view; no more
// results than the reply's items; every log line short.
//
// Each input gets a fresh window and search screen on the scripted engine and
// the manual clock. Pictures of results go to a proxy on a closed local port,
// so no input reaches the network.
#include <cairo.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "FuzzedApplication.h"
#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "screens/SearchViewController.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

constexpr std::size_t kLongestLogLine = 4096;

std::size_t itemsIn(const nlohmann::json& reply) {
    if (!reply.is_object()) return 0;
    auto data = reply.find("data");
    return data != reply.end() && data->is_array() ? data->size() : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpFuzzedApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    foundation::Log::clear();

    auto screen = app::SearchViewController::create();
    auto navigation = ui::NavigationController::create(screen);
    auto window = ui::Window::create(ui::Rect::make(0, 0, 375, 667));
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    foundation::RunLoop::main().runPending();
    check(screen->showFilter && screen->searchArray.empty());

    // What the HTTP client would call.
    std::size_t items = 0;
    auto reply = foundation::parseJson(text);
    if (reply) {
        items = itemsIn(*reply);
        screen->searchSucceeded(*reply);
    } else {
        screen->searchFailed(foundation::failure(reply.error()));
    }

    check(screen->searchArray.size() <= items);
    if (screen->showFilter) {
        check(screen->searchArray.empty());
        check(screen->notReasultView && screen->tableView->isHidden());
    } else {
        check(!screen->searchArray.empty() && !screen->notReasultView);
        check(screen->tableView->numberOfRowsInSection(0) ==
              static_cast<std::int64_t>(screen->searchArray.size()));
        check(!screen->tableView->isHidden());
    }
    // The rows that show are made and drawn, with whatever texts came.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 375, 667);
    cairo_t* cr = cairo_create(surface);
    ui::renderView(cr, *window);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    // The pictures' transfers end, refused by the proxy, before the next
    // input: none may still run when the process exits.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ui::ImageLoader::pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        foundation::RunLoop::main().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    check(ui::ImageLoader::pendingCount() == 0);
    foundation::RunLoop::main().advance(2);
    for (const auto& line : foundation::Log::lines()) check(line.size() < kLongestLogLine);

    ui::Application::shared().reset();
    foundation::RunLoop::main().runPending();
    ui::ImageLoader::clearMemoryCache();
    foundation::Log::clear();
    ui::Animator::shared().clearRecords();
    return 0;
}
