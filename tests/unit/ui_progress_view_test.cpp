// The progress view as the renderer draws it: a line of fixed height across
// the middle of its frame, track and progress in their colours, whatever
// height the frame has; a transform scales the line like any drawing.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Renderer.h"

namespace {

using graphics::Color;
using graphics::Rect;
using ui::ProgressView;
using ui::ProgressViewStyle;

constexpr double kScale = 2;  // pixels per point, as on the phone's screen

const Color kTint = Color::rgb255(43, 178, 255, 1);
const Color kTrack = Color::rgb(1, 1, 1, 1);

std::string describe(Color c) {
    if (c.alpha < 0.01) return "none";
    auto near = [](double a, double b) { return a > b - 0.02 && a < b + 0.02; };
    auto is = [&](Color k) {
        return near(c.red, k.red) && near(c.green, k.green) && near(c.blue, k.blue) &&
               near(c.alpha, 1);
    };
    if (is(kTint)) return "tint";
    if (is(kTrack)) return "track";
    return "other";
}

// The rows (in pixels) of one column, run-length coded from the top:
// "none 7, tint 6, none 7".
std::string columnRuns(const graphics::Image& picture, int x, int height) {
    std::string runs, last;
    int count = 0;
    for (int y = 0; y <= height; ++y) {
        std::string here = y < height ? describe(picture.pixelAt(x, y)) : "";
        if (y > 0 && here != last) {
            runs += (runs.empty() ? "" : ", ") + last + " " + std::to_string(count);
            count = 0;
        }
        last = here;
        ++count;
    }
    return runs;
}

}  // namespace

class ProgressViewDrawingTest : public testing_support::PlatformTest {};

TEST_F(ProgressViewDrawingTest, DrawsALineOfFixedHeightAcrossTheMiddleOfItsFrame) {
    struct Case {
        const char* name;
        ProgressViewStyle style;
        double top, frameHeight, verticalScale;
        const char* runs;  // of a column in the progress, in pixels at scale 2
    };
    const Case cases[] = {
        // The web container's bar: 10 points high, scaled by 1.5: 3 points.
        {"bar 10 scaled", ProgressViewStyle::Bar, 0, 10, 1.5, "none 7, tint 6, none 7"},
        {"bar 10", ProgressViewStyle::Bar, 0, 10, 1, "none 8, tint 4, none 8"},
        {"bar 2", ProgressViewStyle::Bar, 4, 2, 1, "none 8, tint 4, none 8"},
        {"default 10", ProgressViewStyle::Default, 0, 10, 1, "none 8, tint 4, none 8"},
        // A frame lower than the line: the line is no taller than the frame.
        {"bar 1", ProgressViewStyle::Bar, 4.5, 1, 1, "none 9, tint 2, none 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bar in a transparent root of 100 by 10 points, its middle on
        // the root's middle.
        auto root = ui::View::create(Rect::make(0, 0, 100, 10));
        auto bar = ProgressView::create(Rect::make(0, c.top, 100, c.frameHeight), c.style);
        bar->setTransform(graphics::AffineTransform::scale(1, c.verticalScale));
        bar->setProgressTintColor(kTint);
        bar->setTrackTintColor(kTrack);
        bar->setProgress(0.5f);
        root->addSubview(bar);

        graphics::ImageContext context({100, 10}, false, kScale);
        ui::renderView(context.cr(), *root);
        auto picture = context.image();
        ASSERT_TRUE(picture);
        int height = static_cast<int>(10 * kScale);
        EXPECT_EQ(columnRuns(*picture, 40, height), c.runs);  // in the progress
        std::string track = c.runs;
        track.replace(track.find("tint"), 4, "track");
        EXPECT_EQ(columnRuns(*picture, 160, height), track);  // beyond it
    }
}
