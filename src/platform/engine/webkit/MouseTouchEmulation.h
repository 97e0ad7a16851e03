#pragma once
// Touches from the mouse. Pages written for a phone listen to touch events
// (document.ontouchstart and friends) and read event.targetTouches; WebKitGTK
// makes none from a mouse, and without a touch screen it does not even offer
// the ontouch* handler properties. This turns a press, drag and release of
// the primary button on the web widget into touchstart, touchmove and
// touchend events in the page, and gives the page the handler properties.
//
// WebKit's own mouse handling stays: a plain event controller watches in the
// capture phase, and clicks still follow links. (A drag gesture would not
// do: WebKit's own gesture claims each press and so ends any other gesture on
// the widget at once.) Pointer events only: a real touch screen reaches the
// page by itself. Three things make the mouse a finger rather than a mouse:
//
//   order     On a phone a tap's touchend comes before its click, and pages
//             (and the application, through the pages' touch handlers) rely
//             on it. Here WebKit would click at once on the release while
//             the touch events are still on their way to the page. So the
//             touches go to the page one at a time, each once the page has
//             handled the one before and the navigations its handlers asked
//             for have gone out; and the release that ends a touch (with
//             every pointer event after it) is held back from WebKit until
//             the touchend has been delivered, then put back into the
//             display's event queue in its order.
//   long press  The client may say that the touch under way became a long
//             press (cancelClick): its release then makes no click in the
//             page, as a long press cancels the tap on a phone.
//   no drags  A finger drags no pictures, links or selected text out of a
//             page: the engine's own drag-and-drop is refused in every frame
//             (elements the page made draggable itself keep theirs), so a
//             drag that starts on a picture is a drag like any other.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/engine/webkit/SeenEvent.h"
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

// A script after which the page's next click, in the main frame or in any
// subframe the main frame may script, is cancelled before any of the page's
// handlers sees it. A press forgets it.
std::string noClickScript();

// The watcher on one web view.
class MouseTouchEmulation {
public:
    // One touch to deliver, the point in the widget's coordinates.
    struct Touch {
        TouchPhase phase;
        graphics::Point pointInView;
        // The touch became a long press: its release makes no click.
        bool noClick = false;
    };
    // Delivers one touch to the page and calls `delivered` once the page
    // has handled it (or cannot say); a call after the emulation is gone
    // must not happen (the engine cancels its replies first).
    using Deliver = std::function<void(const Touch&, std::function<void()> delivered)>;
    // How long a touch may take to be delivered before the next one goes
    // anyway and held events go on to WebKit: a page that hangs must not
    // take the mouse with it. Delivery takes a few milliseconds.
    static constexpr guint kDeliveryPatienceMilliseconds = 500;

    MouseTouchEmulation(WebKitWebView* view, Deliver deliver);
    ~MouseTouchEmulation();
    MouseTouchEmulation(const MouseTouchEmulation&) = delete;
    MouseTouchEmulation& operator=(const MouseTouchEmulation&) = delete;

    // Off: the mouse makes no touches, and pages loaded later get no handler
    // properties and no drag guard. A touch under way when it is turned off
    // is cancelled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The touch under way became a long press: its release will make no
    // click. Nothing when no touch is under way.
    void cancelClick();

private:
    static gboolean onEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer self);
    static gboolean onPatienceOver(gpointer self);
    // True when the event is taken from WebKit (held or put back).
    bool handle(GdkEvent* event);
    // Follows the touch; true when this event is a release that ended a
    // touch over the widget (WebKit's click would follow it).
    bool track(GdkEvent* event);
    void finish(TouchPhase phase, graphics::Point point);
    void enqueue(Touch touch);
    // Sends the next touch when none is on its way; lets the held events go
    // once every touch is delivered.
    void pump();
    void delivered(std::uint64_t serial);
    void letGo();
    // An event put back into the display's queue (referenced).
    void putBack(GdkEvent* event);
    // True, and forgets it, when the event is one this put back.
    bool cameBack(GdkEvent* event);

    WebKitWebView* view_ = nullptr;
    GtkEventController* watcher_ = nullptr;  // owned by the widget
    SeenEvent seen_;
    WebKitUserScript* pageScript_ = nullptr;
    Deliver deliver_;
    bool enabled_ = false;
    bool touching_ = false;
    bool noClick_ = false;
    graphics::Point last_;
    // Touches not yet sent; the one on its way (by serial) and its patience.
    std::deque<Touch> waiting_;
    std::uint64_t sent_ = 0;
    bool onItsWay_ = false;
    guint patience_ = 0;
    // Events taken from WebKit until the touches are delivered, and those
    // put back that have not come round yet (each referenced).
    std::deque<GdkEvent*> held_;
    std::deque<GdkEvent*> returning_;
    bool holding_ = false;
};

}  // namespace engine
