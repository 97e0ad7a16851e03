#include "web/UploadCropPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "web/ImageEditor.h"

namespace app {

UploadCropPlan uploadCropPlan(std::uint64_t askedWidth, std::uint64_t askedHeight,
                              double screenScale) {
    UploadCropPlan plan;
    plan.factor = askedWidth > 299 ? 1.0f : 300.0f / static_cast<float>(askedWidth);
    // The products in single precision, the divisions in double.
    float width = plan.factor * static_cast<float>(askedWidth);
    float height = plan.factor * static_cast<float>(askedHeight);
    double scale = screenScale > 0 ? screenScale : 1;
    plan.boxWidth = static_cast<double>(width) / scale;
    plan.boxHeight = static_cast<double>(height) / scale;
    plan.outputWidth = static_cast<double>(width);
    return plan;
}

bool uploadCropNeedsRedraw(double pixelWidth, double pixelHeight, double askedWidth,
                           double askedHeight, float factor) {
    if (pixelWidth < askedWidth || pixelHeight < askedHeight) return true;
    return factor > 1;
}

std::optional<std::string> uploadSizeRefusal(std::uint64_t askedWidth, std::uint64_t askedHeight) {
    if (askedWidth == 0 || askedHeight == 0) return std::nullopt;
    auto plan = uploadCropPlan(askedWidth, askedHeight, 1);
    // The crop keeps the output width whatever its box; the tallest box is
    // the asked one or the editor's upright one, whichever is taller.
    double width = plan.outputWidth;
    double height = plan.boxHeight;
    const auto upright = ImageEditor::kPortraitBox;
    double tallest = std::max(height, std::round(width * upright.height / upright.width));
    auto fits = [](double w, double h) {
        return std::isfinite(w) && std::isfinite(h) && w <= kUploadMaxSide && h <= kUploadMaxSide &&
               w * h <= kUploadMaxPixels;
    };
    auto whole = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", std::ceil(v));
        return std::string(text);
    };
    auto pixels = [&](double w, double h) { return whole(w) + " by " + whole(h) + " pixels"; };
    const std::string limit = "the limit is " + whole(kUploadMaxSide) + " pixels a side and " +
                              whole(kUploadMaxPixels) + " pixels in all";
    const double askedW = static_cast<double>(askedWidth);
    const double askedH = static_cast<double>(askedHeight);
    if (!fits(askedW, askedH) || !fits(width, height))
        return "the crop would be " + pixels(width, height) + " (asked " + pixels(askedW, askedH) +
               "); " + limit;
    if (!fits(width, tallest))
        return "the crop in the editor's upright shape would be " + pixels(width, tallest) +
               " (asked " + pixels(askedW, askedH) + "); " + limit;
    return std::nullopt;
}

}  // namespace app
