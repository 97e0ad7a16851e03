#pragma once
// The general pasteboard. It keeps the text itself (tests, no display), and
// hands every new text to the system clipboard when a host has connected one
// (the desktop runner connects the GTK clipboard of its display). Reading
// for a paste asks the system clipboard when one is connected, which answers
// later (another program may hold the text); without one the pasteboard's
// own text answers at once.
#include <functional>
#include <optional>
#include <string>

namespace ui {

class Pasteboard {
public:
    using Reply = std::function<void(std::optional<std::string>)>;

    static Pasteboard& general();
    void setString(const std::string& text);
    std::optional<std::string> string() const;
    // The text to paste, to `reply` on the main thread: nothing when the
    // clipboard holds no text.
    void readString(Reply reply);
    // The host's clipboard writer; empty to disconnect.
    void setSystemWriter(std::function<void(const std::string&)> writer);
    // The host's clipboard reader, which answers through the reply it is
    // given; empty to disconnect.
    void setSystemReader(std::function<void(Reply)> reader);
    void reset();  // tests

private:
    std::optional<std::string> text_;
    std::function<void(const std::string&)> writer_;
    std::function<void(Reply)> reader_;
};

}  // namespace ui
