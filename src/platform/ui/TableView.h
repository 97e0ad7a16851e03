#pragma once
// A table: sections of rows in a scroll view, asked from a data source and
// shaped by a delegate (both held weakly). Row, header and footer heights
// are asked for every row at each reload; cells are asked only for the rows
// that show, as the content scrolls, and the cells that scroll away wait in
// a reuse pool by identifier. A tap on a row selects it and tells the
// delegate; code that selects or deselects tells no one.
//
// Data is loaded at the first layout, at reloadData(), or when code first
// asks the table about its rows, whichever comes first.
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

struct IndexPath {
    std::int64_t section = 0;
    std::int64_t row = 0;
    static IndexPath forRow(std::int64_t row, std::int64_t section) { return {section, row}; }
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain, Grouped };

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual std::int64_t numberOfSectionsInTableView(TableView&) { return 1; }
    virtual std::int64_t tableViewNumberOfRowsInSection(TableView& tableView,
                                                        std::int64_t section) = 0;
    // A cell for the row; the table shows an empty one for nothing.
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) = 0;
};

// Every method is optional; the heights default to the table's own values.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual double tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath&);
    virtual double tableViewHeightForHeaderInSection(TableView& tableView, std::int64_t section);
    virtual double tableViewHeightForFooterInSection(TableView& tableView, std::int64_t section);
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, std::int64_t) {
        return nullptr;
    }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, std::int64_t) {
        return nullptr;
    }
    virtual void tableViewWillDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
};

class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;

    static std::shared_ptr<TableView> create(Rect frame,
                                             TableViewStyle style = TableViewStyle::Plain);
    const char* className() const override { return "TableView"; }
    TableViewStyle style() const { return style_; }

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(double height);

    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color color);
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets inset);
    EdgeInsets layoutMargins() const { return layoutMargins_; }
    void setLayoutMargins(EdgeInsets margins) { layoutMargins_ = margins; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

    // Asks the data source and the delegate again and shows the rows that
    // fall in the bounds. A reload asked for from inside a reload (by the
    // data source) is done once the running one ends.
    void reloadData();
    std::int64_t numberOfSections();
    std::int64_t numberOfRowsInSection(std::int64_t section);

    // The cell showing for the row; nothing when the row does not show.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // In content coordinates; empty for a row, header or footer that is not there.
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForHeaderInSection(std::int64_t section);
    Rect rectForFooterInSection(std::int64_t section);
    std::shared_ptr<View> headerViewForSection(std::int64_t section);
    std::shared_ptr<View> footerViewForSection(std::int64_t section);

    // A cell that scrolled away, from the pool of its identifier.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    // Input: a tap on a row selects it and tells the delegate.
    void tapRowAtIndexPath(const IndexPath& indexPath);

    void setContentOffset(Point offset, bool animated) override;
    using ScrollView::setContentOffset;
    void setFrame(Rect frame) override;
    void layoutSubviews() override;
    // Adds the style, the row counts per section and the selected row.
    void writeDescription(nlohmann::ordered_json& into) const override;

protected:
    using ScrollView::ScrollView;
    void willMoveToSuperview(View* superview) override;

private:
    struct SectionGeometry {
        double headerY = 0, headerHeight = 0;
        std::vector<double> rowY, rowHeight;
        double footerY = 0, footerHeight = 0;
        std::shared_ptr<View> header, footer;
    };
    void ensureLoaded();
    void load();
    // Shows the cells of the rows in the bounds; the others go back to the pool.
    void updateVisibleCells();
    void placeCell(TableViewCell& cell, const IndexPath& indexPath);
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void installTap(TableViewCell& cell);
    bool validRow(const IndexPath& indexPath) const;

    TableViewStyle style_ = TableViewStyle::Plain;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = kDefaultRowHeight;
    double headerHeight_ = 0, footerHeight_ = 0;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb255(200, 199, 204);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    EdgeInsets layoutMargins_{8, 8, 8, 8};
    bool scrollEnabled_ = true;

    bool busy() const { return loading_ || updating_; }

    bool loaded_ = false;
    bool loading_ = false;   // asking for the geometry
    bool updating_ = false;  // asking for cells
    bool inLoad_ = false;    // load() runs, cells included
    bool reloadAgain_ = false;
    std::vector<SectionGeometry> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::optional<IndexPath> selected_;
};

}  // namespace ui
