// The start page's popover menu (about, review, feedback), the feedback
// screen's presentation and its two bar buttons, and the settings button
// that opens the settings screen.
#include "app/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "screens/SettingViewController.h"
#include "support/FeedbackFlow.h"
#include "support/ImageHelpers.h"
#include "web/WebViewController.h"

namespace app {

namespace {

using foundation::Log;

constexpr ui::Color kMenuColor = ui::Color::rgb255(57, 56, 58, 1);
constexpr ui::Color kSeparatorColor = ui::Color::rgb255(91, 91, 93, 1);
constexpr double kMenuWidth = 138;
constexpr double kMenuHeight = 130;
constexpr double kRowHeight = 43;

// The menu's content: a plain view controller whose view the popover shows.
class PopoverMenuController : public ui::ViewController {
public:
    static std::shared_ptr<PopoverMenuController> create() {
        return std::shared_ptr<PopoverMenuController>(new PopoverMenuController());
    }

private:
    PopoverMenuController() = default;
};

struct MenuRow {
    const char* picture;
    const char* title;
    double pictureY, titleY, buttonY, buttonHeight;
    void (WebViewController::*action)();
};

}  // namespace

void WebViewController::showPopover(ui::Control&, const ui::TouchEvent& event) {
    auto menu = PopoverMenuController::create();
    auto menuView = menu->view();
    menuView->setBackgroundColor(kMenuColor);
    menuView->setFrame(ui::Rect::make(0, 0, kMenuWidth, kMenuHeight));

    // One physical pixel, whatever the screen's scale.
    const double pixel = 1 / ui::Screen::main().scale();
    for (double y : {kRowHeight, 2 * kRowHeight}) {
        auto separator = ui::View::create(ui::Rect::make(15, y, 108, pixel));
        separator->setBackgroundColor(kSeparatorColor);
        menuView->addSubview(separator);
    }

    auto highlighted = imageWithSolidColor(ui::Color::rgb(0, 0, 0, 0.5));
    const MenuRow rows[] = {
        {"more_about.png", "关于我们", 10, 11, 0, kRowHeight, &WebViewController::abountBtnClicked},
        {"more_comment.png", "写个评价", 53, 54, kRowHeight + pixel, kRowHeight - pixel,
         &WebViewController::writeBtnClicked},
        {"more_fedback.png", "建议反馈", 96, 97, 2 * kRowHeight + pixel, kRowHeight - pixel,
         &WebViewController::fedBackBtnClicked},
    };
    for (const auto& row : rows) {
        auto picture = ui::ImageView::create(ui::Rect::make(20, row.pictureY, 22, 22));
        picture->setImage(graphics::Image::named(row.picture));
        menuView->addSubview(picture);

        auto title = ui::Label::create(ui::Rect::make(47, row.titleY, 71, 22));
        title->setText(row.title);
        title->setFont(graphics::Font::systemFont(16));
        title->setTextColor(ui::Color::white());
        menuView->addSubview(title);

        auto button = ui::Button::create(
            ui::ButtonType::System, ui::Rect::make(0, row.buttonY, kMenuWidth, row.buttonHeight));
        button->setBackgroundImage(highlighted, ui::ControlState::Highlighted);
        button->addTarget(
            ui::ControlEvent::TouchUpInside,
            foundation::weakCall(
                this, [action = row.action](WebViewController& self, ui::Control&,
                                            const ui::TouchEvent&) { (self.*action)(); }));
        menuView->addSubview(button);
    }

    // The previous popover goes now, not before: it lived until this opening.
    popoverController_ = ui::PopoverController::create(menu);
    popoverController_->setCornerRadius(1);
    popoverController_->setBaseColor(kMenuColor);
    popoverController_->setGradientEnabled(false);
    popoverController_->presentPopoverFromEvent(event, true);
}

void WebViewController::abountBtnClicked() {
    if (popoverController_) popoverController_->dismissPopover(true);
    Log::write("关于我们");
    auto page = createForPage(config().releaseNotesURL, *this, "关于我们");
    if (!page) return;
    page->nTitleType = 1;
    page->strTitle = "版本说明";
    navigationItem().setHidesBackButton(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void WebViewController::writeBtnClicked() {
    if (popoverController_) popoverController_->dismissPopover(true);
    Log::write("写个评价");
    // Nothing here handles the store's scheme: the answer is ignored.
    ui::Application::shared().openURL(config().reviewPageURL);
}

void WebViewController::fedBackBtnClicked() {
    if (popoverController_) popoverController_->dismissPopover(true);
    Log::write("建议反馈");
    startFeedback(*this);
}

void WebViewController::openFeedbackViewController() {
    openFeedbackViewControllerFor(*this);
}

void WebViewController::actionQuitFeedback() {
    // The feedback navigation controller goes with every page pushed on it.
    dismissViewController(true);
}

void WebViewController::actionCleanMemory(const ui::BarButtonItem&) {
    removeAllCachedResponses();
}

void WebViewController::setBtnClicked() {
    auto settings = SettingViewController::create();
    navigationItem().setHidesBackButton(true);
    if (auto nav = navigationController()) nav->pushViewController(settings, true);
}

}  // namespace app
