#pragma once
// The web-view progress proxy: stands between a web view and its delegate,
// forwards the four delegate calls (passing back the answer to a load
// decision) and reports load progress from 0 (a load starts) to 1 (the load
// is complete) to a progress delegate. Every load that starts ends with one
// report of 1, whether it finished, failed, was stopped, was interrupted or
// was replaced by another.
#include <memory>

#include "platform/ui/WebView.h"

namespace ui {

class WebViewProgress;

class WebViewProgressDelegate {
public:
    virtual ~WebViewProgressDelegate() = default;
    virtual void webViewProgressUpdateProgress(WebViewProgress& proxy, float progress) = 0;
};

class WebViewProgress : public WebViewDelegate {
public:
    static std::shared_ptr<WebViewProgress> create();
    void setWebViewProxyDelegate(std::weak_ptr<WebViewDelegate> delegate) {
        forward_ = std::move(delegate);
    }
    void setProgressDelegate(std::weak_ptr<WebViewProgressDelegate> delegate) {
        progress_ = std::move(delegate);
    }
    float progress() const { return value_; }
    void reset();

    bool webViewShouldStartLoadWithRequest(WebView&, const foundation::URLRequest&,
                                           NavigationType) override;
    void webViewDidStartLoad(WebView&) override;
    void webViewDidFinishLoad(WebView&) override;
    void webViewDidFailLoadWithError(WebView&, const std::string& error) override;
    void webViewDidStopLoad(WebView&) override;
    void webViewEstimatedProgress(WebView&, double progress) override;

private:
    WebViewProgress() = default;
    void report(float value);
    // Ends the load under way, if any, with its report of 1.
    void completeLoad();
    std::weak_ptr<WebViewDelegate> forward_;
    std::weak_ptr<WebViewProgressDelegate> progress_;
    float value_ = 0;
    bool loading_ = false;
};

}  // namespace ui
