// Fuzz target: text from outside into a search field that has the keyboard
// (what an input method commits and composes, what the clipboard pastes,
// what it asks to delete around the caret) mixed with the editing keys and
// clicks, and the field drawn after each step.
//
// The input is a list of steps, each a byte choosing what happens and, for
// text, a length byte and that many bytes (cut short at the input's end):
//   0-13  an editing command (ui::EditingCommand in order; Paste reads the
//         next step's text as the clipboard's answer)
//   14    typed or committed text
//   15    a composition, with a cursor byte before its text
//   16    an input method's deletion: offset and count bytes (signed)
//   17    a click (or, odd, a drag) at an x byte in the field
// Checked after every step: the text is valid UTF-8 within the field's
// limit, the caret and the anchor stand inside it between characters, and
// every log line is short.
#include <cairo.h>
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzedApplication.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SearchBar.h"

namespace {

constexpr std::size_t kLongestLogLine = 4096;

class Steps {
public:
    Steps(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string text() {
        std::size_t length = byte();
        std::size_t available = size_ - at_;
        if (length > available) length = available;
        std::string out(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool betweenCharacters(const std::string& text, std::size_t offset) {
    if (offset > text.size()) return false;
    return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

void checkField(const ui::SearchBar& bar) {
    const auto& editing = bar.editing();
    const std::string& text = editing.text();
    fuzzing::check(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr));
    fuzzing::check(text.size() <= ui::EditableText::kMaxBytes);
    fuzzing::check(betweenCharacters(text, editing.caret()));
    fuzzing::check(betweenCharacters(text, editing.anchor()));
    const std::string& marked = editing.markedText();
    fuzzing::check(g_utf8_validate(marked.data(), static_cast<gssize>(marked.size()), nullptr));
    fuzzing::check(betweenCharacters(marked, editing.markedCursor()));
    fuzzing::checkLogLinesShorterThan(kLongestLogLine);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpFuzzedApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    foundation::Log::clear();
    Steps steps(data, size);
    auto bar = ui::SearchBar::create(ui::Rect::make(10, 5, 313, 34));
    bar->becomeFirstResponder();
    std::string pasted;
    ui::Pasteboard::general().setSystemReader(
        [&pasted](ui::Pasteboard::Reply reply) { reply(pasted); });
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 340, 44);
    cairo_t* cr = cairo_create(surface);
    while (!steps.done()) {
        std::uint8_t step = steps.byte() % 18;
        if (step < 14) {
            auto command = static_cast<ui::EditingCommand>(step);
            if (command == ui::EditingCommand::Paste) pasted = steps.text();
            bar->performEditing(command);
        } else if (step == 14) {
            bar->insertText(steps.text());
        } else if (step == 15) {
            std::size_t cursor = steps.byte();
            bar->setMarkedText(steps.text(), cursor);
        } else if (step == 16) {
            auto offset = static_cast<std::int8_t>(steps.byte());
            auto count = static_cast<std::int8_t>(steps.byte());
            bar->deleteSurrounding(offset, count);
        } else {
            std::uint8_t x = steps.byte();
            bar->placeCaretAt({10.0 + x * 313 / 255.0, 22}, x % 2 == 1);
        }
        checkField(*bar);
        ui::renderView(cr, *bar);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    bar->resignFirstResponder();
    ui::Pasteboard::general().reset();
    ui::Keyboard::shared().reset();
    foundation::RunLoop::main().runPending();
    return 0;
}
