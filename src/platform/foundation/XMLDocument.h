#pragma once
// A small XML reader for descriptors fetched from servers: the root element,
// the first direct child of an exact (case-sensitive) name, an attribute's
// value and an element's text.
//
// Character entities are left as written: "&amp;" in the document reaches
// the caller as those five characters, in attributes and in text alike.
// Element text is trimmed of white space at both ends. Data that is no XML
// (or has no root element) gives a document without a root.
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace foundation {

class XMLElement {
public:
    const char* name() const { return node_.name(); }
    // The first direct child element with exactly this name.
    std::optional<XMLElement> firstChild(std::string_view name) const;
    // The attribute's value as written; nothing when the element lacks it.
    std::optional<std::string> attribute(std::string_view name) const;
    // The element's own text as written, trimmed; empty when it has none.
    std::string text() const;

private:
    friend class XMLDocument;
    XMLElement(std::shared_ptr<const pugi::xml_document> document, pugi::xml_node node)
        : document_(std::move(document)), node_(node) {}
    // Keeps the tree alive for as long as an element of it is held.
    std::shared_ptr<const pugi::xml_document> document_;
    pugi::xml_node node_;
};

class XMLDocument {
public:
    static XMLDocument parse(std::string_view data);
    // Nothing when the data was no XML.
    std::optional<XMLElement> root() const;
    // Why the data was refused; empty when it parsed.
    const std::string& error() const { return error_; }

private:
    std::shared_ptr<pugi::xml_document> document_;
    std::string error_;
};

}  // namespace foundation
