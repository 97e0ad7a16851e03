#include "web/UploadCropPlan.h"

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

}  // namespace app
