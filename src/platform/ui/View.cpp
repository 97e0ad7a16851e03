#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/Animation.h"
#include "platform/ui/DescriptionValues.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/RoundedRect.h"

namespace ui {

namespace {

std::atomic<std::uint64_t> gDisplayGeneration{0};

}  // namespace

void setNeedsDisplay() {
    gDisplayGeneration.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t displayGeneration() {
    // A running animation changes what shows without any setter being called;
    // counting it as a change keeps the runner redrawing until it ends.
    if (Animator::shared().isAnimating()) setNeedsDisplay();
    return gDisplayGeneration.load(std::memory_order_relaxed);
}

std::shared_ptr<View> View::create(Rect frame) {
    return std::shared_ptr<View>(new View(frame));
}

View::~View() = default;

void View::setFrame(Rect frame) {
    foundation::assertMainThread("View::setFrame");
    Rect old = frame_;
    frame_ = frame;
    if (Animator::shared().inAnimationBlock()) Animator::shared().recordFrame(*this, old, frame);
    if (old.size != frame.size) needsLayout_ = true;
    setNeedsDisplay();
}

void View::setBoundsOrigin(Point origin) {
    Point old = boundsOrigin_;
    boundsOrigin_ = origin;
    if (Animator::shared().inAnimationBlock())
        Animator::shared().recordBounds(*this, {old, frame_.size}, {origin, frame_.size});
    setNeedsDisplay();
}

void View::setCornerRadius(double radius) {
    cornerRadius_ = std::isfinite(radius) && radius > 0 ? radius : 0;
    setNeedsDisplay();
}

void View::setBorderWidth(double width) {
    borderWidth_ = std::isfinite(width) && width > 0 ? width : 0;
    setNeedsDisplay();
}

void View::setBorderColor(Color color) {
    borderColor_ = color;
    setNeedsDisplay();
}

Point View::center() const {
    return {frame_.origin.x + frame_.size.width / 2, frame_.origin.y + frame_.size.height / 2};
}

void View::setAlpha(double alpha) {
    foundation::assertMainThread("View::setAlpha");
    double old = alpha_;
    alpha_ = alpha;
    if (Animator::shared().inAnimationBlock()) Animator::shared().recordAlpha(*this, old, alpha);
    setNeedsDisplay();
}

void View::setHidden(bool hidden) {
    foundation::assertMainThread("View::setHidden");
    hidden_ = hidden;
    setNeedsDisplay();
}

void View::setBackgroundColor(std::optional<Color> color) {
    foundation::assertMainThread("View::setBackgroundColor");
    background_ = color;
    setNeedsDisplay();
}

void View::setTransform(AffineTransform transform) {
    foundation::assertMainThread("View::setTransform");
    transform_ = transform;
    setNeedsDisplay();
}

void View::addSubview(const std::shared_ptr<View>& view) {
    foundation::assertMainThread("View::addSubview");
    // Past the end: insertSubview clamps the index, after the view has left
    // its old place (which may be in this very view).
    insertSubview(view, std::numeric_limits<std::size_t>::max());
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    foundation::assertMainThread("View::insertSubview");
    if (!view) {
        foundation::Log::write("View: ignoring a null subview");
        return;
    }
    if (isDescendantOf(view.get())) {
        foundation::Log::writef("View: ignoring %s as a subview of its own descendant %s",
                                view->className(), className());
        return;
    }
    // Hold the view: leaving its old superview may drop its last owner.
    std::shared_ptr<View> keep = view;
    if (keep->superview().get() != this) keep->willMoveToSuperview(this);
    if (auto old = keep->superview()) {
        auto& siblings = old->subviews_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superview_ = weak_from_this();
    didAddSubview(*keep);
    setNeedsDisplay();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    foundation::assertMainThread("View::bringSubviewToFront");
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    std::rotate(it, it + 1, subviews_.end());
    setNeedsDisplay();
}

void View::removeFromSuperview() {
    foundation::assertMainThread("View::removeFromSuperview");
    auto parent = superview();
    if (!parent) return;
    // The superview may hold the last reference to this view.
    auto self = weak_from_this().lock();
    willMoveToSuperview(nullptr);
    auto& siblings = parent->subviews_;
    siblings.erase(
        std::remove_if(siblings.begin(), siblings.end(),
                       [this](const std::shared_ptr<View>& v) { return v.get() == this; }),
        siblings.end());
    superview_.reset();
    setNeedsDisplay();
}

bool View::isDescendantOf(const View* ancestor) const {
    if (!ancestor) return false;
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v == ancestor) return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) return shared_from_this();
    for (auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

std::shared_ptr<View> View::rootView() {
    std::shared_ptr<View> root = shared_from_this();
    while (auto parent = root->superview()) root = parent;
    return root;
}

Point View::convertToRoot(Point point) const {
    const View* v = this;
    std::shared_ptr<View> parent;
    while ((parent = v->superview())) {
        point.x += v->frame_.origin.x - v->boundsOrigin_.x;
        point.y += v->frame_.origin.y - v->boundsOrigin_.y;
        v = parent.get();
    }
    return point;
}

Rect View::convertToRoot(Rect rect) const {
    return {convertToRoot(rect.origin), rect.size};
}

Point View::convertFromRoot(Point point) const {
    Point origin = convertToRoot(Point{0, 0});
    return {point.x - origin.x, point.y - origin.y};
}

bool View::pointInside(Point point) const {
    return bounds().contains(point);
}

std::shared_ptr<View> View::hitTest(Point point) {
    if (hidden_ || alpha_ < 0.01 || !interaction_ || !pointInside(point)) return nullptr;
    // Later subviews lie in front.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const View& sub = **it;
        Point local{point.x - sub.frame_.origin.x + sub.boundsOrigin_.x,
                    point.y - sub.frame_.origin.y + sub.boundsOrigin_.y};
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    return shared_from_this();
}

bool View::endEditing(bool /*force*/) {
    // The view in this tree that has the keyboard gives it up.
    Keyboard::shared().detachWithin(*this);
    return true;
}

void View::draw(cairo_t* cr, Rect bounds) const {
    if (!background_) return;
    cairo_set_source_rgba(cr, background_->red, background_->green, background_->blue,
                          background_->alpha);
    // Rounded corners round the background even where nothing is clipped.
    if (cornerRadius_ > 0)
        addRoundedRect(cr, bounds, cornerRadius_);
    else
        cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairo_fill(cr);
}

void View::setNeedsLayout() {
    foundation::assertMainThread("View::setNeedsLayout");
    needsLayout_ = true;
    setNeedsDisplay();
}

void View::layoutIfNeeded() {
    foundation::assertMainThread("View::layoutIfNeeded");
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // Copy: a layout pass may add or remove subviews.
    auto subviews = subviews_;
    for (auto& sub : subviews) sub->layoutIfNeeded();
}

double View::presentationAlpha() const {
    return Animator::shared().presentationAlpha(this).value_or(alpha_);
}

Rect View::presentationFrame() const {
    return Animator::shared().presentationFrame(this).value_or(frame_);
}

Rect View::presentationBounds() const {
    return Animator::shared().presentationBounds(this).value_or(bounds());
}

void View::writeDescription(nlohmann::ordered_json& into) const {
    into["class"] = className();
    // The top-left corner of the bounds, which a scrolled view has away
    // from (0, 0), is where the view's frame lies in the window.
    into["frame"] = description::rect({convertToRoot(boundsOrigin_), frame_.size});
    into["tag"] = tag_;
    into["hidden"] = hidden_;
    into["alpha"] = alpha_;
    into["userInteractionEnabled"] = interaction_;
}

nlohmann::ordered_json View::treeDescription() const {
    auto into = nlohmann::ordered_json::object();
    writeDescription(into);
    auto subviews = nlohmann::ordered_json::array();
    for (const auto& sub : subviews_) subviews.push_back(sub->treeDescription());
    into["subviews"] = std::move(subviews);
    return into;
}

void View::addGestureRecognizer(const std::shared_ptr<TapGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    recognizer->view_ = weak_from_this();
    recognizers_.push_back(recognizer);
}

void View::addGestureRecognizer(const std::shared_ptr<PanGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    recognizer->view_ = weak_from_this();
    panRecognizers_.push_back(recognizer);
}

}  // namespace ui
