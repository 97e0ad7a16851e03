#pragma once
// Generic passwords by service and account, kept in a file of mode 0600 in
// the data directory, replaced atomically.
//
// A file we cannot read (no JSON, nested too deep, not an object) holds no
// items, with a log line on every look; the next write moves it aside under
// a dated name before writing a new one. An item of the wrong type in a
// readable file is absent (logged); the other items are untouched.
#include <optional>
#include <string>

#include "platform/foundation/Result.h"

namespace foundation {

class Keychain {
public:
    static Keychain& shared();
    void setStorageDirectory(const std::string& directory);
    std::string storagePath() const { return path_; }

    // The stored text, or nothing when there is no item (or no readable file).
    std::optional<std::string> password(const std::string& service,
                                        const std::string& account) const;
    // Adds the item or replaces its value; the error says why it could not be
    // stored.
    Status setPassword(const std::string& password, const std::string& service,
                       const std::string& account);
    Status deletePassword(const std::string& service, const std::string& account);

private:
    std::string path_;
};

}  // namespace foundation
