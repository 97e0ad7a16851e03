#pragma once
// The web container screen: one page window on the navigation stack. It
// holds the content web view, the load-progress bar, the pull-to-refresh
// header over the page, the advertisements, and a navigation bar whose
// buttons depend on the layout number nTitleType.
//
// One class, one file per concern: WebViewController.cpp (construction, life
// cycle, view tree), ...NavigationBar.cpp (bar look, buttons, actions),
// ...Loading.cpp (progress, after-load scripts), ...Commands.cpp (the load
// decision and the page commands; the table itself is PageCommands.cpp),
// ...Touch.cpp (the touch protocol and the long press), ...Album.cpp (saving
// a page's picture), ...Share.cpp (the share sheets' reports and the share
// posts), ...Upload.cpp, ...Weixin.cpp, ...Payment.cpp (what the commands
// hand on), ...Ads.cpp (advertising placements).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/services/AdBannerView.h"
#include "platform/services/AdInterstitial.h"
#include "platform/services/FeedbackClient.h"
#include "platform/services/PaymentClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewProgress.h"
#include "share/ShareTileSheetDelegate.h"
#include "support/DragReloadHeader.h"
#include "web/PageCommands.h"
#include "web/PaymentAnswer.h"
#include "web/UploadTask.h"

namespace app {

class ImageEditor;

class WebViewController : public ui::ViewController,
                          public ui::WebViewDelegate,
                          public ui::WebViewProgressDelegate,
                          public ui::ScrollViewDelegate,
                          public DragReloadHeaderDelegate,
                          public ShareTileSheetDelegate,
                          public services::AdBannerViewDelegate,
                          public services::AdInterstitialDelegate,
                          public ui::ImagePickerControllerDelegate,
                          public services::PaymentResultDelegate {
public:
    static constexpr const char* kStatusBarTappedNotification = "statusBarTappedNotification";
    static constexpr int kBannerTag = 100;
    static constexpr double kProgressFadeSeconds = 0.27;

    // The plain initialiser; the creator then sets url, strTitle,
    // nTitleType and mblongclickSave before the view loads. Whoever made
    // it, a container loads only a web page (see loadPage).
    static std::shared_ptr<WebViewController> create();

    // At most this many web containers stand on one navigation stack. Each
    // keeps its page alive (in the opener's web process, but with its own
    // document, scripts and pictures); people follow a few windows deep at
    // most, while a page that opens windows in a loop would fill memory.
    // Sixteen leaves ample room for the first and bounds the second.
    static constexpr std::size_t kMaxStackedContainers = 16;
    // The door for every creator that pushes a container: one for the page
    // at `address`, with `url` set, to be pushed onto `from`'s navigation
    // stack. Its web view will share the web process of its opener: `from`
    // when it is a web container, else the topmost one on `from`'s stack.
    // Null, with a log line that starts with `who`, when the address is no
    // web page or the stack holds kMaxStackedContainers web containers
    // already; the creator then pushes nothing.
    static std::shared_ptr<WebViewController> createForPage(const std::string& address,
                                                            ui::ViewController& from,
                                                            const std::string& who);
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
    // A pushed page has layout 2; `qrln open-page` asks for others. False
    // when the page was refused (see createForPage).
    bool openpageForNotify(const std::string& url, const std::string& title, int titleType = 2);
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

    // The start page's popover menu and the feedback screen
    // (WebViewControllerMenu.cpp).
    void abountBtnClicked();
    void writeBtnClicked();
    void fedBackBtnClicked();
    void openFeedbackViewController();
    void actionQuitFeedback();
    void actionCleanMemory(const ui::BarButtonItem& sender);
    // The popover of the menu last opened (kept after it is dismissed).
    std::shared_ptr<ui::PopoverController> popoverController() const { return popoverController_; }

    // Advertising placements (WebViewControllerAds.cpp).
    static constexpr double kBannerHeight = 48;
    std::shared_ptr<services::AdInterstitial> createAndLoadInterstitial();
    void showBannerAd();
    void showGoogleIntersAd();
    void removeBaiduAd();
    void interstitialDidDismissScreen(services::AdInterstitial& ad) override;
    void willDisplayAd(services::AdBannerView& banner) override;
    void failedDisplayAd(std::int32_t reason) override;
    std::string publisherId() override;

    // --- the page command channel ----------------------------------------
    // Touch URLs of the injected touch script: "mirvatolsenweb:touch:...".
    static constexpr const char* kTouchScheme = "mirvatolsenweb";
    // Command and touch URLs longer than this are refused unread: no real
    // command comes near it, and parsing a page's 50 MB one held the window.
    static constexpr std::size_t kMaxChannelURLBytes = 1024 * 1024;
    // A still press on a picture this long opens the image share sheet.
    static constexpr double kLongPressSeconds = 0.8;
    // What setDefaultShareInfo puts into an empty title and text.
    static constexpr const char* kDefaultShareText = "quorlin神器";

    // The same decoding as the command parser's, for the parameters that the
    // command table marks as decoded a second time.
    static std::optional<std::string> decodeFromPercentEscapeString(const std::string& text);
    // Runs the command that the URL names (nothing for a name the table
    // does not hold).
    void performPageCommand(const QVZCallbackURL& command);
    // An empty share text and title become kDefaultShareText.
    void setDefaultShareInfo();
    // The long-press timer's action.
    void handleLongTouch();

    // The commands, as the table in PageCommands.cpp calls them; arguments in
    // the table's order.
    void commandOpenNewWindow(const PageCommandArguments& arguments);
    void commandUploadPic(const PageCommandArguments& arguments);
    void commandLogin(const PageCommandArguments& arguments);
    void commandRefresh(const PageCommandArguments& arguments);
    void commandShareToWeixin(const PageCommandArguments& arguments);
    void commandShareToCircle(const PageCommandArguments& arguments);
    void commandCopyLink(const PageCommandArguments& arguments);
    void commandShareFromPage(const PageCommandArguments& arguments);
    void commandShareImgFromPage(const PageCommandArguments& arguments);
    void commandShareToQQ(const PageCommandArguments& arguments);
    void commandSaveImag(const PageCommandArguments& arguments);
    void commandSetShareInfo(const PageCommandArguments& arguments);
    void commandOrders(const PageCommandArguments& arguments);

    // What the commands hand on to the upload, the WeChat login, the share
    // dispatch and the payment.
    void openGallery();
    // --- picture upload (WebViewControllerUpload*.cpp) ----------------------
    void openCamera();
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ui::ImagePickerController& picker, const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    void navigationControllerWillShowViewController(ui::NavigationController& navigation,
                                                    ui::ViewController& screen,
                                                    bool animated) override;
    void changeToSourceCamera(ui::Control& sender);
    // Encodes, sends and calls the page back; on the global queue. The
    // task carries the fields taken when its upload started.
    void imageUpload(const std::shared_ptr<graphics::Image>& picture, const UploadTask& task);
    // The picture redrawn upright at `size` (pixels, scale 1), on a canvas
    // without alpha; quality 0 is the default interpolation.
    static std::shared_ptr<graphics::Image> scaledImage(const graphics::Image& image,
                                                        graphics::Size size, std::int32_t quality);
    // The bitmap drawn on a w by h canvas without alpha, turned by the
    // orientation code's angle (0 up, 1 down, 2 left, 3 right, 4 to 7 the
    // mirrored ones, drawn unturned). The caller owns the returned surface
    // (null when nothing can be drawn).
    static cairo_surface_t* newScaledImage(cairo_surface_t* bitmap, std::int64_t orientation,
                                           graphics::Size size, std::int32_t quality);
    void logonWeixin();
    void shareToQQ();
    // The share menu's action-sheet handler (no screen shows that sheet):
    // WeChat chat, WeChat Moments, then save or copy; the last button
    // cancels.
    void actionSheetClickedButtonAtIndex(std::int64_t buttonIndex, std::int64_t numberOfButtons);
    // One post through the share client with the container's picture.
    void postShare(const char* target, const std::string& text);
    void startPayment(const std::optional<std::string>& tansid);
    // The payment client's report: the page hears "0" or "-1", then reloads.
    void payResultWithStatusCode(std::int64_t statusCode,
                                 const nlohmann::json& resultInfo) override;
    // No path calls it: hides the HUD and shows the message in an alert.
    void showFailBuywithMessage(const std::string& message);

    // Share sheets' reports.
    void didClickOnImageIndex(std::int64_t index) override;
    void didClickOnCancelButton() override;
    void disAppear() override;
    // The end of a picture save started by "app_share_saveImag": the picture
    // (none when the download gave no picture) and the outcome. The save
    // belongs to the application, not to the container that asked: it ends,
    // and is reported on the application's window, also when the user has
    // left that container meanwhile.
    static void imageDidFinishSavingWithError(const std::shared_ptr<graphics::Image>& image,
                                              const foundation::Status& error);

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
    // The picker of the upload under way; empty once it has been dismissed.
    std::shared_ptr<ui::ImagePickerController> picker_library_;
    // The crop editor of the last upload that asked for both sizes.
    std::shared_ptr<ImageEditor> imageEditor;
    // The current touch: 0 pressed, 1 moved, 2 ended.
    std::uint64_t gesState = 0;
    // The address of the picture under the last touch start; empty for none.
    std::string imgURL;
    // The long-press timer of the last touch start on a picture.
    std::shared_ptr<foundation::Timer> timer;
    std::string appKey;
    std::shared_ptr<services::FeedbackClient> feedbackKit;
    std::shared_ptr<services::AdInterstitial> interstitial;
    // The container this one was opened from: the web view made at set-up
    // shares its web process (set by createForPage).
    std::weak_ptr<WebViewController> opener;

    // Read-only access for the views the container owns.
    std::shared_ptr<ui::ScrollView> currentScrollView() const { return currentScrollView_; }
    std::shared_ptr<ui::WebViewProgress> progressProxy() const { return progressProxy_; }
    std::shared_ptr<ui::ProgressView> progressView() const { return progressView_; }

protected:
    WebViewController();

private:
    // The one way the container's web view is given an address: only an
    // http or https page with a host loads; anything else is logged with
    // `who` and nothing loads.
    void loadPage(const std::string& address, const std::string& who);
    // The bar buttons of the layout nTitleType, at each appearance.
    void installBarButtons();
    std::shared_ptr<ui::Button> makeBarButton(const std::string& picture, double width,
                                              double height, void (WebViewController::*action)());
    // The four share texts, in the order the commands set them.
    void setShareTexts(const PageCommandArguments& contentUrlImageTitle);
    // The image share sheet, as the long press opens it.
    void openImageShareSheet();
    // The touch protocol, for a touch URL split at ":".
    void handleTouchURL(ui::WebView& page, const std::vector<std::string>& parts);
    void touchStarted(ui::WebView& page, float x, float y);
    // Counts touch starts, moves and ends: the engine's answers to a start
    // arm the timer only while no later touch URL has come.
    std::uint64_t touchSerial_ = 0;
    void armLongPressTimer();
    void stopLongPressTimer();
    // "app_share_saveImag" after its counter step: download, decode, save,
    // one save after the other.
    static void saveImageToAlbum(const std::string& address);
    // The picture upload's steps after the picker.
    void uploadCropDone(const std::shared_ptr<graphics::Image>& picture, bool cancelled,
                        float factor);
    void queueUpload(std::shared_ptr<graphics::Image> picture);
    // The fields of the upload under way, taken when it started.
    UploadTask uploadTask_;
    // The order of the payment this page started, until its result comes.
    std::optional<PaymentUnderWay> paymentUnderWay_;
    std::shared_ptr<ui::ScrollView> currentScrollView_;
    std::shared_ptr<ui::WebViewProgress> progressProxy_;
    std::shared_ptr<ui::ProgressView> progressView_;
    std::shared_ptr<ui::PopoverController> popoverController_;
};

}  // namespace app
