#include "support/DragReloadHeader.h"

#include "support/StubTrace.h"

namespace app {

std::shared_ptr<DragReloadHeader> DragReloadHeader::initWithScrollView(
    const std::shared_ptr<ui::ScrollView>& scrollView) {
    if (!scrollView) return nullptr;
    auto bounds = scrollView->bounds();
    // Sits just above the content, as wide as the scroll view.
    auto header = std::shared_ptr<DragReloadHeader>(
        new DragReloadHeader(ui::Rect::make(0, -bounds.height(), bounds.width(), bounds.height())));
    header->scrollView_ = scrollView;
    return header;
}

void DragReloadHeader::finishedLoading() {
    traceNotYetBuilt("finishedLoading");
}

}  // namespace app
