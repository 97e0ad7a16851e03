#pragma once
// The spinning activity indicator: twelve spokes, the brightest one going
// round once a second on the run loop's clock while it animates. Hidden
// while stopped (the platform's default), 20 by 20 points in the small
// styles. An animating indicator asks for the next frame each time it is
// drawn, so that a window keeps redrawing it.
#include <memory>

#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    static std::shared_ptr<ActivityIndicatorView> create(
        ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White, Rect frame = {});
    const char* className() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorViewStyle style() const { return style_; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    // The spokes' colour: white, or grey for the grey style.
    Color color() const;

    // Adds whether it animates.
    void writeDescription(nlohmann::ordered_json& into) const override;
    void draw(cairo_t* cr, Rect bounds) const override;

protected:
    using View::View;

private:
    ActivityIndicatorViewStyle style_ = ActivityIndicatorViewStyle::White;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    double startedAt_ = 0;
};

}  // namespace ui
