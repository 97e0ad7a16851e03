#pragma once
// The vendor stand-ins' own screens (WeChat's authorisation, the payment
// service's checkout): a dimmed cover over the key window that takes every
// tap, and a sheet at the bottom with a coloured header, a few lines of text,
// a confirming button and a refusing one. A tap on either button removes the
// cover and reports which it was, once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace services {

class VendorSheet : public ui::View {
public:
    struct Content {
        std::string className;  // how the view describes itself
        std::string title;
        std::vector<std::string> lines;
        std::string confirmTitle;
        std::string refuseTitle;
        graphics::Color accent;
    };
    static constexpr double kSheetHeight = 320;
    static constexpr double kButtonHeight = 44;

    // Shown over the key window; nothing (with a log line) without one.
    static std::shared_ptr<VendorSheet> show(Content content,
                                             std::function<void(bool confirmed)> done);
    const char* className() const override { return content_.className.c_str(); }

    std::shared_ptr<ui::View> confirmButton() const { return confirm_; }
    std::shared_ptr<ui::View> refuseButton() const { return refuse_; }
    // As a tap on the confirming or the refusing button does.
    void answer(bool confirmed);

protected:
    explicit VendorSheet(ui::Rect frame) : ui::View(frame) {}

private:
    void build();
    Content content_;
    std::function<void(bool)> done_;
    std::shared_ptr<ui::View> confirm_, refuse_;
};

}  // namespace services
