// Canvases whose sides cannot be drawn: an image context or a crop asked
// for sides that are not finite, not positive or over the drawing library's
// 32767 pixels gives no picture and a log line, never an undefined
// conversion or an allocation of gigabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "UiTestSupport.h"
#include "WeChatTestSupport.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/CropEditorViewController.h"

using namespace testing_support;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool logMentions(const std::string& piece) {
    auto lines = foundation::Log::lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(piece) != line.npos; });
}

class BareCropEditor : public ui::CropEditorViewController {
public:
    BareCropEditor() : CropEditorViewController("no-such-layout", "/nonexistent") {}
};

std::shared_ptr<graphics::Image> greyPicture(double width, double height) {
    graphics::ImageContext context({width, height}, true, 1);
    context.fillRect(ui::Rect::make(0, 0, width, height), ui::Color::rgb(0.5, 0.5, 0.5));
    return context.image();
}

}  // namespace

TEST(ImageContextSides, OnlyDrawableSidesMakeAPicture) {
    struct Case {
        const char* what;
        double width, height, scale;
        bool picture;
        bool logged;  // refused with a log line (an empty size is merely empty)
    };
    const Case cases[] = {
        {"ordinary", 100, 50, 1, true, false},
        {"at the limit", 32767, 1, 1, true, false},
        {"one over the limit", 32768, 1, 1, false, true},
        {"over the limit by its scale", 20000, 1, 2, false, true},
        {"2^31 tall", 300, 2147483648.0, 1, false, true},
        {"far too large", 1e300, 1e300, 1, false, true},
        {"not a number", kNaN, 10, 1, false, true},
        {"infinite", 10, kInf, 1, false, true},
        {"empty", 0, 10, 1, false, false},
        {"negative", -5, 10, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::Log::clear();
        graphics::ImageContext context({c.width, c.height}, true, c.scale);
        context.fillRect(ui::Rect::make(0, 0, 10, 10), ui::Color::white());
        auto picture = context.image();
        EXPECT_EQ(picture != nullptr, c.picture);
        EXPECT_EQ(logMentions("cannot be drawn"), c.logged);
    }
}

class OversizedCropTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        editor = std::make_shared<BareCropEditor>();
        editor->setSourceImage(greyPicture(80, 60));
        window = showInWindow(editor);
    }
    // The crop the done control delivers for that box and output width.
    std::shared_ptr<graphics::Image> crop(ui::Size box, double outputWidth) {
        editor->setCropSize(box);
        editor->reset(false);
        editor->setOutputWidth(outputWidth);
        std::shared_ptr<graphics::Image> delivered;
        bool called = false;
        editor->setDoneCallback([&](std::shared_ptr<graphics::Image> image, bool cancelled) {
            EXPECT_FALSE(cancelled);
            delivered = std::move(image);
            called = true;
        });
        editor->done();
        EXPECT_TRUE(runUntil([&] { return called; }));
        editor->setDoneCallback(nullptr);
        return delivered;
    }
    std::shared_ptr<BareCropEditor> editor;
    std::shared_ptr<ui::Window> window;
};

TEST_F(OversizedCropTest, ACropThatCannotBeDrawnIsNothingToCrop) {
    struct Case {
        const char* what;
        ui::Size box;
        double outputWidth;
        int pixelWidth, pixelHeight;  // 0: no picture
    };
    const Case cases[] = {
        {"ordinary", {300, 150}, 600, 600, 300},
        {"at the limit", {32767, 1}, 32767, 32767, 1},
        {"too wide", {300, 150}, 32768, 0, 0},
        {"too tall for its box", {1, 300}, 300, 0, 0},
        {"2^31 tall", {300, 2147483647.0}, 300, 0, 0},
        {"output width not a number", {300, 150}, kNaN, 0, 0},
        {"output width infinite", {300, 150}, kInf, 0, 0},
        {"output width 0", {300, 150}, 0, 0, 0},
        {"box not a number", {kNaN, 150}, 300, 0, 0},
        {"box of no height", {300, 0}, 300, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::Log::clear();
        auto picture = crop(c.box, c.outputWidth);
        if (c.pixelWidth == 0) {
            EXPECT_FALSE(picture);
            EXPECT_TRUE(logMentions("crop editor: nothing to crop"));
            EXPECT_TRUE(logMentions("cannot be drawn"));
        } else {
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->pixelWidth(), c.pixelWidth);
            EXPECT_EQ(picture->pixelHeight(), c.pixelHeight);
        }
    }
}
