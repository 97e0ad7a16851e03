#include "platform/foundation/Keychain.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

namespace foundation {

namespace {
using Json = nlohmann::json;

Json load(const std::string& path) {
    if (path.empty()) return Json::object();
    auto text = readFile(path);
    if (!text) return Json::object();
    auto parsed = Json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::write("keychain: ignoring unreadable file " + path);
        return Json::object();
    }
    return parsed;
}
}  // namespace

Keychain& Keychain::shared() {
    static Keychain keychain;
    return keychain;
}

void Keychain::setStorageDirectory(const std::string& directory) {
    path_ = directory.empty() ? std::string() : directory + "/keychain.json";
}

std::optional<std::string> Keychain::password(const std::string& service,
                                              const std::string& account) const {
    Json items = load(path_);
    auto s = items.find(service);
    if (s == items.end() || !s->is_object()) return std::nullopt;
    auto a = s->find(account);
    if (a == s->end() || !a->is_string()) return std::nullopt;
    return a->get<std::string>();
}

Status Keychain::setPassword(const std::string& password, const std::string& service,
                             const std::string& account) {
    if (path_.empty()) return failure("keychain: no storage directory");
    Json items = load(path_);
    if (!items[service].is_object()) items[service] = Json::object();
    items[service][account] = password;
    return writeFileAtomically(path_, items.dump(2) + "\n", 0600);
}

Status Keychain::deletePassword(const std::string& service, const std::string& account) {
    if (path_.empty()) return failure("keychain: no storage directory");
    Json items = load(path_);
    auto s = items.find(service);
    if (s == items.end() || !s->is_object() || !s->contains(account))
        return failure("keychain: no item for " + service + "/" + account);
    s->erase(account);
    return writeFileAtomically(path_, items.dump(2) + "\n", 0600);
}

}  // namespace foundation
