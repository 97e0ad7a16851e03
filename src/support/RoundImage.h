#pragma once
// Rounds an image view's corners by half its width: a square view shows its
// picture in a circle.
#include "platform/ui/ImageView.h"

namespace app {

// Clips to the bounds, corner radius half the bounds' width, a clear
// border one point wide.
void setRoundLayer(ui::ImageView& imageView);

}  // namespace app
