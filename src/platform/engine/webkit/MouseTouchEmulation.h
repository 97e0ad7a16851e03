#pragma once
// Touches from the mouse. Pages written for a phone listen to touch events
// (document.ontouchstart and friends) and read event.targetTouches; WebKitGTK
// makes none from a mouse, and without a touch screen it does not even offer
// the ontouch* handler properties. This turns a press, drag and release of
// the primary button on the web widget into touchstart, touchmove and
// touchend events in the page, and gives the page the handler properties.
//
// WebKit's own mouse handling is left alone: a plain event controller watches
// in the capture phase and lets every event through, so clicks still follow
// links. (A drag gesture would not do: WebKit's own gesture claims each press
// and so ends any other gesture on the widget at once.) Pointer events only:
// a real touch screen reaches the page by itself.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "platform/graphics/Geometry.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// A script that delivers one touch of the given phase, at a point in the
// page's client (viewport) coordinates, to the page: a bubbling TouchEvent
// (a plain Event carrying the same lists where the engine cannot make one)
// dispatched on the element under the point where the touch began, so that
// the element's handlers and the document's both see it. During a touch,
// `touches` and `targetTouches` hold the one touch; at its end they are
// empty and only `changedTouches` holds it, as on the phone. Each touch
// carries identifier 0, its target and client, page and screen points
// (screen points are the client points: the page fills the phone's screen).
std::string touchEventScript(TouchPhase phase, graphics::Point clientPoint);

// The watcher on one web view. `deliver` receives each phase with the point
// in the widget's coordinates.
class MouseTouchEmulation {
public:
    using Deliver = std::function<void(TouchPhase, graphics::Point pointInView)>;
    MouseTouchEmulation(WebKitWebView* view, Deliver deliver);
    ~MouseTouchEmulation();
    MouseTouchEmulation(const MouseTouchEmulation&) = delete;
    MouseTouchEmulation& operator=(const MouseTouchEmulation&) = delete;

    // Off: the mouse makes no touches, and pages loaded later get no handler
    // properties. A touch under way when it is turned off is cancelled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

private:
    static gboolean onEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer self);
    void handle(GdkEvent* event);
    void finish(TouchPhase phase, graphics::Point point);

    WebKitWebView* view_ = nullptr;
    GtkEventController* watcher_ = nullptr;  // owned by the widget
    WebKitUserScript* handlers_ = nullptr;
    Deliver deliver_;
    bool enabled_ = false;
    bool touching_ = false;
    graphics::Point last_;
};

}  // namespace engine
