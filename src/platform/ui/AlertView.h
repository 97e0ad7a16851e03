#pragma once
// The platform's plain alert: a title, a message and buttons in a rounded
// panel over a dimmed window, drawn by the renderer and tapped like any view.
// A tap on a button hides the alert and tells the delegate its index (the
// cancel button first, then the others in order).
//
// The alert fills the key window: the dimmed backdrop and the panel take
// every tap that misses a button, so nothing behind the alert sees it. Two
// buttons sit side by side, cancel on the left; any other number stack up,
// the cancel button at the bottom.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class AlertView;
class Button;
class Label;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, std::int64_t /*buttonIndex*/) {}
};

class AlertView : public View {
public:
    static constexpr double kPanelWidth = 270;
    static constexpr double kButtonHeight = 44;
    // The fade with which an alert appears.
    static constexpr double kFadeDuration = 0.2;

    // An absent title or message is not shown.
    static std::shared_ptr<AlertView> create(std::optional<std::string> title,
                                             std::optional<std::string> message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles = {});
    const char* className() const override { return "AlertView"; }

    // Over the application's key window, until a button is tapped. While an
    // alert with the same title, message and buttons (the cancel button
    // among them) is on screen, this one is not shown (logged).
    void show();
    bool isVisible() const;
    // The alerts on screen, oldest first (tests, the view description).
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

    const std::optional<std::string>& title() const;
    const std::optional<std::string>& message() const;
    // Every button title in index order (cancel first).
    std::vector<std::string> buttonTitles() const;
    // As a tap on that button does.
    void dismissWithClickedButtonIndex(std::int64_t index);

    // The index of the cancel button; nothing without one.
    std::optional<std::int64_t> cancelButtonIndex() const;
    // The button of an index (cancel first); nothing when out of range.
    std::shared_ptr<Button> buttonAtIndex(std::int64_t index) const;
    // Where the panel lies, in the alert's (the window's) coordinates.
    Rect panelFrame() const;

    void layoutSubviews() override;

protected:
    explicit AlertView(Rect frame);

private:
    void build(std::weak_ptr<AlertViewDelegate> delegate, bool hasCancel);

    std::optional<std::string> title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;  // index order
    bool hasCancel_ = false;
    std::shared_ptr<View> backdrop_, panel_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;  // index order
    std::vector<std::shared_ptr<View>> separators_;
    bool shown_ = false;
};

}  // namespace ui
