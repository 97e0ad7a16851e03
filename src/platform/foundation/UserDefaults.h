#pragma once
// The standard user defaults. Stored values live in a JSON file (mode 0600)
// in the data directory, replaced atomically on every change; registered
// defaults are volatile: looked up after the stored ones and never written.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace foundation {

class UserDefaults {
public:
    using Value = nlohmann::ordered_json;
    static UserDefaults& standard();

    // Where the file lives; loads what is stored there. A missing file gives
    // empty stored defaults; so does an unreadable one (no JSON, nested too
    // deep, not an object), with a log line, and the first save moves it
    // aside under a dated name instead of overwriting it. Registered
    // defaults are dropped too: they belong to one run.
    void setStorageDirectory(const std::string& directory);
    std::string storagePath() const { return path_; }

    std::optional<Value> objectForKey(const std::string& key) const;
    // The value when it is a text; nothing otherwise.
    std::optional<std::string> stringForKey(const std::string& key) const;
    void setObject(const std::string& key, const Value& value);
    void removeObject(const std::string& key);
    void registerDefaults(const Value& dictionary);
    // Stored values only, as written to the file.
    const Value& storedValues() const { return stored_; }

private:
    void save();
    std::string path_;
    Value stored_ = Value::object();
    Value registered_ = Value::object();
    bool unreadable_ = false;  // the file at path_ is one we could not read
};

}  // namespace foundation
