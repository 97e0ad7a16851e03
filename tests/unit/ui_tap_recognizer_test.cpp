// Tap recognizers take taps on plain views before the responder chain; the
// nearest enabled one wins and controls keep their own taps.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"

using namespace testing_support;

namespace {

class TapRecognizerTest : public UiTest {};

TEST_F(TapRecognizerTest, NearestEnabledRecognizerTakesTheTap) {
    std::vector<std::string> journal;
    auto root = RecordingController::make("root", &journal);
    auto window = showInWindow(root);
    auto outer = ui::View::create(ui::Rect::make(0, 100, 375, 300));
    auto inner = ui::View::create(ui::Rect::make(0, 0, 200, 100));
    auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect::make(250, 0, 50, 50));
    outer->addSubview(inner);
    outer->addSubview(button);
    root->view()->addSubview(outer);
    std::vector<std::string> taps;
    auto outerTap = ui::TapGestureRecognizer::create([&] { taps.push_back("outer"); });
    auto innerTap = ui::TapGestureRecognizer::create([&] { taps.push_back("inner"); });
    outer->addGestureRecognizer(outerTap);
    inner->addGestureRecognizer(innerTap);
    button->addTarget(ui::ControlEvent::TouchUpInside,
                      [&](ui::Control&, const ui::TouchEvent&) { taps.push_back("button"); });
    EXPECT_EQ(innerTap->view(), inner);

    auto& app = ui::Application::shared();
    app.tap({10, 110});   // on inner
    app.tap({10, 300});   // on outer only
    app.tap({260, 110});  // on the button
    innerTap->setEnabled(false);
    app.tap({10, 110});  // inner's recognizer is off: outer's takes it
    outerTap->setEnabled(false);
    journal.clear();
    app.tap({10, 110});  // none left: the responder chain
    EXPECT_EQ(taps, (std::vector<std::string>{"inner", "outer", "button", "outer"}));
    EXPECT_EQ(journal, std::vector<std::string>{"root.touches"});
}

}  // namespace
