#pragma once
// A mouse wheel zoom at a point of a view tree: the nearest crop editor
// picture area under the point that takes zooming zooms by the factor
// (above 1 closer, below 1 farther).
#include "platform/ui/View.h"

namespace ui {

// True when some view zoomed.
bool zoomAtPoint(View& root, Point pointInRoot, double factor);

}  // namespace ui
