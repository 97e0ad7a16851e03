#pragma once
// The update descriptor: a small XML document on the maker's update server
// whose "update" element (a direct child of the root, whatever the root is
// called) names the latest version, the oldest one that may postpone, the
// address of the update and the alert's texts.
#include <string>
#include <string_view>

namespace app {

struct UpdateDescriptor {
    std::string version = "1.0";
    std::string minversion = "1.0";
    std::string url;
    std::string title = "有新版本可以用了";
    std::string text;
    std::string button1 = "马上去更新";

    // Each field from the first child of its exact name: "version",
    // "minversion", "url" and "button1" from their "value" attribute,
    // "title" and "text" from their trimmed text, entities as written. An
    // element present without its attribute or text gives the empty text;
    // a missing element, no XML or no "update" element give the defaults.
    static UpdateDescriptor read(std::string_view data);
};

// Versions compare as plain text, character by character by character code
// (so "1.10" sorts before "1.9", and a text before any longer text that
// begins with it).
bool versionSortsAfter(const std::string& version, const std::string& other);

// The alert's message: each piece of `text` between the literal "&amp;"
// separators, each followed by a line break (the last one too).
std::string updateMessage(const std::string& text);

}  // namespace app
