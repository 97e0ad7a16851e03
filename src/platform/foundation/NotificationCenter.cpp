#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name,
                                     Handler handler) {
    entries_.push_back({nextId_++, observer, name, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    std::erase_if(entries_,
                  [&](const Entry& e) { return e.observer == observer && e.name == name; });
}

void NotificationCenter::removeObserver(const void* observer) {
    std::erase_if(entries_, [&](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::post(const std::string& name, const void* object,
                              std::map<std::string, std::any> userInfo) {
    Notification note{name, object, std::move(userInfo)};
    // Observers may add or remove registrations while being notified: take a
    // snapshot of ids and skip the ones removed meanwhile.
    std::vector<std::uint64_t> ids;
    for (auto& e : entries_)
        if (e.name.empty() || e.name == name) ids.push_back(e.id);
    for (auto id : ids) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it == entries_.end()) continue;
        Handler handler = it->handler;
        handler(note);
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.name == name; });
}

}  // namespace foundation
