#include "web/WebViewController.h"

#include "app/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/services/PaymentClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "support/WebAddress.h"

namespace app {

using foundation::Log;

std::shared_ptr<WebViewController> WebViewController::create() {
    return std::shared_ptr<WebViewController>(new WebViewController());
}

std::shared_ptr<WebViewController> WebViewController::createForPage(const std::string& address,
                                                                    ui::ViewController& from,
                                                                    const std::string& who) {
    // Checked here as well as at the load, so that a refused page pushes no
    // empty screen.
    if (!admitWebAddress(address, who)) return nullptr;
    auto opener = std::dynamic_pointer_cast<WebViewController>(foundation::sharedSelf(&from));
    const bool fromContainer = opener != nullptr;
    std::size_t stacked = 0;
    if (auto nav = from.navigationController()) {
        for (const auto& screen : nav->viewControllers()) {
            auto container = std::dynamic_pointer_cast<WebViewController>(screen);
            if (!container) continue;
            ++stacked;
            // A screen of another kind (the search screen) opens from the
            // topmost container on the stack.
            if (!fromContainer) opener = container;
        }
    }
    if (stacked >= kMaxStackedContainers) {
        Log::write(who + ": not opening \"" + Log::excerpt(address) +
                   "\": " + std::to_string(kMaxStackedContainers) + " web pages are open already");
        return nullptr;
    }
    auto page = create();
    page->url = address;
    page->opener = opener;
    return page;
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
    auto frame = ui::Rect::make(0, 0, screen.bounds().width(),
                                screen.bounds().height() - (statusHeight + barHeight));
    // Opened from another container: one web process serves both, as a
    // browser's window.open shares its opener's.
    auto from = opener.lock();
    webView = from && from->webView ? ui::WebView::create(frame, *from->webView)
                                    : ui::WebView::create(frame);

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

    loadPage(url, "web container");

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

bool WebViewController::openpageForNotify(const std::string& address, const std::string& title,
                                          int titleType) {
    auto page = createForPage(address, *this, "push");
    if (!page) return false;
    page->strTitle = title;
    page->nTitleType = titleType;
    page->mblongclickSave = false;
    auto nav = navigationController();
    if (!nav) return false;
    nav->pushViewController(page, false);
    return true;
}

void WebViewController::loadPage(const std::string& address, const std::string& who) {
    // The page's web view carries the device token in its user agent and
    // answers page commands: a "file:" address would show local files to a
    // page that can send them anywhere, a "javascript:" or "data:" one would
    // run script of the sender's choosing.
    if (!webView || !admitWebAddress(address, who)) return;
    webView->loadRequest({address, "GET"});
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
