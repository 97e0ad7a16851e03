#include "platform/ui/WebViewProgress.h"

namespace ui {

std::shared_ptr<WebViewProgress> WebViewProgress::create() {
    return std::shared_ptr<WebViewProgress>(new WebViewProgress());
}

void WebViewProgress::reset() {
    value_ = 0;
    loading_ = false;
}

bool WebViewProgress::webViewShouldStartLoadWithRequest(WebView& webView,
                                                        const foundation::URLRequest& request,
                                                        NavigationType type) {
    auto delegate = forward_.lock();
    return delegate ? delegate->webViewShouldStartLoadWithRequest(webView, request, type) : true;
}

void WebViewProgress::webViewDidStartLoad(WebView& webView) {
    if (!loading_) {
        loading_ = true;
        report(0);
    }
    if (auto delegate = forward_.lock()) delegate->webViewDidStartLoad(webView);
}

void WebViewProgress::webViewEstimatedProgress(WebView&, double progress) {
    // Only forward movement inside a load; the ends are reported by the load
    // events themselves.
    auto value = static_cast<float>(progress);
    if (loading_ && value > 0 && value < 1 && value > value_) report(value);
}

void WebViewProgress::webViewDidFinishLoad(WebView& webView) {
    completeLoad();
    if (auto delegate = forward_.lock()) delegate->webViewDidFinishLoad(webView);
}

void WebViewProgress::webViewDidFailLoadWithError(WebView& webView, const std::string& error) {
    completeLoad();
    if (auto delegate = forward_.lock()) delegate->webViewDidFailLoadWithError(webView, error);
}

void WebViewProgress::webViewDidStopLoad(WebView& webView) {
    // A stopped, interrupted or replaced load is over too: without this
    // report the progress display would wait for an end that never comes,
    // and the next load would not start again from 0.
    completeLoad();
    if (auto delegate = forward_.lock()) delegate->webViewDidStopLoad(webView);
}

void WebViewProgress::completeLoad() {
    if (!loading_) return;
    loading_ = false;
    report(1);
}

void WebViewProgress::report(float value) {
    value_ = value;
    if (auto delegate = progress_.lock()) delegate->webViewProgressUpdateProgress(*this, value);
}

}  // namespace ui
