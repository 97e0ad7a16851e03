#include "app/UpdateDescriptor.h"

#include "platform/foundation/XMLDocument.h"

namespace app {

UpdateDescriptor UpdateDescriptor::read(std::string_view data) {
    UpdateDescriptor out;
    auto document = foundation::XMLDocument::parse(data);
    auto root = document.root();
    if (!root) return out;
    auto update = root->firstChild("update");
    if (!update) return out;
    auto attribute = [&](const char* name, std::string& field) {
        if (auto element = update->firstChild(name))
            field = element->attribute("value").value_or("");
    };
    auto text = [&](const char* name, std::string& field) {
        if (auto element = update->firstChild(name)) field = element->text();
    };
    attribute("version", out.version);
    attribute("minversion", out.minversion);
    attribute("url", out.url);
    text("title", out.title);
    text("text", out.text);
    attribute("button1", out.button1);
    return out;
}

bool versionSortsAfter(const std::string& version, const std::string& other) {
    // std::string compares its characters as unsigned bytes, and UTF-8 keeps
    // the order of the characters' codes.
    return version.compare(other) > 0;
}

std::string updateMessage(const std::string& text) {
    static constexpr std::string_view kSeparator = "&amp;";
    std::string message;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(kSeparator, start);
        message.append(text, start, at == std::string::npos ? std::string::npos : at - start);
        message += '\n';
        if (at == std::string::npos) break;
        start = at + kSeparator.size();
    }
    return message;
}

}  // namespace app
