// The web view on the scripted engine, and the progress proxy between it and
// its delegate.
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewProgress.h"

using engine::ScriptedEngine;

namespace {

class WebViewTest : public testing_support::UiTest {
protected:
    void TearDown() override {
        ScriptedEngine::install();  // a test may have put in its own engine
        UiTest::TearDown();
    }
    static ScriptedEngine& engineOf(ui::WebView& view) {
        return dynamic_cast<ScriptedEngine&>(view.engine());
    }
};

// Records what the proxy forwards and what progress it reports.
class RecordingWebDelegate : public ui::WebViewDelegate, public ui::WebViewProgressDelegate {
public:
    bool webViewShouldStartLoadWithRequest(ui::WebView&, const foundation::URLRequest& request,
                                           ui::NavigationType type) override {
        calls.push_back("should " + request.url + " " + std::to_string(static_cast<int>(type)));
        return allow;
    }
    void webViewDidStartLoad(ui::WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override {
        calls.push_back("finish");
        if (onFinish) onFinish();
    }
    void webViewDidFailLoadWithError(ui::WebView&, const std::string& error) override {
        calls.push_back("fail " + error);
    }
    void webViewDidStopLoad(ui::WebView&) override { calls.push_back("stop"); }
    void webViewProgressUpdateProgress(ui::WebViewProgress&, float progress) override {
        reports.push_back(progress);
    }

    bool allow = true;
    std::function<void()> onFinish;
    std::vector<std::string> calls;
    std::vector<float> reports;
};

TEST_F(WebViewTest, TakesTheUserAgentRegisteredBeforeItIsMade) {
    auto before = ui::WebView::create();
    foundation::UserDefaults::standard().registerDefaults({{"UserAgent", "Agent/1 {tag:x}"}});
    auto after = ui::WebView::create();

    EXPECT_EQ(after->userAgent(), "Agent/1 {tag:x}");
    EXPECT_EQ(engineOf(*after).customUserAgent(), "Agent/1 {tag:x}");
    std::optional<std::string> reported;
    after->evaluateJavaScript("navigator.userAgent",
                              [&](std::optional<std::string> r) { reported = r; });
    EXPECT_EQ(reported, "Agent/1 {tag:x}");

    // A web view made earlier keeps the engine's own agent.
    EXPECT_EQ(before->userAgent(), "");
    EXPECT_EQ(engineOf(*before).customUserAgent(), "");
    before->evaluateJavaScript("navigator.userAgent",
                               [&](std::optional<std::string> r) { reported = r; });
    EXPECT_EQ(reported, ScriptedEngine::engineUserAgent());
}

TEST_F(WebViewTest, ScrollViewIsTheFirstSubviewAndScrollsThePage) {
    auto view = ui::WebView::create(ui::Rect::make(0, 10, 320, 400));
    auto scroll = view->scrollView();
    ASSERT_FALSE(view->subviews().empty());
    EXPECT_EQ(view->subviews()[0], scroll);
    EXPECT_EQ(scroll->frame(), ui::Rect::make(0, 0, 320, 400));
    view->setFrame(ui::Rect::make(0, 0, 375, 500));
    EXPECT_EQ(scroll->frame(), ui::Rect::make(0, 0, 375, 500));

    scroll->setContentOffset({0, 0}, true);
    EXPECT_EQ(engineOf(*view).scrollCount(), 1);
    EXPECT_TRUE(engineOf(*view).lastScrollAnimated());
    scroll->setContentOffset({0, 250}, false);
    EXPECT_EQ(engineOf(*view).scrollOffset(), (ui::Point{0, 250}));
    EXPECT_FALSE(engineOf(*view).lastScrollAnimated());
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 250}));
}

TEST_F(WebViewTest, ScrollViewOutlivingItsWebViewStillScrolls) {
    auto view = ui::WebView::create(ui::Rect::make(0, 0, 100, 100));
    auto scroll = view->scrollView();
    view.reset();
    scroll->setContentOffset({0, 5}, true);  // no engine left to tell
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 5}));
}

TEST_F(WebViewTest, ProxyForwardsTheDelegateCallsAndPassesTheAnswerBack) {
    auto view = ui::WebView::create();
    auto proxy = ui::WebViewProgress::create();
    auto recorder = std::make_shared<RecordingWebDelegate>();
    view->setDelegate(proxy);
    proxy->setWebViewProxyDelegate(recorder);
    auto& engine = engineOf(*view);

    for (bool allow : {true, false}) {
        recorder->allow = allow;
        EXPECT_EQ(engine.navigate("qrln://command?x=1", ui::NavigationType::LinkClicked), allow);
    }
    engine.startLoad();
    engine.finishLoad();
    engine.failLoad("offline");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should qrln://command?x=1 0",
                                                         "should qrln://command?x=1 0", "start",
                                                         "finish", "fail offline"}));

    // Without a web-view delegate every load may start.
    recorder.reset();
    EXPECT_TRUE(engine.navigate("http://a.test/", ui::NavigationType::Other));
}

TEST_F(WebViewTest, ProgressReportsRiseFromZeroToOneOncePerLoad) {
    auto view = ui::WebView::create();
    auto proxy = ui::WebViewProgress::create();
    auto recorder = std::make_shared<RecordingWebDelegate>();
    view->setDelegate(proxy);
    proxy->setWebViewProxyDelegate(recorder);
    proxy->setProgressDelegate(recorder);
    auto& engine = engineOf(*view);

    engine.progress(0.2);  // no load yet: nothing
    engine.startLoad();
    engine.startLoad();  // a second start inside the same load
    engine.progress(0.1);
    engine.progress(0.5);
    engine.progress(0.3);  // backwards
    engine.progress(0.5);  // no movement
    engine.progress(1.0);  // the end comes from the load event
    engine.finishLoad();
    engine.finishLoad();  // a second finish without a new start
    EXPECT_EQ(recorder->reports, (std::vector<float>{0, 0.1f, 0.5f, 1}));
    EXPECT_FLOAT_EQ(proxy->progress(), 1);

    // The next load starts again from 0 and a failure ends it.
    recorder->reports.clear();
    engine.startLoad();
    engine.progress(0.2);
    engine.failLoad("timeout");
    EXPECT_EQ(recorder->reports, (std::vector<float>{0, 0.2f, 1}));
    // Start and finish are forwarded whether or not they report.
    EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "start"), 3);
    EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "finish"), 2);
}

// However a load ends, the proxy reports 1 once, and the next load starts
// again from 0; a stopped load reaches the delegate as a stop, not a failure.
TEST_F(WebViewTest, EveryEndOfALoadReportsOneOnce) {
    struct Case {
        const char* name;
        std::function<void(ScriptedEngine&)> end;
        const char* call;  // what the web-view delegate hears
    };
    const Case cases[] = {
        {"finished", [](ScriptedEngine& e) { e.finishLoad(); }, "finish"},
        {"failed", [](ScriptedEngine& e) { e.failLoad("offline"); }, "fail offline"},
        {"interrupted", [](ScriptedEngine& e) { e.stopLoad(); }, "stop"},
        {"stopped", [](ScriptedEngine& e) { e.stopLoading(); }, "stop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = ui::WebView::create();
        auto proxy = ui::WebViewProgress::create();
        auto recorder = std::make_shared<RecordingWebDelegate>();
        view->setDelegate(proxy);
        proxy->setWebViewProxyDelegate(recorder);
        proxy->setProgressDelegate(recorder);
        auto& engine = engineOf(*view);

        engine.startLoad();
        engine.progress(0.4);
        c.end(engine);
        EXPECT_EQ(recorder->reports, (std::vector<float>{0, 0.4f, 1}));
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{"start", c.call}));
        EXPECT_FALSE(engine.isLoading());

        // Any further end without a new start reports nothing more.
        engine.stopLoad();
        engine.finishLoad();
        engine.failLoad("late");
        EXPECT_EQ(recorder->reports.size(), 3u);

        recorder->reports.clear();
        engine.startLoad();
        engine.progress(0.2);
        engine.finishLoad();
        EXPECT_EQ(recorder->reports, (std::vector<float>{0, 0.2f, 1}));
    }
}

TEST_F(WebViewTest, DelegateMayDropTheWebViewDuringACall) {
    auto view = ui::WebView::create();
    auto recorder = std::make_shared<RecordingWebDelegate>();
    view->setDelegate(recorder);
    std::weak_ptr<ui::WebView> weak = view;
    recorder->onFinish = [&] { view.reset(); };
    auto& engine = engineOf(*view);
    engine.startLoad();
    engine.finishLoad();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(ScriptedEngine::live().empty());
}

TEST_F(WebViewTest, GoneDelegatesAreNotCalled) {
    auto view = ui::WebView::create();
    auto proxy = ui::WebViewProgress::create();
    view->setDelegate(proxy);
    {
        auto recorder = std::make_shared<RecordingWebDelegate>();
        proxy->setWebViewProxyDelegate(recorder);
        proxy->setProgressDelegate(recorder);
    }
    auto& engine = engineOf(*view);
    engine.startLoad();
    engine.progress(0.4);
    engine.finishLoad();
    EXPECT_FLOAT_EQ(proxy->progress(), 1);
    proxy.reset();
    engine.startLoad();  // no delegate left at all
}

// An engine that answers scripts later, as the real one does, keeping the
// callbacks beyond its own life so a late answer can be tried.
class LateEngine : public ScriptedEngine {
public:
    static std::vector<engine::ScriptCallback>& pending() {
        static std::vector<engine::ScriptCallback> callbacks;
        return callbacks;
    }
    void evaluateJavaScript(const std::string&, engine::ScriptCallback done) override {
        pending().push_back(std::move(done));
    }
};

TEST_F(WebViewTest, ScriptAnswerForAGoneWebViewIsDropped) {
    engine::setWebEngineFactory([] { return std::make_unique<LateEngine>(); });
    LateEngine::pending().clear();
    auto view = ui::WebView::create();
    int answers = 0;
    view->evaluateJavaScript("document.title", [&](std::optional<std::string>) { ++answers; });
    view->evaluateJavaScript("document.title", [&](std::optional<std::string>) { ++answers; });
    ASSERT_EQ(LateEngine::pending().size(), 2u);
    LateEngine::pending()[0]("Title");
    EXPECT_EQ(answers, 1);
    view.reset();
    LateEngine::pending()[1]("Title");
    EXPECT_EQ(answers, 1);
    LateEngine::pending().clear();
}

}  // namespace
