#pragma once
// The device identifier: an upper-case UUID kept in the keychain, made on
// first use and read back afterwards.
#include <optional>
#include <string>

namespace app {

class QVZUser {
public:
    static constexpr const char* kKeychainService = "com.drevan.qrln";
    static constexpr const char* kKeychainAccount = "user";

    // The identifier: cached, else from the keychain, else newly made and
    // stored. Nothing when no identifier could be made.
    std::optional<std::string> getUUID();
    // A new identifier in place of the old one.
    std::optional<std::string> resetUUID();

private:
    std::optional<std::string> uuid_;
};

}  // namespace app
