// Fuzz target: any bytes as the update server's reply, through the
// descriptor reader (XML without entity resolution) and the text rules the
// update check applies next: the version comparison and the message built
// from the "&amp;" pieces. Nothing may crash, and the rules must hold for
// whatever the reader gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/UpdateDescriptor.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

std::size_t count(const std::string& text, std::string_view piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

bool sameFields(const app::UpdateDescriptor& a, const app::UpdateDescriptor& b) {
    return a.version == b.version && a.minversion == b.minversion && a.url == b.url &&
           a.title == b.title && a.text == b.text && a.button1 == b.button1;
}

// Trimmed text has no white space at either end.
bool trimmed(const std::string& text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return text.empty() || (!space(text.front()) && !space(text.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const app::UpdateDescriptor read = app::UpdateDescriptor::read(bytes);
    check(sameFields(read, app::UpdateDescriptor::read(bytes)));
    check(trimmed(read.title) && trimmed(read.text));
    // No document without an element in it: every field takes its default.
    if (bytes.find('<') == std::string_view::npos) check(sameFields(read, app::UpdateDescriptor{}));

    // One line per piece between the separators.
    const std::string message = app::updateMessage(read.text);
    check(count(message, "\n") == count(read.text, "\n") + count(read.text, "&amp;") + 1);
    check(!message.empty() && message.back() == '\n');

    // Plain text order: never both ways, never a text after itself.
    const std::string installed = "1.0";
    check(!(app::versionSortsAfter(read.version, installed) &&
            app::versionSortsAfter(installed, read.version)));
    check(!app::versionSortsAfter(read.version, read.version));
    check(app::versionSortsAfter(read.version, read.minversion) ==
          (read.version.compare(read.minversion) > 0));
    return 0;
}
