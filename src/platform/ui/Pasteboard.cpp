#include "platform/ui/Pasteboard.h"

#include "platform/foundation/ThreadCheck.h"

namespace ui {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::setString(const std::string& text) {
    foundation::assertMainThread("Pasteboard::setString");
    text_ = text;
    // A copy: the writer may replace itself.
    auto writer = writer_;
    if (writer) writer(text);
}

std::optional<std::string> Pasteboard::string() const {
    return text_;
}

void Pasteboard::setSystemWriter(std::function<void(const std::string&)> writer) {
    writer_ = std::move(writer);
}

void Pasteboard::reset() {
    text_.reset();
    writer_ = {};
}

}  // namespace ui
