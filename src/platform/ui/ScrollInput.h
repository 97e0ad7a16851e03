#pragma once
// A mouse wheel or touchpad scroll at a point of a view tree: the nearest
// scroll view under the point that can move (its content overflows, and a
// table that allows scrolling) moves its content by the given points, kept
// between the top and the bottom of its content.
#include "platform/ui/View.h"

namespace ui {

// True when some scroll view moved.
bool scrollAtPoint(View& root, Point pointInRoot, double dx, double dy);

}  // namespace ui
