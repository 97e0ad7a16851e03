#include "web/WebViewController.h"

#include "app/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/services/PaymentClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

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

    auto self = foundation::sharedSelf(this);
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

void WebViewController::viewWillAppear(bool animated) {
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, kStatusBarTappedNotification,
        foundation::weakCall(this, &WebViewController::statusBarTappedAction));
    Log::write("viewDidAppear");
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->interactivePopGestureRecognizer()->clearDelegate();

    installBarButtons();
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

void WebViewController::openpageForNotify(const std::string& address, const std::string& title,
                                          int titleType) {
    auto page = WebViewController::create();
    page->url = address;
    page->strTitle = title;
    page->nTitleType = titleType;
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

void WebViewController::addNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(
        this, "UIKeyboardWillShowNotification",
        foundation::weakCall(this, &WebViewController::onKeyboardWillShowNotification));
    center.addObserver(
        this, "UIKeyboardWillHideNotification",
        foundation::weakCall(this, &WebViewController::onKeyboardWillHideNotification));
}

}  // namespace app
