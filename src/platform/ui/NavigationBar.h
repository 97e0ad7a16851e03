#pragma once
// The navigation bar that every screen of a navigation stack shares: a
// background picture (stretched), a shadow picture under it, title text
// attributes, translucency, and the items of the top screen laid out as
// subviews (left items from the left edge, right items from the right edge,
// the first one outermost; the title centred).
//
// Translucency decides where the screens go: under a translucent bar they
// take the whole screen, under an opaque one they start below it. Unless
// set, it follows the background picture as the platform's bar does: a
// picture whose every pixel is opaque makes the bar opaque; no picture, or
// one with any see-through pixel, leaves it translucent.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace ui {

struct TitleTextAttributes {
    graphics::Font font = graphics::Font::boldSystemFont(17);
    Color foregroundColor = Color::black();
    bool operator==(const TitleTextAttributes&) const = default;
};

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kEdgeMargin = 16;
    static constexpr double kItemSpacing = 8;

    static std::shared_ptr<NavigationBar> create(Rect frame);
    const char* className() const override { return "NavigationBar"; }

    std::shared_ptr<graphics::Image> backgroundImage() const { return background_; }
    void setBackgroundImage(std::shared_ptr<graphics::Image> image);  // default bar metrics
    std::shared_ptr<graphics::Image> shadowImage() const { return shadow_; }
    void setShadowImage(std::shared_ptr<graphics::Image> image);
    TitleTextAttributes titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(TitleTextAttributes attributes);
    bool isTranslucent() const;
    void setTranslucent(bool translucent);
    // Called when isTranslucent() changes (the navigation controller lays
    // its screen out again).
    void setTranslucencyHandler(std::function<void()> handler) {
        translucencyChanged_ = std::move(handler);
    }
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> color);

    // Shows an item: the top screen's, with a standard back button when
    // showBack is true (a screen below and the item does not hide it).
    void showItem(NavigationItem* item, bool showBack, std::function<void()> backAction);
    // The standard back button, when showing (tests and input).
    std::shared_ptr<Button> backButton() const { return backButton_; }
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    void layoutSubviews() override;
    void draw(cairo_t* cr, Rect bounds) const override;

protected:
    using View::View;

private:
    // The view that stands for an item in the bar: a holder around its
    // custom view (or around a title button made for it), so that placing it
    // leaves the custom view's own frame alone.
    std::shared_ptr<View> viewForItem(const BarButtonItem& item) const;
    void place(const std::shared_ptr<View>& view, double x);
    void placeTitle(double leftLimit, double rightLimit);
    // Tells the handler when the translucency is no longer `before`.
    void translucencyChangedFrom(bool before);

    std::shared_ptr<graphics::Image> background_, shadow_;
    TitleTextAttributes titleAttributes_;
    std::optional<bool> translucent_;  // nothing: follows the picture
    bool opaqueBackground_ = false;
    std::function<void()> translucencyChanged_;
    std::optional<Color> barTint_;
    NavigationItem* item_ = nullptr;
    bool showBack_ = false;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<Label> titleLabel_;
    // The subviews the last layout placed (item holders, back button,
    // title), so the next layout can take them away again.
    std::vector<std::shared_ptr<View>> placed_;
};

}  // namespace ui
