// The application delegate's splash advertisement: a white cover over the
// window with the product logo at the bottom and the advertisement above it,
// gone at the first of the advertisement's dismissal, its failure or a tap
// on the logo.
#include "app/AppConfig.h"
#include "app/AppDelegate.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

namespace app {

void AppDelegate::ShowBaiduSplashAd() {
    auto self = foundation::sharedSelf(this);
    splash = services::AdSplash::create();
    splash->setDelegate(std::static_pointer_cast<services::AdSplashDelegate>(self));
    splash->setAdUnitTag(config().splashPlacementId);
    splash->setCanSplashClick(true);

    customSplashView = ui::View::create(window ? window->frame() : ui::Screen::main().bounds());
    customSplashView->setBackgroundColor(ui::Color::white());

    const ui::Rect screen = ui::Screen::main().bounds();
    const double logoY = screen.height() - kSplashLogoHeight - kSplashLogoBottomMargin;
    auto logo = ui::Button::create(ui::ButtonType::Custom,
                                   ui::Rect::make((screen.width() - kSplashLogoWidth) * 0.5, logoY,
                                                  kSplashLogoWidth, kSplashLogoHeight));
    logo->setBackgroundImage(graphics::Image::named("splash_logo.png"), ui::ControlState::Normal);
    std::weak_ptr<AppDelegate> weak = self;
    logo->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&, const ui::TouchEvent&) {
        if (auto delegate = weak.lock()) delegate->RemoveBaiduSplashAd();
    });
    customSplashView->addSubview(logo);

    // In front of the navigation controller's view.
    if (window) window->addSubview(customSplashView);

    // The advertisement ends one point above the logo.
    auto container = ui::View::create(ui::Rect::make(0, 0, screen.width(), logoY - 1));
    customSplashView->addSubview(container);

    splash->loadAndDisplayUsingContainerView(container);
}

void AppDelegate::RemoveBaiduSplashAd() {
    foundation::Log::write("RemoveBaiduSplashAd");
    // The logo and the advertisement go with the cover; the splash object
    // stays.
    if (customSplashView) customSplashView->removeFromSuperview();
}

std::string AppDelegate::publisherId() {
    return config().adPublisherId;
}

void AppDelegate::splashSuccessPresentScreen(services::AdSplash&) {}

void AppDelegate::splashFailPresentScreen(services::AdSplash&, std::int32_t) {
    if (customSplashView) customSplashView->removeFromSuperview();
}

void AppDelegate::splashDidClick(services::AdSplash&) {}

void AppDelegate::splashDidDismissScreen(services::AdSplash&) {
    if (customSplashView) customSplashView->removeFromSuperview();
}

}  // namespace app
