#include "platform/ui/StyledAlertView.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/RoundedRect.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Measures of the panel, in points.
constexpr double kTextInset = 20;      // left and right of the texts
constexpr double kTopInset = 22;       // above the title
constexpr double kTextGap = 10;        // between title and message
constexpr double kButtonsGap = 18;     // between the texts and the buttons
constexpr double kButtonInset = 15;    // left, right and below the buttons
constexpr double kButtonSpacing = 10;  // between two buttons
constexpr double kScreenMargin = 20;   // kept free above and below the panel
constexpr double kButtonCorner = 4;
constexpr Color kDimColor = Color::rgb(0, 0, 0, 0.4);
constexpr Color kDefaultFill = Color::rgb255(0, 122, 255);
constexpr Color kDefaultFillPressed = Color::rgb255(0, 88, 200);
constexpr Color kCancelFill = Color::rgb255(229, 229, 234);
constexpr Color kCancelFillPressed = Color::rgb255(199, 199, 204);
constexpr Color kCancelText = Color::rgb255(60, 60, 67);

double now() {
    return foundation::RunLoop::main().now();
}

void fill(cairo_t* cr, Color color) {
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_fill(cr);
}

std::vector<std::weak_ptr<StyledAlertView>>& shownAlerts() {
    static auto* alerts = new std::vector<std::weak_ptr<StyledAlertView>>();
    return *alerts;
}

// Takes the taps beside the buttons: the alert is modal, so nothing behind
// it may see them.
class TapSink : public Control {
public:
    static std::shared_ptr<TapSink> create() { return std::shared_ptr<TapSink>(new TapSink()); }
    const char* className() const override { return "StyledAlertBackdrop"; }

protected:
    TapSink() : Control(Rect{}) {}
};

// A button's tap area; the panel draws the button itself, so that the whole
// panel scales as one picture during the bounce.
class ButtonArea : public Control {
public:
    static std::shared_ptr<ButtonArea> create(std::string title) {
        std::shared_ptr<ButtonArea> area(new ButtonArea());
        area->title_ = std::move(title);
        return area;
    }
    const char* className() const override { return "StyledAlertButton"; }
    // The title the panel draws on it, where a button keeps its own: a
    // script reading the screen finds either kind of alert button by
    // "titles" and "normal".
    void writeDescription(nlohmann::ordered_json& into) const override {
        Control::writeDescription(into);
        into["titles"] = {{"normal", title_}};
    }

protected:
    ButtonArea() : Control(Rect{}) {}

private:
    std::string title_;
};

struct PanelLayout {
    double titleHeight = 0, messageHeight = 0, height = 0;
    int messageLines = 0;
};

PanelLayout measurePanel(const StyledAlertView& alert, double maxHeight) {
    const double textWidth = StyledAlertView::kPanelWidth - 2 * kTextInset;
    PanelLayout out;
    auto total = [&] {
        double texts = out.titleHeight + out.messageHeight +
                       (out.titleHeight > 0 && out.messageHeight > 0 ? kTextGap : 0);
        double buttons = alert.buttonCount() ? kButtonsGap + StyledAlertView::kButtonHeight : 0;
        return kTopInset + texts + buttons + kButtonInset;
    };
    if (!alert.title().empty())
        out.titleHeight = measureText(alert.title(), alert.titleFont, textWidth, 0).height;
    if (!alert.message().empty())
        out.messageHeight = measureText(alert.message(), alert.messageFont, textWidth, 0).height;
    out.height = total();
    if (out.height > maxHeight && out.messageHeight > 0) {
        // The message loses lines first: the buttons always stay on the panel.
        double line = std::max(1.0, measureText("Ag", alert.messageFont, 0, 1).height);
        out.messageLines =
            std::max(1, static_cast<int>((out.messageHeight - (out.height - maxHeight)) / line));
        out.messageHeight =
            measureText(alert.message(), alert.messageFont, textWidth, out.messageLines).height;
        out.height = total();
    }
    return out;
}

}  // namespace

// Draws the panel, its texts and its buttons as one picture, scaled about
// its centre while the bounce runs.
class StyledAlertPanel : public Control {
public:
    static std::shared_ptr<StyledAlertPanel> create(std::weak_ptr<StyledAlertView> alert) {
        auto panel = std::shared_ptr<StyledAlertPanel>(new StyledAlertPanel());
        panel->alert_ = std::move(alert);
        return panel;
    }
    const char* className() const override { return "StyledAlertPanel"; }

    void draw(cairo_t* cr, Rect bounds) const override {
        auto alert = alert_.lock();
        if (!alert) return;
        const auto& look = alert->appearance_;
        double scale = alert->presentationScale();
        cairo_save(cr);
        double cx = bounds.minX() + bounds.width() / 2, cy = bounds.minY() + bounds.height() / 2;
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -cx, -cy);

        // A soft shadow: rings of faint black fading out to the radius.
        int rings = static_cast<int>(std::clamp(std::round(look.shadowRadius), 0.0, 40.0));
        for (int ring = rings; ring >= 1; --ring) {
            double spread = ring;
            Rect outer = Rect::make(bounds.minX() - spread, bounds.minY() - spread + 2,
                                    bounds.width() + 2 * spread, bounds.height() + 2 * spread);
            addRoundedRect(cr, outer, alert->cornerRadius + spread);
            fill(cr, Color::rgb(0, 0, 0, 0.5 / rings * (1.0 - (ring - 1.0) / rings)));
        }
        addRoundedRect(cr, bounds, alert->cornerRadius);
        fill(cr, look.viewBackgroundColor);

        PanelLayout layout = measurePanel(*alert, maxHeight_);
        const double textWidth = StyledAlertView::kPanelWidth - 2 * kTextInset;
        double top = bounds.minY() + kTopInset;
        if (layout.titleHeight > 0) {
            drawText(cr, alert->title(), alert->titleFont, alert->titleColor,
                     Rect::make(bounds.minX() + kTextInset, top, textWidth, layout.titleHeight),
                     TextAlignment::Center, 0);
            top += layout.titleHeight + (layout.messageHeight > 0 ? kTextGap : 0);
        }
        if (layout.messageHeight > 0)
            drawText(cr, alert->message(), alert->messageFont, alert->messageColor,
                     Rect::make(bounds.minX() + kTextInset, top, textWidth, layout.messageHeight),
                     TextAlignment::Center, layout.messageLines);

        for (const auto& button : alert->buttons_) {
            Rect r = button.area->frame();
            r.origin.x += bounds.minX();
            r.origin.y += bounds.minY();
            bool pressed = button.area->isHighlighted();
            bool isDefault = button.kind == StyledAlertView::ButtonKind::Default;
            addRoundedRect(cr, r, std::min(kButtonCorner, alert->cornerRadius));
            fill(cr, isDefault ? (pressed ? kDefaultFillPressed : kDefaultFill)
                               : (pressed ? kCancelFillPressed : kCancelFill));
            Size text = measureText(button.title, alert->buttonFont, r.width(), 1);
            drawText(cr, button.title, alert->buttonFont, isDefault ? Color::white() : kCancelText,
                     Rect::make(r.minX(), r.minY() + (r.height() - text.height) / 2, r.width(),
                                text.height),
                     TextAlignment::Center, 1);
        }
        cairo_restore(cr);
    }

    double maxHeight_ = 0;

protected:
    StyledAlertPanel() : Control(Rect{}) {}

private:
    std::weak_ptr<StyledAlertView> alert_;
};

StyledAlertView::Appearance& StyledAlertView::appearance() {
    static auto* shared = new Appearance();
    return *shared;
}

std::shared_ptr<StyledAlertView> StyledAlertView::create(std::string title, std::string message) {
    auto alert = std::shared_ptr<StyledAlertView>(new StyledAlertView(Rect{}));
    alert->title_ = std::move(title);
    alert->message_ = std::move(message);
    alert->appearance_ = appearance();
    alert->build();
    return alert;
}

void StyledAlertView::build() {
    setBackgroundColor(kDimColor);
    backdrop_ = TapSink::create();
    addSubview(backdrop_);
    panel_ = StyledAlertPanel::create(foundation::weakSelf(this));
    addSubview(panel_);
}

void StyledAlertView::addButton(std::string title, ButtonKind kind, Handler handler) {
    auto area = ButtonArea::create(title);
    std::size_t index = buttons_.size();
    area->addTarget(
        ControlEvent::TouchUpInside,
        foundation::weakCall(this, [index](StyledAlertView& alert, Control&, const TouchEvent&) {
            alert.pressButton(index);
        }));
    panel_->addSubview(area);
    buttons_.push_back({std::move(title), kind, std::move(handler), std::move(area)});
    setNeedsLayout();
}

const std::string& StyledAlertView::buttonTitle(std::size_t index) const {
    static const std::string none;
    return index < buttons_.size() ? buttons_[index].title : none;
}

StyledAlertView::ButtonKind StyledAlertView::buttonKind(std::size_t index) const {
    return index < buttons_.size() ? buttons_[index].kind : ButtonKind::Default;
}

Rect StyledAlertView::buttonFrameInWindow(std::size_t index) const {
    if (index >= buttons_.size()) return {};
    return buttons_[index].area->convertToRoot(buttons_[index].area->bounds());
}

Rect StyledAlertView::panelFrame() const {
    return panel_->frame();
}

void StyledAlertView::show() {
    if (isVisible()) return;
    auto window = Application::shared().keyWindow();
    if (!window) {
        foundation::Log::write("StyledAlertView: no key window to show an alert on; not shown");
        return;
    }
    setFrame(window->bounds());
    layoutSubviews();
    window->addSubview(foundation::sharedSelf(this));
    shown_ = true;
    dismissing_ = false;
    shownAt_ = now();
    auto& alerts = shownAlerts();
    std::erase_if(alerts, [this](const std::weak_ptr<StyledAlertView>& weak) {
        auto alert = weak.lock();
        return !alert || alert.get() == this;
    });
    alerts.push_back(foundation::weakSelf(this));
    // The dimmed window fades in; during the bounce the panel scales with
    // the clock, and the fade keeps the screen redrawing until it ends.
    setAlpha(0);
    double duration = transitionStyle == Transition::Bounce ? kTransitionDuration : 0.3;
    Animator::animate(duration, [this] { setAlpha(1); });
}

bool StyledAlertView::isVisible() const {
    return shown_ && superview() != nullptr;
}

std::vector<std::shared_ptr<StyledAlertView>> StyledAlertView::visibleAlerts() {
    std::vector<std::shared_ptr<StyledAlertView>> visible;
    std::erase_if(shownAlerts(), [&visible](const std::weak_ptr<StyledAlertView>& weak) {
        auto alert = weak.lock();
        if (!alert || !alert->isVisible()) return true;
        visible.push_back(std::move(alert));
        return false;
    });
    return visible;
}

void StyledAlertView::pressButton(std::size_t index) {
    if (index >= buttons_.size()) {
        foundation::Log::writef("StyledAlertView: no button %zu among %zu; the alert stays", index,
                                buttons_.size());
        return;
    }
    // A second press while the alert fades out does nothing.
    if (!isVisible() || dismissing_) return;
    // The window may hold the last reference, and the handler may drop it.
    auto self = foundation::sharedSelf(this);
    Handler handler = buttons_[index].handler;
    if (handler) handler(*this);
    dismiss();
}

void StyledAlertView::dismiss() {
    if (!isVisible() || dismissing_) return;
    dismissing_ = true;
    setUserInteractionEnabled(false);
    Animator::animate(
        kDismissDuration, [this] { setAlpha(0); },
        foundation::weakCall(this, [](StyledAlertView& alert, bool) {
            alert.shown_ = false;
            alert.removeFromSuperview();
        }));
}

double StyledAlertView::bounceScale(double t) {
    double u = t / kTransitionDuration;
    if (u <= 0) return 0.01;
    if (u < 0.4) return 0.01 + (1.2 - 0.01) * (u / 0.4);
    if (u < 0.6) return 1.2 + (0.9 - 1.2) * ((u - 0.4) / 0.2);
    if (u < 1) {
        double p = (u - 0.6) / 0.4;
        double eased = 1 - (1 - p) * (1 - p);
        return 0.9 + 0.1 * eased;
    }
    return 1;
}

double StyledAlertView::presentationScale() const {
    if (!shown_ || transitionStyle != Transition::Bounce) return 1;
    double t = now() - shownAt_;
    // A clock that went back (tests switch clocks) ends the transition.
    if (t < 0) return 1;
    return bounceScale(t);
}

void StyledAlertView::layoutSubviews() {
    Rect area = bounds();
    backdrop_->setFrame(area);
    double maxHeight = std::max(0.0, area.height() - 2 * kScreenMargin);
    static_cast<StyledAlertPanel&>(*panel_).maxHeight_ = maxHeight;
    PanelLayout layout = measurePanel(*this, maxHeight);
    double x = std::round(area.minX() + (area.width() - kPanelWidth) / 2);
    double y = std::round(area.minY() + (area.height() - layout.height) / 2);
    panel_->setFrame(Rect::make(x, y, kPanelWidth, layout.height));
    if (buttons_.empty()) return;
    double count = static_cast<double>(buttons_.size());
    double width = (kPanelWidth - 2 * kButtonInset - kButtonSpacing * (count - 1)) / count;
    double top = layout.height - kButtonInset - kButtonHeight;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i].area->setFrame(
            Rect::make(kButtonInset + static_cast<double>(i) * (width + kButtonSpacing), top, width,
                       kButtonHeight));
}

void StyledAlertView::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["title"] = title_;
    into["message"] = message_;
    auto buttons = nlohmann::ordered_json::array();
    for (const auto& button : buttons_)
        buttons.push_back({{"title", button.title},
                           {"kind", button.kind == ButtonKind::Default ? "default" : "cancel"}});
    into["buttons"] = std::move(buttons);
    into["transition"] = transitionStyle == Transition::Bounce ? "bounce" : "fade";
}

}  // namespace ui
