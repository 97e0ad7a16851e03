#pragma once
// What the advertising stand-ins show in place of an advertisement: a panel
// plainly marked as a test advertisement, naming its kind and the placement
// it was loaded for, so nobody takes it for a real one.
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace services {

class AdTestView : public ui::View {
public:
    // kind: what the client is ("开屏 splash", "横幅 banner", ...);
    // placement: the identifier it was loaded for.
    static std::shared_ptr<AdTestView> create(ui::Rect frame, std::string kind,
                                              std::string placement);
    const char* className() const override { return "AdTestView"; }
    const std::string& kind() const { return kind_; }
    const std::string& placement() const { return placement_; }
    // The colours it is drawn in (tests look for them on screen).
    static constexpr ui::Color kFill = ui::Color::rgb255(38, 70, 83);
    static constexpr ui::Color kMark = ui::Color::rgb255(233, 196, 106);

    // Adds the kind and the placement.
    void writeDescription(nlohmann::ordered_json& into) const override;
    void draw(cairo_t* cr, ui::Rect bounds) const override;

protected:
    AdTestView(ui::Rect frame, std::string kind, std::string placement);

private:
    std::string kind_;
    std::string placement_;
};

}  // namespace services
