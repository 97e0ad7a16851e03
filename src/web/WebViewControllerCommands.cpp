// The page-to-application channel: every navigation of a web container's
// page is asked here first. Command URLs are carried out and refused, a
// clicked link is loaded once more by the container, and in windows with
// long-press sharing the touch script's URLs drive the touch protocol.
#include <string_view>

#include "app/Globals.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "share/WeixinShareHandler.h"
#include "support/StubTrace.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;

namespace {

// Page URLs can be long (data: addresses, big queries); the log keeps the
// start of each.
constexpr std::size_t kLoggedURLLimit = 2000;

// Split at every ":", keeping empty pieces.
std::vector<std::string> splitAtColons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto colon = text.find(':', start);
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos) return parts;
        start = colon + 1;
    }
}

std::string describe(const std::optional<std::string>& text) {
    return text ? "\"" + Log::excerpt(*text) + "\"" : std::string("(absent)");
}

// Whether `url` starts with "SCHEME:", looked at without reading the rest.
bool hasScheme(const std::string& url, std::string_view scheme) {
    return url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0 &&
           url[scheme.size()] == ':';
}

}  // namespace

bool WebViewController::webViewShouldStartLoadWithRequest(ui::WebView& page,
                                                          const foundation::URLRequest& request,
                                                          ui::NavigationType navigationType) {
    if (request.url.size() > kMaxChannelURLBytes &&
        (hasScheme(request.url, kCommandScheme) || hasScheme(request.url, kTouchScheme))) {
        // Before any parsing or decoding: that is what a huge one costs.
        Log::write("page channel: refused a URL over the " + std::to_string(kMaxChannelURLBytes) +
                   " bytes a command or touch URL may have: " + Log::excerpt(request.url, 200));
        return false;
    }
    Log::write(Log::excerpt(request.url, kLoggedURLLimit));
    auto address = foundation::URL::parse(request.url);
    if (address && address->scheme() == kCommandScheme) {
        // Hold the container: a command may pop it off the navigation stack.
        auto self = foundation::sharedSelf(this);
        performPageCommand(QVZCallbackURL::initWithUrl(*address));
        return false;
    }
    if (navigationType == ui::NavigationType::LinkClicked) {
        loadPage(request.url, "link");
        return true;
    }
    if (!mblongclickSave) return true;
    auto parts = splitAtColons(request.url);
    if (parts.size() < 2 || parts[0] != kTouchScheme) return true;
    handleTouchURL(page, parts);
    return false;
}

std::optional<std::string> WebViewController::decodeFromPercentEscapeString(
    const std::string& text) {
    return QVZCallbackURL::decodeFromPercentEscapeString(text);
}

void WebViewController::performPageCommand(const QVZCallbackURL& command) {
    const PageCommand* entry = findPageCommand(command.methodName());
    if (!entry) {
        Log::write("no page command named \"" + Log::excerpt(command.methodName()) + "\"");
        return;
    }
    (this->*(entry->perform))(readPageCommandArguments(*entry, command));
}

void WebViewController::setDefaultShareInfo() {
    if (strShareText.empty()) strShareText = kDefaultShareText;
    if (strShareTitle.empty()) strShareTitle = kDefaultShareText;
}

void WebViewController::setShareTexts(const PageCommandArguments& contentUrlImageTitle) {
    const auto& a = contentUrlImageTitle;
    strShareText = a[0].text.value_or("");
    strShareLink = a[1].text.value_or("");
    strShareImg = a[2].text.value_or("");
    strShareTitle = a[3].text.value_or("");
}

// title, link, sharebutton, longclick
void WebViewController::commandOpenNewWindow(const PageCommandArguments& a) {
    // A new window carries the device token in its agent and the page's
    // share texts: it opens web pages only, never script or local files,
    // and no deeper than the stack's limit.
    auto page = createForPage(a[1].text.value_or(""), *this, "app_util_openNewWindow");
    if (!page) return;
    page->strTitle = a[0].text.value_or("");
    page->nTitleType = a[2].text == "0" ? 1 : 2;
    page->mblongclickSave = a[3].text == "1";
    page->strShareTitle = strShareTitle;
    page->strShareText = strShareText;
    page->strShareLink = strShareLink;
    page->strShareImg = strShareImg;
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// uploadCgi, callbackWeb, uploadName, uploadWidth, uploadHeight
void WebViewController::commandUploadPic(const PageCommandArguments& a) {
    // The upload expects sizes of zero or more: a negative one counts as
    // not given.
    auto size = [](const char* which, std::int32_t value) -> std::uint64_t {
        if (value >= 0) return static_cast<std::uint64_t>(value);
        Log::write(std::string("app_util_uploadPic: negative ") + which + " " +
                   std::to_string(value) + " taken as 0");
        return 0;
    };
    uploadimgWidth = size("uploadWidth", a[3].integer);
    uploadimgHeight = size("uploadHeight", a[4].integer);
    strUploadName = a[2].text.value_or("");
    strWebcallback = a[1].text.value_or("");
    strUploadUrl = a[0].text.value_or("");
    openGallery();
}

void WebViewController::commandLogin(const PageCommandArguments&) {
    logonWeixin();
}

void WebViewController::commandRefresh(const PageCommandArguments&) {
    reloadPage();
}

// title, url, imageUrl, content. The share texts are not set from them.
void WebViewController::commandShareToWeixin(const PageCommandArguments& a) {
    setDefaultShareInfo();
    Log::write("sendLinkContent title=" + describe(a[0].text) + " content=" + describe(a[3].text) +
               " link=" + describe(a[1].text) + " image=" + describe(a[2].text));
    WeixinShareHandler::sharedHandler()->sendLinkContent(
        a[0].text.value_or(""), a[3].text.value_or(""), a[1].text.value_or(""),
        a[2].text.value_or(""), nullptr);
}

// title, url, imageUrl, content
void WebViewController::commandShareToCircle(const PageCommandArguments& a) {
    auto title = a[0].text;
    if (title && title->empty()) title = a[3].text;
    setDefaultShareInfo();
    Log::write("sendLinkContentToFriends title=" + describe(title) +
               " content=" + describe(a[3].text) + " link=" + describe(a[1].text) +
               " image=" + describe(a[2].text));
    WeixinShareHandler::sharedHandler()->sendLinkContentToFriends(
        title.value_or(""), a[3].text.value_or(""), a[1].text.value_or(""), a[2].text.value_or(""),
        nullptr);
}

// url
void WebViewController::commandCopyLink(const PageCommandArguments& a) {
    if (!a[0].text) {
        // Nothing was copied, so nothing is announced.
        Log::write("app_share_copyLink: no link to copy");
        return;
    }
    ui::Pasteboard::general().setString(*a[0].text);
    ui::AlertView::create(std::nullopt, "内容已复制到剪切板！", {}, "确定")->show();
}

// content, url, imageUrl, title
void WebViewController::commandShareFromPage(const PageCommandArguments& a) {
    setShareTexts(a);
    setDefaultShareInfo();
    // A sheet already on screen keeps its kind: an image sheet's buttons
    // must not turn into content shares under the user's finger.
    if (mbShowingShareTileSheet) {
        Log::write("app_share_shareFromPage: a share sheet is already up; its kind is kept");
        return;
    }
    nShareFromWhere = 0;
    shareBtnClicked();
}

// imageUrl
void WebViewController::commandShareImgFromPage(const PageCommandArguments& a) {
    strShareImg = a[0].text.value_or("");
    setDefaultShareInfo();
    if (!mbShowingShareTileSheet) openImageShareSheet();
}

// content, url, imageUrl, title
void WebViewController::commandShareToQQ(const PageCommandArguments& a) {
    setShareTexts(a);
    setDefaultShareInfo();
    shareToQQ();
}

// imageUrl
void WebViewController::commandSaveImag(const PageCommandArguments& a) {
    // Every fifth save of the process shows the interstitial.
    int old = gSaveImageCount;
    gSaveImageCount = old + 1;
    if (old > 3) {
        showGoogleIntersAd();
        gSaveImageCount = 0;
    }
    strShareImg = a[0].text.value_or("");
    saveImageToAlbum(strShareImg);
}

// content, url, imageUrl, title
void WebViewController::commandSetShareInfo(const PageCommandArguments& a) {
    setShareTexts(a);
    setDefaultShareInfo();
}

// tansid
void WebViewController::commandOrders(const PageCommandArguments& a) {
    startPayment(a[0].text);
}

}  // namespace app
