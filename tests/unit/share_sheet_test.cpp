// The two share sheets: the panel's layout on two screen widths, the tags,
// where taps go and what the delegate hears, the slides on the manual clock,
// where the sheet is shown, and what the screen looks like with a sheet up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "share/ShareTileSheet.h"
#include "share/ShareTileSheet2.h"
#include "share/ShareTileSheetShadowLabel.h"

using app::ShareTileSheetBase;
using foundation::RunLoop;
using graphics::Color;
using graphics::Rect;

namespace {

enum class Kind { Four, Three };

const char* const kPictures[] = {"moments", "wechat", "qq", "qqzone"};
const char* const kCaptions[] = {"朋友圈", "微信好友", "QQ好友", "QQ空间"};

std::vector<std::string> pictureNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(kPictures[i % 4]);
    return names;
}

std::vector<std::string> captions(int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(kCaptions[i % 4]);
    return texts;
}

// Writes down every call, in order.
class RecordingSheetDelegate : public app::ShareTileSheetDelegate {
public:
    void didClickOnImageIndex(std::int64_t index) override {
        calls.push_back("image " + std::to_string(index));
    }
    void didClickOnCancelButton() override { calls.push_back("cancel"); }
    void disAppear() override { calls.push_back("disAppear"); }
    std::vector<std::string> calls;
};

// Implements the required operation alone.
class IndexOnlyDelegate : public app::ShareTileSheetDelegate {
public:
    void didClickOnImageIndex(std::int64_t index) override { indexes.push_back(index); }
    std::vector<std::int64_t> indexes;
};

class ShareTileSheetTest : public testing_support::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        app::resetGlobals();
        useScreen(375, 667);
        root = testing_support::RecordingController::make("root", &journal);
        window = showInWindow(root);
        root->view()->setBackgroundColor(Color::white());
        delegate = std::make_shared<RecordingSheetDelegate>();
    }
    void TearDown() override {
        useScreen(375, 667);
        app::resetGlobals();
        UiTest::TearDown();
    }

    static void useScreen(double width, double height) {
        ui::Screen::main().configure(width, height, 2, 20);
        // The window and its root view cover the whole screen.
    }
    void fitWindowToScreen() {
        window->setFrame(ui::Screen::main().bounds());
        root->view()->setFrame(window->bounds());
    }

    static std::shared_ptr<ShareTileSheetBase> make(
        Kind kind, std::optional<std::string> title,
        std::weak_ptr<app::ShareTileSheetDelegate> sheetDelegate, std::optional<std::string> cancel,
        std::vector<std::string> texts, std::vector<std::string> names) {
        if (kind == Kind::Four)
            return app::ShareTileSheet::initWithTitle(std::move(title), std::move(sheetDelegate),
                                                      std::move(cancel), std::move(texts),
                                                      std::move(names));
        return app::ShareTileSheet2::initWithTitle(std::move(title), std::move(sheetDelegate),
                                                   std::move(cancel), std::move(texts),
                                                   std::move(names));
    }

    // The usual sheet: title, pictures with captions, cancel; shown and
    // slid in.
    std::shared_ptr<ShareTileSheetBase> showStandard(Kind kind, int pictures) {
        auto sheet = make(kind, "将内容分享到", delegate, "取消", captions(pictures),
                          pictureNames(pictures));
        sheet->showInView(root->view());
        RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds);
        return sheet;
    }

    // A point of the screen at the centre of a view of the panel.
    static ui::Point centreOnScreen(const ui::View& view) {
        Rect r = view.convertToRoot(view.bounds());
        return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
    }
    static void tap(ui::Point point) { ui::Application::shared().tap(point); }

    std::vector<std::string> journal;
    std::shared_ptr<testing_support::RecordingController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RecordingSheetDelegate> delegate;
};

// The panel's parts, by the order in which the panel holds them.
struct PanelParts {
    std::shared_ptr<ui::Label> title;
    std::vector<std::shared_ptr<ui::Button>> buttons;
    std::vector<std::shared_ptr<ui::Label>> labels;
    std::shared_ptr<ui::Button> cancel;
};

PanelParts partsOf(const ShareTileSheetBase& sheet, bool title, std::size_t pictures,
                   std::size_t labels, bool cancel) {
    PanelParts parts;
    const auto& subviews = sheet.backGroundView->subviews();
    EXPECT_EQ(subviews.size(), (title ? 1 : 0) + pictures + labels + (cancel ? 1 : 0));
    std::size_t at = 0;
    auto next = [&]() -> std::shared_ptr<ui::View> {
        return at < subviews.size() ? subviews[at++] : nullptr;
    };
    if (title) parts.title = std::dynamic_pointer_cast<ui::Label>(next());
    for (std::size_t i = 0; i < pictures; ++i)
        parts.buttons.push_back(std::dynamic_pointer_cast<ui::Button>(next()));
    for (std::size_t i = 0; i < labels; ++i)
        parts.labels.push_back(std::dynamic_pointer_cast<ui::Label>(next()));
    if (cancel) parts.cancel = std::dynamic_pointer_cast<ui::Button>(next());
    return parts;
}

std::string show(Rect r) {
    return "(" + std::to_string(r.minX()) + ", " + std::to_string(r.minY()) + ", " +
           std::to_string(r.width()) + ", " + std::to_string(r.height()) + ")";
}

}  // namespace

// ---------------------------------------------------------------- layout

TEST_F(ShareTileSheetTest, PanelLayoutOnNarrowAndWideScreens) {
    struct Case {
        const char* name;
        Kind kind;
        double width, height;
        bool title;
        int pictures, labels;
        bool cancel;
        std::vector<Rect> buttons, captionFrames;
        std::optional<Rect> titleFrame, cancelFrame;
        double panelHeight;
    };
    auto R = Rect::make;
    const Case cases[] = {
        {"four, 320, full",
         Kind::Four,
         320,
         568,
         true,
         4,
         4,
         true,
         {R(16, 65, 60, 60), R(92, 65, 60, 60), R(168, 65, 60, 60), R(244, 65, 60, 60)},
         {R(16, 125, 60, 20), R(92, 125, 60, 20), R(168, 125, 60, 20), R(244, 125, 60, 20)},
         R(30, 15, 260, 35),
         R(-10, 155, 340, 50),
         205},
        {"three, 320, full",
         Kind::Three,
         320,
         568,
         true,
         3,
         3,
         true,
         {R(35, 65, 60, 60), R(130, 65, 60, 60), R(225, 65, 60, 60)},
         {R(35, 125, 60, 20), R(130, 125, 60, 20), R(225, 125, 60, 20)},
         R(30, 15, 260, 35),
         R(-10, 155, 340, 50),
         205},
        {"four, 375, full",
         Kind::Four,
         375,
         667,
         true,
         4,
         4,
         true,
         {R(27, 65, 60, 60), R(114, 65, 60, 60), R(201, 65, 60, 60), R(288, 65, 60, 60)},
         {R(27, 125, 60, 20), R(114, 125, 60, 20), R(201, 125, 60, 20), R(288, 125, 60, 20)},
         R(57.5, 15, 260, 35),
         R(-10, 155, 395, 50),
         205},
        {"three, 375, full",
         Kind::Three,
         375,
         667,
         true,
         3,
         3,
         true,
         {R(48.75, 65, 60, 60), R(157.5, 65, 60, 60), R(266.25, 65, 60, 60)},
         {R(48.75, 125, 60, 20), R(157.5, 125, 60, 20), R(266.25, 125, 60, 20)},
         R(57.5, 15, 260, 35),
         R(-10, 155, 395, 50),
         205},
        {"four, 320, five pictures wrap",
         Kind::Four,
         320,
         568,
         true,
         5,
         5,
         true,
         {R(16, 65, 60, 60), R(92, 65, 60, 60), R(168, 65, 60, 60), R(244, 65, 60, 60),
          R(16, 145, 60, 60)},
         {R(16, 125, 60, 20), R(92, 125, 60, 20), R(168, 125, 60, 20), R(244, 125, 60, 20),
          R(16, 195, 60, 20)},
         R(30, 15, 260, 35),
         R(-10, 235, 340, 50),
         285},
        {"three, 320, four pictures wrap",
         Kind::Three,
         320,
         568,
         true,
         4,
         4,
         true,
         {R(35, 65, 60, 60), R(130, 65, 60, 60), R(225, 65, 60, 60), R(35, 145, 60, 60)},
         {R(35, 125, 60, 20), R(130, 125, 60, 20), R(225, 125, 60, 20), R(35, 195, 60, 20)},
         R(30, 15, 260, 35),
         R(-10, 235, 340, 50),
         285},
        {"three, 375, four pictures wrap",
         Kind::Three,
         375,
         667,
         true,
         4,
         4,
         true,
         {R(48.75, 65, 60, 60), R(157.5, 65, 60, 60), R(266.25, 65, 60, 60), R(48.75, 145, 60, 60)},
         {R(48.75, 125, 60, 20), R(157.5, 125, 60, 20), R(266.25, 125, 60, 20),
          R(48.75, 195, 60, 20)},
         R(57.5, 15, 260, 35),
         R(-10, 235, 395, 50),
         285},
        {"four, 320, no title",
         Kind::Four,
         320,
         568,
         false,
         4,
         4,
         true,
         {R(16, 20, 60, 60), R(92, 20, 60, 60), R(168, 20, 60, 60), R(244, 20, 60, 60)},
         {R(16, 70, 60, 20), R(92, 70, 60, 20), R(168, 70, 60, 20), R(244, 70, 60, 20)},
         std::nullopt,
         R(-10, 110, 340, 50),
         160},
        {"three, 375, no title",
         Kind::Three,
         375,
         667,
         false,
         3,
         3,
         true,
         {R(48.75, 20, 60, 60), R(157.5, 20, 60, 60), R(266.25, 20, 60, 60)},
         {R(48.75, 70, 60, 20), R(157.5, 70, 60, 20), R(266.25, 70, 60, 20)},
         std::nullopt,
         R(-10, 110, 395, 50),
         160},
        // Without a title the captions keep their first frames: 70 points a
        // line against the buttons' 80, so line 2 overlaps its buttons.
        {"three, 320, no title, wrap",
         Kind::Three,
         320,
         568,
         false,
         4,
         4,
         true,
         {R(35, 20, 60, 60), R(130, 20, 60, 60), R(225, 20, 60, 60), R(35, 100, 60, 60)},
         {R(35, 70, 60, 20), R(130, 70, 60, 20), R(225, 70, 60, 20), R(35, 140, 60, 20)},
         std::nullopt,
         R(-10, 190, 340, 50),
         240},
        {"four, 320, cancel alone",
         Kind::Four,
         320,
         568,
         false,
         0,
         0,
         true,
         {},
         {},
         std::nullopt,
         R(-10, 20, 340, 50),
         100},
        {"three, 375, cancel alone",
         Kind::Three,
         375,
         667,
         false,
         0,
         0,
         true,
         {},
         {},
         std::nullopt,
         R(-10, 20, 395, 50),
         100},
        {"four, 320, title and cancel",
         Kind::Four,
         320,
         568,
         true,
         0,
         0,
         true,
         {},
         {},
         R(30, 15, 260, 35),
         R(-10, 75, 340, 50),
         125},
        {"four, 375, title alone",
         Kind::Four,
         375,
         667,
         true,
         0,
         0,
         false,
         {},
         {},
         R(57.5, 15, 260, 35),
         std::nullopt,
         65},
        {"three, 320, no cancel",
         Kind::Three,
         320,
         568,
         true,
         3,
         3,
         false,
         {R(35, 65, 60, 60), R(130, 65, 60, 60), R(225, 65, 60, 60)},
         {R(35, 125, 60, 20), R(130, 125, 60, 20), R(225, 125, 60, 20)},
         R(30, 15, 260, 35),
         std::nullopt,
         145},
        {"four, 320, pictures without captions",
         Kind::Four,
         320,
         568,
         true,
         2,
         0,
         true,
         {R(16, 65, 60, 60), R(92, 65, 60, 60)},
         {},
         R(30, 15, 260, 35),
         R(-10, 155, 340, 50),
         205},
        // More captions than pictures: they carry on along the grid, and
        // only the lines of pictures count in the height.
        {"three, 320, more captions",
         Kind::Three,
         320,
         568,
         true,
         2,
         4,
         true,
         {R(35, 65, 60, 60), R(130, 65, 60, 60)},
         {R(35, 125, 60, 20), R(130, 125, 60, 20), R(225, 125, 60, 20), R(35, 195, 60, 20)},
         R(30, 15, 260, 35),
         R(-10, 155, 340, 50),
         205},
        {"four, 375, fewer captions",
         Kind::Four,
         375,
         667,
         true,
         4,
         1,
         true,
         {R(27, 65, 60, 60), R(114, 65, 60, 60), R(201, 65, 60, 60), R(288, 65, 60, 60)},
         {R(27, 125, 60, 20)},
         R(57.5, 15, 260, 35),
         R(-10, 155, 395, 50),
         205},
        {"four, 320, nothing at all",
         Kind::Four,
         320,
         568,
         false,
         0,
         0,
         false,
         {},
         {},
         std::nullopt,
         std::nullopt,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen(c.width, c.height);
        fitWindowToScreen();
        std::optional<std::string> title, cancel;
        if (c.title) title = "将内容分享到";
        if (c.cancel) cancel = "取消";
        auto sheet =
            make(c.kind, title, delegate, cancel, captions(c.labels), pictureNames(c.pictures));
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->frame(), Rect::make(0, 0, c.width, c.height));
        ASSERT_EQ(sheet->subviews().size(), 1u);
        EXPECT_EQ(sheet->subviews()[0], sheet->backGroundView);
        EXPECT_EQ(sheet->backGroundView->frame(),
                  Rect::make(0, c.height - c.panelHeight, c.width, c.panelHeight))
            << show(sheet->backGroundView->frame());
        EXPECT_EQ(sheet->ShareTileSheetHeight, c.panelHeight);
        EXPECT_EQ(sheet->isHadTitle, c.title);
        EXPECT_EQ(sheet->isHadShareButton, c.pictures > 0);
        EXPECT_EQ(sheet->isHadCancelButton, c.cancel);

        // Captions come only with pictures.
        std::size_t labels = c.pictures > 0 ? static_cast<std::size_t>(c.labels) : 0;
        auto parts = partsOf(*sheet, c.title, c.buttons.size(), labels, c.cancel);
        if (c.titleFrame) {
            ASSERT_TRUE(parts.title);
            EXPECT_EQ(parts.title->frame(), *c.titleFrame) << show(parts.title->frame());
        }
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            ASSERT_TRUE(parts.buttons[i]) << i;
            EXPECT_EQ(parts.buttons[i]->frame(), c.buttons[i])
                << i << " " << show(parts.buttons[i]->frame());
        }
        ASSERT_EQ(labels, c.captionFrames.size());
        for (std::size_t i = 0; i < labels; ++i) {
            ASSERT_TRUE(parts.labels[i]) << i;
            EXPECT_EQ(parts.labels[i]->frame(), c.captionFrames[i])
                << i << " " << show(parts.labels[i]->frame());
            EXPECT_EQ(parts.labels[i]->text(), kCaptions[i % 4]);
        }
        if (c.cancelFrame) {
            ASSERT_TRUE(parts.cancel);
            EXPECT_EQ(parts.cancel->frame(), *c.cancelFrame) << show(parts.cancel->frame());
            EXPECT_EQ(parts.cancel, sheet->cancelButton());
        }
        sheet->removeFromSuperview();
        RunLoop::main().advance(1);
    }
}

TEST_F(ShareTileSheetTest, WidthsAndGapsAreKeptAsFloatsAndPositionsUseFloatArithmetic) {
    // 414 points: the four-column gap 34.8 is not a float, and the last
    // button's x, worked out in float from the stored gap, differs from the
    // same sum in double.
    useScreen(414, 736);
    fitWindowToScreen();
    auto sheet = make(Kind::Four, "t", delegate, "c", captions(4), pictureNames(4));
    EXPECT_EQ(sheet->sharebutton_width, 60.0f);
    EXPECT_EQ(sheet->sharetitle_width, 60.0f);
    EXPECT_EQ(sheet->title_width, 260.0f);
    EXPECT_EQ(sheet->button_width, 240.0f);
    EXPECT_EQ(sheet->sharebutton_interval_width, static_cast<float>(174.0 / 5));
    EXPECT_EQ(sheet->sharetitle_interval_width, static_cast<float>(174.0 / 5));
    EXPECT_EQ(sheet->title_interval_width, 77.0f);
    EXPECT_EQ(sheet->button_interval_width, 87.0f);
    EXPECT_FALSE(sheet->actionTitle);

    const float gap = static_cast<float>(174.0 / 5);
    const float inFloat = gap + 3.0f * (gap + 60.0f);
    const double inDouble = static_cast<double>(gap) + 3.0 * (static_cast<double>(gap) + 60.0);
    ASSERT_NE(static_cast<double>(inFloat), inDouble);  // the case tells them apart
    auto parts = partsOf(*sheet, true, 4, 4, true);
    EXPECT_EQ(parts.buttons[3]->frame().minX(), static_cast<double>(inFloat));
    EXPECT_EQ(parts.labels[3]->frame().minX(), static_cast<double>(inFloat));
    EXPECT_EQ(parts.buttons[0]->frame().minX(), static_cast<double>(gap));
}

TEST_F(ShareTileSheetTest, TagsAndTheCountOfButtons) {
    struct Case {
        Kind kind;
        int pictures;
        bool cancel;
    };
    for (auto c : {Case{Kind::Four, 4, true}, Case{Kind::Four, 6, true}, Case{Kind::Three, 3, true},
                   Case{Kind::Three, 5, false}, Case{Kind::Four, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.pictures) + (c.cancel ? " with cancel" : ""));
        std::optional<std::string> cancel;
        if (c.cancel) cancel = "取消";
        auto sheet =
            make(c.kind, "title", delegate, cancel, captions(c.pictures), pictureNames(c.pictures));
        auto parts =
            partsOf(*sheet, true, static_cast<std::size_t>(c.pictures), c.pictures, c.cancel);
        for (int i = 0; i < c.pictures; ++i) EXPECT_EQ(parts.buttons[i]->tag(), i);
        if (c.cancel) {
            EXPECT_EQ(parts.cancel->tag(), c.pictures);
        }
        EXPECT_EQ(sheet->postionIndexNumber, c.pictures + (c.cancel ? 1 : 0));
        // The title and the captions take no tag.
        EXPECT_EQ(parts.title->tag(), 0);
        for (auto& label : parts.labels) EXPECT_EQ(label->tag(), 0);
    }
}

TEST_F(ShareTileSheetTest, LookOfTheSheetAndItsParts) {
    auto sheet = make(Kind::Four, "将内容分享到", delegate, "取消", captions(4), pictureNames(4));
    EXPECT_STREQ(sheet->className(), "ShareTileSheet");
    EXPECT_STREQ(make(Kind::Three, {}, {}, {}, {}, {})->className(), "ShareTileSheet2");
    EXPECT_EQ(sheet->columns(), 4);
    EXPECT_EQ(sheet->backgroundColor(), Color::rgb(0, 0, 0, 0.2));
    EXPECT_TRUE(sheet->isUserInteractionEnabled());
    EXPECT_EQ(sheet->alpha(), 1);
    EXPECT_EQ(sheet->backGroundView->backgroundColor(), Color::white());
    EXPECT_FALSE(sheet->backGroundView->clipsToBounds());

    auto parts = partsOf(*sheet, true, 4, 4, true);
    auto title = std::dynamic_pointer_cast<app::ShareTileSheetShadowLabel>(parts.title);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "将内容分享到");
    EXPECT_EQ(title->font(), (graphics::Font{"Helvetica", 18, false}));
    EXPECT_EQ(title->textColor(), Color::rgb255(64, 64, 64));
    EXPECT_EQ(title->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(title->numberOfLines(), 2);
    EXPECT_EQ(title->backgroundColor(), Color::clear());
    EXPECT_EQ(title->shadowColor(), Color::white());
    EXPECT_EQ(title->shadowOffset(), (graphics::Size{0, 0.8}));

    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto& button = parts.buttons[i];
        EXPECT_EQ(button->buttonType(), ui::ButtonType::Custom);
        EXPECT_EQ(button->currentTitle(), "");
        auto picture = button->backgroundImage(ui::ControlState::Normal);
        ASSERT_TRUE(picture) << kPictures[i];
        EXPECT_EQ(picture, graphics::Image::named(kPictures[i]));
        EXPECT_EQ(picture->size(), (graphics::Size{60, 60}));
        auto& label = parts.labels[i];
        EXPECT_EQ(label->font(), (graphics::Font{"Helvetica", 14, false}));
        EXPECT_EQ(label->textColor(), Color::black());
        EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Center);
        EXPECT_EQ(label->backgroundColor(), Color::clear());
    }

    auto& cancel = parts.cancel;
    EXPECT_EQ(cancel->title(ui::ControlState::Normal), "取消");
    EXPECT_EQ(cancel->titleFont(), (graphics::Font{"HelveticaNeue", 18, false}));
    EXPECT_EQ(cancel->titleColor(ui::ControlState::Normal), Color::black());
    EXPECT_TRUE(cancel->clipsToBounds());
    // imageWithColor: one point at scale 1, one pixel of the grey.
    auto grey = cancel->backgroundImage(ui::ControlState::Normal);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->size(), (graphics::Size{1, 1}));
    EXPECT_EQ(grey->scale(), 1);
    auto p = grey->pixelAt(0, 0);
    EXPECT_NEAR(p.red * 255, 235, 0.5);
    EXPECT_NEAR(p.green * 255, 235, 0.5);
    EXPECT_NEAR(p.blue * 255, 235, 0.5);
    EXPECT_NEAR(p.alpha, 1, 0.01);
}

TEST_F(ShareTileSheetTest, PicturesOfBothSheetsAreInTheResources) {
    for (const char* name : kPictures) {
        auto picture = graphics::Image::named(name);
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->scale(), 2) << name;
        EXPECT_EQ(picture->pixelWidth(), 120) << name;
        EXPECT_EQ(picture->pixelHeight(), 120) << name;
        // Round: the corners are clear, the middle is not.
        EXPECT_LT(picture->pixelAt(1, 1).alpha, 0.05) << name;
        EXPECT_GT(picture->pixelAt(60, 10).alpha, 0.95) << name;
    }
}

TEST_F(ShareTileSheetTest, UnknownPictureLeavesTheButtonBareButItStillReports) {
    auto sheet = make(Kind::Three, "t", delegate, "取消", captions(2), {"moments", "no-such"});
    auto parts = partsOf(*sheet, true, 2, 2, true);
    EXPECT_FALSE(parts.buttons[1]->backgroundImage(ui::ControlState::Normal));
    auto lines = foundation::Log::lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("no-such") != std::string::npos;
    }));
    sheet->showInView(nullptr);
    RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds);
    tap(centreOnScreen(*parts.buttons[1]));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"image 1", "disAppear"}));
}

// ---------------------------------------------------------------- taps

TEST_F(ShareTileSheetTest, WhatEachTapTellsTheDelegate) {
    enum class Target { Picture0, Picture2, Picture4, Cancel, Dimmed, PanelGap, Title, Caption };
    struct Case {
        const char* name;
        Kind kind;
        int pictures;
        Target target;
        std::vector<std::string> calls;
        bool dismissed;
    };
    const Case cases[] = {
        {"first picture of four", Kind::Four, 4, Target::Picture0, {"image 0", "disAppear"}, true},
        {"third picture of three",
         Kind::Three,
         3,
         Target::Picture2,
         {"image 2", "disAppear"},
         true},
        {"fifth picture, second line",
         Kind::Four,
         5,
         Target::Picture4,
         {"image 4", "disAppear"},
         true},
        {"fifth picture of the three-column sheet",
         Kind::Three,
         5,
         Target::Picture4,
         {"image 4", "disAppear"},
         true},
        {"cancel", Kind::Four, 4, Target::Cancel, {"cancel", "disAppear"}, true},
        {"cancel of three", Kind::Three, 3, Target::Cancel, {"cancel", "disAppear"}, true},
        {"dimmed area", Kind::Four, 4, Target::Dimmed, {"disAppear"}, true},
        {"dimmed area of three", Kind::Three, 3, Target::Dimmed, {"disAppear"}, true},
        {"panel between buttons", Kind::Four, 4, Target::PanelGap, {}, false},
        {"the title", Kind::Three, 3, Target::Title, {}, false},
        {"a caption", Kind::Four, 4, Target::Caption, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->calls.clear();
        root->touched.clear();
        auto sheet = showStandard(c.kind, c.pictures);
        auto parts = partsOf(*sheet, true, static_cast<std::size_t>(c.pictures), c.pictures, true);
        ui::Point point;
        switch (c.target) {
            case Target::Picture0:
                point = centreOnScreen(*parts.buttons[0]);
                break;
            case Target::Picture2:
                point = centreOnScreen(*parts.buttons[2]);
                break;
            case Target::Picture4:
                point = centreOnScreen(*parts.buttons[4]);
                break;
            case Target::Cancel:
                point = centreOnScreen(*parts.cancel);
                break;
            case Target::Dimmed:
                point = {100, 200};
                break;
            case Target::PanelGap: {
                Rect first = parts.buttons[0]->convertToRoot(parts.buttons[0]->bounds());
                point = {first.minX() - 3, first.minY() + 10};
                break;
            }
            case Target::Title:
                point = centreOnScreen(*parts.title);
                break;
            case Target::Caption:
                point = centreOnScreen(*parts.labels[1]);
                break;
        }
        tap(point);
        EXPECT_EQ(delegate->calls, c.calls);
        // The tap never reaches the screen below.
        EXPECT_TRUE(root->touched.empty());
        // The sheet stays in place until the slide-out has run.
        RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds - 0.001);
        EXPECT_EQ(sheet->superview(), root->view());
        RunLoop::main().advance(0.001);
        EXPECT_EQ(sheet->superview() == nullptr, c.dismissed);
        EXPECT_EQ(delegate->calls, c.calls);  // nothing more when it goes
        sheet->removeFromSuperview();
    }
}

TEST_F(ShareTileSheetTest, EmptySheetIsDismissedByATapAnywhere) {
    for (ui::Point point : {ui::Point{10, 30}, ui::Point{300, 660}}) {
        delegate->calls.clear();
        auto sheet = make(Kind::Four, {}, delegate, {}, {}, {});
        EXPECT_EQ(sheet->ShareTileSheetHeight, 0);
        EXPECT_TRUE(sheet->backGroundView->subviews().empty());
        sheet->showInView(nullptr);
        RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds);
        tap(point);
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"disAppear"}));
        RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds);
        EXPECT_FALSE(sheet->superview());
    }
}

TEST_F(ShareTileSheetTest, DelegateWithoutTheOptionalOperations) {
    auto indexOnly = std::make_shared<IndexOnlyDelegate>();
    for (int target = 0; target < 3; ++target) {
        SCOPED_TRACE(target);
        auto sheet = make(Kind::Three, "t", indexOnly, "取消", captions(3), pictureNames(3));
        sheet->showInView(root->view());
        RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds);
        auto parts = partsOf(*sheet, true, 3, 3, true);
        ui::Point points[] = {centreOnScreen(*parts.buttons[1]), centreOnScreen(*parts.cancel),
                              ui::Point{20, 40}};
        tap(points[target]);
        RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds);
        EXPECT_FALSE(sheet->superview());
    }
    EXPECT_EQ(indexOnly->indexes, (std::vector<std::int64_t>{1}));
}

TEST_F(ShareTileSheetTest, WithoutADelegateOrWithOneGoneEveryTapOnlyDismisses) {
    struct Case {
        const char* name;
        bool neverGiven;
        int target;  // 0 picture, 1 cancel, 2 dimmed area
    };
    for (auto c : {Case{"never given", true, 0}, Case{"never given", true, 1},
                   Case{"gone", false, 0}, Case{"gone", false, 1}, Case{"gone", false, 2}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.target));
        auto gone = std::make_shared<RecordingSheetDelegate>();
        std::weak_ptr<app::ShareTileSheetDelegate> given;
        if (!c.neverGiven) given = gone;
        auto sheet = make(Kind::Four, "t", given, "取消", captions(4), pictureNames(4));
        sheet->showInView(root->view());
        auto parts = partsOf(*sheet, true, 4, 4, true);
        RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds);
        gone.reset();
        ui::Point points[] = {centreOnScreen(*parts.buttons[3]), centreOnScreen(*parts.cancel),
                              ui::Point{200, 100}};
        tap(points[c.target]);
        RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds);
        EXPECT_FALSE(sheet->superview());
        EXPECT_TRUE(root->touched.empty());
    }
}

TEST_F(ShareTileSheetTest, WithoutACancelButtonTheLastPictureReportsItsIndex) {
    auto sheet = make(Kind::Three, "t", delegate, {}, captions(3), pictureNames(3));
    EXPECT_FALSE(sheet->cancelButton());
    sheet->showInView(root->view());
    RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds);
    auto parts = partsOf(*sheet, true, 3, 3, false);
    EXPECT_EQ(parts.buttons[2]->tag(), sheet->postionIndexNumber - 1);
    tap(centreOnScreen(*parts.buttons[2]));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"image 2", "disAppear"}));
}

TEST_F(ShareTileSheetTest, BelowVersionSixTheSheetHasNoTapRecognizers) {
    app::gVersionText = "5.1";
    auto sheet = make(Kind::Four, "t", delegate, "取消", captions(4), pictureNames(4));
    EXPECT_FALSE(sheet->sheetTapRecognizer());
    EXPECT_FALSE(sheet->panelTapRecognizer());
    sheet->showInView(root->view());
    RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds);
    // A tap on the dimmed area is nobody's: it travels up to the screen.
    tap({100, 100});
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(root->touched.size(), 1u);
    EXPECT_EQ(sheet->superview(), root->view());
    // The buttons still work.
    auto parts = partsOf(*sheet, true, 4, 4, true);
    tap(centreOnScreen(*parts.cancel));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"cancel", "disAppear"}));

    app::gVersionText = "7.0";
    auto later = make(Kind::Four, "t", delegate, "取消", captions(4), pictureNames(4));
    ASSERT_TRUE(later->sheetTapRecognizer());
    EXPECT_EQ(later->sheetTapRecognizer()->view(), later);
    ASSERT_TRUE(later->panelTapRecognizer());
    EXPECT_EQ(later->panelTapRecognizer()->view(), later->backGroundView);
}

// ---------------------------------------------------------------- slides

TEST_F(ShareTileSheetTest, SlideInRaisesThePanelFromTheBottomEdge) {
    const double Hs = 667, h = 205;
    auto sheet = make(Kind::Four, "t", delegate, "取消", captions(4), pictureNames(4));
    auto records = ui::Animator::shared().recordsFor(sheet->backGroundView.get());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].property, ui::AnimatedProperty::Frame);
    EXPECT_DOUBLE_EQ(records[0].duration, 0.25);
    EXPECT_DOUBLE_EQ(records[0].delay, 0);
    EXPECT_EQ(records[0].options, 0);
    EXPECT_EQ(records[0].fromFrame, Rect::make(0, Hs, 375, 0));
    EXPECT_EQ(records[0].toFrame, Rect::make(0, Hs - h, 375, h));
    // The sheet itself does not move or fade in: the dimming shows at once.
    EXPECT_TRUE(ui::Animator::shared().recordsFor(sheet.get()).empty());

    sheet->showInView(root->view());
    const struct {
        double time, top, height;
    } samples[] = {{0, Hs, 0}, {0.125, Hs - h / 2, h / 2}, {0.25, Hs - h, h}, {1, Hs - h, h}};
    for (auto s : samples) {
        SCOPED_TRACE(s.time);
        RunLoop::main().advance(s.time - RunLoop::main().now());
        Rect shown = sheet->backGroundView->presentationFrame();
        EXPECT_NEAR(shown.minY(), s.top, 1e-9);
        EXPECT_NEAR(shown.maxY(), Hs, 1e-9);  // the bottom edge stays put
        EXPECT_NEAR(shown.height(), s.height, 1e-9);
        EXPECT_EQ(sheet->presentationAlpha(), 1);
    }
}

TEST_F(ShareTileSheetTest, SlideOutSinksThePanelFadesTheSheetAndRemovesIt) {
    std::weak_ptr<ShareTileSheetBase> watch;
    {
        auto sheet = showStandard(Kind::Three, 3);
        watch = sheet;
        ui::Animator::shared().clearRecords();
    }
    const double Hs = 667, h = 205, start = RunLoop::main().now();
    tap({50, 50});
    auto sheet = watch.lock();
    ASSERT_TRUE(sheet);
    auto panelRecords = ui::Animator::shared().recordsFor(sheet->backGroundView.get());
    auto sheetRecords = ui::Animator::shared().recordsFor(sheet.get());
    ASSERT_EQ(panelRecords.size(), 1u);
    ASSERT_EQ(sheetRecords.size(), 1u);
    EXPECT_DOUBLE_EQ(panelRecords[0].duration, 0.25);
    EXPECT_EQ(panelRecords[0].fromFrame, Rect::make(0, Hs - h, 375, h));
    EXPECT_EQ(panelRecords[0].toFrame, Rect::make(0, Hs, 375, 0));
    EXPECT_EQ(sheetRecords[0].property, ui::AnimatedProperty::Alpha);
    EXPECT_DOUBLE_EQ(sheetRecords[0].duration, 0.25);
    EXPECT_EQ(sheetRecords[0].fromAlpha, 1);
    EXPECT_EQ(sheetRecords[0].toAlpha, 0);
    sheet.reset();

    RunLoop::main().advance(0.125);
    ASSERT_FALSE(watch.expired());
    EXPECT_NEAR(watch.lock()->presentationAlpha(), 0.5, 1e-9);
    EXPECT_NEAR(watch.lock()->backGroundView->presentationFrame().minY(), Hs - h / 2, 1e-9);
    RunLoop::main().advance(start + 0.25 - RunLoop::main().now());
    // Out of the tree, and nothing else held it: freed.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(std::none_of(root->view()->subviews().begin(), root->view()->subviews().end(),
                             [](const std::shared_ptr<ui::View>& v) {
                                 return std::dynamic_pointer_cast<ShareTileSheetBase>(v) != nullptr;
                             }));
}

TEST_F(ShareTileSheetTest, ASheetNobodyShowsLivesUntilItsSlideHasRun) {
    std::weak_ptr<ShareTileSheetBase> watch =
        make(Kind::Four, "t", delegate, "取消", captions(4), pictureNames(4));
    EXPECT_FALSE(watch.expired());
    RunLoop::main().advance(0.2);
    EXPECT_FALSE(watch.expired());
    RunLoop::main().advance(0.05);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(ShareTileSheetTest, SlidingViewsTakeNoTouches) {
    // While the panel rises it takes no touches: a tap on a picture button
    // lands on the dimmed sheet and dismisses it, reporting no index.
    auto sheet = make(Kind::Four, "t", delegate, "取消", captions(4), pictureNames(4));
    sheet->showInView(root->view());
    auto parts = partsOf(*sheet, true, 4, 4, true);
    const ui::Point cancelPoint = centreOnScreen(*parts.cancel);
    RunLoop::main().advance(0.1);
    tap(centreOnScreen(*parts.buttons[0]));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"disAppear"}));

    // While the sheet fades, taps pass through to the screen below and the
    // delegate hears nothing more.
    RunLoop::main().advance(0.1);
    tap(cancelPoint);
    tap({100, 100});
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"disAppear"}));
    EXPECT_EQ(root->touched.size(), 2u);
    RunLoop::main().advance(0.25);
    EXPECT_FALSE(sheet->superview());
}

// ---------------------------------------------------------------- where it shows

TEST_F(ShareTileSheetTest, ShowsOnTheRootViewOfTheApplicationsWindowWhateverViewIsGiven) {
    // The application's delegate names its window; another window is key.
    auto appDelegate = std::make_shared<app::AppDelegate>();
    appDelegate->window = window;
    ui::Application::shared().setDelegate(appDelegate);
    auto other = testing_support::RecordingController::make("other", &journal);
    auto otherWindow = showInWindow(other);
    ASSERT_TRUE(otherWindow->isKeyWindow());

    auto stray = ui::View::create(Rect::make(5, 5, 10, 10));
    for (auto given : {other->view(), stray, std::shared_ptr<ui::View>()}) {
        auto sheet = make(Kind::Three, "t", delegate, "取消", captions(3), pictureNames(3));
        sheet->showInView(given);
        EXPECT_EQ(sheet->superview(), root->view());
        EXPECT_EQ(root->view()->subviews().back(), sheet);  // in front
        EXPECT_EQ(sheet->frame(), Rect::make(0, 0, 375, 667));
        sheet->removeFromSuperview();
    }
    ui::Application::shared().setDelegate(nullptr);
}

TEST_F(ShareTileSheetTest, WithoutTheApplicationsDelegateTheKeyWindowServes) {
    auto sheet = make(Kind::Four, {}, delegate, "取消", {}, {});
    sheet->showInView(nullptr);
    EXPECT_EQ(sheet->superview(), root->view());

    ui::Application::shared().reset();
    auto lost = make(Kind::Four, {}, delegate, "取消", {}, {});
    lost->showInView(nullptr);
    EXPECT_FALSE(lost->superview());
    auto lines = foundation::Log::lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("not shown") != std::string::npos;
    }));
}

// ---------------------------------------------------------------- the screen

namespace {

std::shared_ptr<graphics::Image> renderScreen(ui::View& window) {
    ui::Rect screen = ui::Screen::main().bounds();
    graphics::ImageContext context(screen.size, true, 2);
    ui::renderView(context.cr(), window);
    return context.image();
}

Color pixelAtPoint(const graphics::Image& image, double x, double y) {
    return image.pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
}

void expectGrey(Color c, double level, const char* what) {
    EXPECT_NEAR(c.red * 255, level, 2) << what;
    EXPECT_NEAR(c.green * 255, level, 2) << what;
    EXPECT_NEAR(c.blue * 255, level, 2) << what;
}

}  // namespace

TEST_F(ShareTileSheetTest, ScreenWithEachSheetUp) {
    struct Case {
        const char* file;
        Kind kind;
        double width, height;
        int pictures;
        const char* title;
    };
    const Case cases[] = {
        {"share_sheet_content_375.png", Kind::Four, 375, 667, 4, "将内容分享到"},
        {"share_sheet_image_375.png", Kind::Three, 375, 667, 3, "将图片分享到"},
        {"share_sheet_content_320.png", Kind::Four, 320, 568, 4, "将内容分享到"},
        {"share_sheet_image_320.png", Kind::Three, 320, 568, 3, "将图片分享到"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        useScreen(c.width, c.height);
        fitWindowToScreen();
        auto sheet =
            make(c.kind, c.title, delegate, "取消", captions(c.pictures), pictureNames(c.pictures));
        sheet->showInView(nullptr);
        // Halfway through the slide-in the panel has risen by half, its
        // contents with it.
        RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds / 2);
        auto rising = renderScreen(*window);
        const double halfTop = c.height - 205 / 2.0;
        expectGrey(pixelAtPoint(*rising, 3, halfTop - 2), 204, "dimming above the rising panel");
        expectGrey(pixelAtPoint(*rising, 3, halfTop + 2), 255, "the rising panel");
        RunLoop::main().advance(ShareTileSheetBase::kSlideSeconds / 2);
        auto shot = renderScreen(*window);
        ASSERT_TRUE(shot);
        // Kept for a person to look at.
        auto path = std::filesystem::path(testing::TempDir()) / c.file;
        EXPECT_TRUE(shot->writePNG(path.string()).ok()) << path;

        const double top = c.height - 205;
        expectGrey(pixelAtPoint(*shot, 20, 40), 204, "white screen under the dimming");
        expectGrey(pixelAtPoint(*shot, 3, top + 3), 255, "panel");
        expectGrey(pixelAtPoint(*shot, 3, top + 180), 235, "cancel button");
        auto parts = partsOf(*sheet, true, c.pictures, c.pictures, true);
        for (int i = 0; i < c.pictures; ++i) {
            // A picture's colour shows at the middle of its top edge.
            Rect r = parts.buttons[i]->convertToRoot(parts.buttons[i]->bounds());
            Color shown = pixelAtPoint(*shot, r.minX() + 30, r.minY() + 6);
            auto picture = graphics::Image::named(kPictures[i]);
            ASSERT_TRUE(picture) << kPictures[i];
            Color drawn = picture->pixelAt(60, 12);
            EXPECT_NEAR(shown.red, drawn.red, 0.03) << kPictures[i];
            EXPECT_NEAR(shown.green, drawn.green, 0.03) << kPictures[i];
            EXPECT_NEAR(shown.blue, drawn.blue, 0.03) << kPictures[i];
        }
        // Halfway through the slide-out the panel has sunk by half.
        sheet->tappedCancel();
        RunLoop::main().advance(0.125);
        auto half = renderScreen(*window);
        // Where the panel's top was, the sheet shows at half its opacity:
        // black at 0.2 x 0.5 over white.
        expectGrey(pixelAtPoint(*half, 3, top + 3), 255 * 0.9, "above the sinking panel");
        expectGrey(pixelAtPoint(*half, 3, c.height - 3), 255, "the sinking panel");
        RunLoop::main().advance(0.125);
        EXPECT_FALSE(sheet->superview());
    }
}
