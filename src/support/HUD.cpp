#include "support/HUD.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

namespace app {

namespace {
std::shared_ptr<ui::View> orLastWindow(std::shared_ptr<ui::View> view) {
    if (view) return view;
    const auto& windows = ui::Application::shared().windows();
    return windows.empty() ? nullptr : windows.back();
}
}  // namespace

void HUD::show(const std::string& text, const std::string& icon, std::shared_ptr<ui::View> view) {
    view = orLastWindow(std::move(view));
    if (!view) return;  // no window yet: nothing to show the text on
    auto hud = ui::ProgressHUD::showHUDAddedTo(view, true);
    hud->setLabelText(text);
    // A missing icon leaves the custom view empty; the text still shows.
    auto picture =
        graphics::Image::named(std::string(ui::ProgressHUD::kResourceFolder) + "/" + icon);
    hud->setCustomView(ui::ImageView::create(picture));
    hud->setMode(ui::HUDMode::CustomView);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, kIconHUDSeconds);
}

void HUD::showSuccess(const std::string& text, std::shared_ptr<ui::View> view) {
    show(text, "success.png", std::move(view));
}

void HUD::showError(const std::string& text, std::shared_ptr<ui::View> view) {
    show(text, "error.png", std::move(view));
}

std::shared_ptr<ui::ProgressHUD> HUD::showMessage(const std::string& message,
                                                  std::shared_ptr<ui::View> view) {
    view = orLastWindow(std::move(view));
    if (!view) return nullptr;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view, true);
    hud->setLabelText(message);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setDimBackground(true);
    return hud;
}

void HUD::hideHUDForView(std::shared_ptr<ui::View> view) {
    ui::ProgressHUD::hideHUDForView(std::move(view), true);
}

void HUD::hideHUD() {
    hideHUDForView(nullptr);
}

}  // namespace app
