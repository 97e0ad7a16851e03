#pragma once
// A JSON object kept in a file of our own (the keychain, the user defaults).
// A file that is there but cannot be used is never silently overwritten: the
// owner sets it aside under a dated name before writing a new one, so what it
// held can still be recovered by hand.
#include <optional>
#include <string>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Result.h"

namespace foundation {

template <class Json>
struct StoredJson {
    Json object = Json::object();  // empty when the file is missing or unreadable
    std::string problem;           // why the file that is there cannot be used
    bool unreadable() const { return !problem.empty(); }
};

// No file of ours is larger than this (they hold a few kilobytes): a larger
// one is refused unread, since reading a huge one whole held up every start.
inline constexpr std::size_t kStoredFileLimit = 4 * 1024 * 1024;

// The file's text; nothing when there is no file; an error when it is there
// but cannot be read (not a regular file, larger than kStoredFileLimit, no
// permission, I/O error).
Result<std::optional<std::string>> readFileIfPresent(const std::string& path);

// Reads `path`: a missing file gives an empty object; one that cannot be
// read, is empty, is no JSON, is nested too deep or holds anything but an
// object gives the problem (and an empty object).
template <class Json>
StoredJson<Json> loadStoredJson(const std::string& path) {
    StoredJson<Json> stored;
    auto text = readFileIfPresent(path);
    if (!text) {
        stored.problem = text.error();
        return stored;
    }
    if (!text->has_value()) return stored;
    if ((*text)->empty()) {
        stored.problem = "the file is empty";
        return stored;
    }
    auto parsed = parseJson<Json>(**text);
    if (!parsed) {
        stored.problem = parsed.error();
        return stored;
    }
    if (!parsed->is_object()) {
        stored.problem = std::string("it holds a JSON ") + parsed->type_name() + ", not an object";
        return stored;
    }
    stored.object = std::move(parsed).value();
    return stored;
}

// Replaces `path` with `object` (mode 0600), unless its text would pass
// kStoredFileLimit: the next read would refuse such a file, so the file
// keeps what it holds and the error says why.
template <class Json>
Status saveStoredJson(const std::string& path, const Json& object) {
    std::string text = object.dump(2) + "\n";
    if (text.size() > kStoredFileLimit)
        return failure("not writing " + path + ": " + std::to_string(text.size()) +
                       " bytes, more than the " + std::to_string(kStoredFileLimit) +
                       " a stored file may hold");
    return writeFileAtomically(path, text, 0600);
}

// Renames `path` to `path.unreadable-YYYYMMDDTHHMMSS` (the time in UTC; -2,
// -3... appended when that name is taken) and narrows the copy to `mode`
// (a symbolic link, or a file with another name, is moved as it is). Gives
// the new path; an empty one when `path` is no longer there.
Result<std::string> setAside(const std::string& path, unsigned mode = 0600);

// Sets aside (logged) whatever stands at `path` that is not a regular file
// of this user with no other name: a symbolic link, a folder, someone else's
// file, a second name of a file elsewhere. What is then given `path` to
// write cannot write through it into another file. Nothing there is fine.
Status setAsideUnlessOwnFile(const std::string& path);

// The same for a folder: whatever stands at `path` that is not a folder of
// this user (a symbolic link, a file, someone else's folder) is set aside
// (logged), so what is told to keep its data there keeps it in a folder of
// ours, not wherever a link points. Nothing there is fine.
Status setAsideUnlessOwnDirectory(const std::string& path);

}  // namespace foundation
