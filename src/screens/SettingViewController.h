#pragma once
// The settings screen: a grouped table of the popover menu's three actions
// ("关于我们" with the installed version beside it, "写个评价", "建议反馈"),
// with its own copy of the feedback flow. Pushed by a web container's
// settings button.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/FeedbackClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace app {

class SettingViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr double kRowHeight = 64;
    static constexpr double kHeaderHeight = 15;

    // init: environment 1 and the feedback key, as the web container's.
    static std::shared_ptr<SettingViewController> create();
    ~SettingViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    // Ends editing in the screen's view; the touches go no further.
    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

    void initNavigationBar();
    void inittableView();

    // The table's data source and delegate.
    std::int64_t numberOfSectionsInTableView(ui::TableView& tableView) override;
    std::int64_t tableViewNumberOfRowsInSection(ui::TableView& tableView,
                                                std::int64_t section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                            const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView,
                                             std::int64_t section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    void back();
    void actionWeBack();

    // The feedback flow, as the web container's.
    void openFeedbackViewController();
    void actionQuitFeedback();
    void actionCleanMemory(const ui::BarButtonItem& sender);

    // Keyboard observation: registered at load, both handlers do nothing.
    void addNotifications();
    void onKeyboardWillShowNotification(const foundation::Notification&) {}
    void onKeyboardWillHideNotification(const foundation::Notification&) {}

    // A split view controller's question; never asked here.
    bool splitViewControllerShouldHideViewController() const { return false; }

    // --- properties -------------------------------------------------------
    std::shared_ptr<ui::TableView> tableView;
    std::weak_ptr<ui::NavigationController> weakDetailNavigationController;
    std::shared_ptr<services::FeedbackClient> feedbackKit;
    std::int32_t environment = 0;
    std::string appKey;
    std::shared_ptr<ui::WebView> webView;

    // The cell last handed out.
    std::shared_ptr<ui::TableViewCell> lastCell() const { return cell_; }

private:
    SettingViewController();
    std::shared_ptr<ui::TableViewCell> cell_;
};

}  // namespace app
