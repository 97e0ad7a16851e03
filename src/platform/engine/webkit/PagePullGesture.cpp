/*
 * Turns a mouse drag or an upward wheel burst on the web widget into a pull past the page's top,
 * reported through the began, moved and ended handlers. A legacy controller in the capture phase
 * passes each event once, through SeenEvent, to handle, which sends wheel events to handleWheel
 * and follows presses, motions and releases itself. Both sources share pulling_, so one pull runs
 * at a time, and begin starts each from pulledNow(). askAtTop may answer later, so its callbacks
 * check alive_ and that their own press or burst is still current.
 */
#include "platform/engine/webkit/PagePullGesture.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/webkit/GtkCompat.h"

namespace engine {

PagePullGesture::PagePullGesture(WebKitWebView* view, Handlers handlers)
    : view_(view), handlers_(std::move(handlers)) {
    watcher_ = gtk_event_controller_legacy_new();
    // Ahead of WebKit, which would otherwise scroll by the wheel's events.
    gtk_event_controller_set_propagation_phase(watcher_, GTK_PHASE_CAPTURE);
    g_signal_connect(watcher_, "event", G_CALLBACK(onEvent), this);
    gtk_widget_add_controller(GTK_WIDGET(view_), watcher_);
}

PagePullGesture::~PagePullGesture() {
    *alive_ = false;
    stopBurstTimer();
    g_signal_handlers_disconnect_by_data(watcher_, this);
    gtk_widget_remove_controller(GTK_WIDGET(view_), watcher_);
}

gboolean PagePullGesture::onEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    auto* self = static_cast<PagePullGesture*>(data);
    // TRUE keeps the event from WebKit; an event already seen returns FALSE.
    return self->seen_.once(event, [&] { return self->handle(event); }) ? TRUE : FALSE;
}

// Subtracting the surface transform gives a y fixed to the window, unaffected by the widget moving
// under the pointer; a non-finite result counts as no position.
std::optional<double> PagePullGesture::windowY(GdkEvent* event) const {
    double x = 0, y = 0;
    GtkNative* native = gtk_widget_get_native(GTK_WIDGET(view_));
    if (!native || !gdk_event_get_position(event, &x, &y)) return std::nullopt;
    double marginX = 0, marginY = 0;
    gtk_native_get_surface_transform(native, &marginX, &marginY);
    if (!std::isfinite(y - marginY)) return std::nullopt;
    return y - marginY;
}

double PagePullGesture::pulledNow() const {
    double pulled = handlers_.pulledDistance ? handlers_.pulledDistance() : 0;
    // No handler, a non-finite value or a value at or below 0 all count as 0.
    return std::isfinite(pulled) && pulled > 0 ? pulled : 0;
}

bool PagePullGesture::handle(GdkEvent* event) {
    GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_SCROLL) return handleWheel(event);
    if (type == GDK_GRAB_BROKEN) {
        // A lost grab ends a drag pull as a release would.
        pressed_ = false;
        if (pulling_ == Source::Drag) end();
        return false;
    }
    bool button = type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE;
    if (!button && type != GDK_MOTION_NOTIFY) return false;
    if (button && gdk_button_event_get_button(event) != GDK_BUTTON_PRIMARY) return false;
    // A touch screen's own drags scroll the page by themselves.
    if (gdk_event_get_pointer_emulated(event)) return false;
    auto y = windowY(event);
    switch (type) {
        case GDK_BUTTON_PRESS: {
            // A second press while down, or a press with no window position, is ignored; a press
            // ends any wheel pull.
            if (pressed_ || !y) return false;
            if (pulling_ == Source::Wheel) end();
            pressed_ = true;
            pressY_ = *y;
            // Cleared so that motion cannot start a pull until this press gets its answer.
            pressedAtTop_.reset();
            auto point = gtk_compat::pointInWidget(GTK_WIDGET(view_), event);
            if (handlers_.askAtTop && point) {
                auto alive = alive_;
                handlers_.askAtTop(*point, [this, alive, pressY = pressY_](bool atTop) {
                    // Only for the press that asked.
                    if (!*alive || !pressed_ || pressY_ != pressY) return;
                    pressedAtTop_ = atTop;
                });
            }
            return false;
        }
        case GDK_MOTION_NOTIFY: {
            if (!pressed_ || !y) return false;
            // Example: press at y=100 with nothing held; moving to 107 gives down=7 > 6, a pull
            // begins and moved(7) follows. With 40 held, moving to 93 gives down=-7 < -6, and
            // moved(33).
            double down = *y - pressY_;
            if (pulling_ == Source::None) {
                if (!pressedAtTop_.value_or(false)) return false;
                // Held down already, the page follows the pointer up too.
                double held = pulledNow();
                if (!(down > kDragSlop || (held > 0 && down < -kDragSlop))) return false;
                begin(Source::Drag);
            }
            if (pulling_ == Source::Drag && handlers_.moved)
                handlers_.moved(std::max(0.0, startDistance_ + down));
            return false;
        }
        // Here only a primary release: the button is up and a drag pull ends.
        default:
            pressed_ = false;
            if (pulling_ == Source::Drag) end();
            return false;
    }
}

bool PagePullGesture::handleWheel(GdkEvent* event) {
    // A smooth event's dy is negative upwards, hence its negation below.
    double notches = 0;  // upwards positive
    switch (gdk_scroll_event_get_direction(event)) {
        case GDK_SCROLL_UP:
            notches = 1;
            break;
        case GDK_SCROLL_DOWN:
            notches = -1;
            break;
        case GDK_SCROLL_SMOOTH: {
            double dx = 0, dy = 0;
            gdk_scroll_event_get_deltas(event, &dx, &dy);
            if (std::isfinite(dy)) notches = -dy;
            break;
        }
        default:
            return false;
    }
    // A zero-delta smooth event is taken only while the wheel pulls.
    if (notches == 0) return pulling_ == Source::Wheel;
    std::uint64_t before = bursts_.current();
    // A notch whose burst id differs from the current one before it starts a new burst.
    bool begins = bursts_.notch(gdk_event_get_time(event)) != before;
    if (begins) {
        // The pause that ends a burst lets go of its pull; its timer may
        // not have run yet.
        if (pulling_ == Source::Wheel) end();
        burstMayPull_ = false;
    }
    restartBurstTimer();
    if (pulling_ == Source::Wheel) {
        wheelBy(notches);
        return true;
    }
    // A drag pull or a held button leaves the wheel to WebKit.
    if (pulling_ != Source::None || pressed_) return false;
    if (begins) {
        // A burst that begins downwards scrolls the page and never pulls.
        if (notches > 0) askForBurst(event, notches);
        // The notch scrolls the page as usual meanwhile: at its top it
        // moves nothing.
        return false;
    }
    // burstMayPull_ is set only by askForBurst's answer, and a notch down clears it below.
    if (burstMayPull_ && notches > 0) {
        begin(Source::Wheel);
        wheelDistance_ = startDistance_;
        wheelBy(notches);
        return true;
    }
    // The page scrolls down by this notch: away from its top, this burst
    // pulls no more.
    if (notches < 0) burstMayPull_ = false;
    return false;
}

void PagePullGesture::askForBurst(GdkEvent* event, double notches) {
    auto point = gtk_compat::pointInWidget(GTK_WIDGET(view_), event);
    if (!handlers_.askAtTop || !point) return;
    auto alive = alive_;
    std::uint64_t burst = bursts_.current();
    handlers_.askAtTop(*point, [this, alive, burst, notches](bool atTop) {
        // Only for the burst that asked, and only if it has scrolled nothing
        // down or started a pull since.
        if (!*alive || bursts_.current() != burst || !atTop) return;
        if (pulling_ != Source::None || pressed_) return;
        burstMayPull_ = true;
        begin(Source::Wheel);
        wheelDistance_ = startDistance_;
        wheelBy(notches);
    });
}

void PagePullGesture::wheelBy(double notches) {
    // Example: starting from 0, three notches up give 60 and one down 40; reaching 0 or below
    // reports 0 and ends the pull.
    wheelDistance_ += notches * kWheelStep;
    if (wheelDistance_ <= 0) {
        wheelDistance_ = 0;
        if (handlers_.moved) handlers_.moved(0);
        end();
        return;
    }
    if (handlers_.moved) handlers_.moved(wheelDistance_);
}

void PagePullGesture::restartBurstTimer() {
    stopBurstTimer();
    // Each notch restarts the gap timer; if it runs out, onBurstOver ends a wheel pull.
    burstTimer_ = g_timeout_add(WheelBursts::kGapMilliseconds, onBurstOver, this);
}

void PagePullGesture::stopBurstTimer() {
    if (burstTimer_) g_source_remove(burstTimer_);
    burstTimer_ = 0;
}

gboolean PagePullGesture::onBurstOver(gpointer data) {
    auto* self = static_cast<PagePullGesture*>(data);
    // Zeroed before G_SOURCE_REMOVE so stopBurstTimer does not remove a source already gone.
    self->burstTimer_ = 0;
    if (self->pulling_ == Source::Wheel) self->end();
    return G_SOURCE_REMOVE;
}

void PagePullGesture::begin(Source source) {
    pulling_ = source;
    // Read at the start, so a page held down is pulled on from where it shows.
    startDistance_ = pulledNow();
    if (handlers_.began) handlers_.began();
}

void PagePullGesture::end() {
    pulling_ = Source::None;
    wheelDistance_ = 0;
    if (handlers_.ended) handlers_.ended();
}

}  // namespace engine
