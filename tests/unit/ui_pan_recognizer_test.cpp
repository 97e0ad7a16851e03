// Presses that move become pans: the nearest enabled pan recognizer under
// the press follows the pointer with its translation, controls keep their
// presses and a press that stays put is still a tap. The crop editor moves
// its picture with a pan and zooms it with the wheel.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/CropEditorViewController.h"
#include "platform/ui/ZoomInput.h"

using namespace testing_support;

namespace {

class PanRecognizerTest : public UiTest {
protected:
    struct Step {
        ui::GestureState state;
        ui::Point translation;
        bool operator==(const Step&) const = default;
    };

    std::shared_ptr<ui::PanGestureRecognizer> recorder(std::vector<Step>* steps) {
        return ui::PanGestureRecognizer::create([steps](ui::PanGestureRecognizer& pan) {
            steps->push_back({pan.state(), pan.translation()});
        });
    }
};

TEST_F(PanRecognizerTest, APressThatMovesIsAPanAndOneThatStaysIsATap) {
    NestedViewsScene scene;
    std::vector<Step> outerSteps, innerSteps;
    std::vector<std::string> taps;
    auto outerPan = recorder(&outerSteps);
    auto innerPan = recorder(&innerSteps);
    scene.outer->addGestureRecognizer(outerPan);
    scene.inner->addGestureRecognizer(innerPan);
    auto outerTap = ui::TapGestureRecognizer::create([&] { taps.push_back("outer"); });
    scene.outer->addGestureRecognizer(outerTap);
    scene.button->addTarget(ui::ControlEvent::TouchUpInside,
                            [&](ui::Control&, const ui::TouchEvent&) { taps.push_back("button"); });
    EXPECT_EQ(innerPan->view(), scene.inner);
    EXPECT_EQ(scene.outer->panGestureRecognizers().size(), 1u);

    using S = ui::GestureState;
    auto& app = ui::Application::shared();
    // On inner: within the slop nothing, then began, changed, ended.
    app.press({10, 110});
    app.drag({13, 113});
    app.drag({30, 110});
    app.drag({40, 130});
    app.release({45, 140});
    EXPECT_EQ(innerSteps, (std::vector<Step>{
                              {S::Began, {20, 0}}, {S::Changed, {30, 20}}, {S::Ended, {35, 30}}}));
    EXPECT_TRUE(outerSteps.empty());
    EXPECT_EQ(innerPan->state(), S::Ended);

    // Released where it was pressed, after a wobble within the slop: a tap.
    app.press({10, 300});
    app.drag({12, 302});
    app.release({11, 301});
    // Released on the button: the button's tap; dragged off it and back,
    // no tap and no pan.
    app.press({260, 110});
    app.release({260, 110});
    app.press({260, 110});
    app.drag({200, 110});
    app.release({260, 110});
    EXPECT_EQ(taps, (std::vector<std::string>{"outer", "button"}));
    EXPECT_TRUE(outerSteps.empty());

    // Inner's recognizer off: outer's takes the pan; a pan never taps.
    innerPan->setEnabled(false);
    innerSteps.clear();
    app.press({10, 110});
    app.drag({10, 150});
    app.release({10, 150});
    EXPECT_TRUE(innerSteps.empty());
    EXPECT_EQ(outerSteps, (std::vector<Step>{{S::Began, {0, 40}}, {S::Ended, {0, 40}}}));
    EXPECT_EQ(taps.size(), 2u);

    // None left: a drag does nothing, a press that stays put taps through
    // the responder chain; moves and releases without a press are ignored.
    outerPan->setEnabled(false);
    outerTap->setEnabled(false);
    outerSteps.clear();
    app.drag({50, 50});
    app.release({50, 50});
    app.press({10, 110});
    app.drag({80, 110});
    app.release({80, 110});
    scene.journal.clear();
    app.press({10, 110});
    app.release({10, 110});
    EXPECT_TRUE(outerSteps.empty());
    EXPECT_EQ(scene.journal, std::vector<std::string>{"root.touches"});
}

TEST_F(PanRecognizerTest, TranslationCountsFromWhereItWasSetAndBadPointsKeepTheLast) {
    std::vector<std::string> journal;
    auto root = RecordingController::make("root", &journal);
    auto window = showInWindow(root);
    std::vector<Step> steps;
    auto pan = ui::PanGestureRecognizer::create([&](ui::PanGestureRecognizer& recognizer) {
        steps.push_back({recognizer.state(), recognizer.translation()});
        recognizer.setTranslation({});
    });
    root->view()->addGestureRecognizer(pan);
    using S = ui::GestureState;
    auto& app = ui::Application::shared();
    app.press({100, 100});
    app.drag({110, 100});
    app.drag({115, 90});
    app.drag({std::nan(""), 0});
    app.drag({115, 90});
    // A new press while a pan is under way ends that pan where it was.
    app.press({200, 200});
    app.release({200, 200});
    EXPECT_EQ(steps, (std::vector<Step>{{S::Began, {10, 0}},
                                        {S::Changed, {5, -10}},
                                        {S::Changed, {0, 0}},
                                        {S::Ended, {0, 0}}}));
}

// Opens no layout: the picture area alone, which is what is dragged.
class BareCropEditor : public ui::CropEditorViewController {
public:
    BareCropEditor() : CropEditorViewController("no-such-layout", "/nonexistent") {}
};

std::shared_ptr<graphics::Image> picture(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto image = graphics::Image::fromSurface(surface);
    cairo_surface_destroy(surface);
    return image;
}

TEST_F(PanRecognizerTest, CropEditorMovesThePictureWithTheDragAndZoomsWithTheWheel) {
    auto editor = std::make_shared<BareCropEditor>();
    editor->setCropSize({300, 150});
    editor->setSourceImage(picture(600, 600));
    auto window = showInWindow(editor);
    auto crop = editor->cropView();
    ASSERT_TRUE(crop);
    window->layoutIfNeeded();
    // Zoomed in, the picture has room to move both ways over the box.
    editor->zoomBy(2);
    ui::Rect before = crop->imageRect();
    ASSERT_GT(before.width(), 0);

    auto& app = ui::Application::shared();
    ui::Point start{crop->frame().minX() + crop->frame().width() / 2,
                    crop->frame().minY() + crop->frame().height() / 2};
    app.press(start);
    app.drag({start.x + 20, start.y});
    app.drag({start.x + 30, start.y - 15});
    app.release({start.x + 25, start.y - 10});
    // The picture followed the pointer, whatever the box's scale on screen.
    ui::Rect after = crop->imageRect();
    EXPECT_DOUBLE_EQ(after.minX() - before.minX(), 25);
    EXPECT_DOUBLE_EQ(after.minY() - before.minY(), -10);
    EXPECT_EQ(after.size, before.size);

    // Same as panBy with the dragged translation.
    editor->panBy(-25, 10);
    EXPECT_EQ(crop->imageRect(), before);

    // The wheel over the picture zooms it; elsewhere nothing.
    EXPECT_TRUE(app.zoomAtPoint(start, 2));
    EXPECT_DOUBLE_EQ(editor->zoomScale(), 4);
    EXPECT_DOUBLE_EQ(crop->imageRect().width(), before.width() * 2);
    EXPECT_FALSE(app.zoomAtPoint(start, std::nan("")));
    EXPECT_FALSE(app.zoomAtPoint(start, 0));
    EXPECT_FALSE(app.zoomAtPoint({start.x, 660}, 2));  // the toolbar
    EXPECT_FALSE(app.zoomAtPoint({start.x, 5}, 2));    // the status bar
    EXPECT_DOUBLE_EQ(editor->zoomScale(), 4);

    // Gone with its view: the recognizer no longer reaches the editor.
    std::weak_ptr<BareCropEditor> weak = editor;
    window->setRootViewController(nullptr);
    editor.reset();
    EXPECT_TRUE(weak.expired());
    app.press(start);
    app.drag({start.x + 40, start.y});
    app.release({start.x + 40, start.y});
}

}  // namespace
