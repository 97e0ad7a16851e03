// The WeChat login relay: the profile that WeChat's login gives goes to the
// page's getLogin, then the page reloads.
//
// The login hands the user's WeChat identity to the page, so only the site's
// own pages get it. "app_share_login" is carried out only when the document
// committed in the main frame is the site's, no main-frame load is under way
// (a page may start a load toward the site and send the command while it
// waits: the web view's address is already the site's then), and every
// frame of the page holds a document of the site: the engine cannot say
// which frame sent a command, so a page with a frame of another site gets
// no login at all. The answer is refused as well when the container shows
// another page by the time the profile comes.
#include "app/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "share/WeixinLoginReplies.h"
#include "share/WeixinShareHandler.h"
#include "support/SiteMembership.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;

namespace {

constexpr std::size_t kShownAddressLimit = 300;

std::string quoted(const std::string& address) {
    return "\"" + Log::excerpt(address, kShownAddressLimit) + "\"";
}

// Why the document on screen may not have the login now; nothing when it
// may.
std::optional<std::string> pageRefusal(const ui::WebView& page) {
    const std::string& site = config().siteRootURL;
    if (!pageBelongsToSite(page.committedURL(), site))
        return "the WeChat login is only for pages of the site " + site;
    if (page.mainFrameLoadPending())
        return "the load of " + quoted(page.currentURL()) + " is under way";
    return std::nullopt;
}

// Why a page with these subframes may not have the login; nothing when
// every one holds a document of the site.
std::optional<std::string> framesRefusal(const std::vector<engine::FrameDocument>& subframes) {
    const std::string& site = config().siteRootURL;
    for (const auto& frame : subframes) {
        if (frame.origin.empty())
            return "it holds a frame whose document cannot be told (" + quoted(frame.address) + ")";
        if (!pageBelongsToSite(frame.origin, site))
            return "it holds the frame " + quoted(frame.address) + " of " + frame.origin +
                   ", not of the site " + site;
    }
    return std::nullopt;
}

// Logs the refusal, if any, and says whether there was one.
bool refused(const ui::WebView& page, const char* step, const std::optional<std::string>& why) {
    if (!why) return false;
    Log::write(std::string("app_share_login: ") + step + " for the page " +
               quoted(page.committedURL()) + ": " + *why);
    return true;
}

void deliverLogin(WebViewController& container, const std::optional<nlohmann::json>& profile) {
    if (!profile || !container.webView) return;
    if (refused(*container.webView, "profile not given", pageRefusal(*container.webView))) return;
    auto values = weixin_login::loginValues(*profile);
    Log::write("用户的昵称 = " + values.nickname);
    Log::write("unionid = " + values.unionid);
    Log::write("headimgurl = " + values.headimgurl);
    container.webView->evaluateJavaScript(
        weixin_login::loginScript(values),
        [](std::optional<std::string> status) { Log::write("status=" + status.value_or("")); });
    container.reloadPage();
}

void startLogin(WebViewController& container) {
    // The handler keeps this completion, and with it the container, until
    // the next login replaces it.
    auto self = foundation::sharedSelf(&container);
    WeixinShareHandler::sharedHandler()->weiXinLoginwithHandle(
        [self](const std::optional<nlohmann::json>& profile) {
            if (self) deliverLogin(*self, profile);
        });
}

}  // namespace

void WebViewController::logonWeixin() {
    Log::write("logonWeixin");
    if (!webView) return;
    // Decided as the command comes: every document that could have sent it
    // has reported by now.
    if (refused(*webView, "refused", pageRefusal(*webView))) return;
    if (refused(*webView, "refused", framesRefusal(webView->knownSubframeDocuments()))) return;
    // Frames whose documents may not run scripts report nothing, yet can
    // hold a frame that asks for a command URL: the page is surveyed for
    // them before the login starts.
    webView->surveySubframes(foundation::weakCall(
        this, [](WebViewController& container,
                 const std::optional<std::vector<engine::FrameDocument>>& subframes) {
            if (!container.webView) return;
            auto& page = *container.webView;
            if (refused(page, "refused",
                        subframes ? framesRefusal(*subframes)
                                  : std::optional<std::string>("its frames cannot be told")) ||
                refused(page, "refused", pageRefusal(page)))
                return;
            startLogin(container);
        }));
}

}  // namespace app
