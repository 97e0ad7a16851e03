#include "platform/ui/SearchBar.h"

#include <glib.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/Label.h"
#include "platform/ui/RoundedRect.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

namespace {

constexpr Color kBarBackground = Color::rgb255(201, 201, 206);
constexpr Color kGlyphColor = Color::rgb255(142, 142, 147);
constexpr Color kCaretColor = Color::rgb255(0, 122, 255);
constexpr double kFieldRadius = 5;
constexpr double kTextInset = 26;

void setColor(cairo_t* cr, Color color) {
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

// What typing may add: valid UTF-8 without control characters (a search
// field holds one line).
std::string typedText(const std::string& text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        foundation::Log::write("SearchBar: typed text is not valid UTF-8; ignored");
        return {};
    }
    std::string kept;
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (g_unichar_iscntrl(c)) continue;
        kept.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
    return kept;
}

}  // namespace

std::shared_ptr<SearchBar> SearchBar::create(Rect frame) {
    std::shared_ptr<SearchBar> bar(new SearchBar(frame));
    std::weak_ptr<View> weak = bar;
    bar->addGestureRecognizer(TapGestureRecognizer::create([weak] {
        if (auto view = std::static_pointer_cast<SearchBar>(weak.lock()))
            view->becomeFirstResponder();
    }));
    return bar;
}

void SearchBar::setText(const std::string& text) {
    text_ = text;
    setNeedsDisplay();
}

void SearchBar::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void SearchBar::setSearchBarStyle(SearchBarStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void SearchBar::setShowsBookmarkButton(bool shows) {
    showsBookmark_ = shows;
    setNeedsDisplay();
}

bool SearchBar::becomeFirstResponder() {
    foundation::assertMainThread("SearchBar::becomeFirstResponder");
    if (firstResponder_) return true;
    auto self = std::static_pointer_cast<SearchBar>(shared_from_this());
    firstResponder_ = true;
    Keyboard::shared().attach(self);
    setNeedsDisplay();
    if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
    return firstResponder_;
}

bool SearchBar::resignFirstResponder() {
    foundation::assertMainThread("SearchBar::resignFirstResponder");
    if (!firstResponder_) return true;
    auto self = shared_from_this();  // a delegate may drop the bar
    Keyboard::shared().detach(*this);
    return !firstResponder_;
}

void SearchBar::keyboardTakenAway() {
    if (!firstResponder_) return;
    auto self = shared_from_this();
    firstResponder_ = false;
    setNeedsDisplay();
    if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
}

void SearchBar::willMoveToSuperview(View* superview) {
    if (!superview && firstResponder_) resignFirstResponder();
}

void SearchBar::tapBookmarkButton() {
    if (!showsBookmark_) return;
    auto self = shared_from_this();
    if (auto d = delegate()) d->searchBarBookmarkButtonClicked(*this);
}

void SearchBar::insertText(const std::string& text) {
    std::string kept = typedText(text);
    if (kept.empty()) return;
    text_ += kept;
    textChanged();
}

void SearchBar::deleteBackward() {
    if (text_.empty()) return;
    const char* start = text_.c_str();
    const char* last = g_utf8_find_prev_char(start, start + text_.size());
    text_.resize(last ? static_cast<std::size_t>(last - start) : 0);
    textChanged();
}

void SearchBar::pressReturn() {
    auto self = shared_from_this();
    if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
}

void SearchBar::textChanged() {
    setNeedsDisplay();
    auto self = shared_from_this();
    std::string now = text_;  // the delegate gets what was typed, whatever it does
    if (auto d = delegate()) d->searchBarTextDidChange(*this, now);
}

Rect SearchBar::fieldRect() const {
    Size size = frame().size;
    double right = size.width - kFieldMargin - (showsBookmark_ ? kBookmarkWidth : 0);
    double height = std::min(kFieldHeight, size.height);
    return Rect::make(kFieldMargin, (size.height - height) / 2, std::max(0.0, right - kFieldMargin),
                      height);
}

Rect SearchBar::bookmarkRect() const {
    if (!showsBookmark_) return {};
    Rect field = fieldRect();
    return Rect::make(field.maxX(), field.minY(), kBookmarkWidth, field.height());
}

void SearchBar::draw(cairo_t* cr, Rect bounds) const {
    View::draw(cr, bounds);
    cairo_save(cr);
    if (style_ != SearchBarStyle::Minimal) {
        setColor(cr, kBarBackground);
        cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
        cairo_fill(cr);
    }
    Rect field = fieldRect();
    field.origin.x += bounds.minX();
    field.origin.y += bounds.minY();
    addRoundedRect(cr, field, kFieldRadius);
    setColor(cr, Color::white());
    cairo_fill(cr);

    // The magnifier: a ring and its handle.
    double cx = field.minX() + 13, cy = field.minY() + field.height() / 2 - 1;
    setColor(cr, kGlyphColor);
    cairo_set_line_width(cr, 1.5);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, 5, 0, 2 * G_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, cx + 3.6, cy + 3.6);
    cairo_line_to(cr, cx + 7.5, cy + 7.5);
    cairo_stroke(cr);

    Rect textRect =
        Rect::make(field.minX() + kTextInset, field.minY(),
                   std::max(0.0, field.width() - kTextInset - kFieldMargin), field.height());
    if (text_.empty())
        drawText(cr, placeholder_, font_, kGlyphColor, textRect, TextAlignment::Left, 1);
    else
        drawText(cr, text_, font_, Color::black(), textRect, TextAlignment::Left, 1);
    if (firstResponder_) {
        double typed = text_.empty() ? 0 : measureText(text_, font_, 0, 1).width;
        // Before the placeholder, after typed text.
        double x = text_.empty() ? textRect.minX() - 3
                                 : textRect.minX() + std::min(typed, textRect.width()) + 1;
        setColor(cr, kCaretColor);
        cairo_rectangle(cr, x, field.minY() + 5, 2, field.height() - 10);
        cairo_fill(cr);
    }
    if (showsBookmark_) {
        Rect book = bookmarkRect();
        setColor(cr, kGlyphColor);
        cairo_set_line_width(cr, 1.5);
        cairo_rectangle(cr, bounds.minX() + book.minX() + 9, bounds.minY() + book.minY() + 7, 10,
                        book.height() - 14);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void SearchBar::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["text"] = text_;
    into["placeholder"] = placeholder_;
    into["firstResponder"] = firstResponder_;
}

}  // namespace ui
