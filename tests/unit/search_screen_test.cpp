// The search screen in the launched application: its bar items and search
// field, history mode with the 50-row cap and the filter, the history in the
// user defaults, the signed request as the server receives it, the reply
// rules, the no-result view, row selection in both modes, clearing,
// cancelling and the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchTestSupport.h"
#include "app/Globals.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "web/WebViewController.h"

using namespace testing_support;

namespace {

const char* const kTwoResults = R"({"status":"1","data":[
    {"headImg":"http://127.0.0.1:9/a.png","title":"甲","desc":"first","url":"http://127.0.0.1:9/a"},
    {"headImg":"","title":"乙","desc":"second","url":"http://127.0.0.1:9/b"}]})";

std::vector<std::string> numbered(int count) {
    std::vector<std::string> keywords;
    for (int i = 1; i <= count; ++i) keywords.push_back("kw" + std::to_string(i));
    return keywords;
}

std::shared_ptr<ui::Button> customButton(const std::shared_ptr<ui::BarButtonItem>& item) {
    return std::dynamic_pointer_cast<ui::Button>(item->customView());
}

TEST_F(SearchScreenTest, OpeningPutsTheFieldOnTheBarAndTakesTheKeyboard) {
    auto screen = openSearch();
    ASSERT_TRUE(screen);
    auto bar = navigation()->navigationBar();
    ASSERT_TRUE(screen->searchBar);
    EXPECT_EQ(screen->searchBar->superview(), bar);
    EXPECT_EQ(screen->searchBar->frame(), ui::Rect::make(10, 5, 375 - 62, 34));
    EXPECT_EQ(screen->searchBar->placeholder(), "请输入关键字搜索");
    EXPECT_TRUE(screen->searchBar->isFirstResponder());
    EXPECT_EQ(screen->searchBar->searchBarStyle(), ui::SearchBarStyle::Prominent);
    EXPECT_FALSE(screen->searchBar->showsBookmarkButton());

    const auto& item = screen->navigationItem();
    EXPECT_TRUE(item.hidesBackButton());
    EXPECT_TRUE(delegate->mwebVc->navigationItem().hidesBackButton());
    ASSERT_EQ(item.rightBarButtonItems().size(), 2u);
    EXPECT_TRUE(item.rightBarButtonItems()[0]->isFixedSpace());
    EXPECT_EQ(item.rightBarButtonItems()[0]->width(), -12);
    auto cancel = customButton(item.rightBarButtonItems()[1]);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->title(ui::ControlState::Normal), "取消");
    EXPECT_EQ(cancel->titleColor(ui::ControlState::Normal), ui::Color::black());
    EXPECT_EQ(cancel->frame().size, (ui::Size{44, 44}));

    ASSERT_TRUE(screen->tableView);
    EXPECT_EQ(screen->tableView->style(), ui::TableViewStyle::Grouped);
    EXPECT_EQ(screen->tableView->backgroundColor(), ui::Color::rgb255(228, 228, 228));
    EXPECT_EQ(screen->view()->backgroundColor(), ui::Color::white());
    // The keyboard came up: the table ends at its top.
    EXPECT_EQ(screen->tableView->frame(), ui::Rect::make(0, 0, 375, 667 - 64 - 216));
    EXPECT_TRUE(logHas("hight_hitht:216.000000"));
    // Nothing stored: an empty screen.
    EXPECT_TRUE(screen->showFilter);
    EXPECT_FALSE(screen->filterArray);
    EXPECT_TRUE(screen->tableView->isHidden());
}

TEST_F(SearchScreenTest, SixtyKeywordsShowTheFiftyNewestFirstAboveTheClearButton) {
    storeHistory(numbered(60));
    auto screen = openSearch();
    auto& table = *screen->tableView;
    EXPECT_EQ(table.numberOfRowsInSection(0), 50);
    EXPECT_FALSE(table.isHidden());
    struct Case {
        std::int64_t row;
        const char* keyword;
    };
    for (const Case& c : {Case{0, "kw60"}, Case{1, "kw59"}, Case{49, "kw11"}}) {
        SCOPED_TRACE(c.keyword);
        auto cell = screen->tableViewCellForRowAtIndexPath(table, {0, c.row});
        EXPECT_EQ(cell->reuseIdentifier(), "filterCell");
        EXPECT_EQ(texts(*cell), std::vector<std::string>{c.keyword});
    }
    auto cell = table.cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    const auto& parts = cell->contentView()->subviews();
    ASSERT_EQ(parts.size(), 2u);
    auto icon = std::dynamic_pointer_cast<ui::ImageView>(parts[0]);
    ASSERT_TRUE(icon && icon->image());
    EXPECT_EQ(icon->image()->resourceName(), "search_history.png");
    EXPECT_EQ(icon->frame(), ui::Rect::make(15, 12, 20, 20));
    EXPECT_EQ(parts[1]->frame(), ui::Rect::make(45, 12, 330, 20));
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessory::None);

    EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 44);
    EXPECT_DOUBLE_EQ(table.rectForHeaderInSection(0).height(), 0.1);
    EXPECT_EQ(table.rectForFooterInSection(0).height(), 44);
    auto clear = std::dynamic_pointer_cast<ui::Button>(table.footerViewForSection(0));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->title(ui::ControlState::Normal), "清空历史记录");
    EXPECT_EQ(clear->titleColor(ui::ControlState::Normal), ui::Color::rgb255(226, 73, 73));
    EXPECT_EQ(clear->titleFont().pointSize, 14);
    EXPECT_EQ(clear->backgroundColor(), ui::Color::white());
}

TEST_F(SearchScreenTest, TypingFiltersTheHistoryIgnoringCaseNewestFirst) {
    storeHistory({"apple", "Banana", "APPLE pie", "Äpfel", "cherry"});
    auto screen = openSearch();
    auto& keyboard = ui::Keyboard::shared();
    auto& table = *screen->tableView;
    struct Step {
        const char* type;  // "" deletes one character
        std::vector<std::string> rows;
    };
    const Step steps[] = {
        {"A", {"Äpfel", "APPLE pie", "Banana", "apple"}},
        {"P", {"Äpfel", "APPLE pie", "apple"}},
        {"P", {"APPLE pie", "apple"}},
        {"X", {}},
        {"", {"APPLE pie", "apple"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(screen->searchBar->text() + " + " + step.type);
        if (*step.type)
            keyboard.insertText(step.type);
        else
            keyboard.deleteBackward();
        EXPECT_TRUE(screen->showFilter);
        ASSERT_EQ(table.numberOfRowsInSection(0), static_cast<std::int64_t>(step.rows.size()));
        for (std::size_t i = 0; i < step.rows.size(); ++i)
            EXPECT_EQ(texts(*table.cellForRowAtIndexPath({0, static_cast<std::int64_t>(i)})),
                      std::vector<std::string>{step.rows[i]});
        // No match: no table, no clear button.
        EXPECT_EQ(table.isHidden(), step.rows.empty());
        EXPECT_EQ(table.footerViewForSection(0) != nullptr, !step.rows.empty());
    }
    while (!screen->searchBar->text().empty()) keyboard.deleteBackward();
    EXPECT_EQ(table.numberOfRowsInSection(0), 5);
}

TEST_F(SearchScreenTest, SearchingStoresAKeywordOnceAndOldOnesKeepTheirPlace) {
    storeHistory({"a", "b"});
    auto screen = openSearch();
    struct Case {
        const char* keyword;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {"a", {"a", "b"}},
        {"c", {"a", "b", "c"}},
        {"b", {"a", "b", "c"}},
        {"", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        ASSERT_TRUE(search(*screen, c.keyword));
        EXPECT_EQ(storedHistory(), foundation::UserDefaults::Value(c.stored));
        EXPECT_FALSE(screen->searchBar->isFirstResponder());
    }
    // Every press sends a request, the empty keyword's too.
    EXPECT_EQ(targets().size(), 4u);
    EXPECT_EQ(screen->filterArray, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SearchScreenTest, TheServerReceivesTheSignedQueryEscapedOnce) {
    auto screen = openSearch();
    // After the launch, which builds its own.
    app::gUserAgent = "Mozilla/5.0 (X11) {clientTag:qrln-iphone};{token:AB};{app_version:1.0}";
    const std::string keyword = "a b&c=中";
    ASSERT_TRUE(search(*screen, keyword));
    ASSERT_EQ(targets().size(), 1u);
    EXPECT_EQ(targets()[0], "/ajax/searchShenqis?keyword=a%20b&c=%E4%B8%AD&psign=" +
                                app::searchSignature(keyword) +
                                "&ua=Mozilla/5.0%20(X11)%20%7BclientTag:qrln-iphone%7D;"
                                "%7Btoken:AB%7D;%7Bapp_version:1.0%7D");
}

TEST_F(SearchScreenTest, RepliesDecideBetweenResultsAndTheNoResultView) {
    auto screen = openSearch();
    struct Case {
        const char* reply;
        std::size_t results;
    };
    const Case cases[] = {
        {R"({"status":1,"data":[]})", 0},
        {kTwoResults, 2},
        {R"({"status":1,"data":[{"title":"only"}]})", 1},
        {R"({"status":0,"data":[{"title":"x"}]})", 0},
        {R"({"status":"2","data":[{"title":"x"}]})", 0},
        {R"({"data":[{"title":"x"}]})", 0},
        {R"([{"status":1,"data":[{"title":"x"}]}])", 0},
        {R"({"status":1,"data":"x"})", 0},
        {R"({"status":1,"data":[1,"two",null]})", 0},
        {R"({"status":1})", 0},
        {"null", 0},
        {R"("text")", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // A fresh start: typing clears the no-result view, a search empties the results.
        screen->searchBarTextDidChange(*screen->searchBar, "");
        screen->searchArray.clear();
        screen->searchSucceeded(nlohmann::json::parse(c.reply));
        EXPECT_EQ(screen->searchArray.size(), c.results);
        EXPECT_EQ(screen->showFilter, c.results == 0);
        EXPECT_EQ(screen->tableView->isHidden(), c.results == 0);
        ASSERT_EQ(screen->notReasultView != nullptr, c.results == 0);
        if (c.results == 0) {
            EXPECT_EQ(screen->notReasultView->superview(), screen->view());
            EXPECT_EQ(screen->notReasultView->frame(), ui::Rect::make(0, 0, 375, 667));
            EXPECT_EQ(texts(*screen->notReasultView),
                      (std::vector<std::string>{"抱歉, 没找到相关内容", "换个关键词试试吧"}));
            auto picture =
                std::dynamic_pointer_cast<ui::ImageView>(screen->notReasultView->subviews()[0]);
            ASSERT_TRUE(picture && picture->image());
            EXPECT_EQ(picture->image()->resourceName(), "default_nocontent.png");
            EXPECT_EQ(picture->frame(), ui::Rect::make((375 - 138) / 2.0, 100, 138, 96.5));
        } else {
            EXPECT_EQ(screen->tableView->numberOfRowsInSection(0),
                      static_cast<std::int64_t>(c.results));
        }
    }
    // The two results' rows.
    screen->searchBarTextDidChange(*screen->searchBar, "");
    screen->searchSucceeded(nlohmann::json::parse(kTwoResults));
    auto& table = *screen->tableView;
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 1}).height(), 80);
    EXPECT_DOUBLE_EQ(table.rectForFooterInSection(0).height(), 0.1);
    EXPECT_EQ(table.footerViewForSection(0), nullptr);
    auto cell = table.cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "resultCell");
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessory::DisclosureIndicator);
    EXPECT_EQ(texts(*cell), (std::vector<std::string>{"甲", "first"}));
    const auto& parts = cell->contentView()->subviews();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]->frame(), ui::Rect::make(10, 10, 80, 55));
    EXPECT_EQ(parts[0]->cornerRadius(), 5);
    EXPECT_TRUE(parts[0]->clipsToBounds());
    EXPECT_EQ(parts[1]->frame(), ui::Rect::make(98, 15, 200, 20));
    EXPECT_EQ(parts[2]->frame(), ui::Rect::make(98, 43, 375 - 160, 20));
}

// Two empty replies in a row, then results: the table shows with no
// no-result view left over it.
TEST_F(SearchScreenTest, TwoEmptyRepliesLeaveOneNoResultViewThatResultsTakeAway) {
    auto screen = openSearch();
    auto noResultViews = [&] {
        std::size_t count = 0;
        for (const auto& child : screen->view()->subviews())
            if (!texts(*child).empty() && texts(*child).front() == "抱歉, 没找到相关内容") ++count;
        return count;
    };
    screen->searchSucceeded(nlohmann::json::parse(R"({"status":0})"));
    screen->searchSucceeded(nlohmann::json::parse(R"({"status":0})"));
    EXPECT_EQ(noResultViews(), 1u);
    screen->hidNotResault();  // as the search key does before its request
    screen->searchSucceeded(nlohmann::json::parse(kTwoResults));
    EXPECT_EQ(noResultViews(), 0u);
    EXPECT_FALSE(screen->tableView->isHidden());
}

TEST_F(SearchScreenTest, AFailureHidesTheWaitingHUDWhileAReplyLeavesItToItsTime) {
    auto screen = openSearch();
    struct Case {
        const char* name;
        int status;
        const char* body;
        std::size_t hudsAfterHalfASecond;
    };
    const Case cases[] = {
        {"failure", 500, "{}", 0},
        {"reply without results", 200, R"({"status":0})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.body, "application/json", c.status);
        screen->searchBar->setText("x");
        std::size_t before = searchEnds();
        screen->startSearchwithKeyword("x");
        EXPECT_EQ(hudCount(), 1u);
        ASSERT_TRUE(waitForSearchEnd(before));
        foundation::RunLoop::main().advance(0.5);
        EXPECT_EQ(hudCount(), c.hudsAfterHalfASecond);
        EXPECT_TRUE(screen->notReasultView);
        EXPECT_TRUE(screen->tableView->isHidden());
        foundation::RunLoop::main().advance(2);
        EXPECT_EQ(hudCount(), 0u);
        screen->searchBarTextDidChange(*screen->searchBar, "x");
    }
}

TEST_F(SearchScreenTest, AHistoryRowSearchesAtOnceWithoutStoringItAgain) {
    storeHistory({"x", "y"});
    auto screen = openSearch();
    screen->isEditing = true;
    std::size_t before = searchEnds();
    screen->tableView->tapRowAtIndexPath({0, 0});
    ASSERT_TRUE(waitForSearchEnd(before));
    EXPECT_EQ(screen->searchBar->text(), "y");
    ASSERT_EQ(targets().size(), 1u);
    EXPECT_EQ(targets()[0].rfind("/ajax/searchShenqis?keyword=y&psign=", 0), 0u);
    EXPECT_EQ(storedHistory(), foundation::UserDefaults::Value({"x", "y"}));
    EXPECT_FALSE(screen->isEditing);
    EXPECT_FALSE(screen->searchBar->isFirstResponder());
    EXPECT_FALSE(screen->tableView->indexPathForSelectedRow());
}

TEST_F(SearchScreenTest, AResultOpensItsPageInLayoutTwoAndTheWayBackShowsTheSameResults) {
    answer(kTwoResults);
    auto screen = openSearch();
    ASSERT_TRUE(search(*screen, "q"));
    ASSERT_FALSE(screen->showFilter);
    ASSERT_EQ(screen->tableView->numberOfRowsInSection(0), 2);

    screen->tableView->tapRowAtIndexPath({0, 1});
    foundation::RunLoop::main().advance(1);
    auto page =
        std::dynamic_pointer_cast<app::WebViewController>(navigation()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "http://127.0.0.1:9/b");
    EXPECT_EQ(page->strTitle, "乙");
    EXPECT_EQ(page->nTitleType, 2);
    EXPECT_FALSE(page->mblongclickSave);
    EXPECT_TRUE(screen->searchBar->isHidden());
    EXPECT_EQ(navigation()->viewControllers().size(), 3u);

    page->handleBack();
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(navigation()->topViewController(), screen);
    EXPECT_FALSE(screen->searchBar->isHidden());
    EXPECT_FALSE(screen->showFilter);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(screen->tableView->isHidden());
}

TEST_F(SearchScreenTest, ClearingRemovesTheStoredKeyAndReopeningShowsAnEmptyScreen) {
    storeHistory({"a"});
    auto screen = openSearch();
    auto clear = std::dynamic_pointer_cast<ui::Button>(screen->tableView->footerViewForSection(0));
    ASSERT_TRUE(clear);
    clear->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(storedHistory());
    EXPECT_FALSE(foundation::UserDefaults::standard().storedValues().contains(
        app::SearchViewController::kHistoryKey));
    EXPECT_FALSE(screen->filterArray);
    EXPECT_TRUE(screen->tableView->isHidden());

    screen->cancelBtnClicked();
    foundation::RunLoop::main().advance(1);
    auto again = openSearch();
    EXPECT_FALSE(again->filterArray);
    EXPECT_TRUE(again->tableView->isHidden());
}

TEST_F(SearchScreenTest, CancelTakesTheFieldOffTheBarBeforeTheScreenGoes) {
    auto screen = openSearch();
    auto bar = navigation()->navigationBar();
    auto cancel = customButton(screen->navigationItem().rightBarButtonItems()[1]);
    cancel->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(screen->searchBar->superview(), nullptr);
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    for (const auto& sub : bar->subviews()) EXPECT_STRNE(sub->className(), "SearchBar");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(SearchScreenTest, TheTableShrinksWithTheKeyboardAndGrowsBack) {
    auto screen = openSearch();
    const ui::Rect full = ui::Rect::make(0, 0, 375, 667 - 64);
    const ui::Rect above = ui::Rect::make(0, 0, 375, 667 - 64 - 216);
    EXPECT_EQ(screen->tableView->frame(), above);
    screen->searchBar->resignFirstResponder();
    EXPECT_EQ(screen->tableView->frame(), full);  // as the keyboard starts to go
    screen->searchBar->becomeFirstResponder();
    EXPECT_EQ(screen->tableView->frame(), full);  // not before it is up
    foundation::RunLoop::main().advance(ui::Keyboard::kAnimationDuration);
    EXPECT_EQ(screen->tableView->frame(), above);
    // Off screen, the screen observes nothing.
    screen->viewWillDisappear(false);
    screen->searchBar->resignFirstResponder();
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(screen->tableView->frame(), above);
}

}  // namespace
