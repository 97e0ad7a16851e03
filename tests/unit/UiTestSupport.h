#pragma once
// Shared pieces of the UI tests: a fixture with a clean application, and a
// view controller that records its life-cycle calls.
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace testing_support {

// The view as the renderer draws it, in a picture of `width` by `height`
// pixels at scale 1.
inline std::shared_ptr<graphics::Image> renderedPicture(ui::View& view, int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    ui::renderView(cr, view);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    auto image = graphics::Image::fromSurface(surface);
    cairo_surface_destroy(surface);
    return image;
}

class UiTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        engine::ScriptedEngine::install();
        engine::ScriptedEngine::setAnswersScriptsLater(false);
        ui::Application::shared().reset();
        ui::Animator::shared().clearRecords();
    }
    void TearDown() override {
        ui::Application::shared().reset();
        PlatformTest::TearDown();
    }

public:
    // A key window of the screen's size showing the controller.
    static std::shared_ptr<ui::Window> showInWindow(
        const std::shared_ptr<ui::ViewController>& root) {
        auto window = ui::Window::create(ui::Rect::make(0, 0, 375, 667));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        return window;
    }
};

// Writes "name.call" for every life-cycle call into a shared journal.
class RecordingController : public ui::ViewController {
public:
    static std::shared_ptr<RecordingController> make(std::string name,
                                                     std::vector<std::string>* journal) {
        std::shared_ptr<RecordingController> controller(new RecordingController());
        controller->name_ = std::move(name);
        controller->journal_ = journal;
        return controller;
    }
    void viewDidLoad() override { note("didLoad"); }
    void viewWillAppear(bool animated) override { note("willAppear", animated); }
    void viewDidAppear(bool animated) override { note("didAppear", animated); }
    void viewWillDisappear(bool animated) override { note("willDisappear", animated); }
    void viewDidDisappear(bool animated) override { note("didDisappear", animated); }
    void viewWillLayoutSubviews() override { note("willLayout"); }
    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override {
        note("touches");
        touched.push_back(touches.at(0).locationInWindow);
        if (passTouchesOn) ViewController::touchesBegan(touches, event);
    }

    std::vector<ui::Point> touched;
    bool passTouchesOn = true;

private:
    RecordingController() = default;
    void note(const std::string& call, bool animated = false) {
        journal_->push_back(name_ + "." + call + (animated ? "*" : ""));
    }
    std::string name_;
    std::vector<std::string>* journal_ = nullptr;
};

// The gesture tests' scene: a window showing `root`, whose view holds
// `outer` (0, 100, 375, 300) with `inner` (0, 0, 200, 100) and a 50-point
// `button` at (250, 0) inside it.
struct NestedViewsScene {
    NestedViewsScene() {
        outer->addSubview(inner);
        outer->addSubview(button);
        root->view()->addSubview(outer);
    }
    NestedViewsScene(const NestedViewsScene&) = delete;
    NestedViewsScene& operator=(const NestedViewsScene&) = delete;

    std::vector<std::string> journal;
    std::shared_ptr<RecordingController> root = RecordingController::make("root", &journal);
    std::shared_ptr<ui::Window> window = UiTest::showInWindow(root);
    std::shared_ptr<ui::View> outer = ui::View::create(ui::Rect::make(0, 100, 375, 300));
    std::shared_ptr<ui::View> inner = ui::View::create(ui::Rect::make(0, 0, 200, 100));
    std::shared_ptr<ui::Button> button =
        ui::Button::create(ui::ButtonType::Custom, ui::Rect::make(250, 0, 50, 50));
};

// An application delegate that records touches and incoming URLs.
class RecordingAppDelegate : public ui::ApplicationDelegate {
public:
    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override {
        touched.push_back(touches.at(0).locationInWindow);
        allTouchesSeen += event.allTouches.size();
    }
    bool applicationDidFinishLaunchingWithOptions(ui::Application&,
                                                  const ui::Dictionary& options) override {
        calls.push_back("didFinishLaunching " + options.dump());
        return launchAnswer;
    }
    void applicationDidBecomeActive(ui::Application&) override {
        calls.push_back("didBecomeActive");
    }
    bool applicationOpenURL(ui::Application&, const foundation::URL& url,
                            const ui::Dictionary& options) override {
        calls.push_back("openURL " + url.absoluteString() + " " + options.dump());
        return openAnswer;
    }

    std::vector<ui::Point> touched;
    std::size_t allTouchesSeen = 0;
    std::vector<std::string> calls;
    bool launchAnswer = true;
    bool openAnswer = true;
};

}  // namespace testing_support
