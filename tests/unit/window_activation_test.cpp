// The desktop window's focus as the application's activations: the launch
// activates once, the window's first focus adds nothing, and each loss and
// return of the focus resigns and activates the application once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Application.h"
#include "shell/WindowActivation.h"

namespace {

class ActivationRecordingDelegate : public testing_support::RecordingAppDelegate {
public:
    void applicationWillResignActive(ui::Application&) override {
        calls.push_back("willResignActive");
    }
};

class WindowActivationTest : public testing_support::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        delegate = std::make_shared<ActivationRecordingDelegate>();
        ui::Application::shared().setDelegate(delegate);
    }
    // Relays to the application as the desktop window does.
    shell::WindowActivation activation{[] { ui::Application::shared().resignActive(); },
                                       [] { ui::Application::shared().becomeActive(); }};
    std::shared_ptr<ActivationRecordingDelegate> delegate;
};

TEST_F(WindowActivationTest, FocusChangesAfterTheLaunchResignAndActivate) {
    struct Step {
        bool active;                     // the window's "is-active" now
        std::vector<std::string> calls;  // what the delegate hears of it
    };
    const std::vector<Step> steps = {
        {true, {}},  // the window's first focus: the launch has activated already
        {true, {}},
        {false, {"willResignActive"}},
        {false, {}},
        {true, {"didBecomeActive"}},
        {true, {}},
        {false, {"willResignActive"}},
        {true, {"didBecomeActive"}},
    };
    ASSERT_TRUE(ui::Application::shared().launch());
    ASSERT_EQ(delegate->calls,
              (std::vector<std::string>{"didFinishLaunching {}", "didBecomeActive"}));
    for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "step " << k);
        delegate->calls.clear();
        activation.windowActiveChanged(steps[k].active);
        EXPECT_EQ(delegate->calls, steps[k].calls);
        EXPECT_EQ(activation.resigned(), !steps[k].active);
    }
}

// A window that has not had the focus by the time it loses it (a desktop
// that never gave it) resigns all the same, and its return activates.
TEST_F(WindowActivationTest, ALossBeforeAnyFocusStillResigns) {
    ASSERT_TRUE(ui::Application::shared().launch());
    delegate->calls.clear();
    activation.windowActiveChanged(false);
    activation.windowActiveChanged(true);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willResignActive", "didBecomeActive"}));
}

// The application may turn the main loop inside an activation (a modal
// wait); a focus change delivered meanwhile is not delivered twice.
TEST_F(WindowActivationTest, AChangeDuringTheCallIsDeliveredOnce) {
    std::vector<std::string> calls;
    shell::WindowActivation* relay = nullptr;
    shell::WindowActivation nested(
        [&] {
            calls.push_back("resign");
            relay->windowActiveChanged(false);
        },
        [&] {
            calls.push_back("become");
            relay->windowActiveChanged(true);
        });
    relay = &nested;
    nested.windowActiveChanged(false);
    nested.windowActiveChanged(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"resign", "become"}));
}

}  // namespace
