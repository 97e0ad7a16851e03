/*
 * Builds and runs a share sheet. initSheet sets widths and gaps from the screen width and the
 * column count, dims the whole screen, and hands over to creatButtonsWithTitle. That step stacks
 * the title, picture buttons, captions and cancel button on a white panel, adds up its height, and
 * slideIn animates the panel up to that height. A button tap goes through reportTaps to
 * didClickOnImageIndex, which tells the delegate and then calls tappedCancel; that slides the
 * panel down, fades the sheet and removes it. panelSliding_ links slideIn to hitTest.
 */
#include "share/ShareTileSheetBase.h"

#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "share/ShareTileSheetShadowLabel.h"
#include "support/ImageHelpers.h"

namespace app {

namespace {

double screenWidth() {
    return ui::Screen::main().bounds().width();
}

double screenHeight() {
    return ui::Screen::main().bounds().height();
}

// Tap recognizers came with system version 6; the version text is read as a
// number each time a sheet is built.
bool hasTapRecognizers() {
    // strtod reads only the leading number: "6.1" gives 6.1, and text with no leading number gives
    // 0, so the sheet gets no recognizers.
    return std::strtod(gVersionText.c_str(), nullptr) >= 6;
}

// The root view of the application's window: the window of the application's
// delegate, else the key window (a host that runs without our delegate).
std::shared_ptr<ui::View> applicationRootView() {
    std::shared_ptr<ui::Window> window;
    if (auto appDelegate =
            std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate()))
        window = appDelegate->window;
    // The key window is the fallback when the delegate is no AppDelegate or has no window; with
    // neither, the sheet has nowhere to go.
    if (!window) window = ui::Application::shared().keyWindow();
    if (!window) return nullptr;
    auto root = window->rootViewController();
    return root ? root->view() : nullptr;
}

const graphics::Color kDimming = graphics::Color::rgb(0, 0, 0, 0.2);
const graphics::Color kTitleColor = graphics::Color::rgb255(64, 64, 64);
const graphics::Color kCancelColor = graphics::Color::rgb255(235, 235, 235);

}  // namespace

ShareTileSheetBase::ShareTileSheetBase(ui::Rect frame, int columns)
    : ui::View(frame), columns_(columns) {}

void ShareTileSheetBase::initSheet(const std::optional<std::string>& title,
                                   std::weak_ptr<ShareTileSheetDelegate> sheetDelegate,
                                   const std::optional<std::string>& cancelButtonTitle,
                                   const std::vector<std::string>& shareButtonTitles,
                                   const std::vector<std::string>& shareButtonImagesName) {
    // The layout steps read these members, so they must be set before creatButtonsWithTitle runs.
    sharebutton_width = 60;
    sharetitle_width = 60;
    title_width = 260;
    button_width = 240;
    // Each gap is worked out in double from the screen width, then kept as a
    // float.
    const double W = screenWidth();
    const double C = columns_;
    // On a 320-point screen with 4 columns this is (320 - 4 * 60) / 5 = 16 points before each
    // button and after the last; with 3 columns it is (320 - 180) / 4 = 35.
    sharebutton_interval_width =
        static_cast<float>((W - C * static_cast<double>(sharebutton_width)) / (C + 1));
    sharetitle_interval_width =
        static_cast<float>((W - C * static_cast<double>(sharetitle_width)) / (C + 1));
    // Centres the 260-point title: on a 320-point screen that leaves 30 points on each side.
    title_interval_width = static_cast<float>((W - static_cast<double>(title_width)) * 0.5);
    button_interval_width = static_cast<float>((W - static_cast<double>(button_width)) * 0.5);

    // The sheet covers the whole screen from the origin, whatever frame the constructor was given.
    setFrame(ui::Rect::make(0, 0, W, screenHeight()));
    setBackgroundColor(kDimming);
    setUserInteractionEnabled(true);
    if (hasTapRecognizers()) {
        sheetTap_ = ui::TapGestureRecognizer::create(
            foundation::weakCall(this, &ShareTileSheetBase::tappedCancel));
        addGestureRecognizer(sheetTap_);
    }
    // An expired delegate is not stored, so delegate keeps its earlier value, which is empty on a
    // new sheet.
    if (!sheetDelegate.expired()) delegate = std::move(sheetDelegate);

    creatButtonsWithTitle(title, cancelButtonTitle, shareButtonTitles, shareButtonImagesName);
}

// With 4 columns, index 5 gives (5 + 3) / 4 = 2, the second line.
std::int32_t ShareTileSheetBase::lineOf(std::size_t index) const {
    // index counts from 1: the ceiling of index / columns.
    return static_cast<std::int32_t>((index + columns_ - 1) / columns_);
}

std::int32_t ShareTileSheetBase::columnOf(std::size_t index) const {
    // Index 5 with 4 columns gives (4 % 4) + 1 = 1, the first column; index must be 1 or more.
    return static_cast<std::int32_t>((index - 1) % columns_) + 1;
}

float ShareTileSheetBase::columnX(float gap, float width, std::int32_t column) {
    // Column 2 with gap 16 and width 60: 16 + 1 * (16 + 60) = 92.
    return gap + static_cast<float>(column - 1) * (gap + width);
}

void ShareTileSheetBase::creatButtonsWithTitle(
    const std::optional<std::string>& title, const std::optional<std::string>& cancelButtonTitle,
    const std::vector<std::string>& shareButtonTitles,
    const std::vector<std::string>& shareButtonImagesName) {
    // All build state is reset first, so the height and the tags start from zero on every call.
    isHadTitle = false;
    isHadShareButton = false;
    isHadCancelButton = false;
    ShareTileSheetHeight = 0;
    postionIndexNumber = 0;
    double& h = ShareTileSheetHeight;
    const double W = screenWidth();
    const double Hs = screenHeight();

    // The panel starts as a line on the screen's bottom edge; it does not
    // clip, so what it holds shows while its height is still 0.
    backGroundView = ui::View::create(ui::Rect::make(0, Hs, W, 0));
    backGroundView->setBackgroundColor(ui::Color::white());
    if (hasTapRecognizers()) {
        panelTap_ = ui::TapGestureRecognizer::create(
            foundation::weakCall(this, &ShareTileSheetBase::tappedBackGroundView));
        backGroundView->addGestureRecognizer(panelTap_);
    }
    addSubview(backGroundView);

    if (title) {
        isHadTitle = true;
        auto label = creatTitleLabelWith(*title);
        // A title takes 30 points of margin plus its 35-point height, so h is 65 after it.
        h = h + 30 + 35;
        backGroundView->addSubview(label);
    }

    const std::size_t n = shareButtonImagesName.size();
    if (n > 0) {
        isHadShareButton = true;
        // Indexes run from 1 to suit lineOf and columnOf, while the tag is the 0-based position,
        // so picture buttons are tagged 0 to n - 1.
        for (std::size_t i = 1; i <= n; ++i) {
            std::int32_t line = lineOf(i), column = columnOf(i);
            auto button = creatShareButtonWithColumn(line, column);
            button->setTag(static_cast<int>(postionIndexNumber));
            reportTaps(*button);
            const std::string& name = shareButtonImagesName[i - 1];
            auto picture = graphics::Image::named(name);
            // A missing picture is only logged; the button is still made and placed, with its
            // background set from the empty result.
            if (!picture)
                foundation::Log::writef(
                    "ShareTileSheet: no picture named \"%s\"; button %zu has none",
                    foundation::Log::excerpt(name, 80).c_str(), i - 1);
            button->setBackgroundImage(picture, ui::ControlState::Normal);
            // With a title (h = 65), lines start at 65, 145 and so on; without one they start at
            // 20, 100 and so on, the y that creatShareButtonWithColumn already gave.
            double y =
                isHadTitle ? (line - 1) * kButtonLineHeight + h : line * kButtonLineHeight - 60;
            // This frame replaces the one given at creation: x is unchanged, and only y depends on
            // the title.
            double x = columnX(sharebutton_interval_width, sharebutton_width, column);
            button->setFrame(ui::Rect::make(x, y, sharebutton_width, kShareButtonHeight));
            backGroundView->addSubview(button);
            postionIndexNumber = postionIndexNumber + 1;
        }
    }

    // Captions are made only when there are picture buttons, but their number comes from the
    // titles, each placed by the same line and column rule.
    if (!shareButtonTitles.empty() && n > 0) {
        for (std::size_t i = 1; i <= shareButtonTitles.size(); ++i) {
            std::int32_t line = lineOf(i), column = columnOf(i);
            auto label = creatShareLabelWithColumn(line, column);
            label->setText(shareButtonTitles[i - 1]);
            // Without a title a caption keeps its creation y of line * 70, so 70 and 140 for the
            // first two lines; with h = 65 they move to 125 and 195, against buttons at 65 and
            // 145.
            if (isHadTitle) {
                double x = columnX(sharetitle_interval_width, sharetitle_width, column);
                double y = (line - 1) * kLabelLineHeight + h + 60;
                label->setFrame(ui::Rect::make(x, y, sharetitle_width, kShareLabelHeight));
            }
            backGroundView->addSubview(label);
        }
    }

    if (n > 0) {
        // Only the lines of picture buttons count, however many captions.
        double lines = lineOf(n);
        // Five buttons in four columns make 2 lines: 2 * 80 + 65 = 225 with a title, or 2 * 80 +
        // 20 = 180 without one.
        h = isHadTitle ? lines * kButtonLineHeight + h : lines * kButtonLineHeight + 20;
    }

    if (cancelButtonTitle) {
        // Ten points of space above the cancel button.
        h = h + 10;
        isHadCancelButton = true;
        auto button = creatCancelButtonWith(*cancelButtonTitle);
        // The cancel button is tagged one past the last picture button, but the tap path
        // recognises it by pointer, not by this tag.
        button->setTag(static_cast<int>(postionIndexNumber));
        reportTaps(*button);
        // Alone, the button keeps its creation y of 20 and the panel becomes 10 + 50 + 40 = 100
        // high. Otherwise it sits at the running height, for example 190 after five buttons with
        // no title, which makes the panel 240.
        if (!isHadTitle && !isHadShareButton) {
            h = h + button->frame().height() + 40;
        } else {
            ui::Rect frame = button->frame();
            frame.origin.y = h;
            button->setFrame(frame);
            h = h + button->frame().height();
        }
        backGroundView->addSubview(button);
        // Kept so that didClickOnImageIndex can tell the cancel button apart from picture buttons.
        cancelButton_ = button;
        postionIndexNumber = postionIndexNumber + 1;
    }

    // The slide starts as soon as the panel is built, before showInView puts the sheet on screen.
    slideIn();
}

void ShareTileSheetBase::slideIn() {
    const double W = screenWidth();
    const double Hs = screenHeight();
    const double h = ShareTileSheetHeight;
    auto panel = backGroundView;
    // The running slide holds the sheet, so a sheet that nobody has shown
    // yet lives until its slide has run.
    auto self = foundation::sharedSelf(this);
    // Set before the animation and cleared only by its completion; while it is set, hitTest sends
    // taps on the panel to the sheet.
    panelSliding_ = true;
    // The panel grows from a zero-height line at the bottom to h points high, its bottom edge on
    // the screen's bottom edge.
    ui::Animator::animate(
        kSlideSeconds, [&] { panel->setFrame(ui::Rect::make(0, Hs - h, W, h)); },
        [self](bool) { self->panelSliding_ = false; });
}

std::shared_ptr<ui::Label> ShareTileSheetBase::creatTitleLabelWith(const std::string& text) {
    // The label spans y 15 to 50 of the 65 points that the build reserves for a title.
    auto label = ShareTileSheetShadowLabel::create(
        ui::Rect::make(title_interval_width, 15, title_width, 35));
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setShadowColor(ui::Color::white());
    label->setShadowOffset({0, 0.8});
    label->setFont({"Helvetica", 18, false});
    label->setText(text);
    label->setTextColor(kTitleColor);
    label->setNumberOfLines(2);
    // Labels take no touches: a tap on one belongs to the panel.
    label->setUserInteractionEnabled(false);
    return label;
}

std::shared_ptr<ui::Button> ShareTileSheetBase::creatShareButtonWithColumn(std::int32_t line,
                                                                           std::int32_t column) {
    double x = columnX(sharebutton_interval_width, sharebutton_width, column);
    // line * 80 - 60 gives 20 for the first line, the position used without a title; the build
    // moves the button when there is one.
    return ui::Button::create(
        ui::ButtonType::Custom,
        ui::Rect::make(x, line * kButtonLineHeight - 60, sharebutton_width, kShareButtonHeight));
}

std::shared_ptr<ui::Label> ShareTileSheetBase::creatShareLabelWithColumn(std::int32_t line,
                                                                         std::int32_t column) {
    double x = columnX(sharetitle_interval_width, sharetitle_width, column);
    // line * 70 is the caption position used without a title; only a title makes the build move
    // it.
    auto label = ui::Label::create(
        ui::Rect::make(x, line * kLabelLineHeight, sharetitle_width, kShareLabelHeight));
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont({"Helvetica", 14, false});
    label->setTextColor(ui::Color::black());
    label->setUserInteractionEnabled(false);
    return label;
}

std::shared_ptr<ui::Button> ShareTileSheetBase::creatCancelButtonWith(const std::string& text) {
    // 10 points past either side of the screen, so that only its top and
    // bottom edges show.
    auto button =
        ui::Button::create(ui::ButtonType::Custom, ui::Rect::make(-10, 20, screenWidth() + 20, 50));
    // The platform's layers have no corner radius; the rounded corners would
    // lie off the screen anyway.
    button->setClipsToBounds(true);
    button->setBackgroundImage(imageWithColor(kCancelColor), ui::ControlState::Normal);
    button->setTitle(text, ui::ControlState::Normal);
    button->setTitleFont({"HelveticaNeue", 18, false});
    button->setTitleColor(ui::Color::black(), ui::ControlState::Normal);
    return button;
}

void ShareTileSheetBase::showInView(const std::shared_ptr<ui::View>& /*view*/) {
    auto root = applicationRootView();
    if (!root) {
        foundation::Log::write(
            "ShareTileSheet: the application has no window with a root view; "
            "the sheet is not shown");
        return;
    }
    // shared_from_this needs the sheet to be owned by a shared_ptr, as the factories make it.
    root->addSubview(shared_from_this());
}

void ShareTileSheetBase::reportTaps(ui::Button& button) {
    button.addTarget(ui::ControlEvent::TouchUpInside,
                     foundation::weakCall(
                         this, [](ShareTileSheetBase& self, ui::Control& sender,
                                  const ui::TouchEvent&) { self.didClickOnImageIndex(sender); }));
}

void ShareTileSheetBase::didClickOnImageIndex(ui::Control& button) {
    // The delegate may drop its last reference to the sheet.
    auto self = foundation::sharedSelf(this);
    // With no live delegate nothing is reported, but the sheet is still dismissed.
    if (auto target = delegate.lock()) {
        // The cancel button is known by itself rather than by the last tag
        // given out, so that on a sheet without one the last picture button
        // still reports its index.
        if (cancelButton_ && &button == cancelButton_.get())
            target->didClickOnCancelButton();
        else
            target->didClickOnImageIndex(button.tag());
    }
    // Every button tap ends the sheet, so the delegate also receives disAppear through
    // tappedCancel.
    tappedCancel();
}

void ShareTileSheetBase::tappedCancel() {
    // Holding self keeps the sheet alive through this call; the completion's copy keeps it alive
    // until removal.
    auto self = foundation::sharedSelf(this);
    disAppear();
    const double W = screenWidth();
    const double Hs = screenHeight();
    auto panel = backGroundView;
    ui::Animator::animate(
        kSlideSeconds,
        [&] {
            // backGroundView stays empty until creatButtonsWithTitle has run, hence the check.
            if (panel) panel->setFrame(ui::Rect::make(0, Hs, W, 0));
            setAlpha(0);
        },
        [self](bool finished) {
            // Only a finished slide takes the sheet out of its parent.
            if (finished) self->removeFromSuperview();
        });
}

void ShareTileSheetBase::disAppear() {
    // Called at the start of every dismissal, before the slide out begins.
    if (auto target = delegate.lock()) target->disAppear();
}

std::shared_ptr<ui::View> ShareTileSheetBase::hitTest(ui::Point point) {
    auto hit = ui::View::hitTest(point);
    // While the panel slides, what it holds takes no touches: a tap there
    // is a tap on the dimmed area.
    if (hit && panelSliding_ && backGroundView && hit->isDescendantOf(backGroundView.get()))
        return shared_from_this();
    return hit;
}

}  // namespace app
