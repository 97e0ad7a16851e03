#include "platform/engine/webkit/SeenEvent.h"

namespace engine {

SeenEvent::~SeenEvent() {
    if (last_) gdk_event_unref(last_);
}

bool SeenEvent::once(GdkEvent* event, const std::function<bool()>& handle) {
    if (event == last_) return false;
    bool taken = handle();
    // A taken event goes no further, and has no second run. It may come
    // round again, put back into the queue: a new sighting then.
    if (taken) return true;
    gdk_event_ref(event);
    if (last_) gdk_event_unref(last_);
    last_ = event;
    return false;
}

}  // namespace engine
