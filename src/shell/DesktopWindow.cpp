#include "shell/DesktopWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>

#include "app/AppConfig.h"
#include "platform/engine/webkit/GtkCompat.h"
#include "platform/engine/webkit/WebKitEngine.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollInput.h"
#include "shell/PageViews.h"
#include "shell/StatusBarPainter.h"

namespace shell {

namespace {

constexpr guint kTickMilliseconds = 16;
constexpr double kWheelStepPoints = 40;
// The zoom of one wheel notch over a view that zooms.
constexpr double kWheelZoomStep = 1.1;

GdkRectangle pixelRect(graphics::Rect rect) {
    // Whole logical pixels; edges rounded so that neighbours meet.
    int x0 = static_cast<int>(std::lround(rect.minX()));
    int y0 = static_cast<int>(std::lround(rect.minY()));
    int x1 = static_cast<int>(std::lround(rect.maxX()));
    int y1 = static_cast<int>(std::lround(rect.maxY()));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool sameRect(const GdkRectangle& a, const GdkRectangle& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

DesktopWindow::DesktopWindow(std::function<void()> closeRequested)
    : onCloseRequest_(std::move(closeRequested)),
      activation_([] { ui::Application::shared().resignActive(); },
                  [] { ui::Application::shared().becomeActive(); }) {
    graphics::Rect screen = ui::Screen::main().bounds();
    int width = static_cast<int>(std::lround(screen.width()));
    int height = static_cast<int>(std::lround(screen.height()));

    window_ = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window_), app::kApplicationName);
    // From the icon theme: the installed hicolor icon, or the build tree's
    // resources (the runner adds their folder to the theme's search path).
    gtk_window_set_icon_name(GTK_WINDOW(window_), app::kBundleName);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    g_signal_connect(window_, "close-request", G_CALLBACK(onCloseRequest), this);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(onActiveChanged), this);

    overlay_ = gtk_overlay_new();
    gtk_window_set_child(GTK_WINDOW(window_), overlay_);
    g_signal_connect(overlay_, "get-child-position", G_CALLBACK(onChildPosition), this);

    back_ = gtk_drawing_area_new();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(back_), width);
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(back_), height);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(back_), drawBack, this, nullptr);
    gtk_overlay_set_child(GTK_OVERLAY(overlay_), back_);
    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    g_signal_connect(drag, "drag-begin", G_CALLBACK(onDragBegin), this);
    g_signal_connect(drag, "drag-update", G_CALLBACK(onDragUpdate), this);
    g_signal_connect(drag, "drag-end", G_CALLBACK(onDragEnd), this);
    gtk_widget_add_controller(back_, GTK_EVENT_CONTROLLER(drag));

    GtkEventController* wheel = gtk_event_controller_scroll_new(
        static_cast<GtkEventControllerScrollFlags>(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES));
    g_signal_connect(wheel, "scroll", G_CALLBACK(onScroll), this);
    gtk_widget_add_controller(back_, wheel);
    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "motion", G_CALLBACK(onPointerMotion), this);
    gtk_widget_add_controller(back_, motion);

    // The overlay's coordinates are the screen's points.
    textInput_ = std::make_unique<TextInputController>(window_, overlay_);

    front_ = gtk_drawing_area_new();
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(front_), drawFront, this, nullptr);
    // Bars drawn here are tapped through the back area, which sees the
    // same point; the layer itself never takes a click.
    gtk_widget_set_can_target(front_, FALSE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), front_);

    // Ahead of the web widgets, which otherwise take every click over a
    // page, also where an alert or a sheet is drawn in front of it.
    GtkGesture* cover = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(cover), GDK_BUTTON_PRIMARY);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(cover), GTK_PHASE_CAPTURE);
    g_signal_connect(cover, "pressed", G_CALLBACK(onCoveredPagePressed), this);
    g_signal_connect(cover, "released", G_CALLBACK(onCoveredPageReleased), this);
    gtk_widget_add_controller(overlay_, GTK_EVENT_CONTROLLER(cover));
    // The same for the wheel: over an alert, a sheet or a menu in front of a
    // page it never reaches the page behind.
    GtkEventController* coverWheel = gtk_event_controller_scroll_new(
        static_cast<GtkEventControllerScrollFlags>(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES));
    gtk_event_controller_set_propagation_phase(coverWheel, GTK_PHASE_CAPTURE);
    g_signal_connect(coverWheel, "scroll", G_CALLBACK(onCoveredPageScroll), this);
    gtk_widget_add_controller(overlay_, coverWheel);

    tickSource_ = g_timeout_add(kTickMilliseconds, onTick, this);
}

DesktopWindow::~DesktopWindow() {
    textInput_.reset();
    g_source_remove(tickSource_);
    // The web widgets belong to their engines, which may outlive this
    // window: hand them back unparented.
    for (auto* engine : engine::WebKitEngine::live()) {
        GtkWidget* widget = engine->widget();
        if (gtk_widget_get_parent(widget) == overlay_)
            gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), widget);
    }
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(overlay_, this);
    gtk_window_destroy(GTK_WINDOW(window_));
}

void DesktopWindow::present() {
    gtk_window_present(GTK_WINDOW(window_));
}

std::shared_ptr<ui::Window> DesktopWindow::shownWindow() const {
    return ui::Application::shared().keyWindow();
}

gboolean DesktopWindow::onTick(gpointer self) {
    static_cast<DesktopWindow*>(self)->tick();
    return G_SOURCE_CONTINUE;
}

void DesktopWindow::tick() {
    if (auto window = shownWindow()) window->layoutIfNeeded();
    bool moved = placePageWidgets();
    std::uint64_t generation = ui::displayGeneration();
    long minute = static_cast<long>(std::time(nullptr) / 60);
    // The activity indicator spins: it needs every frame.
    bool spinning = ui::Application::shared().isNetworkActivityIndicatorVisible();
    if (moved || spinning || generation != drawnGeneration_ || minute != drawnMinute_) {
        drawnGeneration_ = generation;
        drawnMinute_ = minute;
        gtk_widget_queue_draw(back_);
        gtk_widget_queue_draw(front_);
    }
}

bool DesktopWindow::placePageWidgets() {
    std::set<GtkWidget*> liveWidgets;
    for (auto* engine : engine::WebKitEngine::live()) liveWidgets.insert(engine->widget());
    // Widgets of engines that are gone: their pointers may be stale, so
    // forget them without touching them.
    std::erase_if(placement_, [&](const auto& entry) { return !liveWidgets.count(entry.first); });
    std::erase_if(stacking_, [&](GtkWidget* widget) { return !liveWidgets.count(widget); });

    std::vector<GtkWidget*> order;
    std::map<GtkWidget*, GdkRectangle> wanted;
    if (auto window = shownWindow()) {
        for (const auto& page : pageViews(*window)) {
            if (!page.engine) continue;
            GtkWidget* widget = page.engine->widget();
            GtkWidget* parent = gtk_widget_get_parent(widget);
            if (parent && parent != overlay_) continue;  // someone else's
            if (!parent) gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), widget);
            order.push_back(widget);
            wanted[widget] = pixelRect(page.rectInWindow);
        }
    }

    bool moved = false;
    for (GtkWidget* widget : liveWidgets) {
        bool shown = wanted.count(widget) > 0;
        if (gtk_widget_get_parent(widget) != overlay_) continue;
        if (gtk_widget_get_visible(widget) != shown) {
            gtk_widget_set_visible(widget, shown);
            moved = true;
        }
    }
    for (const auto& [widget, rect] : wanted) {
        auto it = placement_.find(widget);
        if (it == placement_.end() || !sameRect(it->second, rect)) moved = true;
    }
    for (auto it = placement_.begin(); it != placement_.end();)
        it = wanted.count(it->first) ? std::next(it) : placement_.erase(it);
    for (const auto& [widget, rect] : wanted) placement_[widget] = rect;

    if (order != stacking_) {
        restack(order);
        stacking_ = order;
        moved = true;
    }
    if (moved) gtk_widget_queue_allocate(overlay_);
    return moved;
}

void DesktopWindow::restack(const std::vector<GtkWidget*>& order) {
    // Each one just behind the front layer, in painter's order.
    for (GtkWidget* widget : order) gtk_widget_insert_before(widget, overlay_, front_);
}

gboolean DesktopWindow::onChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                        gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    auto it = self->placement_.find(child);
    if (it == self->placement_.end()) return FALSE;  // the front layer: the whole overlay
    *allocation = it->second;
    return TRUE;
}

void DesktopWindow::drawBack(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (auto window = self->shownWindow()) {
        ui::RenderOptions options;
        options.pass = ui::RenderPass::BehindWeb;
        ui::renderView(cr, *window, options);
    }
}

void DesktopWindow::drawFront(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    if (auto window = self->shownWindow()) {
        ui::RenderOptions options;
        options.pass = ui::RenderPass::InFrontOfWeb;
        ui::renderView(cr, *window, options);
    }
    auto& application = ui::Application::shared();
    StatusBarState state;
    state.networkActivity = application.isNetworkActivityIndicatorVisible();
    state.now = std::time(nullptr);
    state.spinnerPhase = foundation::RunLoop::main().now();
    paintStatusBar(cr, application.statusBarFrame(), state);
}

void DesktopWindow::onDragBegin(GtkGestureDrag*, double x, double y, gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    self->dragStartX_ = x;
    self->dragStartY_ = y;
    ui::Application::shared().press({x, y});
}

void DesktopWindow::onDragUpdate(GtkGestureDrag*, double dx, double dy, gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    ui::Application::shared().drag({self->dragStartX_ + dx, self->dragStartY_ + dy});
}

void DesktopWindow::onDragEnd(GtkGestureDrag*, double dx, double dy, gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    ui::Application::shared().release({self->dragStartX_ + dx, self->dragStartY_ + dy});
}

gboolean DesktopWindow::onScroll(GtkEventControllerScroll* controller, double dx, double dy,
                                 gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    auto window = self->shownWindow();
    if (!window) return FALSE;
    // A wheel notch is one step; a touchpad reports pixels.
    double step = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL
                      ? kWheelStepPoints
                      : 1;
    // The back area and the window's views share their coordinates.
    ui::Point inWindow{self->pointerX_ - window->frame().minX(),
                       self->pointerY_ - window->frame().minY()};
    // A notch up zooms in by one step; a touchpad by its share of one.
    double factor = std::pow(kWheelZoomStep, -dy * step / kWheelStepPoints);
    ui::Point inScreen{self->pointerX_, self->pointerY_};
    auto& application = ui::Application::shared();
    // With ctrl a view that zooms is asked first; without, a scroll view.
    auto state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
    if ((state & GDK_CONTROL_MASK) && application.zoomAtPoint(inScreen, factor)) return TRUE;
    if (ui::scrollAtPoint(*window, inWindow, dx * step, dy * step)) return TRUE;
    return application.zoomAtPoint(inScreen, factor) ? TRUE : FALSE;
}

gboolean DesktopWindow::onCoveredPageScroll(GtkEventControllerScroll* controller, double dx,
                                            double dy, gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    auto point = event ? engine::gtk_compat::pointInWidget(self->overlay_, event) : std::nullopt;
    if (!point || !self->coversPage(point->x, point->y)) return FALSE;
    // The overlay and the back area share their coordinates: the views in
    // front scroll (or zoom) as over the back area, and whatever they do,
    // the page does not.
    self->pointerX_ = point->x;
    self->pointerY_ = point->y;
    onScroll(controller, dx, dy, data);
    return TRUE;
}

void DesktopWindow::onPointerMotion(GtkEventControllerMotion*, double x, double y, gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    self->pointerX_ = x;
    self->pointerY_ = y;
}

void DesktopWindow::onCoveredPagePressed(GtkGestureClick* gesture, int, double x, double y,
                                         gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    // Claimed in the capture phase, the click goes no further down; denied,
    // it goes on to the page (or to the back area) as before.
    self->clickClaimed_ = self->coversPage(x, y);
    gtk_gesture_set_state(GTK_GESTURE(gesture), self->clickClaimed_ ? GTK_EVENT_SEQUENCE_CLAIMED
                                                                    : GTK_EVENT_SEQUENCE_DENIED);
}

void DesktopWindow::onCoveredPageReleased(GtkGestureClick*, int, double x, double y,
                                          gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    if (!self->clickClaimed_) return;
    self->clickClaimed_ = false;
    // The overlay and the back area share their coordinates.
    ui::Application::shared().tap({x, y});
}

bool DesktopWindow::coversPage(double x, double y) const {
    bool overPage = false;
    for (const auto& [widget, rect] : placement_)
        if (gtk_widget_get_visible(widget) && x >= rect.x && x < rect.x + rect.width &&
            y >= rect.y && y < rect.y + rect.height)
            overPage = true;
    auto window = shownWindow();
    if (!overPage || !window) return false;
    ui::Point inWindow{x - window->frame().minX(), y - window->frame().minY()};
    auto hit = window->hitTest(inWindow);
    for (auto view = hit; view; view = view->superview())
        if (std::strcmp(view->className(), "WebView") == 0) return false;
    return hit != nullptr;
}

gboolean DesktopWindow::onCloseRequest(GtkWindow*, gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    if (self->onCloseRequest_) self->onCloseRequest_();
    return TRUE;  // the runner decides when the window goes
}

void DesktopWindow::onActiveChanged(GObject* window, GParamSpec*, gpointer data) {
    auto* self = static_cast<DesktopWindow*>(data);
    self->activation_.windowActiveChanged(gtk_window_is_active(GTK_WINDOW(window)));
}

}  // namespace shell
