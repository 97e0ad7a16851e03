// Placeholder until the sheet is built: shows nothing but records itself.
#include "share/ShareTileSheet.h"

namespace app {

ShareTileSheet::ShareTileSheet(ui::Rect frame) : ui::View(frame) {}

std::shared_ptr<ShareTileSheet> ShareTileSheet::initWithTitle(std::optional<std::string>,
                                                              std::weak_ptr<ShareTileSheetDelegate>,
                                                              std::optional<std::string>,
                                                              std::vector<std::string>,
                                                              std::vector<std::string>) {
    return std::shared_ptr<ShareTileSheet>(new ShareTileSheet(ui::Rect{}));
}

void ShareTileSheet::showInView(const std::shared_ptr<ui::View>& view) {
    if (auto root = view ? view->rootView() : nullptr) root->addSubview(shared_from_this());
}

}  // namespace app
