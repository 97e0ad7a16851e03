// What a web container does as its page loads: the progress bar and the
// scripts and log lines after each finished load.
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "web/PageScripts.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;

void WebViewController::webViewDidFinishLoad(ui::WebView& page) {
    page.evaluateJavaScript(mblongclickSave ? kTouchTrackingScript : kNoCalloutScript);
    if (auto header = std::dynamic_pointer_cast<DragReloadHeader>(
            view()->viewWithTag(DragReloadHeader::kTag)))
        header->finishedLoading();
    // Both values are only logged; the real engine answers later, so the log
    // lines follow when the answers come, address first.
    auto weak = foundation::weakSelf(this);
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

}  // namespace app
