#pragma once
// Pulling the page down past its top with a mouse. On the phone a finger
// that drags a page already at its top pulls the page's scroll view past
// the top edge; WebKitGTK has no such overscroll for a mouse. This watches
// one web widget and reports such pulls:
//
//   drag   a press of the primary button, then a move downwards by more
//          than a few points, while the page was at its top when the
//          button went down; the distance is the pointer's way down since
//          the press; letting go of the button ends the pull.
//   wheel  a turn of the wheel upwards while the page is at its top begins
//          a pull; each further notch up pulls further, each notch down
//          less; a pause in the turning lets go.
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

namespace engine {

class PagePullGesture {
public:
    struct Handlers {
        // Asks whether the page is at its top; the answer may come later.
        std::function<void(std::function<void(bool atTop)>)> askAtTop;
        std::function<void()> began;
        std::function<void(double distance)> moved;
        std::function<void()> ended;
    };
    // Points of the wheel's pull per notch, the pointer's way before a drag
    // counts as a pull, and the pause that lets go of a wheel pull.
    static constexpr double kWheelStep = 20;
    static constexpr double kDragSlop = 6;
    static constexpr unsigned kWheelPauseMilliseconds = 350;

    PagePullGesture(WebKitWebView* view, Handlers handlers);
    ~PagePullGesture();
    PagePullGesture(const PagePullGesture&) = delete;
    PagePullGesture& operator=(const PagePullGesture&) = delete;

    bool isPulling() const { return pulling_ != Source::None; }

private:
    enum class Source { None, Drag, Wheel };
    static gboolean onEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer self);
    static gboolean onWheelPause(gpointer self);
    bool handle(GdkEvent* event);
    bool handleWheel(GdkEvent* event);
    void wheelBy(double notches);
    void restartWheelPause();
    void stopWheelPause();
    void begin(Source source);
    void end();
    // The event's position in the window's coordinates.
    std::optional<double> windowY(GdkEvent* event) const;

    WebKitWebView* view_ = nullptr;
    GtkEventController* watcher_ = nullptr;  // owned by the widget
    Handlers handlers_;
    Source pulling_ = Source::None;
    // The button is down; the page's answer on being at its top, when given.
    bool pressed_ = false;
    std::optional<bool> pressedAtTop_;
    double pressY_ = 0;
    double wheelDistance_ = 0;
    bool askingForWheel_ = false;
    guint wheelPause_ = 0;
    // Cleared in the destructor: answers that come later are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
