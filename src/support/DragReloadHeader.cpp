#include "support/DragReloadHeader.h"

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/services/SystemSounds.h"
#include "platform/ui/Animation.h"

namespace app {

namespace {

constexpr ui::Color kBackground = ui::Color::rgb255(226, 231, 237, 1);
constexpr ui::Color kTextColor = ui::Color::rgb255(87, 108, 137, 1);
constexpr double kArrowSeconds = 0.1;
constexpr double kFadeSeconds = 0.25;

ui::AffineTransform rotation(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

std::shared_ptr<ui::Label> makeLabel(ui::Rect frame, graphics::Font font) {
    auto label = ui::Label::create(frame);
    label->setFont(std::move(font));
    label->setTextColor(kTextColor);
    label->setShadowColor(ui::Color::rgb(0.9, 0.9, 0.9, 1));
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

}  // namespace

// Stands for the key-value observation of the scroll view's offset.
class DragReloadHeader::OffsetObserver : public ui::ScrollViewDelegate {
public:
    explicit OffsetObserver(std::weak_ptr<DragReloadHeader> header) : header_(std::move(header)) {}
    void scrollViewDidScroll(ui::ScrollView& scrollView) override {
        if (auto header = header_.lock())
            header->observeValueForKeyPath("contentOffset", scrollView);
    }

private:
    std::weak_ptr<DragReloadHeader> header_;
};

std::shared_ptr<DragReloadHeader> DragReloadHeader::initWithScrollView(
    const std::shared_ptr<ui::ScrollView>& scrollView) {
    if (!scrollView) {
        foundation::Log::write("DragReloadHeader: no scroll view to follow");
        return nullptr;
    }
    ui::Rect bounds = scrollView->bounds();
    // One scroll-view height directly above the top of the content.
    auto header = std::shared_ptr<DragReloadHeader>(
        new DragReloadHeader(ui::Rect::make(0, -bounds.height(), bounds.width(), bounds.height())));
    header->build(scrollView);
    return header;
}

DragReloadHeader::~DragReloadHeader() = default;

void DragReloadHeader::build(const std::shared_ptr<ui::ScrollView>& scrollView) {
    double w = frame().width(), h = frame().height();
    scrollView_ = scrollView;
    observer_ = std::make_shared<OffsetObserver>(
        std::static_pointer_cast<DragReloadHeader>(shared_from_this()));
    scrollView->addScrollObserver(observer_);
    startingContentInset_ = scrollView->contentInset();

    setBackgroundColor(kBackground);

    // Everything hangs from the bottom edge, which lies on the top of the
    // content.
    lastUpdatedLabel_ = makeLabel(ui::Rect::make(0, h - 30, w, 20), graphics::Font::systemFont(12));
    addSubview(lastUpdatedLabel_);
    statusLabel_ = makeLabel(ui::Rect::make(0, h - 48, w, 20), graphics::Font::boldSystemFont(13));
    addSubview(statusLabel_);

    arrowImage_ = ui::ImageView::create(ui::Rect::make(10, h - 60, 24, 52));
    arrowImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    arrowImage_->setImage(graphics::Image::named("arrow.png"));
    addSubview(arrowImage_);

    activityView_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray,
                                                      ui::Rect::make(10, h - 38, 20, 20));
    addSubview(activityView_);

    setEnabled(true);
    setState(Normal);
}

void DragReloadHeader::setScrollInset(ui::EdgeInsets inset) {
    if (auto scroll = scrollView_.lock()) scroll->setContentInset(inset);
}

void DragReloadHeader::setState(std::int32_t state) {
    state_ = state;
    switch (state) {
        case Normal:
            statusLabel_->setText("下拉刷新...");
            showActivity(false, false);
            setImageFlipped(false);
            refreshLastUpdatedDate();
            setScrollInset(startingContentInset_);
            break;
        case Ready:
            statusLabel_->setText("释放开始刷新...");
            showActivity(false, false);
            setImageFlipped(true);
            setScrollInset(startingContentInset_);
            break;
        case Loading:
            statusLabel_->setText("正在加载...");
            showActivity(true, true);
            setImageFlipped(false);
            setScrollInset({kLoadingInset, 0, 0, 0});
            break;
        default:
            break;
    }
}

void DragReloadHeader::finishedLoading() {
    // Every finished load reports here; only a refresh under way ends.
    foundation::Log::write("finishedLoading");
    if (state_ != Loading) return;
    playSound("pop", "wav");
    ui::Animator::animate(kFinishAnimationSeconds, [this] { setState(Normal); });
}

void DragReloadHeader::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    ui::Animator::animate(kFadeSeconds, [this, enabled] { setAlpha(enabled ? 1 : 0); });
}

void DragReloadHeader::refreshLastUpdatedDate() {
    foundation::Date date = std::chrono::system_clock::now();
    if (auto delegate = delegate_.lock())
        if (auto answered = delegate->dragReloadHeaderLastUpdated(*this)) date = *answered;
    foundation::DateFormatter formatter;
    formatter.setDateStyle(foundation::DateFormatterStyle::Medium);
    formatter.setTimeStyle(foundation::DateFormatterStyle::Medium);
    lastUpdatedLabel_->setText("最后更新: " + formatter.stringFromDate(date));
}

void DragReloadHeader::showActivity(bool show, bool animated) {
    if (show)
        activityView_->startAnimating();
    else
        activityView_->stopAnimating();
    auto arrow = arrowImage_;
    ui::Animator::animate(animated ? kArrowSeconds : 0,
                          [arrow, show] { arrow->setAlpha(show ? 0 : 1); });
}

void DragReloadHeader::setImageFlipped(bool flipped) {
    // A whole turn shows the picture as drawn; half a turn points it the
    // other way.
    double angle = flipped ? 2 * std::numbers::pi : std::numbers::pi;
    ui::Animator::animate(kArrowSeconds, [this, angle] {
        arrowAngle_ = angle;
        arrowImage_->setTransform(rotation(angle));
    });
}

void DragReloadHeader::playSound(const std::string& name, const std::string& extension) {
    auto& sounds = services::SystemSounds::shared();
    services::SystemSoundID sound =
        sounds.createSystemSound(services::SystemSounds::pathForResource(name, extension));
    if (!sound) return;  // logged by the sound service; the caller goes on
    sounds.playSystemSound(sound);
    sounds.disposeSystemSound(sound);
}

void DragReloadHeader::observeValueForKeyPath(const std::string& keyPath,
                                              ui::ScrollView& scrollView) {
    if (keyPath != "contentOffset" || !enabled_) return;
    // The delegate may drop the header's last owner.
    auto self = shared_from_this();
    auto offsetY = [&scrollView] { return scrollView.contentOffset().y; };
    if (scrollView.isDragging()) {
        if (state_ == Normal) {
            if (offsetY() < kPullThreshold) {
                playSound("psst1", "wav");
                setState(Ready);
            }
        } else if (state_ == Ready) {
            if (offsetY() > kPullThreshold && offsetY() < 0) setState(Normal);
        } else if (state_ == Loading) {
            if (offsetY() >= 0)
                setScrollInset(startingContentInset_);
            else if (offsetY() > -kLoadingInset && offsetY() < 0)
                setScrollInset({-offsetY(), 0, 0, 0});
            else if (offsetY() <= -kLoadingInset)
                setScrollInset({kLoadingInset, 0, 0, 0});
        }
    } else if (state_ == Ready) {
        ui::Animator::animate(kLoadingAnimationSeconds, [this] { setState(Loading); });
        // Asked at once, without waiting for the animation's end.
        if (auto delegate = delegate_.lock()) delegate->dragReloadHeaderShouldRefresh(*this);
    }
    ui::Rect f = frame();
    f.origin.x = scrollView.contentOffset().x;
    setFrame(f);
}

void DragReloadHeader::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["state"] = state_;
    into["enabled"] = enabled_;
}

}  // namespace app
