#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Screen.h"

namespace ui {

namespace {

// The standard back button speaks the language of the phone the
// application is made for.
const char* const kBackTitle = "返回";
constexpr Color kDefaultBarColor = Color::rgb(0.97, 0.97, 0.97);
constexpr Color kHairlineColor = Color::rgb(0.7, 0.7, 0.7);
constexpr Color kButtonTitleColor = Color::rgb255(0, 122, 255);
constexpr double kButtonHeight = 30;
constexpr double kButtonPadding = 8;

bool hasArea(const std::shared_ptr<graphics::Image>& image) {
    return image && image->size().width > 0 && image->size().height > 0;
}

void fill(cairo_t* cr, Rect rect, Color color) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

// A system-style title button sized to its text.
std::shared_ptr<Button> makeTitleButton(const std::string& title) {
    auto button = Button::create(ButtonType::System);
    button->setTitle(title, ControlState::Normal);
    button->setTitleColor(kButtonTitleColor, ControlState::Normal);
    Size text = measureText(title, button->titleFont(), 0, 1);
    button->setFrame(Rect::make(0, 0, std::ceil(text.width) + 2 * kButtonPadding, kButtonHeight));
    return button;
}

// Holds one item's view in the bar. The bar moves the holder, so the item's
// own view keeps the frame its owner gave it (origin at zero).
class BarItemHolder : public View {
public:
    static std::shared_ptr<BarItemHolder> wrap(const std::shared_ptr<View>& content) {
        Size size = content->frame().size;
        std::shared_ptr<BarItemHolder> holder(new BarItemHolder(Rect{{0, 0}, size}));
        if (content->frame().origin != Point{}) content->setFrame(Rect{{0, 0}, size});
        holder->addSubview(content);
        return holder;
    }
    const char* className() const override { return "BarItemHolder"; }

private:
    using View::View;
};

}  // namespace

std::shared_ptr<NavigationBar> NavigationBar::create(Rect frame) {
    std::shared_ptr<NavigationBar> bar(new NavigationBar(frame));
    bar->backButton_ = makeTitleButton(kBackTitle);
    bar->titleLabel_ = Label::create();
    bar->titleLabel_->setTextAlignment(TextAlignment::Center);
    bar->titleLabel_->setNumberOfLines(1);
    bar->titleLabel_->setFont(bar->titleAttributes_.font);
    bar->titleLabel_->setTextColor(bar->titleAttributes_.foregroundColor);
    return bar;
}

bool NavigationBar::isTranslucent() const {
    return translucent_.value_or(!opaqueBackground_);
}

void NavigationBar::translucencyChangedFrom(bool before) {
    setNeedsDisplay();
    if (isTranslucent() == before) return;
    // A copy: the handler lays screens out, which may replace it.
    if (auto handler = translucencyChanged_) handler();
}

void NavigationBar::setBackgroundImage(std::shared_ptr<graphics::Image> image) {
    const bool before = isTranslucent();
    background_ = std::move(image);
    opaqueBackground_ = hasArea(background_) && background_->isOpaque();
    translucencyChangedFrom(before);
}

void NavigationBar::setShadowImage(std::shared_ptr<graphics::Image> image) {
    shadow_ = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setTitleTextAttributes(TitleTextAttributes attributes) {
    titleAttributes_ = std::move(attributes);
    titleLabel_->setFont(titleAttributes_.font);
    titleLabel_->setTextColor(titleAttributes_.foregroundColor);
    layoutSubviews();  // the title's size follows its font
}

void NavigationBar::setTranslucent(bool translucent) {
    const bool before = isTranslucent();
    translucent_ = translucent;
    translucencyChangedFrom(before);
}

void NavigationBar::setBarTintColor(std::optional<Color> color) {
    barTint_ = color;
    setNeedsDisplay();
}

void NavigationBar::showItem(NavigationItem* item, bool showBack,
                             std::function<void()> backAction) {
    if (item_ && item_ != item) item_->setChangeHandler({});
    item_ = item;
    showBack_ = showBack;
    backButton_->removeAllTargets();
    if (backAction)
        backButton_->addTarget(
            ControlEvent::TouchUpInside,
            [action = std::move(backAction)](Control&, const TouchEvent&) { action(); });
    // The screen may change its item while it shows (the application sets its
    // buttons in viewWillAppear); the bar follows.
    if (item_)
        item_->setChangeHandler([weak = weak_from_this()] {
            if (auto bar = weak.lock()) bar->layoutSubviews();
        });
    layoutSubviews();
    setNeedsDisplay();
}

std::shared_ptr<View> NavigationBar::viewForItem(const BarButtonItem& item) const {
    if (auto custom = item.customView()) return BarItemHolder::wrap(custom);
    auto button = makeTitleButton(item.title());
    if (item.tintColor()) button->setTitleColor(*item.tintColor(), ControlState::Normal);
    if (item.hasAction()) {
        // The item, not the button, is what the screen keeps; the button
        // is made again at each layout.
        button->addTarget(ControlEvent::TouchUpInside,
                          [weak = std::weak_ptr<const BarButtonItem>(item.shared_from_this())](
                              Control&, const TouchEvent&) {
                              if (auto strong = weak.lock()) strong->performAction();
                          });
    }
    item.setShownButton(button);
    return BarItemHolder::wrap(button);
}

void NavigationBar::place(const std::shared_ptr<View>& view, double x) {
    Size size = view->frame().size;
    view->setFrame(Rect::make(x, (bounds().height() - size.height) / 2, size.width, size.height));
    addSubview(view);
    placed_.push_back(view);
}

void NavigationBar::layoutSubviews() {
    for (auto& view : placed_) {
        // A holder lets go of the item's view, which may come back in a new
        // holder or belong to another bar.
        if (dynamic_cast<BarItemHolder*>(view.get())) {
            auto contents = view->subviews();  // a copy: removal changes the list
            for (auto& content : contents) content->removeFromSuperview();
        }
        if (view->superview().get() == this) view->removeFromSuperview();
    }
    placed_.clear();
    if (!item_) return;

    // Right items from the right edge inward, the first one outermost.
    double rightLimit = bounds().width() - kEdgeMargin;
    for (auto& item : item_->rightBarButtonItems()) {
        if (item->isFixedSpace()) {
            rightLimit -= item->width();
            continue;
        }
        auto view = viewForItem(*item);
        double width = view->frame().width();
        place(view, rightLimit - width);
        rightLimit -= width + kItemSpacing;
    }
    // Left items from the left edge inward; the standard back button only
    // stands where the screen set no left items of its own.
    // A fixed space moves the items after it by its width.
    double leftLimit = kEdgeMargin;
    std::vector<std::pair<std::shared_ptr<View>, double>> left;
    for (auto& item : item_->leftBarButtonItems())
        left.emplace_back(item->isFixedSpace() ? nullptr : viewForItem(*item), item->width());
    bool anyView = std::any_of(left.begin(), left.end(),
                               [](const auto& entry) { return entry.first != nullptr; });
    if (!anyView && showBack_ && !item_->hidesBackButton()) left.emplace_back(backButton_, 0);
    for (auto& [view, space] : left) {
        if (!view) {
            leftLimit += space;
            continue;
        }
        place(view, leftLimit);
        leftLimit += view->frame().width() + kItemSpacing;
    }
    placeTitle(leftLimit, rightLimit);
}

void NavigationBar::placeTitle(double leftLimit, double rightLimit) {
    std::shared_ptr<View> title;
    if (auto custom = item_->titleView()) {
        title = BarItemHolder::wrap(custom);
    } else {
        const auto& text = item_->title();
        if (!text || text->empty()) return;
        titleLabel_->setText(*text);
        Size size = measureText(*text, titleAttributes_.font, 0, 1);
        titleLabel_->setFrame(Rect::make(0, 0, std::ceil(size.width), std::ceil(size.height)));
        title = titleLabel_;
    }
    // Centred on the bar, pushed aside (and shortened) by the items.
    double available = std::max(0.0, rightLimit - leftLimit);
    double width = std::min(title->frame().width(), available);
    double x = (bounds().width() - width) / 2;
    x = std::clamp(x, leftLimit, std::max(leftLimit, rightLimit - width));
    title->setFrame(Rect::make(x, 0, width, title->frame().height()));
    place(title, x);
}

void NavigationBar::draw(cairo_t* cr, Rect bounds) const {
    View::draw(cr, bounds);
    if (hasArea(background_))
        background_->drawInRect(cr, bounds);
    else
        fill(cr, bounds, barTint_.value_or(kDefaultBarColor));
    // The shadow lies just under the bar.
    Rect under = Rect::make(bounds.minX(), bounds.maxY(), bounds.width(), 1);
    if (hasArea(shadow_)) {
        shadow_->drawInRect(cr, under);
    } else if (!background_) {
        under.size.height = 1 / Screen::main().scale();
        fill(cr, under, kHairlineColor);
    }
}

}  // namespace ui
