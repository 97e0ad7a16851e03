#include "platform/foundation/XMLDocument.h"

#include <cstring>

namespace foundation {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

XMLDocument XMLDocument::parse(std::string_view data) {
    XMLDocument out;
    auto document = std::make_shared<pugi::xml_document>();
    // Entities are not resolved: the escapes flag is left out.
    const unsigned options = pugi::parse_default & ~pugi::parse_escapes;
    auto result = document->load_buffer(data.data(), data.size(), options, pugi::encoding_utf8);
    if (!result) {
        out.error_ = std::string(result.description()) + " at byte " +
                     std::to_string(static_cast<long long>(result.offset));
        return out;
    }
    if (!document->document_element()) {
        out.error_ = "no root element";
        return out;
    }
    out.document_ = std::move(document);
    return out;
}

std::optional<XMLElement> XMLDocument::root() const {
    if (!document_) return std::nullopt;
    return XMLElement(document_, document_->document_element());
}

std::optional<XMLElement> XMLElement::firstChild(std::string_view name) const {
    for (pugi::xml_node child = node_.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // Exact bytes: a name with a NUL in the middle matches nothing.
        if (std::strlen(child.name()) == name.size() &&
            std::memcmp(child.name(), name.data(), name.size()) == 0)
            return XMLElement(document_, child);
    }
    return std::nullopt;
}

std::optional<std::string> XMLElement::attribute(std::string_view name) const {
    for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute())
        if (std::strlen(a.name()) == name.size() &&
            std::memcmp(a.name(), name.data(), name.size()) == 0)
            return std::string(a.value());
    return std::nullopt;
}

std::string XMLElement::text() const {
    // Every piece of character data directly inside, in order: a comment or
    // a CDATA section in the middle does not cut the text short.
    std::string whole;
    for (pugi::xml_node child = node_.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            whole += child.value();
    std::string_view text = whole;
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace foundation
