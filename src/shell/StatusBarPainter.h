#pragma once
// The system's status bar, which the phone draws above every window: signal
// strength, the network activity indicator, the clock and the battery, in
// black on whatever lies behind.
#include <cairo.h>

#include <ctime>

#include "platform/graphics/Geometry.h"

namespace shell {

struct StatusBarState {
    bool networkActivity = false;
    std::time_t now = 0;
    double spinnerPhase = 0;  // seconds; turns the activity indicator
};

void paintStatusBar(cairo_t* cr, graphics::Rect frame, const StatusBarState& state);

}  // namespace shell
