#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

namespace {

constexpr Color kGroupedBackground = Color::rgb255(239, 239, 244);
constexpr double kGroupedSectionSpacing = 18;
// A data source that claims more rows than this is taken at this many: the
// geometry of every row is kept, and a runaway count must not exhaust memory.
constexpr std::int64_t kMaxRowsPerSection = 100000;
constexpr std::int64_t kMaxSections = 10000;
// Cells kept per reuse identifier once they scroll away.
constexpr std::size_t kMaxPooledCells = 32;

double sanitizedHeight(double height) {
    return std::isfinite(height) && height > 0 ? height : 0;
}

std::int64_t sanitizedCount(std::int64_t count, std::int64_t limit, const char* what) {
    if (count < 0) return 0;
    if (count > limit) {
        foundation::Log::writef("TableView: %lld %s asked for; showing the first %lld",
                                static_cast<long long>(count), what, static_cast<long long>(limit));
        return limit;
    }
    return count;
}

// Sets a flag for the lifetime of a scope.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

double TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath&) {
    return tableView.rowHeight();
}

double TableViewDelegate::tableViewHeightForHeaderInSection(TableView& tableView, std::int64_t) {
    return tableView.sectionHeaderHeight();
}

double TableViewDelegate::tableViewHeightForFooterInSection(TableView& tableView, std::int64_t) {
    return tableView.sectionFooterHeight();
}

std::shared_ptr<TableView> TableView::create(Rect frame, TableViewStyle style) {
    std::shared_ptr<TableView> table(new TableView(frame));
    table->style_ = style;
    if (style == TableViewStyle::Grouped) {
        table->setBackgroundColor(kGroupedBackground);
        table->headerHeight_ = kGroupedSectionSpacing;
        table->footerHeight_ = kGroupedSectionSpacing;
    } else {
        table->setBackgroundColor(Color::white());
    }
    table->setClipsToBounds(true);
    return table;
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    tableDelegate_ = delegate;
    std::weak_ptr<ScrollViewDelegate> scrolling;
    if (auto strong = delegate.lock()) scrolling = std::shared_ptr<ScrollViewDelegate>(strong);
    ScrollView::setDelegate(std::move(scrolling));
    setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    rowHeight_ = sanitizedHeight(height);
}

void TableView::setSectionHeaderHeight(double height) {
    headerHeight_ = sanitizedHeight(height);
}

void TableView::setSectionFooterHeight(double height) {
    footerHeight_ = sanitizedHeight(height);
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    if (loaded_) updateVisibleCells();
}

void TableView::setSeparatorColor(Color color) {
    separatorColor_ = color;
    if (loaded_) updateVisibleCells();
}

void TableView::setSeparatorInset(EdgeInsets inset) {
    separatorInset_ = inset;
    if (loaded_) updateVisibleCells();
}

void TableView::willMoveToSuperview(View* superview) {
    // Data loads at the first layout on screen.
    if (superview && !loaded_) setNeedsLayout();
}

void TableView::layoutSubviews() {
    ensureLoaded();
    updateVisibleCells();
}

void TableView::setFrame(Rect frame) {
    ScrollView::setFrame(frame);
    // Cells follow the width; rows come into or leave the bounds.
    if (loaded_) updateVisibleCells();
}

void TableView::setContentOffset(Point offset, bool animated) {
    ScrollView::setContentOffset(offset, animated);
    if (loaded_) updateVisibleCells();
}

void TableView::ensureLoaded() {
    if (!loaded_ && !busy()) load();
}

void TableView::reloadData() {
    foundation::assertMainThread("TableView::reloadData");
    if (busy()) {
        // From inside a data source or delegate call: once that one ends.
        reloadAgain_ = true;
        return;
    }
    load();
}

void TableView::load() {
    auto keep = shared_from_this();  // a callee may drop the table's last owner
    BusyScope whole(inLoad_);
    do {
        reloadAgain_ = false;
        {
            BusyScope busy(loading_);
            for (auto& [indexPath, cell] : visible_) recycle(cell);
            visible_.clear();
            for (auto& section : sections_) {
                if (section.header) section.header->removeFromSuperview();
                if (section.footer) section.footer->removeFromSuperview();
            }
            sections_.clear();

            auto source = dataSource();
            auto shaper = delegate();
            const double width = frame().width();
            std::int64_t count = source ? sanitizedCount(source->numberOfSectionsInTableView(*this),
                                                         kMaxSections, "sections")
                                        : 0;
            double y = 0;
            for (std::int64_t s = 0; s < count; ++s) {
                SectionGeometry section;
                std::int64_t rows = sanitizedCount(source->tableViewNumberOfRowsInSection(*this, s),
                                                   kMaxRowsPerSection, "rows");
                section.headerY = y;
                section.headerHeight = sanitizedHeight(
                    shaper ? shaper->tableViewHeightForHeaderInSection(*this, s) : headerHeight_);
                y += section.headerHeight;
                section.rowY.reserve(static_cast<std::size_t>(rows));
                section.rowHeight.reserve(static_cast<std::size_t>(rows));
                for (std::int64_t r = 0; r < rows; ++r) {
                    double height = sanitizedHeight(
                        shaper ? shaper->tableViewHeightForRowAtIndexPath(*this, {s, r})
                               : rowHeight_);
                    section.rowY.push_back(y);
                    section.rowHeight.push_back(height);
                    y += height;
                }
                section.footerY = y;
                section.footerHeight = sanitizedHeight(
                    shaper ? shaper->tableViewHeightForFooterInSection(*this, s) : footerHeight_);
                y += section.footerHeight;
                if (shaper) {
                    section.header = shaper->tableViewViewForHeaderInSection(*this, s);
                    section.footer = shaper->tableViewViewForFooterInSection(*this, s);
                }
                if (section.header) {
                    section.header->setFrame(
                        Rect::make(0, section.headerY, width, section.headerHeight));
                    addSubview(section.header);
                }
                if (section.footer) {
                    section.footer->setFrame(
                        Rect::make(0, section.footerY, width, section.footerHeight));
                    addSubview(section.footer);
                }
                sections_.push_back(std::move(section));
            }
            setContentSize({width, y});
            loaded_ = true;
            // Content that shrank under the offset: back to the last full page.
            double maxOffset =
                std::max(-contentInset().top, y + contentInset().bottom - frame().height());
            if (contentOffset().y > maxOffset) setBoundsOrigin({contentOffset().x, maxOffset});
            if (selected_ && !validRow(*selected_)) selected_.reset();
        }
        updateVisibleCells();
    } while (reloadAgain_);
}

bool TableView::validRow(const IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.row < 0) return false;
    auto s = static_cast<std::size_t>(indexPath.section);
    return s < sections_.size() &&
           static_cast<std::size_t>(indexPath.row) < sections_[s].rowY.size();
}

void TableView::updateVisibleCells() {
    if (!loaded_ || busy()) return;
    auto keep = shared_from_this();
    updating_ = true;
    const Rect shown = bounds();
    std::vector<IndexPath> wanted;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const auto& section = sections_[s];
        // The rows lie in order: start at the first that ends below the top.
        auto first = std::upper_bound(section.rowY.begin(), section.rowY.end(), shown.minY());
        std::size_t r = first == section.rowY.begin()
                            ? 0
                            : static_cast<std::size_t>(first - section.rowY.begin()) - 1;
        for (; r < section.rowY.size() && section.rowY[r] < shown.maxY(); ++r) {
            if (section.rowHeight[r] <= 0 || section.rowY[r] + section.rowHeight[r] <= shown.minY())
                continue;
            wanted.push_back({static_cast<std::int64_t>(s), static_cast<std::int64_t>(r)});
        }
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        recycle(it->second);
        it = visible_.erase(it);
    }

    auto source = dataSource();
    auto shaper = delegate();
    for (const auto& indexPath : wanted) {
        auto found = visible_.find(indexPath);
        if (found != visible_.end()) {
            placeCell(*found->second, indexPath);
            continue;
        }
        auto cell = source ? source->tableViewCellForRowAtIndexPath(*this, indexPath) : nullptr;
        if (!cell) {
            foundation::Log::writef(
                "TableView: no cell for row %lld of section %lld; showing an "
                "empty one",
                static_cast<long long>(indexPath.row), static_cast<long long>(indexPath.section));
            cell = TableViewCell::create(TableViewCellStyle::Default, "");
        }
        if (std::any_of(visible_.begin(), visible_.end(),
                        [&](const auto& entry) { return entry.second == cell; })) {
            foundation::Log::write(
                "TableView: the same cell was given for two rows; showing an "
                "empty one for the second");
            cell = TableViewCell::create(TableViewCellStyle::Default, "");
        }
        visible_[indexPath] = cell;
        placeCell(*cell, indexPath);
        installTap(*cell);
        // Behind the section headers and footers.
        insertSubview(cell, 0);
        if (shaper) shaper->tableViewWillDisplayCell(*this, *cell, indexPath);
    }
    updating_ = false;
    // A reload asked for by a cell's maker, outside a running load.
    if (reloadAgain_ && !inLoad_) load();
}

void TableView::placeCell(TableViewCell& cell, const IndexPath& indexPath) {
    const auto& section = sections_[static_cast<std::size_t>(indexPath.section)];
    auto r = static_cast<std::size_t>(indexPath.row);
    cell.setFrame(Rect::make(0, section.rowY[r], frame().width(), section.rowHeight[r]));
    bool grouped = style_ == TableViewStyle::Grouped;
    bool last = r + 1 == section.rowY.size();
    TableViewCell::SeparatorLines lines;
    lines.style = separatorStyle_;
    lines.color = separatorColor_;
    lines.tableInset = separatorInset_;
    lines.fullTop = grouped && r == 0;
    lines.insetBottom = !last || !grouped;
    lines.fullBottom = grouped && last;
    cell.lines_ = lines;
    cell.setSelected(selected_ == indexPath);
    setNeedsDisplay();
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    if (!cell) return;
    cell->removeFromSuperview();
    cell->setSelected(false);
    if (cell->reuseIdentifier().empty()) return;
    auto& pool = pool_[cell->reuseIdentifier()];
    if (pool.size() < kMaxPooledCells) pool.push_back(cell);
}

void TableView::installTap(TableViewCell& cell) {
    if (cell.tapInstalled_) return;
    cell.tapInstalled_ = true;
    std::weak_ptr<View> weakCell = cell.weak_from_this();
    cell.addGestureRecognizer(TapGestureRecognizer::create([weakCell] {
        auto tapped = std::dynamic_pointer_cast<TableViewCell>(weakCell.lock());
        if (!tapped) return;
        // Whatever table shows the cell now.
        auto table = std::dynamic_pointer_cast<TableView>(tapped->superview());
        if (!table) return;
        if (auto indexPath = table->indexPathForCell(*tapped)) table->tapRowAtIndexPath(*indexPath);
    }));
}

std::int64_t TableView::numberOfSections() {
    ensureLoaded();
    return static_cast<std::int64_t>(sections_.size());
}

std::int64_t TableView::numberOfRowsInSection(std::int64_t section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return 0;
    return static_cast<std::int64_t>(sections_[static_cast<std::size_t>(section)].rowY.size());
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    ensureLoaded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [indexPath, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureLoaded();
    std::vector<IndexPath> rows;
    for (auto& [indexPath, cell] : visible_) rows.push_back(indexPath);
    return rows;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [indexPath, shown] : visible_)
        if (shown.get() == &cell) return indexPath;
    return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    if (!validRow(indexPath)) return {};
    const auto& section = sections_[static_cast<std::size_t>(indexPath.section)];
    auto r = static_cast<std::size_t>(indexPath.row);
    return Rect::make(0, section.rowY[r], frame().width(), section.rowHeight[r]);
}

Rect TableView::rectForHeaderInSection(std::int64_t section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return {};
    const auto& s = sections_[static_cast<std::size_t>(section)];
    return Rect::make(0, s.headerY, frame().width(), s.headerHeight);
}

Rect TableView::rectForFooterInSection(std::int64_t section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return {};
    const auto& s = sections_[static_cast<std::size_t>(section)];
    return Rect::make(0, s.footerY, frame().width(), s.footerHeight);
}

std::shared_ptr<View> TableView::headerViewForSection(std::int64_t section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return nullptr;
    return sections_[static_cast<std::size_t>(section)].header;
}

std::shared_ptr<View> TableView::footerViewForSection(std::int64_t section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return nullptr;
    return sections_[static_cast<std::size_t>(section)].footer;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    return cell;
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool /*animated*/) {
    ensureLoaded();
    if (!validRow(indexPath)) return;
    if (selected_)
        if (auto old = cellForRowAtIndexPath(*selected_)) old->setSelected(false);
    selected_ = indexPath;
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool /*animated*/) {
    if (selected_ != indexPath) return;
    selected_.reset();
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false);
}

void TableView::tapRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    if (!validRow(indexPath)) return;
    auto keep = shared_from_this();
    selectRowAtIndexPath(indexPath, false);
    if (auto shaper = delegate()) shaper->tableViewDidSelectRowAtIndexPath(*this, indexPath);
}

void TableView::writeDescription(nlohmann::ordered_json& into) const {
    ScrollView::writeDescription(into);
    into["style"] = style_ == TableViewStyle::Grouped ? "grouped" : "plain";
    auto rows = nlohmann::ordered_json::array();
    for (const auto& section : sections_) rows.push_back(section.rowY.size());
    into["rowsPerSection"] = std::move(rows);
    into["contentOffset"] = {contentOffset().x, contentOffset().y};
    into["selectedRow"] = selected_ ? nlohmann::ordered_json{selected_->section, selected_->row}
                                    : nlohmann::ordered_json(nullptr);
}

}  // namespace ui
