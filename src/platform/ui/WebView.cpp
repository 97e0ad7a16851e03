#include "platform/ui/WebView.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WeakSelf.h"

namespace ui {

namespace {

// The web view's scroll view: its content offset is the page's scroll
// position, so setting it scrolls the page in the engine.
// The page itself scrolls in the engine; offsets above the top of the page
// (a pull and its spring-back) only move the page down in the view, so they
// are not passed on.
class WebScrollView : public ScrollView {
public:
    explicit WebScrollView(Rect frame) : ScrollView(frame) {
        // What a pull uncovers above the page stays inside the web view.
        setClipsToBounds(true);
    }
    void setOwner(std::weak_ptr<WebView> owner) { owner_ = std::move(owner); }

    void setContentOffset(Point offset, bool animated) override {
        bool wasPulled = contentOffset().y < 0;
        ScrollView::setContentOffset(offset, animated);
        if (wasPulled || offset.y < 0) return;
        if (auto owner = owner_.lock()) owner->engine().scrollTo(offset, animated);
    }

private:
    std::weak_ptr<WebView> owner_;
};

}  // namespace

std::shared_ptr<WebView> WebView::create(Rect frame) {
    std::shared_ptr<WebView> view(new WebView(frame));
    view->attachScrollView(frame);
    return view;
}

std::shared_ptr<WebView> WebView::create(Rect frame, WebView& opener) {
    std::shared_ptr<WebView> view(new WebView(frame, engine::makeWebEngine(*opener.engine_)));
    view->attachScrollView(frame);
    return view;
}

void WebView::attachScrollView(Rect frame) {
    // Subviews need their superview owned by a shared pointer first.
    std::static_pointer_cast<WebScrollView>(scrollView_)->setOwner(foundation::weakSelf(this));
    addSubview(scrollView_);
    setFrame(frame);
}

WebView::WebView(Rect frame) : WebView(frame, engine::makeWebEngine()) {}

WebView::WebView(Rect frame, std::unique_ptr<engine::WebEngine> engine)
    : View(frame), engine_(std::move(engine)) {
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

std::string WebView::committedURL() const {
    return engine_->committedURL();
}

bool WebView::mainFrameLoadPending() const {
    return engine_->mainFrameLoadPending();
}

std::vector<engine::FrameDocument> WebView::knownSubframeDocuments() const {
    return engine_->knownSubframeDocuments();
}

void WebView::surveySubframes(engine::FrameSurveyCallback done) {
    if (!done) return;
    std::weak_ptr<View> weak = weak_from_this();
    engine_->surveySubframes(
        [weak, done = std::move(done)](std::optional<std::vector<engine::FrameDocument>> found) {
            if (weak.expired()) return;
            done(std::move(found));
        });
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
    if (scrollView_) {
        scrollView_->setFrame(Rect{{0, 0}, frame.size});
        // A page fills its view at least, as the platform's web pages do.
        scrollView_->setContentSize(frame.size);
    }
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

void WebView::engineDidStopLoad() {
    auto self = weak_from_this().lock();
    if (auto delegate = delegate_.lock(); self && delegate) delegate->webViewDidStopLoad(*this);
}

void WebView::engineEstimatedProgress(double progress) {
    auto self = weak_from_this().lock();
    if (auto delegate = delegate_.lock(); self && delegate)
        delegate->webViewEstimatedProgress(*this, progress);
}

double WebView::enginePulledDistance() const {
    if (!scrollView_) return 0;
    double offset = scrollView_->contentOffset().y;
    return std::isfinite(offset) && offset < 0 ? -offset : 0;
}

void WebView::enginePullBegan() {
    auto self = weak_from_this().lock();
    if (self) scrollView_->beginDragging();
}

void WebView::enginePullMoved(double distance) {
    auto self = weak_from_this().lock();
    if (!self || !scrollView_->isDragging()) return;
    double pulled = std::isfinite(distance) && distance > 0 ? distance : 0;
    scrollView_->dragTo({scrollView_->contentOffset().x, -pulled});
}

void WebView::enginePullEnded() {
    auto self = weak_from_this().lock();
    if (self && scrollView_->isDragging()) scrollView_->endDragging(false);
}

Rect WebView::pageFrame() const {
    Rect bounds{{0, 0}, presentationFrame().size};
    double pulled = scrollView_ ? -scrollView_->presentationContentOffset().y : 0;
    if (!(pulled > 0)) return bounds;
    pulled = std::min(pulled, bounds.height());
    return Rect::make(0, pulled, bounds.width(), bounds.height() - pulled);
}

void WebView::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["url"] = currentURL();
    into["loading"] = isLoading();
}

}  // namespace ui
