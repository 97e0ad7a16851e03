// Tap recognizers take taps on plain views before the responder chain; the
// nearest enabled one wins and controls keep their own taps.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"

using namespace testing_support;

namespace {

class TapRecognizerTest : public UiTest {};

TEST_F(TapRecognizerTest, NearestEnabledRecognizerTakesTheTap) {
    NestedViewsScene scene;
    std::vector<std::string> taps;
    auto outerTap = ui::TapGestureRecognizer::create([&] { taps.push_back("outer"); });
    auto innerTap = ui::TapGestureRecognizer::create([&] { taps.push_back("inner"); });
    scene.outer->addGestureRecognizer(outerTap);
    scene.inner->addGestureRecognizer(innerTap);
    scene.button->addTarget(ui::ControlEvent::TouchUpInside,
                            [&](ui::Control&, const ui::TouchEvent&) { taps.push_back("button"); });
    EXPECT_EQ(innerTap->view(), scene.inner);

    auto& app = ui::Application::shared();
    app.tap({10, 110});   // on inner
    app.tap({10, 300});   // on outer only
    app.tap({260, 110});  // on the button
    innerTap->setEnabled(false);
    app.tap({10, 110});  // inner's recognizer is off: outer's takes it
    outerTap->setEnabled(false);
    scene.journal.clear();
    app.tap({10, 110});  // none left: the responder chain
    EXPECT_EQ(taps, (std::vector<std::string>{"inner", "outer", "button", "outer"}));
    EXPECT_EQ(scene.journal, std::vector<std::string>{"root.touches"});
}

}  // namespace
