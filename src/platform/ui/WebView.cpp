#include "platform/ui/WebView.h"

#include <nlohmann/json.hpp>

#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

namespace ui {

namespace {

// The web view's scroll view: its content offset is the page's scroll
// position, so setting it scrolls the page in the engine.
class WebScrollView : public ScrollView {
public:
    explicit WebScrollView(Rect frame) : ScrollView(frame) {}
    void setOwner(std::weak_ptr<WebView> owner) { owner_ = std::move(owner); }

    void setContentOffset(Point offset, bool animated) override {
        ScrollView::setContentOffset(offset, animated);
        if (auto owner = owner_.lock()) owner->engine().scrollTo(offset, animated);
    }

private:
    std::weak_ptr<WebView> owner_;
};

}  // namespace

std::shared_ptr<WebView> WebView::create(Rect frame) {
    std::shared_ptr<WebView> view(new WebView(frame));
    // Subviews need their superview owned by a shared pointer first.
    std::static_pointer_cast<WebScrollView>(view->scrollView_)->setOwner(view);
    view->addSubview(view->scrollView_);
    view->setFrame(frame);
    return view;
}

WebView::WebView(Rect frame) : View(frame), engine_(engine::makeWebEngine()) {
    if (!engine_) {
        foundation::Log::write(
            "web view: the engine factory gave no engine; using the scripted one");
        engine_ = std::make_unique<engine::ScriptedEngine>();
    }
    engine_->setClient(this);
    // As the platform's web views do, take the registered user agent that is
    // in force when the view is made.
    if (auto agent = foundation::UserDefaults::standard().stringForKey("UserAgent");
        agent && !agent->empty()) {
        engine_->setCustomUserAgent(*agent);
        userAgent_ = *agent;
    }
    scrollView_ = std::make_shared<WebScrollView>(Rect{{0, 0}, frame.size});
}

WebView::~WebView() {
    // No engine report may reach a web view that is going away.
    engine_->setClient(nullptr);
}

void WebView::loadRequest(const foundation::URLRequest& request) {
    engine_->loadRequest(request);
}

void WebView::reload() {
    engine_->reload();
}

void WebView::stopLoading() {
    engine_->stopLoading();
}

bool WebView::isLoading() const {
    return engine_->isLoading();
}

std::string WebView::currentURL() const {
    return engine_->currentURL();
}

void WebView::evaluateJavaScript(const std::string& script, engine::ScriptCallback done) {
    if (!done) {
        engine_->evaluateJavaScript(script, {});
        return;
    }
    // The answer is dropped when the web view has gone in the meantime.
    std::weak_ptr<View> weak = weak_from_this();
    engine_->evaluateJavaScript(script,
                                [weak, done = std::move(done)](std::optional<std::string> result) {
                                    if (weak.expired()) return;
                                    done(std::move(result));
                                });
}

void WebView::setFrame(Rect frame) {
    View::setFrame(frame);
    if (scrollView_) scrollView_->setFrame(Rect{{0, 0}, frame.size});
    engine_->setGeometry(convertToRoot(Rect{{0, 0}, frame.size}), !isHidden());
}

void WebView::draw(cairo_t* cr, Rect bounds) const {
    // The page itself comes from the engine (a snapshot or a real widget).
    View::draw(cr, bounds);
}

bool WebView::engineShouldStartLoad(const foundation::URLRequest& request, NavigationType type) {
    auto self = weak_from_this().lock();
    auto delegate = delegate_.lock();
    if (!self || !delegate) return true;
    return delegate->webViewShouldStartLoadWithRequest(*this, request, type);
}

void WebView::engineDidStartLoad() {
    auto self = weak_from_this().lock();
    if (auto delegate = delegate_.lock(); self && delegate) delegate->webViewDidStartLoad(*this);
}

void WebView::engineDidFinishLoad() {
    auto self = weak_from_this().lock();
    if (auto delegate = delegate_.lock(); self && delegate) delegate->webViewDidFinishLoad(*this);
}

void WebView::engineDidFailLoad(const std::string& error) {
    auto self = weak_from_this().lock();
    if (auto delegate = delegate_.lock(); self && delegate)
        delegate->webViewDidFailLoadWithError(*this, error);
}

void WebView::engineEstimatedProgress(double progress) {
    auto self = weak_from_this().lock();
    if (auto delegate = delegate_.lock(); self && delegate)
        delegate->webViewEstimatedProgress(*this, progress);
}

void WebView::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["url"] = currentURL();
    into["loading"] = isLoading();
}

}  // namespace ui
