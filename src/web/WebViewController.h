#pragma once
// The web container screen: one page window on the navigation stack. It
// holds the content web view, the load-progress bar, the pull-to-refresh
// header over the page, the advertisements, and a navigation bar whose
// buttons depend on the layout number nTitleType.
//
// One class, one file per concern: WebViewController.cpp (construction, life
// cycle, view tree), ...NavigationBar.cpp (bar look, buttons, actions),
// ...Loading.cpp (progress, after-load scripts), ...Commands.cpp (the page
// command channel), ...Ads.cpp (advertising placements).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewProgress.h"
#include "support/DragReloadHeader.h"

namespace app {

class WebViewController : public ui::ViewController,
                          public ui::WebViewDelegate,
                          public ui::WebViewProgressDelegate,
                          public ui::ScrollViewDelegate,
                          public DragReloadHeaderDelegate {
public:
    static constexpr const char* kStatusBarTappedNotification = "statusBarTappedNotification";
    static constexpr int kBannerTag = 100;
    static constexpr double kProgressFadeSeconds = 0.27;

    // The plain initialiser; the creator then sets url, strTitle,
    // nTitleType and mblongclickSave before the view loads.
    static std::shared_ptr<WebViewController> create();
    ~WebViewController() override;

    // Life cycle.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

    void initNavigationBar();
    void openpageForNotify(const std::string& url, const std::string& title);
    void handleBack();
    void reloadPage();
    void statusBarTappedAction(const foundation::Notification& note);

    // Web-view delegate, called through the progress proxy.
    bool webViewShouldStartLoadWithRequest(ui::WebView& webView,
                                           const foundation::URLRequest& request,
                                           ui::NavigationType navigationType) override;
    void webViewDidStartLoad(ui::WebView&) override {}
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView&, const std::string&) override {}
    // The progress proxy's report.
    void webViewProgressUpdateProgress(ui::WebViewProgress& proxy, float progress) override;
    // The pull-to-refresh header's request.
    void dragReloadHeaderShouldRefresh(DragReloadHeader& header) override;

    // Keyboard observers: never registered (nothing sends _addNotifications).
    void addNotifications();
    void onKeyboardWillShowNotification(const foundation::Notification&) {}
    void onKeyboardWillHideNotification(const foundation::Notification&) {}

    // Navigation-bar actions.
    void showPopover(ui::Control& sender, const ui::TouchEvent& event);
    void searchButtonClicked();
    void shareBtnClicked();
    void setBtnClicked();

    // Advertising placements.
    std::shared_ptr<void> createAndLoadInterstitial();
    void showBannerAd();

    // --- properties -------------------------------------------------------
    bool mblongclickSave = false;
    bool mbShowingShareTileSheet = false;
    std::int32_t nTitleType = 0;
    std::int32_t nShareFromWhere = 0;
    std::int32_t environment = 0;
    std::shared_ptr<ui::WebView> webView;
    std::string url;
    std::string strTitle;
    std::string strShareTitle;
    std::string strShareImg;
    std::string strShareText;
    std::string strShareLink;
    std::string strUploadUrl;
    std::string strUploadName;
    std::string strWebcallback;
    std::uint64_t uploadimgWidth = 0;
    std::uint64_t uploadimgHeight = 0;
    std::uint64_t gesState = 0;
    std::string imgURL;
    std::shared_ptr<foundation::Timer> timer;
    std::string appKey;
    std::shared_ptr<void> interstitial;

    // Read-only access for the views the container owns.
    std::shared_ptr<ui::ScrollView> currentScrollView() const { return currentScrollView_; }
    std::shared_ptr<ui::WebViewProgress> progressProxy() const { return progressProxy_; }
    std::shared_ptr<ui::ProgressView> progressView() const { return progressView_; }

protected:
    WebViewController();

private:
    // The bar buttons of the layout nTitleType, at each appearance.
    void installBarButtons();
    std::shared_ptr<ui::Button> makeBarButton(const std::string& picture, double width,
                                              double height, void (WebViewController::*action)());
    std::shared_ptr<ui::ScrollView> currentScrollView_;
    std::shared_ptr<ui::WebViewProgress> progressProxy_;
    std::shared_ptr<ui::ProgressView> progressView_;
};

}  // namespace app
