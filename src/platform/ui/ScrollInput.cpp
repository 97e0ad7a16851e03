#include "platform/ui/ScrollInput.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace ui {

namespace {

// The offsets the content may take along one axis.
double clampedOffset(double wanted, double content, double visible, double insetBefore,
                     double insetAfter) {
    double lowest = -insetBefore;
    double highest = std::max(lowest, content + insetAfter - visible);
    return std::clamp(wanted, lowest, highest);
}

}  // namespace

bool scrollAtPoint(View& root, Point pointInRoot, double dx, double dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    for (auto view = root.hitTest(pointInRoot); view; view = view->superview()) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(view);
        if (!scroll) continue;
        if (auto table = std::dynamic_pointer_cast<TableView>(scroll);
            table && !table->isScrollEnabled())
            continue;
        Point offset = scroll->contentOffset();
        Size content = scroll->contentSize();
        Size visible = scroll->frame().size;
        EdgeInsets inset = scroll->contentInset();
        Point moved{
            clampedOffset(offset.x + dx, content.width, visible.width, inset.left, inset.right),
            clampedOffset(offset.y + dy, content.height, visible.height, inset.top, inset.bottom)};
        if (moved == offset) continue;  // at its end: an outer one may move
        scroll->setContentOffset(moved, false);
        return true;
    }
    return false;
}

}  // namespace ui
