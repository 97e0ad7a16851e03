#pragma once
// How a share sheet reports to its owner (the web container): the index of
// the tapped picture button (0 first), the cancel button, and its going away.
#include <cstdint>

namespace app {

class ShareTileSheetDelegate {
public:
    virtual ~ShareTileSheetDelegate() = default;
    virtual void didClickOnImageIndex(std::int64_t index) = 0;
    virtual void didClickOnCancelButton() {}
    virtual void disAppear() {}
};

}  // namespace app
