#pragma once
// The default notification centre: named notifications with observers,
// delivered synchronously on the posting thread (the main thread here).
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace foundation {

struct Notification {
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::any> userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    static NotificationCenter& defaultCenter();

    // `observer` identifies the registration for removal; it is never called
    // through. An empty name observes every notification.
    void addObserver(const void* observer, const std::string& name, Handler handler);
    void removeObserver(const void* observer, const std::string& name);
    void removeObserver(const void* observer);
    void post(const std::string& name, const void* object = nullptr,
              std::map<std::string, std::any> userInfo = {});
    std::size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        std::uint64_t id;
        const void* observer;
        std::string name;
        Handler handler;
    };
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

}  // namespace foundation
