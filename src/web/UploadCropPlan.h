#pragma once
// The numbers of an upload with both sizes asked: the size factor f, the
// crop box in points, the crop editor's output width, and whether the crop
// it delivers is redrawn at the asked size before it is sent.
#include <cstdint>
#include <optional>
#include <string>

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

// The largest picture an upload with a crop may make: the crop rendered at
// the output width, in the asked shape or in any shape the editor's aspect
// actions give it, and the redraw at the asked size. A 12-megapixel photo
// (4032 by 3024) and a phone screen (750 by 1334) fit in every shape. A
// picture of 40 million pixels takes 160 MB, and a crop is held about three
// times over before it is sent (the canvas, the picture, the encoder's
// pixels): about half a gigabyte at the worst. Larger asks come only from a
// page that means harm or has a fault; the drawing library's own limit is
// 32767 pixels a side.
inline constexpr double kUploadMaxSide = 8192;
inline constexpr double kUploadMaxPixels = 40'000'000;

// Why an upload of that asked size (both above 0) is refused, for the log;
// nothing when its pictures stay within the limits above.
std::optional<std::string> uploadSizeRefusal(std::uint64_t askedWidth, std::uint64_t askedHeight);

}  // namespace app
