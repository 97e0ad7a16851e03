// The WeChat login relay: the profile that WeChat's login gives goes to the
// page's getLogin, then the page reloads.
//
// The login hands the user's WeChat identity to the page, so only the site's
// own pages get it: "app_share_login" from a page of any other site is
// refused, and so is the answer when the container has moved to such a page
// by the time the profile comes.
#include "app/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "share/WeixinShareHandler.h"
#include "support/SiteMembership.h"
#include "web/JavaScriptText.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;

namespace {

std::string currentPage(const WebViewController& container) {
    return container.webView ? container.webView->currentURL() : std::string();
}

bool pageMayLogIn(const WebViewController& container, const char* step) {
    std::string page = currentPage(container);
    if (pageBelongsToSite(page, config().siteRootURL)) return true;
    Log::write(std::string("app_share_login: ") + step + " for the page \"" +
               Log::excerpt(page, 300) + "\": the WeChat login is only for pages of the site " +
               config().siteRootURL);
    return false;
}

std::string profileText(const nlohmann::json& profile, const char* key) {
    auto found = profile.find(key);
    if (found == profile.end() || found->is_null()) return WeixinShareHandler::kNullText;
    if (found->is_string()) return found->get<std::string>();
    return found->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void deliverLogin(WebViewController& container, const std::optional<nlohmann::json>& profile) {
    if (!profile) return;
    if (!pageMayLogIn(container, "profile not given")) return;
    std::string nickname = profileText(*profile, "nickname");
    std::string unionid = profileText(*profile, "unionid");
    std::string headimgurl = profileText(*profile, "headimgurl");
    Log::write("用户的昵称 = " + nickname);
    Log::write("unionid = " + unionid);
    Log::write("headimgurl = " + headimgurl);
    if (!container.webView) return;
    container.webView->evaluateJavaScript(
        getLoginScript(unionid, nickname, headimgurl),
        [](std::optional<std::string> status) { Log::write("status=" + status.value_or("")); });
    container.reloadPage();
}

}  // namespace

void WebViewController::logonWeixin() {
    Log::write("logonWeixin");
    if (!pageMayLogIn(*this, "refused")) return;
    // The handler keeps this completion, and with it the container, until
    // the next login replaces it.
    auto self = foundation::sharedSelf(this);
    WeixinShareHandler::sharedHandler()->weiXinLoginwithHandle(
        [self](const std::optional<nlohmann::json>& profile) {
            if (self) deliverLogin(*self, profile);
        });
}

}  // namespace app
