#pragma once
// A styled alert: a title, a message and buttons of a default or a cancel
// kind, each with its own handler, on a rounded panel over a dimmed window.
// The look is set per alert (colours and fonts of the texts, the buttons'
// font, the corner radius, the transition) over a shared appearance (the
// panel's shadow radius and background colour) that every alert made later
// starts from.
//
// Pressing a button runs its handler and then dismisses the alert with a
// fade. The bounce transition scales the panel in through 0.01, 1.2, 0.9 and
// 1 at 0, 0.4, 0.6 and 1 of half a second (linear, linear, easing out), on
// the run loop's clock. Buttons sit in one row in the order they were added.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

namespace ui {

class Control;

class StyledAlertView : public View {
public:
    enum class ButtonKind { Default, Cancel };
    enum class Transition { Fade, Bounce };
    using Handler = std::function<void(StyledAlertView&)>;

    struct Appearance {
        double shadowRadius = 8;
        Color viewBackgroundColor = Color::white();
    };
    // What alerts made from now on start from.
    static Appearance& appearance();

    static constexpr double kPanelWidth = 280;
    static constexpr double kButtonHeight = 40;
    static constexpr double kTransitionDuration = 0.5;
    static constexpr double kDismissDuration = 0.2;

    static std::shared_ptr<StyledAlertView> create(std::string title, std::string message);
    const char* className() const override { return "StyledAlertView"; }

    void addButton(std::string title, ButtonKind kind, Handler handler);

    Color titleColor = Color::black();
    graphics::Font titleFont = graphics::Font::boldSystemFont(20);
    Color messageColor = Color::rgb(0.2, 0.2, 0.2);
    graphics::Font messageFont = graphics::Font::systemFont(16);
    graphics::Font buttonFont = graphics::Font::systemFont(17);
    double cornerRadius = 2;
    Transition transitionStyle = Transition::Fade;

    // Over the application's key window, in front of what it shows.
    void show();
    bool isVisible() const;
    // As a press of that button does: its handler, then the dismissal.
    void pressButton(std::size_t index);
    // Off the screen with a fade, without running any handler.
    void dismiss();

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    std::size_t buttonCount() const { return buttons_.size(); }
    const std::string& buttonTitle(std::size_t index) const;
    ButtonKind buttonKind(std::size_t index) const;
    // The button's tap area, in window coordinates; empty when out of range.
    Rect buttonFrameInWindow(std::size_t index) const;
    // The appearance this alert took when it was made.
    const Appearance& alertAppearance() const { return appearance_; }
    // The panel, laid out at its final size, in the alert's coordinates.
    Rect panelFrame() const;
    // The panel's scale at the run loop's current time (1 once shown).
    double presentationScale() const;
    // The alerts on screen, oldest first.
    static std::vector<std::shared_ptr<StyledAlertView>> visibleAlerts();

    void layoutSubviews() override;
    void writeDescription(nlohmann::ordered_json& into) const override;

    // The scale of the bounce at `t` seconds into it.
    static double bounceScale(double t);

protected:
    explicit StyledAlertView(Rect frame) : View(frame) {}

private:
    friend class StyledAlertPanel;
    struct ButtonEntry {
        std::string title;
        ButtonKind kind;
        Handler handler;
        std::shared_ptr<Control> area;
    };
    void build();

    std::string title_, message_;
    Appearance appearance_;
    std::vector<ButtonEntry> buttons_;
    std::shared_ptr<View> backdrop_, panel_;
    bool shown_ = false;
    bool dismissing_ = false;
    double shownAt_ = 0;
};

}  // namespace ui
