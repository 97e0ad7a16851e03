#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"

namespace ui {

namespace {

double now() {
    return foundation::RunLoop::main().now();
}

// A duration or delay as the clock can use it: negative and NaN mean none.
double sanitized(double seconds, const char* what) {
    if (std::isnan(seconds) || seconds < 0) {
        foundation::Log::writef("Animator: %s %f is not a time; using 0", what, seconds);
        return 0;
    }
    return seconds;
}

double progressAt(const AnimationRecord& r, double t) {
    if (r.duration <= 0 || t >= r.begin + r.duration) return 1;
    if (t <= r.begin) return 0;
    return (t - r.begin) / r.duration;
}

bool ended(const AnimationRecord& r, double t) {
    return t >= r.begin + r.duration;
}

double interpolate(double from, double to, double p) {
    return from + (to - from) * p;
}

Rect interpolate(Rect from, Rect to, double p) {
    return {
        {interpolate(from.origin.x, to.origin.x, p), interpolate(from.origin.y, to.origin.y, p)},
        {interpolate(from.size.width, to.size.width, p),
         interpolate(from.size.height, to.size.height, p)}};
}

// The newest record that has begun decides; before any has begun the view
// shows where the oldest one starts from.
template <class T>
T valueAt(const std::vector<AnimationRecord>& list, double t, T AnimationRecord::*from,
          T AnimationRecord::*to) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->begin <= t) return interpolate((*it).*from, (*it).*to, progressAt(*it, t));
    return list.front().*from;
}

// Drops records that can no longer decide anything from time t on.
void pruneList(std::vector<AnimationRecord>& list, double t) {
    auto begun = std::find_if(list.rbegin(), list.rend(),
                              [t](const AnimationRecord& r) { return r.begin <= t; });
    if (begun == list.rend()) return;
    list.erase(list.begin(), std::prev(begun.base()));
    if (list.size() == 1 && ended(list.front(), t)) list.clear();
}

}  // namespace

Animator& Animator::shared() {
    static Animator* animator = new Animator();  // lives for the process
    return *animator;
}

void Animator::animate(double duration, double delay, int options, std::function<void()> animations,
                       std::function<void(bool finished)> completion) {
    foundation::assertMainThread("Animator::animate");
    Animator& self = shared();
    duration = sanitized(duration, "duration");
    delay = sanitized(delay, "delay");
    struct BlockScope {
        Animator& animator;
        ~BlockScope() { animator.blocks_.pop_back(); }
    };
    {
        self.blocks_.push_back({duration, delay, options});
        BlockScope scope{self};
        if (animations) animations();
    }
    if (completion)
        foundation::RunLoop::main().schedule(
            delay + duration, [completion = std::move(completion)] { completion(true); });
}

void Animator::animate(double duration, std::function<void()> animations,
                       std::function<void(bool finished)> completion) {
    animate(duration, 0, 0, std::move(animations), std::move(completion));
}

AnimationRecord& Animator::record(View& view, AnimatedProperty property) {
    prune();
    const Block& block = blocks_.back();
    AnimationRecord r;
    r.view = view.weak_from_this();
    r.property = property;
    r.begin = now() + block.delay;
    r.duration = block.duration;
    r.delay = block.delay;
    r.options = block.options;
    records_.push_back(r);
    return records_.back();
}

void Animator::recordAlpha(View& view, double from, double to) {
    if (blocks_.empty()) return;
    AnimationRecord& r = record(view, AnimatedProperty::Alpha);
    Live& l = live_[&view];
    if (l.view.lock().get() != &view) l = Live{view.weak_from_this(), {}, {}, {}};
    // While earlier animations still lead to the value being replaced, the
    // change starts where they leave the view at its begin; otherwise the
    // model was set outside a block and the old animations no longer count.
    if (!l.alpha.empty() && l.alpha.back().toAlpha == from)
        from = valueAt(l.alpha, r.begin, &AnimationRecord::fromAlpha, &AnimationRecord::toAlpha);
    else
        l.alpha.clear();
    r.fromAlpha = from;
    r.toAlpha = to;
    l.alpha.push_back(r);
}

void Animator::recordFrame(View& view, Rect from, Rect to) {
    if (blocks_.empty()) return;
    AnimationRecord& r = record(view, AnimatedProperty::Frame);
    Live& l = live_[&view];
    if (l.view.lock().get() != &view) l = Live{view.weak_from_this(), {}, {}, {}};
    if (!l.frame.empty() && l.frame.back().toFrame == from)
        from = valueAt(l.frame, r.begin, &AnimationRecord::fromFrame, &AnimationRecord::toFrame);
    else
        l.frame.clear();
    r.fromFrame = from;
    r.toFrame = to;
    l.frame.push_back(r);
}

void Animator::recordBounds(View& view, Rect from, Rect to) {
    if (blocks_.empty()) return;
    AnimationRecord& r = record(view, AnimatedProperty::Bounds);
    Live& l = live_[&view];
    if (l.view.lock().get() != &view) l = Live{view.weak_from_this(), {}, {}, {}};
    if (!l.bounds.empty() && l.bounds.back().toFrame == from)
        from = valueAt(l.bounds, r.begin, &AnimationRecord::fromFrame, &AnimationRecord::toFrame);
    else
        l.bounds.clear();
    r.fromFrame = from;
    r.toFrame = to;
    l.bounds.push_back(r);
}

std::vector<AnimationRecord> Animator::recordsFor(const View* view) const {
    std::vector<AnimationRecord> out;
    for (auto& r : records_)
        if (view && r.view.lock().get() == view) out.push_back(r);
    return out;
}

const Animator::Live* Animator::live(const View* view) const {
    prune();
    auto it = live_.find(view);
    if (it == live_.end() || it->second.view.lock().get() != view) return nullptr;
    return &it->second;
}

void Animator::prune() const {
    double t = now();
    if (t == lastPrune_) return;
    // The manual clock starts again at 0 for each test: records made on the
    // old time line mean nothing on the new one.
    if (t < lastPrune_) live_.clear();
    lastPrune_ = t;
    for (auto it = live_.begin(); it != live_.end();) {
        pruneList(it->second.alpha, t);
        pruneList(it->second.frame, t);
        pruneList(it->second.bounds, t);
        bool gone =
            it->second.view.expired() ||
            (it->second.alpha.empty() && it->second.frame.empty() && it->second.bounds.empty());
        it = gone ? live_.erase(it) : std::next(it);
    }
}

std::optional<double> Animator::presentationAlpha(const View* view) const {
    const Live* l = live(view);
    // A model value set since the last change ends the animations.
    if (!l || l->alpha.empty() || l->alpha.back().toAlpha != view->alpha()) return std::nullopt;
    return valueAt(l->alpha, now(), &AnimationRecord::fromAlpha, &AnimationRecord::toAlpha);
}

std::optional<Rect> Animator::presentationFrame(const View* view) const {
    const Live* l = live(view);
    if (!l || l->frame.empty() || l->frame.back().toFrame != view->frame()) return std::nullopt;
    return valueAt(l->frame, now(), &AnimationRecord::fromFrame, &AnimationRecord::toFrame);
}

std::optional<Rect> Animator::presentationBounds(const View* view) const {
    const Live* l = live(view);
    if (!l || l->bounds.empty() || l->bounds.back().toFrame.origin != view->bounds().origin)
        return std::nullopt;
    return valueAt(l->bounds, now(), &AnimationRecord::fromFrame, &AnimationRecord::toFrame);
}

bool Animator::isAnimating() const {
    prune();
    double t = now();
    for (auto& [view, l] : live_) {
        if (l.view.expired()) continue;
        if (!l.alpha.empty() && !ended(l.alpha.back(), t)) return true;
        if (!l.frame.empty() && !ended(l.frame.back(), t)) return true;
        if (!l.bounds.empty() && !ended(l.bounds.back(), t)) return true;
    }
    return false;
}

}  // namespace ui
