#pragma once
// The numbers of an upload with both sizes asked: the size factor f, the
// crop box in points, the crop editor's output width, and whether the crop
// it delivers is redrawn at the asked size before it is sent.
#include <cstdint>

namespace app {

struct UploadCropPlan {
    // 1 when the asked width is 300 or more, else 300 / width (single
    // precision, as the crop-done callback carries it).
    float factor = 1;
    // (f x asked) / screen scale, in points.
    double boxWidth = 0, boxHeight = 0;
    // f x asked width, in pixels.
    double outputWidth = 0;
};

// Only for asked sizes both above 0.
UploadCropPlan uploadCropPlan(std::uint64_t askedWidth, std::uint64_t askedHeight,
                              double screenScale);

// True when the crop of pixelWidth by pixelHeight is redrawn at the asked
// size: it came out narrower or shorter than asked, or the asked width was
// under 300 (f above 1).
bool uploadCropNeedsRedraw(double pixelWidth, double pixelHeight, double askedWidth,
                           double askedHeight, float factor);

}  // namespace app
