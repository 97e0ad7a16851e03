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

void Pasteboard::readString(Reply reply) {
    foundation::assertMainThread("Pasteboard::readString");
    if (!reply) return;
    // A copy: the reader may replace itself.
    auto reader = reader_;
    if (reader)
        reader(std::move(reply));
    else
        reply(text_);
}

void Pasteboard::setSystemReader(std::function<void(Reply)> reader) {
    reader_ = std::move(reader);
}

void Pasteboard::setSystemWriter(std::function<void(const std::string&)> writer) {
    writer_ = std::move(writer);
}

void Pasteboard::reset() {
    text_.reset();
    writer_ = {};
    reader_ = {};
}

}  // namespace ui
