#pragma once
// The general pasteboard. It keeps the text itself (tests, no display), and
// hands every new text to the system clipboard when a host has connected one
// (the desktop runner connects the GTK clipboard of its display).
#include <functional>
#include <optional>
#include <string>

namespace ui {

class Pasteboard {
public:
    static Pasteboard& general();
    void setString(const std::string& text);
    std::optional<std::string> string() const;
    // The host's clipboard writer; empty to disconnect.
    void setSystemWriter(std::function<void(const std::string&)> writer);
    void reset();  // tests

private:
    std::optional<std::string> text_;
    std::function<void(const std::string&)> writer_;
};

}  // namespace ui
