#include "web/WebViewController.h"

#include "app/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/services/PaymentClient.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "support/ImageHelpers.h"
#include "support/StubTrace.h"
#include "web/PageScripts.h"

namespace app {

using foundation::Log;

std::shared_ptr<WebViewController> WebViewController::create() {
    return std::shared_ptr<WebViewController>(new WebViewController());
}

WebViewController::WebViewController() {
    environment = 1;
    appKey = config().feedbackAppKey;
}

WebViewController::~WebViewController() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (webView) webView->setDelegate({});
}

void WebViewController::loadView() {
    // The root view only holds the banner, the content web view and the
    // progress bar; it never shows a page, so it needs no engine of its own.
    setView(ui::View::create(ui::Screen::main().applicationFrame()));
}

void WebViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    initNavigationBar();
    mbShowingShareTileSheet = false;
    interstitial = createAndLoadInterstitial();
    showBannerAd();

    auto& screen = ui::Screen::main();
    auto nav = navigationController();
    double barHeight = nav ? nav->navigationBar()->frame().height() : ui::NavigationBar::kHeight;
    double statusHeight = ui::Application::shared().statusBarFrame().height();
    webView = ui::WebView::create(ui::Rect::make(
        0, 0, screen.bounds().width(), screen.bounds().height() - (statusHeight + barHeight)));

    auto self = std::static_pointer_cast<WebViewController>(shared_from_this());
    progressProxy_ = ui::WebViewProgress::create();
    webView->setDelegate(progressProxy_);
    progressProxy_->setWebViewProxyDelegate(self);
    progressProxy_->setProgressDelegate(self);

    progressView_ = ui::ProgressView::create(
        ui::Rect::make(-10, 0, screen.bounds().width() + 20, 10), ui::ProgressViewStyle::Bar);
    progressView_->setTransform(ui::AffineTransform::scale(1, 1.5));
    progressView_->setProgressTintColor(ui::Color::rgb255(43, 178, 255, 1));
    progressView_->setTrackTintColor(ui::Color::rgb(1, 1, 1, 1));

    for (const auto& sub : webView->subviews()) {
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(sub)) {
            currentScrollView_ = scroll;
            scroll->setDelegate(self);
        }
    }

    if (auto header = DragReloadHeader::initWithScrollView(currentScrollView_)) {
        header->setDelegate(self);
        header->setTag(DragReloadHeader::kTag);
        currentScrollView_->addSubview(header);
    }

    // No check is made on the text: a malformed address is loaded as given.
    webView->loadRequest({url, "GET"});

    view()->addSubview(webView);
    view()->addSubview(progressView_);
    webView->scrollView()->setScrollsToTop(true);

    services::PaymentClient::shared().setAppId(config().paymentAppId, "");
}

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
    std::weak_ptr<WebViewController> weak =
        std::static_pointer_cast<WebViewController>(shared_from_this());
    button->addTarget(ui::ControlEvent::TouchUpInside,
                      [weak, action](ui::Control&, const ui::TouchEvent&) {
                          if (auto self = weak.lock()) ((*self).*action)();
                      });
    return button;
}

void WebViewController::viewWillAppear(bool animated) {
    std::weak_ptr<WebViewController> weak =
        std::static_pointer_cast<WebViewController>(shared_from_this());
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, kStatusBarTappedNotification, [weak](const foundation::Notification& note) {
            if (auto self = weak.lock()) self->statusBarTappedAction(note);
        });
    Log::write("viewDidAppear");
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->interactivePopGestureRecognizer()->clearDelegate();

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
            std::weak_ptr<WebViewController> target = weak;
            menu->addTarget(ui::ControlEvent::TouchUpInside,
                            [target](ui::Control& sender, const ui::TouchEvent& event) {
                                if (auto self = target.lock()) self->showPopover(sender, event);
                            });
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

void WebViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    Log::write("viewDidAppear");
    navigationItem().setHidesBackButton(true);
}

void WebViewController::viewWillLayoutSubviews() {
    Log::write("viewWillLayoutSubviews");
}

void WebViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    foundation::NotificationCenter::defaultCenter().removeObserver(this,
                                                                   kStatusBarTappedNotification);
}

void WebViewController::didReceiveMemoryWarning() {
    ui::ViewController::didReceiveMemoryWarning();
}

void WebViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
    // Puts the keyboard away; nothing else.
    if (isViewLoaded()) view()->endEditing(true);
}

void WebViewController::handleBack() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void WebViewController::openpageForNotify(const std::string& address, const std::string& title) {
    auto page = WebViewController::create();
    page->url = address;
    page->strTitle = title;
    page->nTitleType = 2;
    page->mblongclickSave = false;
    if (auto nav = navigationController()) nav->pushViewController(page, false);
}

void WebViewController::reloadPage() {
    if (webView) webView->reload();
}

void WebViewController::dragReloadHeaderShouldRefresh(DragReloadHeader&) {
    reloadPage();
}

void WebViewController::statusBarTappedAction(const foundation::Notification&) {
    Log::write("StatusBar tapped");
    if (!webView || webView->subviews().empty()) return;
    if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(webView->subviews().front()))
        scroll->setContentOffset({0, 0}, true);
}

bool WebViewController::webViewShouldStartLoadWithRequest(ui::WebView&,
                                                          const foundation::URLRequest& request,
                                                          ui::NavigationType) {
    Log::write(request.url);
    return true;
}

void WebViewController::webViewDidFinishLoad(ui::WebView& page) {
    page.evaluateJavaScript(mblongclickSave ? kTouchTrackingScript : kNoCalloutScript);
    if (auto header = std::dynamic_pointer_cast<DragReloadHeader>(
            view()->viewWithTag(DragReloadHeader::kTag)))
        header->finishedLoading();
    // Both values are only logged; the real engine answers later, so the log
    // lines follow when the answers come, address first.
    std::weak_ptr<WebViewController> weak =
        std::static_pointer_cast<WebViewController>(shared_from_this());
    std::weak_ptr<ui::View> pageView = page.shared_from_this();
    page.evaluateJavaScript("document.title", [weak, pageView](std::optional<std::string> title) {
        auto self = weak.lock();
        auto target = std::dynamic_pointer_cast<ui::WebView>(pageView.lock());
        if (!self || !target) return;
        std::string titleText = title.value_or("");
        target->evaluateJavaScript("document.location.href",
                                   [titleText](std::optional<std::string> href) {
                                       Log::write("currentURL: " + href.value_or(""));
                                       Log::write("title: " + titleText);
                                   });
    });
}

void WebViewController::webViewProgressUpdateProgress(ui::WebViewProgress&, float progress) {
    auto& application = ui::Application::shared();
    auto bar = progressView_;
    if (!bar) return;
    if (progress == 0.0f) {
        application.setNetworkActivityIndicatorVisible(true);
        bar->setProgress(0, false);
        ui::Animator::animate(kProgressFadeSeconds, [bar] { bar->setAlpha(1); });
    }
    if (progress == 1.0f) {
        application.setNetworkActivityIndicatorVisible(false);
        // The less the bar had shown, the longer it stays before fading.
        double delay = 1.0 - bar->progress();
        ui::Animator::animate(kProgressFadeSeconds, delay, 0, [bar] { bar->setAlpha(0); });
    }
    bar->setProgress(progress, false);
}

void WebViewController::addNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<WebViewController> weak =
        std::static_pointer_cast<WebViewController>(shared_from_this());
    center.addObserver(this, "UIKeyboardWillShowNotification",
                       [weak](const foundation::Notification& n) {
                           if (auto self = weak.lock()) self->onKeyboardWillShowNotification(n);
                       });
    center.addObserver(this, "UIKeyboardWillHideNotification",
                       [weak](const foundation::Notification& n) {
                           if (auto self = weak.lock()) self->onKeyboardWillHideNotification(n);
                       });
}

void WebViewController::showPopover(ui::Control&, const ui::TouchEvent&) {
    traceNotYetBuilt("showPopover");
}
void WebViewController::searchButtonClicked() {
    traceNotYetBuilt("searchButtonClicked");
}
void WebViewController::shareBtnClicked() {
    traceNotYetBuilt("shareBtnClicked");
}
void WebViewController::setBtnClicked() {
    traceNotYetBuilt("setBtnClicked");
}

std::shared_ptr<void> WebViewController::createAndLoadInterstitial() {
    traceNotYetBuilt("createAndLoadInterstitial");
    return nullptr;
}

void WebViewController::showBannerAd() {
    traceNotYetBuilt("showBannerAd");
}

}  // namespace app
