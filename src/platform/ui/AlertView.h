#pragma once
// The platform's plain alert: a title, a message and buttons in a rounded
// panel over a dimmed window, drawn by the renderer and tapped like any view.
// A tap on a button hides the alert and tells the delegate its index (the
// cancel button first, then the others in order).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, std::int64_t /*buttonIndex*/) {}
};

class AlertView : public View {
public:
    // An absent title or message is not shown.
    static std::shared_ptr<AlertView> create(std::optional<std::string> title,
                                             std::optional<std::string> message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles = {});
    const char* className() const override { return "AlertView"; }

    // Over the application's key window, until a button is tapped.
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

protected:
    explicit AlertView(Rect frame);
};

}  // namespace ui
