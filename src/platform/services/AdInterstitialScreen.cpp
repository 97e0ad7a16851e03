#include "platform/services/AdInterstitialScreen.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/WeakSelf.h"
#include "platform/services/AdTestView.h"
#include "platform/ui/Screen.h"

namespace services {

std::shared_ptr<AdInterstitialScreen> AdInterstitialScreen::create(std::string adUnitID,
                                                                   std::function<bool()> onClose) {
    auto screen = std::shared_ptr<AdInterstitialScreen>(new AdInterstitialScreen());
    screen->adUnitID_ = std::move(adUnitID);
    screen->onClose_ = std::move(onClose);
    return screen;
}

void AdInterstitialScreen::loadView() {
    auto& screen = ui::Screen::main();
    const ui::Rect full = screen.bounds();
    auto root = ui::View::create(full);
    // White under the status bar, whose black text stays readable; the
    // advertisement starts below it, and so does its close button.
    root->setBackgroundColor(ui::Color::white());
    const double top = screen.statusBarHeight();
    root->addSubview(AdTestView::create(ui::Rect::make(0, top, full.width(), full.height() - top),
                                        "插屏 interstitial", adUnitID_));

    close_ = ui::Button::create(ui::ButtonType::Custom,
                                ui::Rect::make(full.width() - kCloseWidth - kCloseMargin,
                                               top + kCloseMargin, kCloseWidth, kCloseHeight));
    close_->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.6));
    close_->setTitle("关闭 ✕", ui::ControlState::Normal);
    close_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    close_->addTarget(ui::ControlEvent::TouchUpInside,
                      [weak = foundation::weakSelf(this)](ui::Control&, const ui::TouchEvent&) {
                          auto self = weak.lock();
                          if (!self) return;
                          if (!self->onClose_ || !self->onClose_())
                              self->closeWithoutInterstitial();
                      });
    root->addSubview(close_);
    setView(root);
}

void AdInterstitialScreen::closeWithoutInterstitial() {
    // Nobody waits for the dismissal: the screen must not stay for good.
    if (presentingViewController()) {
        dismissViewController(true);
    } else if (isViewLoaded()) {
        view()->removeFromSuperview();
    }
}

void AdInterstitialScreen::writeDescription(nlohmann::ordered_json& into) const {
    ui::ViewController::writeDescription(into);
    into["adUnitID"] = adUnitID_;
}

}  // namespace services
