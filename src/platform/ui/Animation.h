#pragma once
// View animations on the run loop's clock. Inside an animation block the
// model values change at once, as on the platform; each change is recorded
// with its duration, delay and start, and the presentation values that the
// renderer draws are interpolated from those records. The completion runs
// on the run loop when the last change of the block has ended.
//
// Presentation: values move linearly from `from` to `to` over
// [begin, begin + duration]. Of a view's records for one property, the newest
// one that has begun decides; a delayed change that has not begun leaves the
// earlier ones running. A change's `from` is what the view will show when it
// begins (so a fade-in recorded while a delayed fade-out waits starts from the
// visible value). A model value set outside any block ends its animations.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// Bounds: the bounds origin (a scroll view's content offset) moves; the
// size in the record is the frame's.
enum class AnimatedProperty { Alpha, Frame, Bounds };

struct AnimationRecord {
    std::weak_ptr<View> view;
    AnimatedProperty property;
    double fromAlpha = 0, toAlpha = 0;
    Rect fromFrame, toFrame;
    double begin = 0;  // run-loop time the change starts (delay included)
    double duration = 0;
    double delay = 0;
    int options = 0;
};

class Animator {
public:
    static Animator& shared();

    // The platform's animateWithDuration:delay:options:animations:completion:.
    static void animate(double duration, double delay, int options,
                        std::function<void()> animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, std::function<void()> animations,
                        std::function<void(bool finished)> completion = {});

    // Called by View setters.
    bool inAnimationBlock() const { return !blocks_.empty(); }
    void recordAlpha(View& view, double from, double to);
    void recordFrame(View& view, Rect from, Rect to);
    void recordBounds(View& view, Rect from, Rect to);

    // Every change recorded so far, oldest first (tests read these).
    const std::vector<AnimationRecord>& records() const { return records_; }
    std::vector<AnimationRecord> recordsFor(const View* view) const;
    void clearRecords() { records_.clear(); }

    // Nothing when no animation of the view's property is in force.
    std::optional<double> presentationAlpha(const View* view) const;
    std::optional<Rect> presentationFrame(const View* view) const;
    std::optional<Rect> presentationBounds(const View* view) const;
    // True while some change has not ended (the runner keeps redrawing).
    bool isAnimating() const;

private:
    struct Block {
        double duration, delay;
        int options;
    };
    // The records that can still decide a view's presentation.
    struct Live {
        std::weak_ptr<View> view;
        std::vector<AnimationRecord> alpha, frame, bounds;
    };
    AnimationRecord& record(View& view, AnimatedProperty property);
    const Live* live(const View* view) const;
    void prune() const;

    std::vector<Block> blocks_;
    std::vector<AnimationRecord> records_;
    mutable std::map<const View*, Live> live_;
    mutable double lastPrune_ = 0;
};

}  // namespace ui
