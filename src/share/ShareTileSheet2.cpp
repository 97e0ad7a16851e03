/*
 * Builds the three-column share sheet. The factory constructs it with an empty frame, and
 * initSheet then sizes it to the screen, builds its panel and starts the slide-in before returning
 * it.
 */
#include "share/ShareTileSheet2.h"

namespace app {

ShareTileSheet2::ShareTileSheet2(ui::Rect frame) : ShareTileSheetBase(frame, kColumns) {}

std::shared_ptr<ShareTileSheet2> ShareTileSheet2::initWithTitle(
    std::optional<std::string> title, std::weak_ptr<ShareTileSheetDelegate> delegate,
    std::optional<std::string> cancelButtonTitle, std::vector<std::string> shareButtonTitles,
    std::vector<std::string> shareButtonImagesName) {
    auto sheet = std::shared_ptr<ShareTileSheet2>(new ShareTileSheet2(ui::Rect{}));
    sheet->initSheet(title, std::move(delegate), cancelButtonTitle, shareButtonTitles,
                     shareButtonImagesName);
    return sheet;
}

}  // namespace app
