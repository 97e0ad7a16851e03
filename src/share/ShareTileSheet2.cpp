// Placeholder until the sheet is built: shows nothing but records itself.
#include "share/ShareTileSheet2.h"

namespace app {

ShareTileSheet2::ShareTileSheet2(ui::Rect frame) : ui::View(frame) {}

std::shared_ptr<ShareTileSheet2> ShareTileSheet2::initWithTitle(
    std::optional<std::string>, std::weak_ptr<ShareTileSheetDelegate>, std::optional<std::string>,
    std::vector<std::string>, std::vector<std::string>) {
    return std::shared_ptr<ShareTileSheet2>(new ShareTileSheet2(ui::Rect{}));
}

void ShareTileSheet2::showInView(const std::shared_ptr<ui::View>& view) {
    if (auto root = view ? view->rootView() : nullptr) root->addSubview(shared_from_this());
}

}  // namespace app
