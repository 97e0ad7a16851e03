#pragma once
// A view: a plain object with a frame in points, a tag, subviews, alpha,
// colours and a transform. The renderer draws the same tree with cairo.
#include <cairo.h>

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

using graphics::AffineTransform;
using graphics::Color;
using graphics::EdgeInsets;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

class ViewController;

struct Touch {
    Point locationInWindow;
};
using TouchSet = std::vector<Touch>;
struct TouchEvent {
    TouchSet allTouches;
};

class View : public std::enable_shared_from_this<View> {
public:
    static std::shared_ptr<View> create(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual const char* className() const { return "View"; }

    Rect frame() const { return frame_; }
    virtual void setFrame(Rect frame);
    // Origin is the bounds origin (a scroll view's content offset).
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    Point center() const;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);  // animatable
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    std::optional<Color> backgroundColor() const { return background_; }
    void setBackgroundColor(std::optional<Color> color);
    AffineTransform transform() const { return transform_; }
    void setTransform(AffineTransform transform);
    bool isUserInteractionEnabled() const { return interaction_; }
    void setUserInteractionEnabled(bool enabled) { interaction_ = enabled; }
    bool clipsToBounds() const { return clips_; }
    void setClipsToBounds(bool clips) { clips_ = clips; }
    // The layer's rounded corners and border: the renderer clips to the
    // rounded outline when clipsToBounds is on, and strokes the border
    // inside the bounds over the content.
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color color);
    // Kept for code written against constraint layout; nothing here lays
    // views out by constraints, so the flag only records what was asked.
    bool translatesAutoresizingMaskIntoConstraints() const { return autoresizingConstraints_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool value) {
        autoresizingConstraints_ = value;
    }

    // Tap recognizers on this view (see TapGestureRecognizer.h).
    void addGestureRecognizer(const std::shared_ptr<TapGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<TapGestureRecognizer>>& gestureRecognizers() const {
        return recognizers_;
    }
    // Pan recognizers on this view (see PanGestureRecognizer.h).
    void addGestureRecognizer(const std::shared_ptr<PanGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<PanGestureRecognizer>>& panGestureRecognizers() const {
        return panRecognizers_;
    }

    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    bool isDescendantOf(const View* ancestor) const;
    // This view when its tag matches, else the first match depth-first.
    std::shared_ptr<View> viewWithTag(int tag);
    // The root of this view's tree (a window when the view is on screen).
    std::shared_ptr<View> rootView();

    // Coordinates: a point or rectangle in this view's coordinates to the
    // root view's coordinates and back (transforms are ignored here; they
    // only affect drawing).
    Point convertToRoot(Point point) const;
    Rect convertToRoot(Rect rect) const;
    Point convertFromRoot(Point point) const;

    // Deepest visible, interactive view containing the point (in this view's
    // coordinates), self included; nothing when outside.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;

    // The controller whose root view this is (responder chain).
    std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }
    void setViewController(const std::weak_ptr<ViewController>& controller) {
        controller_ = controller;
    }

    // Ends editing in this tree: any first responder below resigns.
    bool endEditing(bool force);

    // Drawing: fill the background, then the view's own content. Bounds are
    // in the view's own coordinates.
    virtual void draw(cairo_t* cr, Rect bounds) const;
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();

    // Presentation alpha and frame at the run loop's current time, with the
    // view's animations applied (the model values are already final).
    double presentationAlpha() const;
    Rect presentationFrame() const;
    // The bounds as they show now (a scroll view's content offset moving
    // in an animation block).
    Rect presentationBounds() const;

    // What the view holds, for a person or a script reading the screen:
    // class, frame in window points, tag, hidden, alpha and user
    // interaction. Each subclass adds what it shows after calling its base;
    // only values the view already holds, nothing worked out for the
    // description. The subviews are not written here: treeDescription()
    // adds them, so that a subclass's own fields come before them.
    virtual void writeDescription(nlohmann::ordered_json& into) const;
    // writeDescription(), then "subviews": each subview's tree description
    // in drawing order (the last one in front).
    nlohmann::ordered_json treeDescription() const;

protected:
    View() = default;
    explicit View(Rect frame) : frame_(frame) {}
    // Animated inside an animation block, as frames are.
    void setBoundsOrigin(Point origin);
    virtual void didAddSubview(View&) {}
    virtual void willMoveToSuperview(View*) {}

private:
    Rect frame_;
    Point boundsOrigin_;
    int tag_ = 0;
    double alpha_ = 1;
    bool hidden_ = false;
    bool interaction_ = true;
    bool clips_ = false;
    bool needsLayout_ = false;
    bool autoresizingConstraints_ = true;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    std::optional<Color> background_;
    AffineTransform transform_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<TapGestureRecognizer>> recognizers_;
    std::vector<std::shared_ptr<PanGestureRecognizer>> panRecognizers_;
    std::weak_ptr<View> superview_;
    std::weak_ptr<ViewController> controller_;
};

// Marks the screen for redrawing (the desktop runner listens).
void setNeedsDisplay();
std::uint64_t displayGeneration();

}  // namespace ui
