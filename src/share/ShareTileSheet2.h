#pragma once
// The share sheet with three picture buttons to a line (image sharing): a dimmed screen with a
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

class ShareTileSheet2 : public ShareTileSheetBase {
public:
    static constexpr int kColumns = 3;
    // An absent title or cancel title leaves that part out; no picture names,
    // no picture buttons. The sheet comes back fully built with its slide-in
    // started; showInView (inherited) puts it on screen.
    static std::shared_ptr<ShareTileSheet2> initWithTitle(
        std::optional<std::string> title, std::weak_ptr<ShareTileSheetDelegate> delegate,
        std::optional<std::string> cancelButtonTitle, std::vector<std::string> shareButtonTitles,
        std::vector<std::string> shareButtonImagesName);
    const char* className() const override { return "ShareTileSheet2"; }

protected:
    explicit ShareTileSheet2(ui::Rect frame);
};

}  // namespace app
