#pragma once
// Pulling the page down past its top with a mouse. On the phone a finger
// that drags a page already at its top pulls the page's scroll view past
// the top edge; WebKitGTK has no such overscroll for a mouse. This watches
// one web widget and reports such pulls:
//
//   drag   a press of the primary button, then a move downwards by more
//          than a few points, while the page was at its top under the
//          pointer when the button went down; the distance follows the
//          pointer's way since the press; letting go of the button ends
//          the pull. A page held down already (a refresh under way) is
//          taken from where it is held, and a move upwards moves it up.
//   wheel  the wheel turned upwards in a burst of notches (WheelBursts)
//          that began while the page was at its top under the pointer;
//          each further notch up pulls further, each notch down less; the
//          burst's end lets go. A burst that began elsewhere, or that
//          scrolled the page down, never pulls: scrolling back up to the
//          top and past it stops at the top.
//
// "At its top under the pointer": the document, and every element under the
// pointer that scrolls (a page that keeps its body still and scrolls an
// element of its own), are scrolled to their tops; frames the page may
// script count too.
//
// Distances are measured in the window, not on the widget: the widget
// moves down under the pointer as the page is pulled. The watcher lets the
// events of a drag through (the page still gets its touches and clicks);
// the wheel's events during a pull are its own.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/WheelBursts.h"
#include "platform/engine/webkit/SeenEvent.h"
#include "platform/graphics/Geometry.h"

namespace engine {

class PagePullGesture {
public:
    struct Handlers {
        // Asks whether the page is at its top at a point of the widget; the
        // answer may come later.
        std::function<void(graphics::Point pointInView, std::function<void(bool atTop)>)> askAtTop;
        // How far the page shows pulled down already; a pull starts there.
        std::function<double()> pulledDistance;
        std::function<void()> began;
        std::function<void(double distance)> moved;
        std::function<void()> ended;
    };
    // Points of the wheel's pull per notch, and the pointer's way before a
    // drag counts as a pull.
    static constexpr double kWheelStep = 20;
    static constexpr double kDragSlop = 6;

    PagePullGesture(WebKitWebView* view, Handlers handlers);
    ~PagePullGesture();
    PagePullGesture(const PagePullGesture&) = delete;
    PagePullGesture& operator=(const PagePullGesture&) = delete;

    bool isPulling() const { return pulling_ != Source::None; }

private:
    enum class Source { None, Drag, Wheel };
    static gboolean onEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer self);
    static gboolean onBurstOver(gpointer self);
    bool handle(GdkEvent* event);
    bool handleWheel(GdkEvent* event);
    void askForBurst(GdkEvent* event, double notches);
    void wheelBy(double notches);
    void restartBurstTimer();
    void stopBurstTimer();
    void begin(Source source);
    void end();
    double pulledNow() const;
    // The event's position in the window's coordinates.
    std::optional<double> windowY(GdkEvent* event) const;

    WebKitWebView* view_ = nullptr;
    GtkEventController* watcher_ = nullptr;  // owned by the widget
    SeenEvent seen_;
    Handlers handlers_;
    Source pulling_ = Source::None;
    // Where the pull started from, in points pulled down.
    double startDistance_ = 0;
    // The button is down; the page's answer on being at its top, when given.
    bool pressed_ = false;
    std::optional<bool> pressedAtTop_;
    double pressY_ = 0;
    // The wheel's bursts; whether the current one may pull (the page was at
    // its top when it began and it has scrolled nothing down since).
    WheelBursts bursts_;
    bool burstMayPull_ = false;
    double wheelDistance_ = 0;
    guint burstTimer_ = 0;
    // Cleared in the destructor: answers that come later are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
