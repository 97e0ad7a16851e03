#include "shell/Screenshot.h"

#include <cairo.h>
#include <glib.h>

#include <cmath>
#include <ctime>
#include <map>
#include <memory>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/PageViews.h"
#include "shell/StatusBarPainter.h"

namespace shell {

namespace {

// One screenshot in the making; shared by the snapshot callbacks and the
// deadline, whichever comes last finishes it.
struct Pending {
    std::string path;
    std::function<void(bool)> done;
    std::shared_ptr<ui::Window> window;
    // Held so the views outlive the wait; pictures keyed by view.
    std::vector<std::shared_ptr<ui::View>> views;
    std::map<const ui::View*, cairo_surface_t*> snapshots;
    int waiting = 0;
    bool finished = false;
    guint deadline = 0;

    ~Pending() {
        for (auto& [view, surface] : snapshots)
            if (surface) cairo_surface_destroy(surface);
    }
};

bool render(const Pending& pending) {
    const ui::Screen& screen = ui::Screen::main();
    double scale = screen.scale();
    graphics::Rect bounds = screen.bounds();
    int width = static_cast<int>(std::lround(bounds.width() * scale));
    int height = static_cast<int>(std::lround(bounds.height() * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (pending.window) {
        ui::RenderOptions options;
        options.pass = ui::RenderPass::All;
        options.webSnapshots = pending.snapshots;
        ui::renderView(cr, *pending.window, options);
    }
    auto& application = ui::Application::shared();
    StatusBarState state;
    state.networkActivity = application.isNetworkActivityIndicatorVisible();
    state.now = std::time(nullptr);
    paintStatusBar(cr, application.statusBarFrame(), state);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, pending.path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        foundation::Log::writef("screenshot: cannot write %s: %s", pending.path.c_str(),
                                cairo_status_to_string(status));
        return false;
    }
    return true;
}

void finish(const std::shared_ptr<Pending>& pending) {
    if (pending->finished) return;
    pending->finished = true;
    if (pending->deadline) g_source_remove(pending->deadline);
    pending->deadline = 0;
    bool written = render(*pending);
    if (pending->done) pending->done(written);
}

gboolean onDeadline(gpointer data) {
    auto& pending = *static_cast<std::shared_ptr<Pending>*>(data);
    pending->deadline = 0;  // this source ends here
    if (pending->waiting > 0)
        foundation::Log::writef("screenshot: %d page(s) gave no picture in time; left blank",
                                pending->waiting);
    finish(pending);
    return G_SOURCE_REMOVE;
}

void deleteHolder(gpointer data) {
    delete static_cast<std::shared_ptr<Pending>*>(data);
}

}  // namespace

void Screenshot::take(const std::string& path, double deadlineSeconds,
                      std::function<void(bool written)> done) {
    auto pending = std::make_shared<Pending>();
    pending->path = path;
    pending->done = std::move(done);
    pending->window = ui::Application::shared().keyWindow();

    std::vector<PageView> pages;
    if (pending->window) pages = pageViews(*pending->window);
    for (const auto& page : pages)
        if (page.engine) ++pending->waiting;
    if (pending->waiting == 0) {
        // Still on the main loop's next turn, like the asynchronous case.
        foundation::RunLoop::main().post([pending] { finish(pending); });
        return;
    }

    guint milliseconds = static_cast<guint>(std::max(0.0, deadlineSeconds) * 1000);
    pending->deadline = g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, onDeadline,
                                           new std::shared_ptr<Pending>(pending), deleteHolder);
    for (const auto& page : pages) {
        if (!page.engine) continue;
        auto view = page.view->shared_from_this();
        pending->views.push_back(view);
        const ui::View* key = view.get();
        page.engine->snapshot([pending, key](cairo_surface_t* surface) {
            if (pending->finished) return;
            if (surface) pending->snapshots[key] = cairo_surface_reference(surface);
            if (--pending->waiting == 0) finish(pending);
        });
    }
}

}  // namespace shell
