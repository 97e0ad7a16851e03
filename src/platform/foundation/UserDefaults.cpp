#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/StoredJson.h"

namespace foundation {

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

void UserDefaults::setStorageDirectory(const std::string& directory) {
    path_ = directory.empty() ? std::string() : directory + "/defaults.json";
    stored_ = Value::object();
    registered_ = Value::object();
    unreadable_ = false;
    if (path_.empty()) return;
    auto loaded = loadStoredJson<Value>(path_);
    if (loaded.unreadable()) {
        Log::write("user defaults: unreadable file " + path_ + " (" + loaded.problem +
                   "); starting from empty defaults");
        unreadable_ = true;
        return;
    }
    stored_ = std::move(loaded.object);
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
    if (unreadable_) {
        // The file read at start is still there: keep it aside, or saving
        // would destroy what it may hold. Tried again at the next save.
        auto aside = setAside(path_);
        if (!aside) {
            Log::write("user defaults: not replacing the unreadable file: " + aside.error());
            return;
        }
        if (!aside->empty())
            Log::write("user defaults: moved unreadable file " + path_ + " to " + *aside);
        unreadable_ = false;
    }
    if (auto written = saveStoredJson(path_, stored_); !written)
        Log::write("user defaults: " + written.error());
}

}  // namespace foundation
