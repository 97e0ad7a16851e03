#pragma once
// The search screen: a search field on the navigation bar, one table that
// lists either the search history filtered by the typed text (history mode)
// or the results of the last search (results mode), a no-result view, a
// button under the history that clears it, and a cancel button that leaves.
//
// SearchViewController.cpp holds the views, the table and the typing;
// SearchViewControllerRequest.cpp the history and the signed request with its
// reply; SearchSupport.h the pieces without state.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "screens/SearchSupport.h"

namespace app {

// Declares nothing; a search screen's owner may be one.
class CustomSearchViewDelegate {
public:
    virtual ~CustomSearchViewDelegate() = default;
};

class SearchViewController : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::SearchBarDelegate {
public:
    static constexpr const char* kHistoryKey = "CustomSearchBarSearchText";
    static constexpr std::int64_t kMaxHistoryRows = 50;
    static constexpr double kHistoryRowHeight = 44;
    static constexpr double kResultRowHeight = 80;

    static std::shared_ptr<SearchViewController> create();
    ~SearchViewController() override;

    // Life cycle.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void didReceiveMemoryWarning() override;

    // Table data source and delegate.
    std::int64_t tableViewNumberOfRowsInSection(ui::TableView& tableView,
                                                std::int64_t section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView,
                                             std::int64_t section) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView,
                                             std::int64_t section) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& tableView,
                                                              std::int64_t section) override;
    void tableViewWillDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell,
                                  const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    // Search bar delegate.
    void searchBarTextDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;
    void searchBarBookmarkButtonClicked(ui::SearchBar& searchBar) override;

    // Own operations.
    void initNavigatinBar();
    void registerForKeyboardNotifications();
    void keyboardWasShown(const foundation::Notification& notification);
    void keyboardWillBeHidden(const foundation::Notification& notification);
    void showNotSearch();
    void hidNotSearch();
    void showNotResault();
    void hidNotResault();
    void cancelBtnClicked();
    void clearBtnTouch();
    void startSearchwithKeyword(const std::string& keyword);
    // A new copy of the stored history; empty when none is stored.
    std::vector<std::string> getSearchArrayByUserDefaults() const;
    void setSearchArrayByUserDefaults(const std::optional<std::string>& keyword);

    // The request's two endings, on the main thread.
    void searchSucceeded(const nlohmann::json& reply);
    void searchFailed(const foundation::Error& error);

    // --- properties -------------------------------------------------------
    bool isEditing = false;
    bool showFilter = false;
    std::weak_ptr<CustomSearchViewDelegate> delegate;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::SearchBar> searchBar;
    // Stored keywords, oldest first, filtered by the typed text; nothing
    // when no history was stored at opening, and after clearing.
    std::optional<std::vector<std::string>> filterArray;
    std::vector<SearchResultItem> searchArray;
    std::shared_ptr<ui::View> notReasultView;
    std::shared_ptr<ui::ImageView> notSearchImageView;

protected:
    SearchViewController() = default;

private:
    // The stored history when it is a list (its texts); nothing otherwise.
    static std::optional<std::vector<std::string>> storedHistory();
    std::shared_ptr<ui::TableViewCell> historyCell(std::int64_t row);
    std::shared_ptr<ui::TableViewCell> resultCell(std::int64_t row);
    bool historyHasEntries() const { return filterArray && !filterArray->empty(); }
    void openResult(const SearchResultItem& item);
};

}  // namespace app
