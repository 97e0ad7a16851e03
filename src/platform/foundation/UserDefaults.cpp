#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

namespace foundation {

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

void UserDefaults::setStorageDirectory(const std::string& directory) {
    path_ = directory.empty() ? std::string() : directory + "/defaults.json";
    stored_ = Value::object();
    registered_ = Value::object();
    if (path_.empty()) return;
    auto text = readFile(path_);
    if (!text) return;
    auto parsed = Value::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::write("user defaults: ignoring unreadable file " + path_);
        return;
    }
    stored_ = std::move(parsed);
}

std::optional<UserDefaults::Value> UserDefaults::objectForKey(const std::string& key) const {
    if (auto it = stored_.find(key); it != stored_.end()) return *it;
    if (auto it = registered_.find(key); it != registered_.end()) return *it;
    return std::nullopt;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

void UserDefaults::setObject(const std::string& key, const Value& value) {
    stored_[key] = value;
    save();
}

void UserDefaults::removeObject(const std::string& key) {
    stored_.erase(key);
    save();
}

void UserDefaults::registerDefaults(const Value& dictionary) {
    if (!dictionary.is_object()) return;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        registered_[it.key()] = it.value();
}

void UserDefaults::save() {
    if (path_.empty()) return;
    if (auto written = writeFileAtomically(path_, stored_.dump(2) + "\n"); !written)
        Log::write("user defaults: " + written.error());
}

}  // namespace foundation
