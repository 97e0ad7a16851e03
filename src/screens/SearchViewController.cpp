#include "screens/SearchViewController.h"

#include <any>

#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "web/WebViewController.h"

namespace app {

namespace {

constexpr ui::Color kTableGrey = ui::Color::rgb255(228, 228, 228);
constexpr ui::Color kClearTitleColor = ui::Color::rgb255(226, 73, 73);
constexpr ui::Color kTitleGrey = ui::Color::rgb255(64, 64, 64);
constexpr ui::Color kDescGrey = ui::Color::rgb255(144, 144, 144);
constexpr ui::Color kNoResultGrey = ui::Color::rgb255(133, 133, 133);
// The status bar and the navigation bar over the screen's view.
constexpr double kBarsHeight = 64;

ui::Rect screenBounds() {
    return ui::Screen::main().bounds();
}

std::shared_ptr<ui::Label> makeLabel(ui::Rect frame, const std::string& text, double size,
                                     ui::Color color, ui::TextAlignment alignment) {
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setFont(graphics::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

}  // namespace

std::shared_ptr<SearchViewController> SearchViewController::create() {
    return std::shared_ptr<SearchViewController>(new SearchViewController());
}

SearchViewController::~SearchViewController() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// --- life cycle -------------------------------------------------------------

void SearchViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    initNavigatinBar();
    view()->setBackgroundColor(ui::Color::white());
    showFilter = true;
    filterArray = storedHistory();
    if (!filterArray) showNotSearch();
}

void SearchViewController::initNavigatinBar() {
    const ui::Rect screen = screenBounds();
    const double W = screen.width(), H = screen.height();

    tableView = ui::TableView::create(ui::Rect::make(0, 0, W, H - kBarsHeight),
                                      ui::TableViewStyle::Grouped);
    auto self = foundation::sharedSelf(this);
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    tableView->setBackgroundColor(kTableGrey);
    view()->setBackgroundColor(kTableGrey);
    view()->addSubview(tableView);

    navigationItem().setHidesBackButton(true);

    auto cancel = ui::Button::create(ui::ButtonType::Custom, ui::Rect::make(0, 0, 44, 44));
    cancel->setTitle("取消", ui::ControlState::Normal);
    cancel->setTitleColor(ui::Color::black(), ui::ControlState::Normal);
    cancel->addTarget(
        ui::ControlEvent::TouchUpInside,
        foundation::weakCall(this, [](SearchViewController& search, ui::Control&,
                                      const ui::TouchEvent&) { search.cancelBtnClicked(); }));
    auto space = ui::BarButtonItem::createFixedSpace();
    space->setWidth(-12);
    // The first item stands at the right edge: the negative space pulls the
    // cancel button 12 points towards it.
    navigationItem().setRightBarButtonItems({space, ui::BarButtonItem::create(cancel)});

    searchBar = ui::SearchBar::create(ui::Rect::make(10, 5, W - 62, 34));
    searchBar->setKeyboardType(ui::KeyboardType::Default);
    searchBar->setPlaceholder("请输入关键字搜索");
    searchBar->becomeFirstResponder();
    searchBar->setDelegate(self);
    searchBar->setSearchBarStyle(ui::SearchBarStyle::Prominent);
    searchBar->setShowsBookmarkButton(false);
    if (auto navigation = navigationController())
        navigation->navigationBar()->addSubview(searchBar);
    else
        foundation::Log::write("search: no navigation bar to put the search field on");
}

void SearchViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (searchBar) searchBar->setHidden(false);
    registerForKeyboardNotifications();
}

void SearchViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void SearchViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    if (!tableView) return;
    ui::EdgeInsets insets = showFilter ? ui::EdgeInsets{} : ui::EdgeInsets{0, 10, 0, 0};
    tableView->setSeparatorInset(insets);
    tableView->setLayoutMargins(insets);
}

void SearchViewController::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
}

// --- keyboard ---------------------------------------------------------------

void SearchViewController::registerForKeyboardNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(this, ui::Keyboard::kDidShowNotification,
                       foundation::weakCall(this, &SearchViewController::keyboardWasShown));
    center.addObserver(this, ui::Keyboard::kWillHideNotification,
                       foundation::weakCall(this, &SearchViewController::keyboardWillBeHidden));
}

void SearchViewController::keyboardWasShown(const foundation::Notification& notification) {
    auto it = notification.userInfo.find(ui::Keyboard::kFrameEndKey);
    const auto* end =
        it == notification.userInfo.end() ? nullptr : std::any_cast<ui::Rect>(&it->second);
    double height = end ? end->height() : 0;
    foundation::Log::writef("hight_hitht:%f", height);
    if (!tableView) return;
    ui::Rect frame = tableView->frame();
    frame.size.height = screenBounds().height() - kBarsHeight - height;
    tableView->setFrame(frame);
}

void SearchViewController::keyboardWillBeHidden(const foundation::Notification&) {
    if (!tableView) return;
    ui::Rect frame = tableView->frame();
    frame.size.height = screenBounds().height() - kBarsHeight;
    tableView->setFrame(frame);
}

// --- the table --------------------------------------------------------------

std::int64_t SearchViewController::tableViewNumberOfRowsInSection(ui::TableView& table,
                                                                  std::int64_t) {
    if (showFilter) {
        auto count = static_cast<std::int64_t>(filterArray ? filterArray->size() : 0);
        if (count > kMaxHistoryRows) {
            table.setHidden(false);
            return kMaxHistoryRows;
        }
        table.setHidden(count == 0);
        return count;
    }
    auto count = static_cast<std::int64_t>(searchArray.size());
    table.setHidden(count == 0);
    return count;
}

std::shared_ptr<ui::TableViewCell> SearchViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return showFilter ? historyCell(indexPath.row) : resultCell(indexPath.row);
}

std::shared_ptr<ui::TableViewCell> SearchViewController::historyCell(std::int64_t row) {
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "filterCell");
    const double W = screenBounds().width();
    const double y = (cell->frame().height() - 20) / 2;
    auto icon = ui::ImageView::create(ui::Rect::make(15, y, 20, 20));
    icon->setImage(graphics::Image::named("search_history.png"));
    cell->contentView()->addSubview(icon);
    auto label = ui::Label::create(ui::Rect::make(45, y, W - 45, 20));
    label->setFont(graphics::Font::systemFont(14));
    // Newest first: the last stored keyword on the first row.
    auto count = static_cast<std::int64_t>(filterArray ? filterArray->size() : 0);
    std::int64_t index = count - 1 - row;
    if (index >= 0 && index < count)
        label->setText((*filterArray)[static_cast<std::size_t>(index)]);
    cell->contentView()->addSubview(label);
    return cell;
}

std::shared_ptr<ui::TableViewCell> SearchViewController::resultCell(std::int64_t row) {
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "resultCell");
    cell->setAccessoryType(ui::TableViewCellAccessory::DisclosureIndicator);
    if (row < 0 || row >= static_cast<std::int64_t>(searchArray.size())) return cell;
    const SearchResultItem& item = searchArray[static_cast<std::size_t>(row)];
    const double W = screenBounds().width();

    auto picture = ui::ImageView::create(ui::Rect::make(10, 10, 80, 55));
    picture->setCornerRadius(5);
    picture->setClipsToBounds(true);
    if (item.headImg && !item.headImg->empty())
        ui::ImageLoader::setImageWithURL(picture, *item.headImg);
    cell->contentView()->addSubview(picture);

    const double x = picture->frame().maxX() + 8;
    auto title = makeLabel(ui::Rect::make(x, 15, 200, 20), item.title.value_or(""), 15, kTitleGrey,
                           ui::TextAlignment::Left);
    cell->contentView()->addSubview(title);
    auto desc = makeLabel(ui::Rect::make(x, title->frame().maxY() + 8, W - 160, 20),
                          item.desc.value_or(""), 13, kDescGrey, ui::TextAlignment::Left);
    cell->contentView()->addSubview(desc);
    return cell;
}

double SearchViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                              const ui::IndexPath&) {
    return showFilter ? kHistoryRowHeight : kResultRowHeight;
}

double SearchViewController::tableViewHeightForHeaderInSection(ui::TableView&, std::int64_t) {
    return 0.1;
}

double SearchViewController::tableViewHeightForFooterInSection(ui::TableView&, std::int64_t) {
    return showFilter && historyHasEntries() ? 44 : 0.1;
}

std::shared_ptr<ui::View> SearchViewController::tableViewViewForFooterInSection(ui::TableView&,
                                                                                std::int64_t) {
    if (!showFilter || !historyHasEntries()) return nullptr;
    auto clear = ui::Button::create(ui::ButtonType::System,
                                    ui::Rect::make(0, 0, screenBounds().width(), 44));
    clear->setBackgroundColor(ui::Color::white());
    clear->setTitle("清空历史记录", ui::ControlState::Normal);
    clear->setTitleColor(kClearTitleColor, ui::ControlState::Normal);
    clear->setTitleFont(graphics::Font::systemFont(14));
    clear->addTarget(
        ui::ControlEvent::TouchUpInside,
        foundation::weakCall(this, [](SearchViewController& screen, ui::Control&,
                                      const ui::TouchEvent&) { screen.clearBtnTouch(); }));
    return clear;
}

void SearchViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                    const ui::IndexPath&) {
    cell.setLayoutMargins({});
    cell.setSeparatorInset({});
}

void SearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                            const ui::IndexPath& indexPath) {
    auto keep = foundation::sharedSelf(this);
    view()->endEditing(true);
    isEditing = false;
    if (searchBar) searchBar->resignFirstResponder();
    table.deselectRowAtIndexPath(indexPath, true);
    if (showFilter) {
        auto count = static_cast<std::int64_t>(filterArray ? filterArray->size() : 0);
        std::int64_t index = count - 1 - indexPath.row;
        if (index < 0 || index >= count) return;
        std::string keyword = (*filterArray)[static_cast<std::size_t>(index)];
        if (searchBar) searchBar->setText(keyword);
        startSearchwithKeyword(searchBar ? searchBar->text() : keyword);
        return;
    }
    if (indexPath.row < 0 || indexPath.row >= static_cast<std::int64_t>(searchArray.size())) return;
    openResult(searchArray[static_cast<std::size_t>(indexPath.row)]);
}

void SearchViewController::openResult(const SearchResultItem& item) {
    // A refused result leaves the screen as it was.
    auto page = WebViewController::createForPage(item.url.value_or(""), *this, "search result");
    if (!page) return;
    if (searchBar) searchBar->setHidden(true);
    page->strTitle = item.title.value_or("");
    page->nTitleType = 2;
    page->mblongclickSave = false;
    navigationItem().setHidesBackButton(true);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// --- typing -----------------------------------------------------------------

void SearchViewController::searchBarTextDidChange(ui::SearchBar&, const std::string&) {
    auto keep = foundation::sharedSelf(this);
    if (tableView) tableView->setHidden(true);
    std::vector<std::string> stored = getSearchArrayByUserDefaults();
    showFilter = true;
    hidNotSearch();
    hidNotResault();
    std::string text = searchBar ? searchBar->text() : std::string();
    if (!text.empty())
        filterArray = historyEntriesContaining(stored, text);
    else
        filterArray = std::move(stored);
    if (tableView) tableView->reloadData();
}

void SearchViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
    auto keep = foundation::sharedSelf(this);
    hidNotSearch();
    hidNotResault();
    setSearchArrayByUserDefaults(bar.text());
    bar.resignFirstResponder();
    startSearchwithKeyword(bar.text());
}

void SearchViewController::searchBarBookmarkButtonClicked(ui::SearchBar& bar) {
    bar.setText("");
}

// --- the other views --------------------------------------------------------

void SearchViewController::showNotSearch() {
    if (tableView) tableView->setHidden(true);
}

void SearchViewController::hidNotSearch() {
    if (tableView) tableView->setHidden(false);
}

void SearchViewController::showNotResault() {
    if (tableView) tableView->setHidden(true);
    const ui::Rect screen = screenBounds();
    const double W = screen.width();
    // Two searches may end without results before the text changes (the
    // search key pressed twice): the earlier view goes, or it would stay over
    // the table when a later search brings results.
    if (notReasultView) notReasultView->removeFromSuperview();
    notReasultView = ui::View::create(ui::Rect::make(0, 0, W, screen.height()));
    notReasultView->setBackgroundColor(ui::Color::white());
    view()->addSubview(notReasultView);

    auto picture = ui::ImageView::create(ui::Rect::make((W - 138) / 2, 100, 138, 96.5));
    picture->setImage(graphics::Image::named("default_nocontent.png"));
    notReasultView->addSubview(picture);
    auto sorry = makeLabel(ui::Rect::make(0, picture->frame().maxY() + 10, W, 20),
                           "抱歉, 没找到相关内容", 15, kNoResultGrey, ui::TextAlignment::Center);
    notReasultView->addSubview(sorry);
    auto again = makeLabel(ui::Rect::make(0, sorry->frame().maxY() + 5, W, 20), "换个关键词试试吧",
                           15, kNoResultGrey, ui::TextAlignment::Center);
    notReasultView->addSubview(again);
}

void SearchViewController::hidNotResault() {
    if (tableView) tableView->setHidden(false);
    if (notReasultView) {
        notReasultView->removeFromSuperview();
        notReasultView.reset();
    }
}

void SearchViewController::cancelBtnClicked() {
    auto keep = foundation::sharedSelf(this);
    if (searchBar) searchBar->removeFromSuperview();
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace app
