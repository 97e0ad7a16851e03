// The platform's table view: geometry from the delegate, cells only for the
// rows in the bounds, reuse, headers and footers, selection by a tap in the
// window, reloads from inside callbacks, and the wheel's scrolling.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollInput.h"
#include "platform/ui/TableView.h"

using namespace testing_support;

namespace {

// A table model: rows per section, heights, and a journal of the calls.
class FakeTable : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::int64_t> rows{3};
    double rowHeight = 44;
    std::map<ui::IndexPath, double> heights;  // exceptions to rowHeight
    double header = 10, footer = 20;
    bool footers = false;
    std::vector<std::string> journal;
    std::vector<ui::IndexPath> made, displayed, selected;
    bool dequeue = false;
    std::function<void(ui::TableView&)> onCellMade;

    std::int64_t numberOfSectionsInTableView(ui::TableView&) override {
        return static_cast<std::int64_t>(rows.size());
    }
    std::int64_t tableViewNumberOfRowsInSection(ui::TableView&, std::int64_t section) override {
        journal.push_back("rows " + std::to_string(section));
        return rows[static_cast<std::size_t>(section)];
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        made.push_back(indexPath);
        std::shared_ptr<ui::TableViewCell> cell;
        if (dequeue) cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Value1, "Cell");
        cell->textLabel()->setText("row " + std::to_string(indexPath.row));
        if (onCellMade) onCellMade(table);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        auto it = heights.find(p);
        return it == heights.end() ? rowHeight : it->second;
    }
    double tableViewHeightForHeaderInSection(ui::TableView&, std::int64_t) override {
        return header;
    }
    double tableViewHeightForFooterInSection(ui::TableView&, std::int64_t) override {
        return footer;
    }
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView&,
                                                              std::int64_t) override {
        if (!footers) return nullptr;
        return ui::Button::create(ui::ButtonType::System, ui::Rect::make(0, 0, 100, 10));
    }
    void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell&,
                                  const ui::IndexPath& p) override {
        displayed.push_back(p);
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& p) override {
        selected.push_back(p);
    }
};

class TableViewTest : public UiTest {
protected:
    std::shared_ptr<ui::TableView> makeTable(double height = 300,
                                             ui::TableViewStyle style = ui::TableViewStyle::Plain) {
        auto table = ui::TableView::create(ui::Rect::make(0, 0, 375, height), style);
        table->setDataSource(model);
        table->setDelegate(model);
        return table;
    }
    std::shared_ptr<FakeTable> model = std::make_shared<FakeTable>();
};

TEST_F(TableViewTest, GeometryComesFromTheDelegateSectionBySection) {
    model->rows = {2, 0, 1};
    model->heights[{0, 1}] = 80;
    auto table = makeTable(1000);
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 0);
    EXPECT_EQ(table->numberOfRowsInSection(7), 0);
    struct Case {
        ui::IndexPath row;
        ui::Rect rect;
    };
    // Each section: header 10, its rows, footer 20.
    const Case cases[] = {
        {{0, 0}, ui::Rect::make(0, 10, 375, 44)},
        {{0, 1}, ui::Rect::make(0, 54, 375, 80)},
        {{2, 0}, ui::Rect::make(0, 134 + 20 + 10 + 20 + 10, 375, 44)},
        {{1, 0}, ui::Rect{}},
        {{0, 5}, ui::Rect{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row.section) + "," + std::to_string(c.row.row));
        EXPECT_EQ(table->rectForRowAtIndexPath(c.row), c.rect);
        auto cell = table->cellForRowAtIndexPath(c.row);
        EXPECT_EQ(cell != nullptr, !c.rect.isEmpty());
        if (cell) {
            EXPECT_EQ(cell->frame(), c.rect);
        }
    }
    EXPECT_EQ(table->rectForFooterInSection(0), ui::Rect::make(0, 134, 375, 20));
    EXPECT_EQ(table->contentSize().height, 134 + 20 + 30 + 10 + 44 + 20);
}

TEST_F(TableViewTest, OnlyRowsInTheBoundsGetCellsAndScrolledAwayOnesAreReused) {
    model->rows = {100};
    model->header = 0;
    model->footer = 0;
    model->dequeue = true;
    auto table = makeTable(100);  // rows 0, 1 and 2 (to y 132) show
    EXPECT_EQ(table->indexPathsForVisibleRows(),
              (std::vector<ui::IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(model->made.size(), 3u);
    EXPECT_EQ(model->displayed, model->made);
    auto first = table->cellForRowAtIndexPath({0, 0});

    table->setContentOffset({0, 44 * 10});
    EXPECT_EQ(table->indexPathsForVisibleRows(),
              (std::vector<ui::IndexPath>{{0, 10}, {0, 11}, {0, 12}}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    // The cells that left were handed out again.
    bool reused = false;
    for (const auto& cell : table->visibleCells()) reused = reused || cell == first;
    EXPECT_TRUE(reused);
    EXPECT_EQ(first->textLabel()->text(), first == table->cellForRowAtIndexPath({0, 10}) ? "row 10"
                                          : first == table->cellForRowAtIndexPath({0, 11})
                                              ? "row 11"
                                              : "row 12");
    // A frame change shows more rows.
    table->setFrame(ui::Rect::make(0, 0, 375, 200));
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 5u);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 14})->frame().width(), 375);
}

TEST_F(TableViewTest, DataLoadsOnceAtTheFirstLayoutAndAgainOnReload) {
    auto table = makeTable();
    EXPECT_TRUE(model->journal.empty());
    auto holder = ui::View::create(ui::Rect::make(0, 0, 375, 667));
    holder->addSubview(table);
    holder->layoutIfNeeded();
    EXPECT_EQ(model->journal, std::vector<std::string>{"rows 0"});
    holder->layoutIfNeeded();
    EXPECT_EQ(model->journal.size(), 1u);
    model->rows = {1};
    table->reloadData();
    EXPECT_EQ(model->journal.size(), 2u);
    EXPECT_EQ(table->visibleCells().size(), 1u);
    // Only the table's own cells and nothing left over from before.
    std::size_t cells = 0;
    for (const auto& sub : table->subviews())
        if (std::dynamic_pointer_cast<ui::TableViewCell>(sub)) ++cells;
    EXPECT_EQ(cells, 1u);
}

TEST_F(TableViewTest, AReloadAskedForInsideACallbackRunsAfterIt) {
    auto table = makeTable();
    int reloads = 0;
    model->onCellMade = [&](ui::TableView& t) {
        if (reloads++ == 0) {
            model->rows = {1};
            t.reloadData();
        }
    };
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->visibleCells().size(), 1u);
}

TEST_F(TableViewTest, FootersAndHeadersAreTheDelegatesViewsAtTheirPlaces) {
    model->rows = {2};
    model->footers = true;
    auto table = makeTable();
    auto footer = table->footerViewForSection(0);
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->superview(), table);
    EXPECT_EQ(footer->frame(), ui::Rect::make(0, 10 + 88, 375, 20));
    model->footers = false;
    table->reloadData();
    EXPECT_EQ(table->footerViewForSection(0), nullptr);
    EXPECT_EQ(footer->superview(), nullptr);
}

TEST_F(TableViewTest, ATapInTheWindowSelectsTheRowAndCodeSelectionTellsNoOne) {
    model->rows = {5};
    auto root = ui::View::create(ui::Rect::make(0, 0, 375, 667));
    auto table = makeTable(400);
    root->addSubview(table);
    auto window = ui::Window::create(ui::Rect::make(0, 0, 375, 667));
    window->addSubview(root);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();

    // Row 1 lies from 54 to 98 (header 10), the window from y 0.
    ui::Application::shared().tap({100, 70});
    EXPECT_EQ(model->selected, (std::vector<ui::IndexPath>{ui::IndexPath{0, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    table->deselectRowAtIndexPath({0, 1}, true);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    table->selectRowAtIndexPath({0, 3}, false);
    EXPECT_EQ(model->selected.size(), 1u);
    // The footer area and the empty space under the rows select nothing.
    ui::Application::shared().tap({100, 300});
    EXPECT_EQ(model->selected.size(), 1u);
}

TEST_F(TableViewTest, TheWheelScrollsTheTableUnderThePointWithinItsContent) {
    model->rows = {20};  // 10 + 880 + 20 = 910 high
    auto root = ui::View::create(ui::Rect::make(0, 0, 375, 667));
    auto table = makeTable(400);
    root->addSubview(table);
    root->layoutIfNeeded();
    struct Case {
        double dy;
        double offset;
        bool moved;
    };
    const Case cases[] = {
        {100, 100, true}, {-300, 0, true}, {-10, 0, false}, {5000, 510, true}, {40, 510, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dy);
        EXPECT_EQ(ui::scrollAtPoint(*root, {10, 10}, 0, c.dy), c.moved);
        EXPECT_EQ(table->contentOffset().y, c.offset);
    }
    EXPECT_FALSE(ui::scrollAtPoint(*root, {10, 500}, 0, -40));  // below the table
    table->setScrollEnabled(false);
    EXPECT_FALSE(ui::scrollAtPoint(*root, {10, 10}, 0, -40));
}

TEST_F(TableViewTest, CellsLayOutTheirStylesAndTheAccessoryNarrowsTheContent) {
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Value1, "Cell");
    cell->textLabel()->setText("关于我们");
    cell->detailTextLabel()->setText("当前版本1.0");
    cell->setAccessoryType(ui::TableViewCellAccessory::DisclosureIndicator);
    cell->setFrame(ui::Rect::make(0, 0, 375, 64));
    EXPECT_EQ(cell->contentView()->frame(),
              ui::Rect::make(0, 0, 375 - ui::TableViewCell::kAccessoryWidth, 64));
    EXPECT_EQ(cell->textLabel()->frame().minX(), 15);
    EXPECT_LT(cell->textLabel()->frame().maxX(), cell->detailTextLabel()->frame().minX());
    EXPECT_EQ(cell->detailTextLabel()->textAlignment(), ui::TextAlignment::Right);
    EXPECT_EQ(ui::TableViewCell::create(ui::TableViewCellStyle::Default, "")->detailTextLabel(),
              nullptr);
    // Drawn without trouble, accessory and separator included.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 375, 64);
    cairo_t* cr = cairo_create(surface);
    ui::renderView(cr, *cell);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
