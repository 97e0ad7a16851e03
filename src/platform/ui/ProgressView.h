#pragma once
#include "platform/ui/View.h"

namespace ui {

enum class ProgressViewStyle { Default = 0, Bar = 1 };

// A progress bar drawn as a line of a fixed height (both styles), across
// the middle of its frame, whatever height the frame has.
class ProgressView : public View {
public:
    static constexpr double kLineHeight = 2;
    // Where the track and the progress lie in the given bounds.
    static Rect lineRect(Rect bounds);
    static std::shared_ptr<ProgressView> create(
        Rect frame = {}, ProgressViewStyle style = ProgressViewStyle::Default);
    const char* className() const override { return "ProgressView"; }
    float progress() const { return progress_; }
    void setProgress(float progress, bool animated = false);  // clamped to 0..1
    Color progressTintColor() const { return tint_; }
    void setProgressTintColor(Color color);
    Color trackTintColor() const { return track_; }
    void setTrackTintColor(Color color);
    ProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(ProgressViewStyle style) { style_ = style; }
    // Adds the progress.
    void writeDescription(nlohmann::ordered_json& into) const override;
    void draw(cairo_t* cr, Rect bounds) const override;

protected:
    using View::View;

private:
    float progress_ = 0;
    Color tint_ = Color::rgb255(0, 122, 255);
    Color track_ = Color::rgb255(182, 182, 182);
    ProgressViewStyle style_ = ProgressViewStyle::Default;
};

}  // namespace ui
