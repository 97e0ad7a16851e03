// The crop editor keeps the picture over its box: however far it is
// dragged, zoomed or the box is changed, a picture that fills the box
// covers it (the crop holds no black), and one zoomed out below filling
// stays wholly inside it.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "WeChatTestSupport.h"
#include "platform/ui/CropEditorViewController.h"

using namespace testing_support;

namespace {

class BareCropEditor : public ui::CropEditorViewController {
public:
    BareCropEditor() : CropEditorViewController("no-such-layout", "/nonexistent") {}
};

// A white picture: whatever of it reaches the crop is not black.
std::shared_ptr<graphics::Image> whitePicture(double width, double height) {
    graphics::ImageContext context({width, height}, true, 1);
    context.fillRect(ui::Rect::make(0, 0, width, height), ui::Color::white());
    return context.image();
}

bool contains(const ui::Rect& outer, const ui::Rect& inner) {
    constexpr double e = 1e-9;
    return outer.minX() <= inner.minX() + e && outer.minY() <= inner.minY() + e &&
           outer.maxX() + e >= inner.maxX() && outer.maxY() + e >= inner.maxY();
}

class CropEditorBoundsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        editor = std::make_shared<BareCropEditor>();
        editor->setCropSize({300, 150});
        editor->setSourceImage(whitePicture(800, 600));
        editor->reset(false);
        window = showInWindow(editor);
        window->layoutIfNeeded();
    }
    std::shared_ptr<BareCropEditor> editor;
    std::shared_ptr<ui::Window> window;
};

TEST_F(CropEditorBoundsTest, FarDragsLeaveThePictureOverTheBox) {
    struct Case {
        const char* name;
        double zoom, dx, dy;
        bool pictureCoversBox;
    };
    const Case cases[] = {
        {"filling, dragged right and down", 1, 5000, 5000, true},
        {"filling, dragged left and up", 1, -5000, -5000, true},
        {"zoomed in, dragged right and up", 3, 5000, -5000, true},
        {"zoomed in, dragged left and down", 3, -5000, 5000, true},
        {"zoomed out, dragged right and down", 0.3, 5000, 5000, false},
        {"zoomed out, dragged left and up", 0.3, -5000, -5000, false},
        {"a step that is no number", 1, std::nan(""), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->reset(false);
        editor->zoomBy(c.zoom);
        editor->panBy(c.dx, c.dy);
        auto view = editor->cropView();
        ui::Rect picture = view->imageRect(), box = view->cropRect();
        ASSERT_TRUE(std::isfinite(picture.minX()) && std::isfinite(picture.minY()));
        if (c.pictureCoversBox)
            EXPECT_TRUE(contains(picture, box));
        else
            EXPECT_TRUE(contains(box, picture));
        // Zooming out again after the drag moves the picture back as well.
        editor->zoomBy(0.5);
        picture = view->imageRect();
        if (editor->zoomScale() >= 1) {
            EXPECT_TRUE(contains(picture, box));
        }
    }
}

TEST_F(CropEditorBoundsTest, ANewBoxAfterADragIsStillCovered) {
    editor->zoomBy(1.5);
    editor->panBy(5000, -5000);
    editor->setCropSize({240, 320});  // taller than the picture was placed for
    auto view = editor->cropView();
    EXPECT_TRUE(contains(view->imageRect(), view->cropRect()));
}

TEST_F(CropEditorBoundsTest, ACropDraggedToTheEdgeHoldsNoBlack) {
    editor->zoomBy(2);
    editor->panBy(-5000, 5000);
    editor->setOutputWidth(300);
    std::shared_ptr<graphics::Image> crop;
    bool called = false;
    editor->setDoneCallback([&](std::shared_ptr<graphics::Image> image, bool cancelled) {
        EXPECT_FALSE(cancelled);
        crop = std::move(image);
        called = true;
    });
    editor->done();
    ASSERT_TRUE(runUntil([&] { return called; }));
    ASSERT_TRUE(crop);
    ASSERT_EQ(crop->pixelWidth(), 300);
    ASSERT_EQ(crop->pixelHeight(), 150);
    for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 149}, {299, 149}, {150, 75}})
        EXPECT_EQ(crop->pixelAt(x, y), ui::Color::white()) << x << "," << y;
}

}  // namespace
