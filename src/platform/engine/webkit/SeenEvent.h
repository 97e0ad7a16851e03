#pragma once
// GTK runs a capture-phase controller of the widget an event is aimed at
// twice for that event: in the capture phase and again as the event reaches
// its target. A controller that acts on events must act once; this tells
// the second run from a new event and passes the event on again. It keeps
// the last event passed on referenced, so that no new event can take its
// address meanwhile.
#include <gtk/gtk.h>

#include <functional>

namespace engine {

class SeenEvent {
public:
    SeenEvent() = default;
    ~SeenEvent();
    SeenEvent(const SeenEvent&) = delete;
    SeenEvent& operator=(const SeenEvent&) = delete;

    // False (passed on) when this event was passed on last; else what
    // `handle` says: true when it takes the event.
    bool once(GdkEvent* event, const std::function<bool()>& handle);

private:
    GdkEvent* last_ = nullptr;
};

}  // namespace engine
