#include "platform/services/VendorSheet.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace services {

namespace {

constexpr double kHeaderHeight = 52;
constexpr double kInset = 20;
constexpr double kLineHeight = 26;
constexpr ui::Color kDim = ui::Color::rgb(0, 0, 0, 0.45);
constexpr ui::Color kText = ui::Color::rgb255(51, 51, 51);
constexpr ui::Color kRefuseText = ui::Color::rgb255(102, 102, 102);
constexpr ui::Color kRefuseBackground = ui::Color::rgb255(242, 242, 242);

// Takes every tap that reaches it: the screen belongs to the vendor's app
// until one of its buttons is tapped.
class TapSink : public ui::Control {
public:
    static std::shared_ptr<TapSink> create(ui::Rect frame) {
        return std::shared_ptr<TapSink>(new TapSink(frame));
    }
    const char* className() const override { return "VendorSheetCover"; }

protected:
    using ui::Control::Control;
};

}  // namespace

std::shared_ptr<VendorSheet> VendorSheet::show(Content content,
                                               std::function<void(bool confirmed)> done) {
    auto window = ui::Application::shared().keyWindow();
    if (!window) {
        foundation::Log::write(content.className + ": no key window to show on");
        return nullptr;
    }
    auto sheet = std::shared_ptr<VendorSheet>(new VendorSheet(window->bounds()));
    sheet->content_ = std::move(content);
    sheet->done_ = std::move(done);
    sheet->build();
    window->addSubview(sheet);
    return sheet;
}

void VendorSheet::build() {
    const auto area = bounds();
    setBackgroundColor(kDim);
    addSubview(TapSink::create(area));

    const double top = area.height() - kSheetHeight;
    auto sheet = TapSink::create(ui::Rect::make(0, top, area.width(), kSheetHeight));
    sheet->setBackgroundColor(ui::Color::white());
    addSubview(sheet);

    auto header = ui::Label::create(ui::Rect::make(0, 0, area.width(), kHeaderHeight));
    header->setBackgroundColor(content_.accent);
    header->setText(content_.title);
    header->setFont(graphics::Font::boldSystemFont(18));
    header->setTextColor(ui::Color::white());
    header->setTextAlignment(ui::TextAlignment::Center);
    header->setUserInteractionEnabled(false);
    sheet->addSubview(header);

    double y = kHeaderHeight + 16;
    for (const auto& line : content_.lines) {
        auto label =
            ui::Label::create(ui::Rect::make(kInset, y, area.width() - 2 * kInset, kLineHeight));
        label->setText(line);
        label->setFont(graphics::Font::systemFont(15));
        label->setTextColor(kText);
        label->setUserInteractionEnabled(false);
        sheet->addSubview(label);
        y += kLineHeight;
    }

    auto makeButton = [&](const std::string& title, double buttonTop, bool confirming) {
        auto button = ui::Button::create(
            ui::ButtonType::Custom,
            ui::Rect::make(kInset, buttonTop, area.width() - 2 * kInset, kButtonHeight));
        button->setTitle(title, ui::ControlState::Normal);
        button->setTitleFont(graphics::Font::boldSystemFont(17));
        button->setTitleColor(confirming ? ui::Color::white() : kRefuseText,
                              ui::ControlState::Normal);
        button->setBackgroundColor(confirming ? content_.accent : kRefuseBackground);
        button->addTarget(ui::ControlEvent::TouchUpInside,
                          foundation::weakCall(this, [confirming](VendorSheet& self, ui::Control&,
                                                                  const ui::TouchEvent&) {
                              self.answer(confirming);
                          }));
        sheet->addSubview(button);
        return button;
    };
    confirm_ = makeButton(content_.confirmTitle, kSheetHeight - 2 * kButtonHeight - 28, true);
    refuse_ = makeButton(content_.refuseTitle, kSheetHeight - kButtonHeight - 16, false);
}

void VendorSheet::answer(bool confirmed) {
    if (!done_) return;
    // Once: the report is taken before the call, which may show another sheet.
    auto done = std::move(done_);
    done_ = nullptr;
    auto keep = foundation::sharedSelf(this);
    removeFromSuperview();
    done(confirmed);
}

}  // namespace services
