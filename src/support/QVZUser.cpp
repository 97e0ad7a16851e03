#include "support/QVZUser.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UUID.h"

namespace app {

std::optional<std::string> QVZUser::getUUID() {
    if (uuid_) return uuid_;
    auto& keychain = foundation::Keychain::shared();
    if (auto stored = keychain.password(kKeychainService, kKeychainAccount)) {
        uuid_ = stored;
        return uuid_;
    }
    auto made = foundation::makeUUIDString();
    if (!made) return std::nullopt;
    // A store that fails changes nothing here: the identifier still serves
    // this run, and the next launch makes another.
    if (auto stored = keychain.setPassword(*made, kKeychainService, kKeychainAccount); !stored)
        foundation::Log::write("QVZUser: " + stored.error());
    uuid_ = made;
    return uuid_;
}

std::optional<std::string> QVZUser::resetUUID() {
    auto made = foundation::makeUUIDString();
    if (!made) return std::nullopt;
    if (auto stored =
            foundation::Keychain::shared().setPassword(*made, kKeychainService, kKeychainAccount);
        !stored)
        foundation::Log::write("QVZUser: " + stored.error());
    uuid_ = made;
    return uuid_;
}

}  // namespace app
