#pragma once
// The progress HUD: a rounded panel with an activity indicator or a custom
// view, and a label, over a view.
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

enum class HUDMode { Indeterminate, CustomView, Text };

class ProgressHUD : public View {
public:
    static constexpr double kAnimationDuration = 0.3;
    // Where the HUD's pictures live among the resources ("<folder>/success.png").
    static constexpr const char* kResourceFolder = "ProgressHUD";

    // A new HUD added to the view, filling it; shown with a fade when animated.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& view,
                                                       bool animated);
    // Hides the newest HUD among the view's direct subviews (the application's
    // last window when the view is null), removing it once hidden. False when
    // there was none.
    static bool hideHUDForView(std::shared_ptr<View> view, bool animated);

    const char* className() const override { return "ProgressHUD"; }
    const std::string& labelText() const { return label_; }
    void setLabelText(const std::string& text);
    std::shared_ptr<View> customView() const { return custom_; }
    void setCustomView(std::shared_ptr<View> view);
    HUDMode mode() const { return mode_; }
    void setMode(HUDMode mode);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }
    bool dimBackground() const { return dim_; }
    void setDimBackground(bool dim);

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelay);
    bool isShowing() const { return showing_; }

    // Adds the text, the mode, whether it shows, and the icon: the resource
    // name of a custom view's picture (null when the custom view, if any, is
    // no picture).
    void writeDescription(nlohmann::ordered_json& into) const override;
    void draw(cairo_t* cr, Rect bounds) const override;
    void layoutSubviews() override;

protected:
    using View::View;

private:
    void done(std::uint64_t hide);
    std::string label_;
    std::shared_ptr<View> custom_;
    HUDMode mode_ = HUDMode::Indeterminate;
    bool removeOnHide_ = false;
    bool dim_ = false;
    bool showing_ = false;
    std::uint64_t hideTimer_ = 0;
    // Counts shows and hides, so that the end of a fade-out only removes the
    // HUD when nothing showed or hid it again meanwhile.
    std::uint64_t transitions_ = 0;
};

}  // namespace ui
