#include "platform/ui/EditableText.h"

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/Log.h"

namespace ui {

namespace {

bool validUTF8(const std::string& text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// The byte offsets where a caret may stand: before each character as a
// reader sees one, and at the end.
std::vector<std::size_t> cursorStops(const std::string& text) {
    std::vector<std::size_t> stops;
    auto bytes = static_cast<int>(text.size());
    auto characters = static_cast<int>(g_utf8_strlen(text.data(), bytes));
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(characters) + 1);
    pango_get_log_attrs(text.data(), bytes, -1, pango_language_get_default(), attrs.data(),
                        characters + 1);
    const char* p = text.data();
    for (int i = 0; i <= characters; ++i) {
        std::size_t offset = static_cast<std::size_t>(p - text.data());
        if (attrs[static_cast<std::size_t>(i)].is_cursor_position || i == 0 || i == characters)
            stops.push_back(offset);
        if (i < characters) p = g_utf8_next_char(p);
    }
    return stops;
}

// What typing or a paste may add: the characters of one line.
std::string lineText(const std::string& text) {
    if (!validUTF8(text)) {
        foundation::Log::write("text field: inserted text is not valid UTF-8; ignored");
        return {};
    }
    std::string kept;
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        if (g_unichar_iscntrl(g_utf8_get_char(p))) continue;
        kept.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
    return kept;
}

// The longest start of the text of at most `limit` bytes that ends between
// characters.
std::size_t fittingPrefix(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t end = limit;
    // A continuation byte is inside a character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

}  // namespace

void EditableText::setText(const std::string& text) {
    std::string valid = text;
    if (!validUTF8(text)) {
        foundation::Log::write("text field: text is not valid UTF-8; invalid bytes replaced");
        gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        valid = fixed;
        g_free(fixed);
    }
    text_ = std::move(valid);
    caret_ = anchor_ = text_.size();
    endComposition();
}

std::string EditableText::selectedText() const {
    return text_.substr(selectionStart(), selectionEnd() - selectionStart());
}

std::size_t EditableText::previousStop(std::size_t offset) const {
    std::size_t found = 0;
    for (std::size_t stop : cursorStops(text_))
        if (stop < offset) found = stop;
    return found;
}

std::size_t EditableText::nextStop(std::size_t offset) const {
    for (std::size_t stop : cursorStops(text_))
        if (stop > offset) return stop;
    return text_.size();
}

void EditableText::moveTo(std::size_t offset, bool extend) {
    caret_ = offset;
    if (!extend) anchor_ = offset;
}

void EditableText::placeCaret(std::size_t offset, bool extend) {
    endComposition();
    std::size_t placed = 0;
    for (std::size_t stop : cursorStops(text_))
        if (stop <= offset) placed = stop;
    moveTo(placed, extend);
}

bool EditableText::perform(EditingCommand command) {
    if (command == EditingCommand::Copy || command == EditingCommand::Paste) return false;
    endComposition();
    switch (command) {
        case EditingCommand::MoveLeft:
            // A selection collapses to its edge on that side.
            moveTo(hasSelection() ? selectionStart() : previousStop(caret_), false);
            return false;
        case EditingCommand::MoveRight:
            moveTo(hasSelection() ? selectionEnd() : nextStop(caret_), false);
            return false;
        case EditingCommand::MoveToStart:
            moveTo(0, false);
            return false;
        case EditingCommand::MoveToEnd:
            moveTo(text_.size(), false);
            return false;
        case EditingCommand::SelectLeft:
            moveTo(previousStop(caret_), true);
            return false;
        case EditingCommand::SelectRight:
            moveTo(nextStop(caret_), true);
            return false;
        case EditingCommand::SelectToStart:
            moveTo(0, true);
            return false;
        case EditingCommand::SelectToEnd:
            moveTo(text_.size(), true);
            return false;
        case EditingCommand::SelectAll:
            anchor_ = 0;
            caret_ = text_.size();
            return false;
        case EditingCommand::DeleteBackward:
            if (!hasSelection() && caret_ > 0) anchor_ = previousStop(caret_);
            return deleteSelection();
        case EditingCommand::DeleteForward:
            if (!hasSelection() && caret_ < text_.size()) anchor_ = nextStop(caret_);
            return deleteSelection();
        case EditingCommand::Cut:
            return deleteSelection();
        case EditingCommand::Copy:
        case EditingCommand::Paste:
            break;
    }
    return false;
}

void EditableText::replaceSelection(const std::string& with) {
    std::size_t start = selectionStart();
    text_.replace(start, selectionEnd() - start, with);
    caret_ = anchor_ = start + with.size();
}

bool EditableText::deleteSelection() {
    if (!hasSelection()) return false;
    replaceSelection({});
    return true;
}

bool EditableText::insert(const std::string& text) {
    std::string kept = lineText(text);
    if (kept.empty()) return false;
    std::size_t room = kMaxBytes - std::min(kMaxBytes, text_.size() - selectedText().size());
    std::size_t fits = fittingPrefix(kept, room);
    if (fits < kept.size()) {
        foundation::Log::writef("text field: a field holds %zu bytes; %zu inserted bytes dropped",
                                kMaxBytes, kept.size() - fits);
        kept.resize(fits);
        if (kept.empty()) return false;
    }
    replaceSelection(kept);
    return true;
}

bool EditableText::setMarkedText(const std::string& text, std::size_t cursor) {
    std::string marked = text;
    if (!validUTF8(marked)) {
        foundation::Log::write("text field: composed text is not valid UTF-8; ignored");
        marked.clear();
    }
    // Starting a composition replaces the selection, as typing would.
    bool changed = marked_.empty() && !marked.empty() && deleteSelection();
    marked_ = std::move(marked);
    markedCursor_ = fittingPrefix(marked_, std::min(cursor, marked_.size()));
    return changed;
}

void EditableText::endComposition() {
    marked_.clear();
    markedCursor_ = 0;
}

std::string EditableText::displayText() const {
    if (marked_.empty()) return text_;
    return text_.substr(0, caret_) + marked_ + text_.substr(caret_);
}

bool EditableText::deleteSurrounding(long offset, long count) {
    const char* base = text_.c_str();
    long characters = g_utf8_strlen(base, static_cast<gssize>(text_.size()));
    long at = g_utf8_pointer_to_offset(base, base + caret_);
    long first = at + offset;
    if (count <= 0 || first < 0 || first > characters || count > characters - first) {
        if (count != 0)
            foundation::Log::writef(
                "text field: the input method asked to delete %ld characters at %ld from the "
                "caret, outside the text; ignored",
                count, offset);
        return false;
    }
    auto start = static_cast<std::size_t>(g_utf8_offset_to_pointer(base, first) - base);
    auto end = static_cast<std::size_t>(g_utf8_offset_to_pointer(base, first + count) - base);
    auto shift = [&](std::size_t position) {
        if (position >= end) return position - (end - start);
        return std::min(position, start);
    };
    caret_ = shift(caret_);
    anchor_ = shift(anchor_);
    text_.erase(start, end - start);
    return true;
}

}  // namespace ui
