// The small controls: the attributed label's ranges and drawing, the check
// box and custom buttons' rectangles, and the two corner roundings.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "support/AttributedLabel.h"
#include "support/CheckButton.h"
#include "support/CustomButton.h"
#include "support/RoundButton.h"
#include "support/RoundImage.h"

using namespace testing_support;
using graphics::Color;
using graphics::Font;
using graphics::TextAttributes;
using ui::Rect;

namespace {

constexpr Color kRed = Color::rgb(1, 0, 0);

class AuxiliaryControlsTest : public UiTest {};

std::shared_ptr<graphics::Image> render(ui::View& view, double width, double height) {
    graphics::ImageContext context({width, height}, true, 1);
    cairo_t* cr = context.cr();
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    ui::renderView(cr, view);
    return context.image();
}

// Colour ranges on a three-character text: only ranges inside it count.
TEST_F(AuxiliaryControlsTest, AttributesGoOnlyOnRangesWithinTheText) {
    struct Case {
        std::int64_t location, length;
        std::vector<bool> coloured;  // per character
    };
    const Case cases[] = {
        {1, 2, {false, true, true}},    {0, 3, {true, true, true}},
        {0, 0, {false, false, false}},  {3, 0, {false, false, false}},
        {3, 1, {false, false, false}},  {2, 2, {false, false, false}},
        {-1, 2, {false, false, false}}, {1, -1, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.location) + "+" + std::to_string(c.length));
        auto label = app::AttributedLabel::create(Rect::make(0, 0, 200, 40));
        label->setText(std::string("红绿蓝"));
        label->setColor(kRed, c.location, c.length);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(label->attString()->attributesAt(i).foregroundColor.has_value(),
                      c.coloured[i])
                << i;
    }
}

TEST_F(AuxiliaryControlsTest, FontsAreKeptAtTwiceTheirSizeAndStylesUnchanged) {
    auto label = app::AttributedLabel::create(Rect::make(0, 0, 200, 40));
    label->setText(std::string("a😀b"));  // the face counts two UTF-16 units
    ASSERT_EQ(label->attString()->length(), 4);
    label->setFont(Font::boldSystemFont(14), 1, 2);
    label->setStyle(graphics::UnderlineStyleDouble, 3, 1);
    label->setStyle(graphics::UnderlineStyleSingle, 4, 1);  // past the end
    TextAttributes face = label->attString()->attributesAt(1);
    ASSERT_TRUE(face.font);
    EXPECT_EQ(*face.font, (Font{"sans-serif", 28, true}));
    EXPECT_FALSE(face.underlineStyle);
    EXPECT_EQ(label->attString()->attributesAt(3).underlineStyle,
              std::optional<std::int32_t>(graphics::UnderlineStyleDouble));
    EXPECT_EQ(label->attString()->runs().size(), 2u);
    // The face's two units are its four bytes.
    EXPECT_EQ(label->attString()->byteOffset(1), 1u);
    EXPECT_EQ(label->attString()->byteOffset(3), 5u);
}

TEST_F(AuxiliaryControlsTest, SetTextStartsAfreshAndNoTextTakesNoAttributes) {
    auto label = app::AttributedLabel::create(Rect::make(0, 0, 200, 40));
    label->setText(std::string("abc"));
    label->setColor(kRed, 0, 3);
    label->setText(std::string("abc"));
    EXPECT_TRUE(label->attString()->runs().empty());
    EXPECT_EQ(label->attString()->string(), "abc");
    EXPECT_EQ(label->text(), "abc");

    label->setText(std::nullopt);
    EXPECT_EQ(label->attString(), nullptr);
    EXPECT_EQ(label->text(), "");
    label->setColor(kRed, 0, 0);
    label->setFont(Font::systemFont(10), 0, 0);
    label->setStyle(1, 0, 0);
    EXPECT_EQ(label->attString(), nullptr);

    label->setText(std::string());
    label->setColor(kRed, 0, 0);  // an empty text takes nothing
    EXPECT_TRUE(label->attString()->runs().empty());
}

// The text shows through a layer 23 points in and 2 down, at the fonts' own
// sizes; a coloured range shows in its colour, the rest in white.
TEST_F(AuxiliaryControlsTest, AttributedTextIsDrawnInItsLayer) {
    auto label = app::AttributedLabel::create(Rect::make(0, 0, 300, 40));
    EXPECT_EQ(label->textLayerFrame(), Rect::make(23, 2, 274, 40));
    label->setText(std::string("■■■■■■"));
    label->setFont(Font::systemFont(20), 0, 6);
    label->setColor(kRed, 3, 3);
    label->setTextColor(Color::rgb(0, 0, 1));  // the label's own colour is not used
    auto picture = render(*label, 300, 40);
    auto colourAt = [&](int x, int y) { return picture->pixelAt(x, y); };
    int red = 0, white = 0, other = 0, leftOfLayer = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x) {
            Color c = colourAt(x, y);
            bool lit = c.red + c.green + c.blue > 0.5;
            if (!lit) continue;
            if (x < 23 || y < 2) ++leftOfLayer;
            if (c.red > 0.9 && c.green < 0.1 && c.blue < 0.1)
                ++red;
            else if (c.red > 0.9 && c.green > 0.9 && c.blue > 0.9)
                ++white;
            else
                ++other;
        }
    EXPECT_EQ(leftOfLayer, 0);
    EXPECT_GT(red, 100);
    EXPECT_GT(white, 100);
    // Text at 20 points fits the label's 40-point height.
    int lowest = 0, rightmostWhite = 0, leftmostRed = 300;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x) {
            Color c = colourAt(x, y);
            if (c.red + c.green + c.blue > 0.5) lowest = std::max(lowest, y);
            if (c.red > 0.9 && c.green > 0.9) rightmostWhite = std::max(rightmostWhite, x);
            if (c.red > 0.9 && c.green < 0.1) leftmostRed = std::min(leftmostRed, x);
        }
    EXPECT_LT(lowest, 30);
    EXPECT_LT(rightmostWhite, leftmostRed);  // the first three white, the last three red
}

TEST_F(AuxiliaryControlsTest, CheckButtonLaysOutABoxAndItsTitle) {
    auto button = app::CheckButton::create(Rect::make(0, 0, 100, 30));
    struct Case {
        Rect content, image, title;
    };
    const Case cases[] = {
        {Rect::make(0, 0, 100, 30), Rect::make(0, 0, 24, 24), Rect::make(30, 0, 70, 30)},
        {Rect::make(5, 5, 200, 44), Rect::make(0, 0, 24, 24), Rect::make(30, 0, 170, 44)},
        {Rect::make(0, 0, 0, 0), Rect::make(0, 0, 24, 24), Rect::make(30, 0, -30, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(button->imageRectForContentRect(c.content), c.image);
        EXPECT_EQ(button->titleRectForContentRect(c.content), c.title);
    }
}

TEST_F(AuxiliaryControlsTest, CustomButtonTakesItsEightValues) {
    auto button = app::CustomButton::create(Rect::make(0, 0, 120, 60));
    const Rect anywhere = Rect::make(3, 4, 120, 60);
    // Never set: empty rectangles at 0, 0.
    EXPECT_EQ(button->imageRectForContentRect(anywhere), Rect::make(0, 0, 0, 0));
    EXPECT_EQ(button->titleRectForContentRect(anywhere), Rect::make(0, 0, 0, 0));
    button->fImagePosX = 10;
    button->fImagePosY = 6;
    button->fImageWidth = 40;
    button->fImageHeight = 48;
    button->fTextPosX = 55;
    button->fTextPosY = 20;
    button->fTextWidth = 60;
    button->fTextHeight = 21;
    EXPECT_EQ(button->imageRectForContentRect(anywhere), Rect::make(10, 6, 40, 48));
    EXPECT_EQ(button->titleRectForContentRect(anywhere), Rect::make(55, 20, 60, 21));
    // Read again at each layout.
    button->fTextWidth = 30;
    EXPECT_EQ(button->titleRectForContentRect({}), Rect::make(55, 20, 30, 21));
}

// The picture is drawn stretched into the rectangle the button gives it.
TEST_F(AuxiliaryControlsTest, ButtonsDrawTheirPictureWhereTheyLayItOut) {
    graphics::ImageContext swatch({4, 4}, true, 1);
    cairo_set_source_rgb(swatch.cr(), 1, 0, 0);
    cairo_paint(swatch.cr());
    auto red = swatch.image();

    auto custom = app::CustomButton::create(Rect::make(0, 0, 100, 50));
    custom->setImage(red, ui::ControlState::Normal);
    custom->fImagePosX = 60;
    custom->fImagePosY = 10;
    custom->fImageWidth = 30;
    custom->fImageHeight = 30;
    auto drawn = render(*custom, 100, 50);
    EXPECT_EQ(drawn->pixelAt(75, 25), kRed);
    EXPECT_EQ(drawn->pixelAt(55, 25), Color::black());
    EXPECT_EQ(drawn->pixelAt(50, 25), Color::black());  // a plain button would centre it

    auto check = app::CheckButton::create(Rect::make(0, 0, 100, 50));
    check->setImage(red, ui::ControlState::Normal);
    drawn = render(*check, 100, 50);
    EXPECT_EQ(drawn->pixelAt(12, 12), kRed);
    EXPECT_EQ(drawn->pixelAt(26, 12), Color::black());

    auto plain = ui::Button::create(ui::ButtonType::Custom, Rect::make(0, 0, 100, 50));
    plain->setImage(red, ui::ControlState::Normal);
    drawn = render(*plain, 100, 50);
    EXPECT_EQ(drawn->pixelAt(50, 25), kRed);
    EXPECT_EQ(drawn->pixelAt(45, 25), Color::black());
}

TEST_F(AuxiliaryControlsTest, RoundedCorners) {
    struct Case {
        Rect frame;
        double radius;
    };
    for (auto c : {Case{Rect::make(0, 0, 40, 30), 20}, Case{Rect::make(0, 0, 50, 50), 25},
                   Case{Rect::make(0, 0, 0, 10), 0}}) {
        auto view = ui::ImageView::create(c.frame);
        app::setRoundLayer(*view);
        EXPECT_TRUE(view->clipsToBounds());
        EXPECT_DOUBLE_EQ(view->cornerRadius(), c.radius);
        EXPECT_DOUBLE_EQ(view->borderWidth(), 1);
        EXPECT_EQ(view->borderColor(), Color::clear());
    }
    auto button = ui::Button::create(ui::ButtonType::Custom, Rect::make(0, 0, 80, 30));
    EXPECT_TRUE(button->translatesAutoresizingMaskIntoConstraints());
    app::setRoundLayerWithRadius(*button, 6);
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_DOUBLE_EQ(button->cornerRadius(), 6);
    EXPECT_FALSE(button->translatesAutoresizingMaskIntoConstraints());
}

// A round picture: the corners of a square view are cut away.
TEST_F(AuxiliaryControlsTest, ARoundImageViewIsDrawnAsACircle) {
    graphics::ImageContext swatch({4, 4}, true, 1);
    cairo_set_source_rgb(swatch.cr(), 1, 0, 0);
    cairo_paint(swatch.cr());
    auto root = ui::View::create(Rect::make(0, 0, 40, 40));
    auto view = ui::ImageView::create(Rect::make(0, 0, 40, 40));
    view->setImage(swatch.image());
    root->addSubview(view);
    app::setRoundLayer(*view);
    auto drawn = render(*root, 40, 40);
    EXPECT_EQ(drawn->pixelAt(20, 20), kRed);
    EXPECT_EQ(drawn->pixelAt(2, 2), Color::black());
    EXPECT_EQ(drawn->pixelAt(37, 37), Color::black());
    EXPECT_EQ(drawn->pixelAt(20, 1), kRed);
}

}  // namespace
