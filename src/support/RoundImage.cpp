#include "support/RoundImage.h"

namespace app {

void setRoundLayer(ui::ImageView& imageView) {
    imageView.setClipsToBounds(true);
    imageView.setCornerRadius(imageView.bounds().width() / 2);
    imageView.setBorderWidth(1);
    imageView.setBorderColor(ui::Color::clear());
}

}  // namespace app
