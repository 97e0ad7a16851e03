#include "platform/ui/AlertView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/RoundedRect.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The platform alert's measures, in points.
constexpr double kTextInset = 16;     // left and right of the texts
constexpr double kTopInset = 20;      // above the first text
constexpr double kTextGap = 4;        // between title and message
constexpr double kBottomInset = 20;   // below the last text
constexpr double kScreenMargin = 20;  // kept free above and below the panel
constexpr double kCornerRadius = 13;
constexpr double kHairline = 0.5;
const graphics::Font kTitleFont = graphics::Font::boldSystemFont(17);
const graphics::Font kMessageFont = graphics::Font::systemFont(13);
const graphics::Font kButtonFont = graphics::Font::systemFont(17);
const graphics::Font kCancelFont = graphics::Font::boldSystemFont(17);
constexpr Color kDimColor = Color::rgb(0, 0, 0, 0.4);
constexpr Color kSeparatorColor = Color::rgb255(200, 199, 204);

// Takes every tap that reaches it and does nothing with it: the alert is
// modal, so a tap beside its buttons must not travel on to the views and
// controllers behind it.
class TapSink : public Control {
public:
    static std::shared_ptr<TapSink> create(Rect frame) {
        return std::shared_ptr<TapSink>(new TapSink(frame));
    }
    const char* className() const override { return "AlertBackdrop"; }

protected:
    using Control::Control;
};

// The white panel with rounded corners that carries the texts and buttons.
class AlertPanel : public TapSink {
public:
    static std::shared_ptr<AlertPanel> create() {
        return std::shared_ptr<AlertPanel>(new AlertPanel(Rect{}));
    }
    const char* className() const override { return "AlertPanel"; }
    void draw(cairo_t* cr, Rect bounds) const override {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        addRoundedRect(cr, bounds, kCornerRadius);
        cairo_fill(cr);
        cairo_restore(cr);
    }

protected:
    using TapSink::TapSink;
};

std::vector<std::weak_ptr<AlertView>>& shownAlerts() {
    static std::vector<std::weak_ptr<AlertView>> alerts;
    return alerts;
}

// The height of one line of text in the font.
double lineHeight(const graphics::Font& font) {
    return std::max(1.0, measureText("Ag", font, 0, 1).height);
}

}  // namespace

std::shared_ptr<AlertView> AlertView::create(std::optional<std::string> title,
                                             std::optional<std::string> message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
    auto alert = std::shared_ptr<AlertView>(new AlertView(Rect{}));
    alert->title_ = std::move(title);
    alert->message_ = std::move(message);
    if (cancelButtonTitle) alert->buttonTitles_.push_back(std::move(*cancelButtonTitle));
    for (auto& other : otherButtonTitles) alert->buttonTitles_.push_back(std::move(other));
    alert->build(std::move(delegate), cancelButtonTitle.has_value());
    return alert;
}

AlertView::AlertView(Rect frame) : View(frame) {}

void AlertView::build(std::weak_ptr<AlertViewDelegate> delegate, bool hasCancel) {
    delegate_ = std::move(delegate);
    hasCancel_ = hasCancel;
    setBackgroundColor(kDimColor);
    backdrop_ = TapSink::create(bounds());
    addSubview(backdrop_);
    panel_ = AlertPanel::create();
    addSubview(panel_);
    auto makeLabel = [this](const std::string& text, const graphics::Font& font) {
        auto label = Label::create();
        label->setText(text);
        label->setFont(font);
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        // Taps on the texts go to the panel, which keeps them.
        label->setUserInteractionEnabled(false);
        panel_->addSubview(label);
        return label;
    };
    if (title_) titleLabel_ = makeLabel(*title_, kTitleFont);
    if (message_) messageLabel_ = makeLabel(*message_, kMessageFont);
    for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
        auto index = static_cast<std::int64_t>(i);
        auto button = Button::create(ButtonType::System);
        button->setTitle(buttonTitles_[i], ControlState::Normal);
        button->setTitleFont(hasCancel_ && i == 0 ? kCancelFont : kButtonFont);
        button->addTarget(
            ControlEvent::TouchUpInside,
            foundation::weakCall(this, [index](AlertView& alert, Control&, const TouchEvent&) {
                alert.dismissWithClickedButtonIndex(index);
            }));
        panel_->addSubview(button);
        buttons_.push_back(std::move(button));
        // One line above each button, and one between two side by side.
        auto separator = View::create();
        separator->setBackgroundColor(kSeparatorColor);
        separator->setUserInteractionEnabled(false);
        panel_->addSubview(separator);
        separators_.push_back(std::move(separator));
    }
}

void AlertView::show() {
    if (isVisible()) return;
    // One alert of a kind at a time: a page that asks for the same alert
    // thousands of times would otherwise stack thousands of them.
    for (const auto& shown : visibleAlerts()) {
        if (shown->title_ == title_ && shown->message_ == message_ &&
            shown->buttonTitles_ == buttonTitles_ && shown->hasCancel_ == hasCancel_) {
            foundation::Log::write(
                "AlertView: the same alert is already on screen; not shown again: " +
                foundation::Log::excerpt(message_.value_or(title_.value_or("")), 100));
            return;
        }
    }
    auto window = Application::shared().keyWindow();
    if (!window) {
        foundation::Log::write("AlertView: no key window to show an alert on; not shown");
        return;
    }
    setFrame(window->bounds());
    layoutSubviews();
    window->addSubview(foundation::sharedSelf(this));
    shown_ = true;
    auto& alerts = shownAlerts();
    std::erase_if(alerts, [this](const std::weak_ptr<AlertView>& weak) {
        auto alert = weak.lock();
        return !alert || alert.get() == this;
    });
    alerts.push_back(foundation::weakSelf(this));
    setAlpha(0);
    Animator::animate(kFadeDuration, [this] { setAlpha(1); });
}

bool AlertView::isVisible() const {
    return shown_ && superview() != nullptr;
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    auto& alerts = shownAlerts();
    std::vector<std::shared_ptr<AlertView>> visible;
    std::erase_if(alerts, [&visible](const std::weak_ptr<AlertView>& weak) {
        auto alert = weak.lock();
        if (!alert || !alert->isVisible()) return true;
        visible.push_back(std::move(alert));
        return false;
    });
    return visible;
}

const std::optional<std::string>& AlertView::title() const {
    return title_;
}

const std::optional<std::string>& AlertView::message() const {
    return message_;
}

std::vector<std::string> AlertView::buttonTitles() const {
    return buttonTitles_;
}

std::optional<std::int64_t> AlertView::cancelButtonIndex() const {
    if (!hasCancel_) return std::nullopt;
    return 0;
}

std::shared_ptr<Button> AlertView::buttonAtIndex(std::int64_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

Rect AlertView::panelFrame() const {
    return panel_->frame();
}

void AlertView::dismissWithClickedButtonIndex(std::int64_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= buttonTitles_.size()) {
        foundation::Log::writef("AlertView: no button %lld among %zu; the alert stays",
                                static_cast<long long>(index), buttonTitles_.size());
        return;
    }
    // The window may hold the last reference to this alert.
    auto self = foundation::sharedSelf(this);
    shown_ = false;
    removeFromSuperview();
    // Locked after the alert has gone, so a delegate that shows another alert
    // finds this one off the screen.
    if (auto delegate = delegate_.lock()) delegate->alertViewClickedButtonAtIndex(*this, index);
}

void AlertView::layoutSubviews() {
    Rect area = bounds();
    backdrop_->setFrame(area);
    const double textWidth = kPanelWidth - 2 * kTextInset;
    const std::size_t count = buttons_.size();
    const bool sideBySide = count == 2;
    const double buttonsHeight =
        count == 0 ? 0 : (sideBySide ? kButtonHeight : kButtonHeight * static_cast<double>(count));
    const double maxPanelHeight = std::max(0.0, area.height() - 2 * kScreenMargin);

    // Text that does not fit loses lines, the message's first: the buttons
    // always stay on the panel.
    int titleLines = 0, messageLines = 0;
    Size titleSize, messageSize;
    double textHeight = 0;
    auto measure = [&] {
        titleSize = titleLabel_ ? measureText(*title_, kTitleFont, textWidth, titleLines) : Size{};
        messageSize =
            messageLabel_ ? measureText(*message_, kMessageFont, textWidth, messageLines) : Size{};
        bool anyText = titleSize.height > 0 || messageSize.height > 0;
        double gap = titleSize.height > 0 && messageSize.height > 0 ? kTextGap : 0;
        textHeight =
            anyText ? kTopInset + titleSize.height + gap + messageSize.height + kBottomInset : 0;
    };
    measure();
    auto fitLines = [&](double height, double excess, const graphics::Font& font) {
        double line = lineHeight(font);
        return std::max(1, static_cast<int>(std::floor((height - excess) / line)));
    };
    if (double excess = textHeight + buttonsHeight - maxPanelHeight;
        excess > 0 && messageSize.height > 0) {
        messageLines = fitLines(messageSize.height, excess, kMessageFont);
        measure();
    }
    if (double excess = textHeight + buttonsHeight - maxPanelHeight;
        excess > 0 && titleSize.height > 0) {
        titleLines = fitLines(titleSize.height, excess, kTitleFont);
        measure();
    }
    if (titleLabel_) titleLabel_->setNumberOfLines(titleLines);
    if (messageLabel_) messageLabel_->setNumberOfLines(messageLines);

    double panelHeight = textHeight + buttonsHeight;
    // Whole points, so that the hairlines fall on the pixel grid.
    double x = std::round(area.minX() + (area.width() - kPanelWidth) / 2);
    double y = std::round(area.minY() + (area.height() - panelHeight) / 2);
    panel_->setFrame(Rect::make(x, y, kPanelWidth, panelHeight));

    double top = kTopInset;
    if (titleLabel_) {
        titleLabel_->setFrame(Rect::make(kTextInset, top, textWidth, titleSize.height));
        top += titleSize.height + (messageSize.height > 0 ? kTextGap : 0);
    }
    if (messageLabel_)
        messageLabel_->setFrame(Rect::make(kTextInset, top, textWidth, messageSize.height));

    if (sideBySide) {
        double half = kPanelWidth / 2;
        buttons_[0]->setFrame(Rect::make(0, textHeight, half, kButtonHeight));
        buttons_[1]->setFrame(Rect::make(half, textHeight, half, kButtonHeight));
        separators_[0]->setFrame(Rect::make(0, textHeight, kPanelWidth, kHairline));
        separators_[1]->setFrame(Rect::make(half, textHeight, kHairline, kButtonHeight));
        separators_[0]->setHidden(textHeight == 0);
        return;
    }
    // Stacked: the other buttons in order, then the cancel button.
    for (std::size_t row = 0; row < count; ++row) {
        std::size_t index = row;
        if (hasCancel_) index = row + 1 < count ? row + 1 : 0;
        double rowTop = textHeight + kButtonHeight * static_cast<double>(row);
        buttons_[index]->setFrame(Rect::make(0, rowTop, kPanelWidth, kButtonHeight));
        separators_[index]->setFrame(Rect::make(0, rowTop, kPanelWidth, kHairline));
        // Nothing above the top row to set it apart from.
        separators_[index]->setHidden(rowTop == 0);
    }
}

}  // namespace ui
