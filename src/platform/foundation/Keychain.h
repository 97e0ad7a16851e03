#pragma once
// Generic passwords by service and account, kept in a file of mode 0600 in
// the data directory, replaced atomically.
#include <optional>
#include <string>

namespace foundation {

class Keychain {
public:
    static Keychain& shared();
    void setStorageDirectory(const std::string& directory);
    std::string storagePath() const { return path_; }

    // The stored text, or nothing when there is no item (or no readable file).
    std::optional<std::string> password(const std::string& service,
                                        const std::string& account) const;
    // Adds the item or replaces its value. False when it could not be stored.
    bool setPassword(const std::string& password, const std::string& service,
                     const std::string& account);
    bool deletePassword(const std::string& service, const std::string& account);

private:
    std::string path_;
};

}  // namespace foundation
