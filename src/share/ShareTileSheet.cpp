/*
 * Builds the four-column share sheet. The factory constructs it with an empty frame, and initSheet
 * then sizes it to the screen, builds the panel and starts its slide-in before returning it.
 */
#include "share/ShareTileSheet.h"

namespace app {

ShareTileSheet::ShareTileSheet(ui::Rect frame) : ShareTileSheetBase(frame, kColumns) {}

std::shared_ptr<ShareTileSheet> ShareTileSheet::initWithTitle(
    std::optional<std::string> title, std::weak_ptr<ShareTileSheetDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::vector<std::string> shareButtonTitles,
    std::vector<std::string> shareButtonImagesName) {
    // The constructor is protected, so the factory builds the sheet with new rather than
    // make_shared.
    auto sheet = std::shared_ptr<ShareTileSheet>(new ShareTileSheet(ui::Rect{}));
    sheet->initSheet(title, std::move(delegate), cancelButtonTitle, shareButtonTitles,
                     shareButtonImagesName);
    return sheet;
}

}  // namespace app
