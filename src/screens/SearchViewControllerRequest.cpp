// The search screen's history (in the user defaults) and its signed request
// with the reply.
#include <algorithm>

#include "app/AppConfig.h"
#include "app/Globals.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WeakSelf.h"
#include "screens/SearchViewController.h"
#include "support/HUD.h"

namespace app {

std::optional<std::vector<std::string>> SearchViewController::storedHistory() {
    auto stored = foundation::UserDefaults::standard().objectForKey(kHistoryKey);
    if (!stored) return std::nullopt;
    if (!stored->is_array()) {
        foundation::Log::write("search: the stored history is no list; taken as none");
        return std::nullopt;
    }
    std::vector<std::string> history;
    for (const auto& entry : *stored)
        if (entry.is_string()) history.push_back(entry.get<std::string>());
    return history;
}

std::vector<std::string> SearchViewController::getSearchArrayByUserDefaults() const {
    return storedHistory().value_or(std::vector<std::string>{});
}

void SearchViewController::setSearchArrayByUserDefaults(const std::optional<std::string>& keyword) {
    if (!keyword || keyword->empty()) return;
    std::vector<std::string> history;
    if (auto stored = storedHistory()) {
        // A keyword searched before keeps its place.
        if (std::find(stored->begin(), stored->end(), *keyword) != stored->end()) return;
        history = std::move(*stored);
    }
    history.push_back(*keyword);
    filterArray = history;
    foundation::UserDefaults::standard().setObject(kHistoryKey,
                                                   foundation::UserDefaults::Value(history));
}

void SearchViewController::clearBtnTouch() {
    foundation::UserDefaults::standard().removeObject(kHistoryKey);
    filterArray.reset();
    showNotSearch();
}

void SearchViewController::startSearchwithKeyword(const std::string& keyword) {
    HUD::showSuccess("正在搜索请稍候...", nullptr);
    if (tableView) tableView->setHidden(true);
    searchArray.clear();

    auto url = searchRequestURL(config().siteRootURL, keyword, gUserAgent);
    auto self = foundation::sharedSelf(this);
    if (!url) {
        foundation::Log::write("search: the site's address has no host: " +
                               foundation::Log::excerpt(config().siteRootURL));
        searchFailed(foundation::failure("no search address"));
        return;
    }
    auto client = foundation::HTTPClient::create();
    client->setRequestEncoding(foundation::HTTPClient::RequestEncoding::JSON);
    client->acceptableContentTypes().insert("text/html");
    // Both endings hold the screen until they have run, also once it has
    // been left.
    client->GET(
        *url, [self](const nlohmann::json& reply) { self->searchSucceeded(reply); },
        [self](const foundation::Error& error) { self->searchFailed(error); });
}

void SearchViewController::searchSucceeded(const nlohmann::json& reply) {
    int status = searchReplyStatus(reply);
    foundation::Log::writef("search: status=%d", status);
    if (status == 1) {
        searchArray = searchReplyItems(reply).value_or(std::vector<SearchResultItem>{});
        if (!searchArray.empty()) {
            showFilter = false;
            if (tableView) tableView->reloadData();
            return;
        }
    }
    showNotResault();
    // The waiting HUD goes away by itself.
}

void SearchViewController::searchFailed(const foundation::Error& error) {
    foundation::Log::write("search: the request failed: " + error.message);
    HUD::hideHUD();
    showNotResault();
}

}  // namespace app
