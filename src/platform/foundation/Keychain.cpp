#include "platform/foundation/Keychain.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/StoredJson.h"

namespace foundation {

namespace {
using Json = nlohmann::json;

// The file is read afresh on every call, so an unreadable one is reported
// on every call too: each is a lookup that came back empty for that reason.
StoredJson<Json> load(const std::string& path) {
    auto stored = loadStoredJson<Json>(path);
    if (stored.unreadable())
        Log::write("keychain: unreadable file " + path + " (" + stored.problem +
                   "); its items are treated as absent");
    return stored;
}

// A write replaces the whole file: an unreadable one goes aside first, or
// the items it may still hold would be lost for good.
Status setAsideIfUnreadable(const StoredJson<Json>& stored, const std::string& path) {
    if (!stored.unreadable()) return {};
    auto aside = setAside(path);
    if (!aside) return failure("keychain: not replacing the unreadable file: " + aside.error());
    if (!aside->empty()) Log::write("keychain: moved unreadable file " + path + " to " + *aside);
    return {};
}

void logWrongType(const std::string& item, const std::string& path, const Json& value,
                  const char* expected, const char* outcome) {
    Log::write("keychain: item " + item + " in " + path + " has type " + value.type_name() +
               ", not " + expected + "; " + outcome);
}

// The service's accounts, or nothing (logged) when the service's entry is
// not an object.
const Json* accountsOf(const Json& items, const std::string& service, const std::string& path) {
    auto s = items.find(service);
    if (s == items.end()) return nullptr;
    if (!s->is_object()) {
        logWrongType(service, path, *s, "object", "treated as absent");
        return nullptr;
    }
    return &*s;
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
    if (path_.empty()) return std::nullopt;
    auto stored = load(path_);
    const Json* accounts = accountsOf(stored.object, service, path_);
    if (!accounts) return std::nullopt;
    auto a = accounts->find(account);
    if (a == accounts->end()) return std::nullopt;
    if (!a->is_string()) {
        logWrongType(service + "/" + account, path_, *a, "string", "treated as absent");
        return std::nullopt;
    }
    return a->get<std::string>();
}

Status Keychain::setPassword(const std::string& password, const std::string& service,
                             const std::string& account) {
    if (path_.empty()) return failure("keychain: no storage directory");
    auto stored = load(path_);
    if (auto aside = setAsideIfUnreadable(stored, path_); !aside) return aside;
    Json& items = stored.object;
    // A wrong-typed entry counts as absent: the new value takes its place,
    // and every other item stays as it was.
    if (auto s = items.find(service); s != items.end() && !s->is_object()) {
        logWrongType(service, path_, *s, "object", "replaced");
        *s = Json::object();
    }
    Json& accounts = items[service];
    if (accounts.is_null()) accounts = Json::object();
    if (auto a = accounts.find(account); a != accounts.end() && !a->is_string())
        logWrongType(service + "/" + account, path_, *a, "string", "replaced");
    accounts[account] = password;
    return saveStoredJson(path_, items);
}

Status Keychain::deletePassword(const std::string& service, const std::string& account) {
    if (path_.empty()) return failure("keychain: no storage directory");
    auto stored = load(path_);
    Json& items = stored.object;
    auto s = items.find(service);
    if (s == items.end() || !s->is_object() || !s->contains(account))
        return failure("keychain: no item for " + service + "/" + account);
    s->erase(account);
    return saveStoredJson(path_, items);
}

}  // namespace foundation
