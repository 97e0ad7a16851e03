#pragma once
// Rounds a button's corners by a given radius.
#include "platform/ui/Button.h"

namespace app {

// Clips to the bounds with the corner radius, and asks for no layout from
// the autoresizing mask.
void setRoundLayerWithRadius(ui::Button& button, double radius);

}  // namespace app
