#include "screens/SettingViewController.h"

#include "app/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "support/FeedbackFlow.h"
#include "web/WebViewController.h"

namespace app {

namespace {

constexpr ui::Color kScreenColor = ui::Color::rgb255(235, 235, 235, 1);
constexpr ui::Color kTableColor = ui::Color::rgb255(234, 234, 234, 1);
constexpr ui::Color kSeparatorColor = ui::Color::rgb255(210, 210, 210, 1);
constexpr ui::Color kTitleColor = ui::Color::rgb255(32, 32, 32, 1);
constexpr ui::Color kDetailColor = ui::Color::rgb255(144, 144, 144, 1);
const graphics::Font kDetailFont{"STHeitiSC-Medium", 14, false};

}  // namespace

std::shared_ptr<SettingViewController> SettingViewController::create() {
    return std::shared_ptr<SettingViewController>(new SettingViewController());
}

SettingViewController::SettingViewController() {
    environment = 1;
    appKey = config().feedbackAppKey;
}

SettingViewController::~SettingViewController() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void SettingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(kScreenColor);
    initNavigationBar();
    inittableView();
    addNotifications();
}

void SettingViewController::initNavigationBar() {
    setTitle("设置");
    navigationItem().setTitle(std::string("设置"));
    if (auto nav = navigationController()) {
        // The bar is shared by the whole stack; the web containers set the
        // same attributes, and its background picture stays theirs.
        auto bar = nav->navigationBar();
        bar->setTitleTextAttributes({graphics::Font::systemFont(20), ui::Color::black()});
        bar->setTranslucent(false);
    }
    auto backButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect::make(0, 0, 47, 30));
    backButton->setImage(graphics::Image::named("back.png"), ui::ControlState::Normal);
    backButton->addTarget(ui::ControlEvent::TouchUpInside,
                          foundation::weakCall(this, [](SettingViewController& self, ui::Control&,
                                                        const ui::TouchEvent&) { self.back(); }));
    auto backItem = ui::BarButtonItem::create(backButton);
    // Pulls the back button 5 points towards the screen's left edge.
    auto space = ui::BarButtonItem::createFixedSpace();
    space->setWidth(-5);
    navigationItem().setLeftBarButtonItems({space, backItem});
}

void SettingViewController::inittableView() {
    auto bounds = ui::Screen::main().bounds();
    tableView = ui::TableView::create(ui::Rect::make(0, 0, bounds.width(), bounds.height() - 64),
                                      ui::TableViewStyle::Grouped);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    tableView->setSeparatorColor(kSeparatorColor);
    tableView->setScrollEnabled(true);
    tableView->setBackgroundColor(kTableColor);
    tableView->setSeparatorInset({0, 0, 0, 0});
    auto self = foundation::sharedSelf(this);
    tableView->setDelegate(self);
    tableView->setDataSource(self);
    tableView->setSectionHeaderHeight(0);
    view()->addSubview(tableView);
}

void SettingViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void SettingViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
}

void SettingViewController::didReceiveMemoryWarning() {
    ui::ViewController::didReceiveMemoryWarning();
}

void SettingViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
    if (isViewLoaded()) view()->endEditing(true);
}

std::int64_t SettingViewController::numberOfSectionsInTableView(ui::TableView&) {
    return 1;
}

std::int64_t SettingViewController::tableViewNumberOfRowsInSection(ui::TableView&, std::int64_t) {
    return 3;
}

double SettingViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                               const ui::IndexPath&) {
    return kRowHeight;
}

double SettingViewController::tableViewHeightForHeaderInSection(ui::TableView&, std::int64_t) {
    return kHeaderHeight;
}

std::shared_ptr<ui::TableViewCell> SettingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    cell_ = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell_) cell_ = ui::TableViewCell::create(ui::TableViewCellStyle::Value1, kCellIdentifier);
    // The look is given anew to every cell handed out, reused or made.
    cell_->setAccessoryType(ui::TableViewCellAccessory::DisclosureIndicator);
    cell_->textLabel()->setTextColor(kTitleColor);
    const char* title = indexPath.row == 0   ? "关于我们"
                        : indexPath.row == 1 ? "写个评价"
                                             : "建议反馈";
    cell_->textLabel()->setText(title);
    if (auto detail = cell_->detailTextLabel()) {
        detail->setTextColor(kDetailColor);
        detail->setFont(kDetailFont);
        if (indexPath.row == 0) detail->setText("当前版本" + config().bundleVersion);
    }
    return cell_;
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) {
    auto self = foundation::sharedSelf(this);  // the actions may pop this screen
    switch (indexPath.row) {
        case 0: {
            auto page =
                WebViewController::createForPage(config().releaseNotesURL, *this, "关于我们");
            if (!page) break;
            page->nTitleType = 1;
            page->strTitle = "版本说明";
            navigationItem().setHidesBackButton(true);
            if (auto nav = navigationController()) nav->pushViewController(page, true);
            break;
        }
        case 1:
            // Nothing here handles the store's scheme: the answer is ignored.
            ui::Application::shared().openURL(config().reviewPageURL);
            break;
        case 2:
            startFeedback(*this);
            break;
        default:
            break;
    }
    table.deselectRowAtIndexPath(indexPath, true);
}

void SettingViewController::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void SettingViewController::actionWeBack() {
    back();
}

void SettingViewController::openFeedbackViewController() {
    openFeedbackViewControllerFor(*this);
}

void SettingViewController::actionQuitFeedback() {
    dismissViewController(true);
}

void SettingViewController::actionCleanMemory(const ui::BarButtonItem&) {
    removeAllCachedResponses();
}

void SettingViewController::addNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(
        this, "UIKeyboardWillShowNotification",
        foundation::weakCall(this, &SettingViewController::onKeyboardWillShowNotification));
    center.addObserver(
        this, "UIKeyboardWillHideNotification",
        foundation::weakCall(this, &SettingViewController::onKeyboardWillHideNotification));
}

}  // namespace app
