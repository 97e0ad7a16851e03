// The navigation bar of a web container: its look and the buttons of each
// layout (nTitleType), and their actions.
#include "app/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "screens/SearchViewController.h"
#include "support/ImageHelpers.h"
#include "support/StubTrace.h"
#include "web/WebViewController.h"

namespace app {

void WebViewController::initNavigationBar() {
    auto nav = navigationController();
    if (!nav) return;
    auto bar = nav->navigationBar();
    bar->setBackgroundImage(imageWithSolidColor(config().navigationBarColor));
    bar->setShadowImage(graphics::ImageContext({0, 0}, false, 1).image());
    bar->setTitleTextAttributes({graphics::Font::systemFont(20), ui::Color::black()});
    bar->setTranslucent(false);
}

std::shared_ptr<ui::Button> WebViewController::makeBarButton(const std::string& picture,
                                                             double width, double height,
                                                             void (WebViewController::*action)()) {
    auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect::make(0, 0, width, height));
    button->setBackgroundImage(graphics::Image::named(picture), ui::ControlState::Normal);
    button->addTarget(
        ui::ControlEvent::TouchUpInside,
        foundation::weakCall(this, [action](WebViewController& self, ui::Control&,
                                            const ui::TouchEvent&) { (self.*action)(); }));
    return button;
}

void WebViewController::installBarButtons() {
    auto& item = navigationItem();
    item.setHidesBackButton(true);
    item.setTitle(strTitle);
    auto wrap = [](const std::shared_ptr<ui::Button>& button) {
        return ui::BarButtonItem::create(button);
    };
    switch (nTitleType) {
        case 0: {
            auto menu = ui::Button::create(ui::ButtonType::Custom, ui::Rect::make(0, 0, 30, 30));
            menu->setBackgroundImage(graphics::Image::named("top_more.png"),
                                     ui::ControlState::Normal);
            menu->addTarget(ui::ControlEvent::TouchUpInside,
                            foundation::weakCall(this, &WebViewController::showPopover));
            auto search =
                makeBarButton("top_search.png", 30, 30, &WebViewController::searchButtonClicked);
            item.setRightBarButtonItems({wrap(menu), wrap(search)});
            break;
        }
        case 1:
            item.setLeftBarButtonItems(
                {wrap(makeBarButton("back.png", 47, 30, &WebViewController::handleBack))});
            break;
        case 2:
            item.setLeftBarButtonItems(
                {wrap(makeBarButton("back.png", 47, 30, &WebViewController::handleBack))});
            item.setRightBarButtonItems(
                {wrap(makeBarButton("share.png", 30, 30, &WebViewController::shareBtnClicked))});
            break;
        default:
            item.setRightBarButtonItems(
                {wrap(makeBarButton("set.png", 30, 30, &WebViewController::setBtnClicked))});
            break;
    }
}

void WebViewController::searchButtonClicked() {
    foundation::Log::write("搜索按键被点击");
    auto search = SearchViewController::create();
    navigationItem().setHidesBackButton(true);
    if (auto navigation = navigationController()) navigation->pushViewController(search, true);
}

}  // namespace app
