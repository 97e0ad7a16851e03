#pragma once
// The share sheet with four picture buttons to a line (content sharing): a dimmed screen with a
// white panel sliding up from the bottom, holding an optional title, the picture buttons with their
// captions and an optional cancel button.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "share/ShareTileSheetBase.h"
#include "share/ShareTileSheetDelegate.h"

namespace app {

class ShareTileSheet : public ShareTileSheetBase {
public:
    static constexpr int kColumns = 4;
    // An absent title or cancel title leaves that part out; no picture names,
    // no picture buttons. The sheet comes back fully built with its slide-in
    // started; showInView (inherited) puts it on screen.
    static std::shared_ptr<ShareTileSheet> initWithTitle(
        std::optional<std::string> title, std::weak_ptr<ShareTileSheetDelegate> delegate,
        std::optional<std::string> cancelButtonTitle, std::vector<std::string> shareButtonTitles,
        std::vector<std::string> shareButtonImagesName);
    const char* className() const override { return "ShareTileSheet"; }

protected:
    explicit ShareTileSheet(ui::Rect frame);
};

}  // namespace app
