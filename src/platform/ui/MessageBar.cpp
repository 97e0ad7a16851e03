#include "platform/ui/MessageBar.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kPadding = 10;
constexpr double kIconSize = 36;
constexpr double kTextGap = 2;
const graphics::Font kTitleFont = graphics::Font::boldSystemFont(16);
const graphics::Font kDescriptionFont = graphics::Font::systemFont(14);

Color colourOf(MessageBarMessageType type) {
    switch (type) {
        case MessageBarMessageType::Error:
            return Color::rgb255(211, 47, 47, 1);
        case MessageBarMessageType::Success:
            return Color::rgb255(46, 160, 67, 1);
        case MessageBarMessageType::Info:
            break;
    }
    return Color::rgb255(33, 121, 214, 1);
}

const char* nameOf(MessageBarMessageType type) {
    switch (type) {
        case MessageBarMessageType::Error:
            return "error";
        case MessageBarMessageType::Success:
            return "success";
        case MessageBarMessageType::Info:
            break;
    }
    return "info";
}

// The bar itself: its colour, the type's picture (a white ring with a mark:
// "!" for an error, a tick for success, "i" for information) and the texts
// as labels. A tap on it hides it.
class MessageBarView : public Control {
public:
    static std::shared_ptr<MessageBarView> create(const MessageBar::Message& message,
                                                  double width) {
        std::shared_ptr<MessageBarView> view(new MessageBarView(Rect{}));
        view->type_ = message.type;
        view->setBackgroundColor(colourOf(message.type));
        double top = Screen::main().statusBarHeight() + kPadding;
        double textX = kPadding * 2 + kIconSize;
        double textWidth = std::max(0.0, width - textX - kPadding);
        auto title = Label::create();
        title->setText(message.title);
        title->setFont(kTitleFont);
        title->setTextColor(Color::white());
        title->setNumberOfLines(0);
        Size titleSize = measureText(message.title, kTitleFont, textWidth, 0);
        title->setFrame(Rect::make(textX, top, textWidth, std::ceil(titleSize.height)));
        title->setUserInteractionEnabled(false);
        view->addSubview(title);
        double bottom = title->frame().maxY();
        if (message.description) {
            auto description = Label::create();
            description->setText(*message.description);
            description->setFont(kDescriptionFont);
            description->setTextColor(Color::white());
            description->setNumberOfLines(0);
            Size size = measureText(*message.description, kDescriptionFont, textWidth, 0);
            description->setFrame(
                Rect::make(textX, bottom + kTextGap, textWidth, std::ceil(size.height)));
            description->setUserInteractionEnabled(false);
            view->addSubview(description);
            bottom = description->frame().maxY();
        }
        // Texts shorter than the picture stand centred beside it.
        double shortBy = top + kIconSize - bottom;
        if (shortBy > 0)
            for (const auto& label : view->subviews()) {
                Rect frame = label->frame();
                frame.origin.y += shortBy / 2;
                label->setFrame(frame);
            }
        double height = std::max(bottom, top + kIconSize) + kPadding;
        view->setFrame(Rect::make(0, -height, width, height));
        return view;
    }
    const char* className() const override { return "MessageBarView"; }

    void writeDescription(nlohmann::ordered_json& into) const override {
        Control::writeDescription(into);
        into["messageType"] = nameOf(type_);
    }

    void draw(cairo_t* cr, Rect bounds) const override {
        Control::draw(cr, bounds);
        double top = Screen::main().statusBarHeight() + kPadding;
        double cx = bounds.minX() + kPadding + kIconSize / 2;
        double cy = bounds.minY() + top + kIconSize / 2;
        double r = kIconSize / 2 - 2;
        cairo_save(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
        switch (type_) {
            case MessageBarMessageType::Error:
                cairo_move_to(cr, cx, cy - r * 0.5);
                cairo_line_to(cr, cx, cy + r * 0.15);
                cairo_stroke(cr);
                cairo_arc(cr, cx, cy + r * 0.5, 1.8, 0, 2 * std::numbers::pi);
                cairo_fill(cr);
                break;
            case MessageBarMessageType::Success:
                cairo_move_to(cr, cx - r * 0.45, cy);
                cairo_line_to(cr, cx - r * 0.1, cy + r * 0.35);
                cairo_line_to(cr, cx + r * 0.45, cy - r * 0.35);
                cairo_stroke(cr);
                break;
            case MessageBarMessageType::Info:
                cairo_arc(cr, cx, cy - r * 0.5, 1.8, 0, 2 * std::numbers::pi);
                cairo_fill(cr);
                cairo_move_to(cr, cx, cy - r * 0.15);
                cairo_line_to(cr, cx, cy + r * 0.5);
                cairo_stroke(cr);
                break;
        }
        cairo_restore(cr);
    }

protected:
    using Control::Control;

private:
    MessageBarMessageType type_ = MessageBarMessageType::Info;
};

}  // namespace

MessageBar& MessageBar::sharedMessageBar() {
    static MessageBar bar;
    return bar;
}

void MessageBar::showMessageWithTitle(const std::string& title,
                                      const std::optional<std::string>& description,
                                      MessageBarMessageType type) {
    foundation::Log::write(std::string("message bar (") + nameOf(type) + "): " + title +
                           (description ? " / " + *description : ""));
    waiting_.push_back({title, description, type});
    if (!showing_) showNext();
}

std::optional<MessageBar::Message> MessageBar::visibleMessage() const {
    return showing_;
}

void MessageBar::showNext() {
    if (showing_ || waiting_.empty()) return;
    auto window = Application::shared().keyWindow();
    if (!window) {
        foundation::Log::write("message bar: there is no key window; the messages are dropped");
        waiting_.clear();
        return;
    }
    showing_ = waiting_.front();
    waiting_.pop_front();
    auto generation = ++generation_;
    auto view = MessageBarView::create(*showing_, window->bounds().width());
    view->addTarget(ControlEvent::TouchUpInside, [generation](Control&, const TouchEvent&) {
        auto& bar = MessageBar::sharedMessageBar();
        if (bar.generation_ == generation) bar.hideMessage(true);
    });
    view_ = view;
    window->addSubview(view);
    Rect shown = view->frame();
    shown.origin.y = 0;
    Animator::animate(kSlideSeconds, [view, shown] { view->setFrame(shown); });
    hideTimer_ =
        foundation::RunLoop::main().schedule(kSlideSeconds + kDisplaySeconds, [generation] {
            auto& bar = MessageBar::sharedMessageBar();
            if (bar.generation_ == generation) {
                bar.hideTimer_ = 0;
                bar.hideMessage(true);
            }
        });
}

void MessageBar::hideMessage(bool animated) {
    if (!showing_) return;
    if (hideTimer_) foundation::RunLoop::main().cancel(hideTimer_);
    hideTimer_ = 0;
    auto view = std::move(view_);
    view_.reset();
    showing_.reset();
    auto generation = ++generation_;
    if (!animated || !view) {
        if (view) view->removeFromSuperview();
        showNext();
        return;
    }
    Rect away = view->frame();
    away.origin.y = -away.height();
    Animator::animate(
        kSlideSeconds, [view, away] { view->setFrame(away); },
        [view, generation](bool) {
            view->removeFromSuperview();
            auto& bar = MessageBar::sharedMessageBar();
            if (bar.generation_ == generation) bar.showNext();
        });
}

void MessageBar::reset() {
    if (hideTimer_) foundation::RunLoop::main().cancel(hideTimer_);
    hideTimer_ = 0;
    if (view_) view_->removeFromSuperview();
    view_.reset();
    showing_.reset();
    waiting_.clear();
    ++generation_;
}

}  // namespace ui
