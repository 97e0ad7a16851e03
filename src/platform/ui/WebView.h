#pragma once
// The web view: a view whose content comes from a web engine (WebKitGTK in
// the application, the scripted engine in unit tests). Its first subview is
// its scroll view. The engine is made at construction, from the factory in
// force, and takes the registered "UserAgent" user default as its agent, as
// the platform's web views do.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/WebEngine.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ScrollView.h"

namespace ui {

using engine::NavigationType;

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(WebView&, const foundation::URLRequest&,
                                                   NavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const std::string& /*error*/) {}
    // A started load that ended neither finished nor failed: stopped,
    // interrupted by a response the engine does not show, or replaced by
    // another load. Not a failure (used by the progress proxy).
    virtual void webViewDidStopLoad(WebView&) {}
    // The engine's own progress estimate (used by the progress proxy).
    virtual void webViewEstimatedProgress(WebView&, double /*progress*/) {}
};

class WebView : public View, private engine::WebEngineClient {
public:
    static std::shared_ptr<WebView> create(Rect frame = {});
    // A web view opened from `opener`: its engine shares the opener's page
    // process where the engine can, as a browser's new window does.
    static std::shared_ptr<WebView> create(Rect frame, WebView& opener);
    ~WebView() override;
    const char* className() const override { return "WebView"; }

    std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(const foundation::URLRequest& request);
    void reload();
    void stopLoading();
    bool isLoading() const;
    std::string currentURL() const;
    // The document on screen, as against a load under way (see
    // engine::WebEngine): the main frame's committed address, whether a
    // main-frame load is pending, and the subframes' documents.
    std::string committedURL() const;
    bool mainFrameLoadPending() const;
    std::vector<engine::FrameDocument> knownSubframeDocuments() const;
    // The answer is dropped when the web view has gone in the meantime.
    void surveySubframes(engine::FrameSurveyCallback done);
    // The platform's script evaluation. The callback gets the result text on
    // the main thread (later on the real engine); it may be empty.
    void evaluateJavaScript(const std::string& script, engine::ScriptCallback done = {});
    // The touch under way became a long press: letting go of it makes no
    // click in the page (see engine::WebEngine::cancelTouchClick).
    void cancelTouchClick() { engine_->cancelTouchClick(); }
    const std::string& userAgent() const { return userAgent_; }
    // The agent a web view has before any custom one: the engine's own, known
    // at once, without making a view or loading anything. Never empty.
    static std::string engineUserAgent() { return engine::engineUserAgent(); }

    engine::WebEngine& engine() const { return *engine_; }
    // Where the page shows in the view's bounds as it shows now: all of
    // them, less the strip that a pull past the top of the page uncovers.
    Rect pageFrame() const;
    void setFrame(Rect frame) override;
    // Adds the address the engine shows and whether it is loading.
    void writeDescription(nlohmann::ordered_json& into) const override;
    void draw(cairo_t* cr, Rect bounds) const override;

protected:
    explicit WebView(Rect frame);
    WebView(Rect frame, std::unique_ptr<engine::WebEngine> engine);

private:
    // The scroll view joins once the view is owned; then the frame is set.
    void attachScrollView(Rect frame);
    bool engineShouldStartLoad(const foundation::URLRequest& request, NavigationType type) override;
    void engineDidStartLoad() override;
    void engineDidFinishLoad() override;
    void engineDidFailLoad(const std::string& error) override;
    void engineDidStopLoad() override;
    void engineEstimatedProgress(double progress) override;
    void enginePullBegan() override;
    void enginePullMoved(double distance) override;
    void enginePullEnded() override;
    double enginePulledDistance() const override;

    std::unique_ptr<engine::WebEngine> engine_;
    std::shared_ptr<ScrollView> scrollView_;
    std::weak_ptr<WebViewDelegate> delegate_;
    std::string userAgent_;
};

}  // namespace ui
