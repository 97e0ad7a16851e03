#include "support/RoundButton.h"

namespace app {

void setRoundLayerWithRadius(ui::Button& button, double radius) {
    button.setClipsToBounds(true);
    button.setCornerRadius(radius);
    button.setTranslatesAutoresizingMaskIntoConstraints(false);
}

}  // namespace app
