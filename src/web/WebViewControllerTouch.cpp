// The touch protocol of windows with long-press sharing: the injected touch
// script reports each touch start, move, end and cancel as a navigation; a
// start on a picture arms a timer, a move or an end stops it, and when it
// fires while the finger is still down the image share sheet opens.
#include <charconv>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "share/ShareTileSheet2.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;

namespace {

// A coordinate as the script printed it, read the way "floatValue" reads a
// text: leading spaces and a "+" skipped, as many characters as make a
// number, 0 when none do. Independent of the process's locale.
float floatValue(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && (*first == ' ' || *first == '\t' || *first == '\n')) ++first;
    if (first < last && *first == '+') ++first;
    float value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

// "%f": six decimals, with a point whatever the locale (the text goes into
// a script).
std::string sixDecimals(float value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    if (error != std::errc()) return "0.000000";
    return std::string(buffer, end);
}

}  // namespace

void WebViewController::handleTouchURL(ui::WebView& page, const std::vector<std::string>& parts) {
    if (parts[1] != "touch") return;
    if (parts.size() >= 5 && parts[2] == "start") {
        touchStarted(page, floatValue(parts[3]), floatValue(parts[4]));
        return;
    }
    if (parts.size() < 3) return;
    if (parts[2] == "move") {
        ++touchSerial_;
        stopLongPressTimer();
        gesState = 1;
        Log::write("you are move");
    } else if (parts[2] == "end") {
        ++touchSerial_;
        stopLongPressTimer();
        gesState = 2;
        Log::write("touch end");
    }
    // Anything else, a cancel among it, changes nothing: a running timer
    // keeps running.
}

void WebViewController::touchStarted(ui::WebView& page, float x, float y) {
    const std::uint64_t serial = ++touchSerial_;
    gesState = 0;
    Log::write("touch start!");
    const std::string point = sixDecimals(x) + ", " + sixDecimals(y);
    Log::write("touch point (" + point + ")");
    // The engine answers later: the rest of the start runs in the answers,
    // in the same order, on the container and the page only while both live.
    // An answer that comes after this touch moved or ended, or after a newer
    // touch began, belongs to a finger no longer there: it arms nothing (an
    // end that came first found no timer to stop) and leaves the newer
    // touch's picture alone.
    auto current = [serial](const WebViewController& self) {
        if (self.touchSerial_ == serial) return true;
        Log::write("touch start: the finger moved or lifted before the page answered; no timer");
        return false;
    };
    auto weak = foundation::weakSelf(this);
    std::weak_ptr<ui::View> pageView = page.shared_from_this();
    page.evaluateJavaScript(
        "document.elementFromPoint(" + point + ").tagName",
        [weak, pageView, point, current](std::optional<std::string> tagName) {
            auto self = weak.lock();
            if (!self || !current(*self)) return;
            self->imgURL.clear();
            if (tagName != "IMG") return;
            auto target = std::dynamic_pointer_cast<ui::WebView>(pageView.lock());
            if (!target) return;
            target->evaluateJavaScript("document.elementFromPoint(" + point + ").src",
                                       [weak, current](std::optional<std::string> source) {
                                           auto me = weak.lock();
                                           if (!me || !current(*me)) return;
                                           // A picture without an address
                                           // has nothing to share.
                                           me->imgURL = source.value_or("");
                                           if (!me->imgURL.empty()) me->armLongPressTimer();
                                       });
        });
}

void WebViewController::armLongPressTimer() {
    // A timer armed before is replaced, not stopped: it still fires, and
    // opens the sheet if the finger is still down then.
    timer = foundation::Timer::scheduledTimer(
        kLongPressSeconds, false,
        foundation::weakCall(
            this, [](WebViewController& self, foundation::Timer&) { self.handleLongTouch(); }));
}

void WebViewController::stopLongPressTimer() {
    if (timer) timer->invalidate();
    timer = nullptr;
}

void WebViewController::handleLongTouch() {
    // A page's picture address can be a data: address of megabytes.
    Log::write(Log::excerpt(imgURL));
    if (gesState != 0 || mbShowingShareTileSheet) return;
    // The image sheet shares strShareImg: after a long press that is the
    // pressed picture, as after "app_share_shareImgFromPage", not whatever
    // picture the page last set.
    if (!imgURL.empty()) strShareImg = imgURL;
    openImageShareSheet();
    // The finger is still down: a long press is no tap, and letting go must
    // not click what lies under it (a link would take the page away from
    // under the sheet).
    if (webView) webView->cancelTouchClick();
}

void WebViewController::openImageShareSheet() {
    mbShowingShareTileSheet = true;
    nShareFromWhere = 1;
    std::weak_ptr<ShareTileSheetDelegate> sheetDelegate = foundation::sharedSelf(this);
    ShareTileSheet2::initWithTitle("将图片分享到", sheetDelegate, "取消",
                                   {"朋友圈", "微信好友", "QQ好友"}, {"moments", "wechat", "qq"})
        ->showInView(view());
}

}  // namespace app
