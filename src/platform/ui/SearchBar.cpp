#include "platform/ui/SearchBar.h"

#include <glib.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/RoundedRect.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextLine.h"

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

// The selection behind the text, as the platform tints it.
constexpr Color kSelectionColor = Color::rgb255(179, 215, 255);
constexpr double kCaretWidth = 2;
constexpr double kCaretInset = 5;

long characterOffset(const std::string& text, std::size_t byte) {
    return g_utf8_pointer_to_offset(text.c_str(), text.c_str() + byte);
}

}  // namespace

std::shared_ptr<SearchBar> SearchBar::create(Rect frame) {
    std::shared_ptr<SearchBar> bar(new SearchBar(frame));
    std::weak_ptr<SearchBar> weak = bar;
    bar->addGestureRecognizer(
        TapGestureRecognizer::createWithLocation([weak](TapGestureRecognizer& tap) {
            Point at = tap.locationInWindow();
            auto view = weak.lock();
            if (!view) return;
            view->becomeFirstResponder();
            view->placeCaretAt(at, false);
        }));
    // A drag in the text selects from where it began to the pointer.
    bar->addGestureRecognizer(PanGestureRecognizer::create([weak](PanGestureRecognizer& pan) {
        auto view = weak.lock();
        if (!view) return;
        Point from = pan.startLocation(), to = pan.locationInWindow();
        if (pan.state() == GestureState::Began) {
            view->becomeFirstResponder();
            view->placeCaretAt(from, false);
        }
        view->placeCaretAt(to, true);
    }));
    return bar;
}

void SearchBar::setText(const std::string& text) {
    editor_.setText(text);
    caretMoved();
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
    // A composition unfinished when the field loses the keyboard is dropped,
    // as the input method drops it.
    editor_.setMarkedText({}, 0);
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
    if (editor_.insert(text)) textChanged();
}

void SearchBar::deleteBackward() {
    performEditing(EditingCommand::DeleteBackward);
}

void SearchBar::pressReturn() {
    auto self = shared_from_this();
    if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
}

void SearchBar::performEditing(EditingCommand command) {
    switch (command) {
        case EditingCommand::Copy:
        case EditingCommand::Cut:
            if (editor_.hasSelection()) Pasteboard::general().setString(editor_.selectedText());
            break;
        case EditingCommand::Paste:
            paste();
            return;
        default:
            break;
    }
    if (editor_.perform(command))
        textChanged();
    else
        caretMoved();
}

void SearchBar::paste() {
    // The clipboard may answer later: the text goes where the caret is then,
    // if the field still has the keyboard.
    Pasteboard::general().readString(
        foundation::weakCall(this, [](SearchBar& bar, std::optional<std::string> text) {
            if (!text) return;
            if (!bar.isFirstResponder()) {
                foundation::Log::write(
                    "SearchBar: pasted text came after the field lost the keyboard");
                return;
            }
            bar.insertText(*text);
        }));
}

void SearchBar::setMarkedText(const std::string& text, std::size_t cursor) {
    if (editor_.setMarkedText(text, cursor))
        textChanged();
    else
        caretMoved();
}

std::optional<KeyInput::Surrounding> SearchBar::surroundingText() const {
    return Surrounding{editor_.text(), editor_.caret(), editor_.anchor()};
}

void SearchBar::deleteSurrounding(long offset, long count) {
    if (editor_.deleteSurrounding(offset, count)) textChanged();
}

void SearchBar::placeCaretAt(Point locationInWindow, bool extend) {
    Point local = convertFromRoot(locationInWindow);
    std::string shown = editor_.displayText();
    TextLine line(shown, font_);
    double scroll = scrollOffset(line.caretX(editor_.displayCaret()));
    std::size_t at = line.offsetAtX(local.x - textRect().minX() + scroll);
    // A point on the composition is the caret's own place.
    std::size_t caret = editor_.caret(), marked = editor_.markedText().size();
    std::size_t offset = at <= caret ? at : at >= caret + marked ? at - marked : caret;
    editor_.placeCaret(offset, extend);
    caretMoved();
}

void SearchBar::caretMoved() {
    setNeedsDisplay();
    Keyboard::shared().inputChanged(*this);
}

void SearchBar::textChanged() {
    caretMoved();
    auto self = shared_from_this();
    std::string now = editor_.text();  // the delegate gets what was typed, whatever it does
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

Rect SearchBar::textRect() const {
    Rect field = fieldRect();
    return Rect::make(field.minX() + kTextInset, field.minY(),
                      std::max(0.0, field.width() - kTextInset - kFieldMargin), field.height());
}

double SearchBar::scrollOffset(double caretX) const {
    // The caret stays inside the field: text beyond its right edge scrolls.
    return std::max(0.0, caretX + kCaretWidth - textRect().width());
}

Rect SearchBar::caretRect() const {
    Rect text = textRect();
    std::string shown = editor_.displayText();
    double x = text.minX() - 3;  // before the placeholder
    if (!shown.empty()) {
        double caretX = TextLine(shown, font_).caretX(editor_.displayCaret());
        x = text.minX() + caretX - scrollOffset(caretX) - kCaretWidth / 2;
    }
    return Rect::make(x, text.minY() + kCaretInset, kCaretWidth,
                      std::max(0.0, text.height() - 2 * kCaretInset));
}

std::optional<Rect> SearchBar::caretRectInScreen() const {
    Rect caret = convertToRoot(caretRect());
    // The root is the window, whose frame is in screen points.
    const View* root = this;
    while (auto up = root->superview()) root = up.get();
    caret.origin.x += root->frame().minX();
    caret.origin.y += root->frame().minY();
    return caret;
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

    Rect text = textRect();
    text.origin.x += bounds.minX();
    text.origin.y += bounds.minY();
    std::string shown = editor_.displayText();
    if (shown.empty()) {
        drawText(cr, placeholder_, font_, kGlyphColor, text, TextAlignment::Left, 1);
    } else if (!firstResponder_) {
        drawText(cr, shown, font_, Color::black(), text, TextAlignment::Left, 1);
    } else {
        // Editing: the line scrolled so that the caret shows, the selection
        // tinted behind it, a composition underlined.
        TextLine line(shown, font_);
        double scroll = scrollOffset(line.caretX(editor_.displayCaret()));
        const std::string& marked = editor_.markedText();
        if (!marked.empty()) line.underline(editor_.caret(), editor_.caret() + marked.size());
        cairo_save(cr);
        cairo_rectangle(cr, text.minX(), text.minY(), text.width(), text.height());
        cairo_clip(cr);
        double left = text.minX() - scroll;
        if (editor_.hasSelection()) {
            double from = line.caretX(editor_.selectionStart());
            double to = line.caretX(editor_.selectionEnd());
            setColor(cr, kSelectionColor);
            cairo_rectangle(cr, left + from, text.minY() + kCaretInset - 1, to - from,
                            text.height() - 2 * kCaretInset + 2);
            cairo_fill(cr);
        }
        double top = text.minY() + (text.height() - line.size().height) / 2;
        line.draw(cr, {left, top}, Color::black());
        cairo_restore(cr);
    }
    if (firstResponder_) {
        Rect caret = caretRect();
        setColor(cr, kCaretColor);
        cairo_rectangle(cr, bounds.minX() + caret.minX(), bounds.minY() + caret.minY(),
                        caret.width(), caret.height());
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
    const std::string& text = editor_.text();
    into["text"] = text;
    into["placeholder"] = placeholder_;
    into["firstResponder"] = firstResponder_;
    into["markedText"] = editor_.markedText();
    long start = characterOffset(text, editor_.selectionStart());
    into["selectedRange"] = {start, characterOffset(text, editor_.selectionEnd()) - start};
}

}  // namespace ui
