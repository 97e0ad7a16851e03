#include "platform/engine/webkit/PagePullGesture.h"

#include <cmath>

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
    stopWheelPause();
    g_signal_handlers_disconnect_by_data(watcher_, this);
    gtk_widget_remove_controller(GTK_WIDGET(view_), watcher_);
}

gboolean PagePullGesture::onEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    return static_cast<PagePullGesture*>(data)->handle(event) ? TRUE : FALSE;
}

std::optional<double> PagePullGesture::windowY(GdkEvent* event) const {
    double x = 0, y = 0;
    GtkNative* native = gtk_widget_get_native(GTK_WIDGET(view_));
    if (!native || !gdk_event_get_position(event, &x, &y)) return std::nullopt;
    double marginX = 0, marginY = 0;
    gtk_native_get_surface_transform(native, &marginX, &marginY);
    if (!std::isfinite(y - marginY)) return std::nullopt;
    return y - marginY;
}

bool PagePullGesture::handle(GdkEvent* event) {
    GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_SCROLL) return handleWheel(event);
    if (type == GDK_GRAB_BROKEN) {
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
            if (pressed_ || !y) return false;
            if (pulling_ == Source::Wheel) end();
            pressed_ = true;
            pressY_ = *y;
            pressedAtTop_.reset();
            if (handlers_.askAtTop) {
                auto alive = alive_;
                handlers_.askAtTop([this, alive, pressY = pressY_](bool atTop) {
                    // Only for the press that asked.
                    if (!*alive || !pressed_ || pressY_ != pressY) return;
                    pressedAtTop_ = atTop;
                });
            }
            return false;
        }
        case GDK_MOTION_NOTIFY: {
            if (!pressed_ || !y) return false;
            double down = *y - pressY_;
            if (pulling_ == Source::None) {
                if (pressedAtTop_.value_or(false) && down > kDragSlop)
                    begin(Source::Drag);
                else
                    return false;
            }
            if (pulling_ == Source::Drag && handlers_.moved) handlers_.moved(down > 0 ? down : 0);
            return false;
        }
        default:
            pressed_ = false;
            if (pulling_ == Source::Drag) end();
            return false;
    }
}

bool PagePullGesture::handleWheel(GdkEvent* event) {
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
    if (notches == 0) return pulling_ == Source::Wheel;
    if (pulling_ == Source::Wheel) {
        wheelBy(notches);
        return true;
    }
    if (pulling_ != Source::None || pressed_ || notches < 0 || askingForWheel_) return false;
    if (!handlers_.askAtTop) return false;
    // The page scrolls up by this notch as usual; when it was at its top
    // already, the notch pulls instead.
    askingForWheel_ = true;
    auto alive = alive_;
    handlers_.askAtTop([this, alive, notches](bool atTop) {
        if (!*alive) return;
        askingForWheel_ = false;
        if (!atTop || pulling_ != Source::None || pressed_) return;
        begin(Source::Wheel);
        wheelDistance_ = 0;
        wheelBy(notches);
    });
    return false;
}

void PagePullGesture::wheelBy(double notches) {
    wheelDistance_ += notches * kWheelStep;
    if (wheelDistance_ <= 0) {
        wheelDistance_ = 0;
        if (handlers_.moved) handlers_.moved(0);
        end();
        return;
    }
    if (handlers_.moved) handlers_.moved(wheelDistance_);
    restartWheelPause();
}

void PagePullGesture::restartWheelPause() {
    stopWheelPause();
    wheelPause_ = g_timeout_add(kWheelPauseMilliseconds, onWheelPause, this);
}

void PagePullGesture::stopWheelPause() {
    if (wheelPause_) g_source_remove(wheelPause_);
    wheelPause_ = 0;
}

gboolean PagePullGesture::onWheelPause(gpointer data) {
    auto* self = static_cast<PagePullGesture*>(data);
    self->wheelPause_ = 0;
    if (self->pulling_ == Source::Wheel) self->end();
    return G_SOURCE_REMOVE;
}

void PagePullGesture::begin(Source source) {
    pulling_ = source;
    if (handlers_.began) handlers_.began();
}

void PagePullGesture::end() {
    stopWheelPause();
    pulling_ = Source::None;
    wheelDistance_ = 0;
    if (handlers_.ended) handlers_.ended();
}

}  // namespace engine
