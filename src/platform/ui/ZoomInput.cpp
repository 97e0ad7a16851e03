#include "platform/ui/ZoomInput.h"

#include <cmath>

#include "platform/ui/CropEditorView.h"

namespace ui {

bool zoomAtPoint(View& root, Point pointInRoot, double factor) {
    if (!std::isfinite(factor) || !(factor > 0) || factor == 1) return false;
    for (auto view = root.hitTest(pointInRoot); view; view = view->superview())
        if (auto crop = std::dynamic_pointer_cast<CropEditorView>(view);
            crop && crop->zoomBy(factor))
            return true;
    return false;
}

}  // namespace ui
