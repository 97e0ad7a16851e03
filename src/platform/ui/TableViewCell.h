#pragma once
// One row of a table view: a content view for the owner's own subviews, and
// the standard pieces a cell style lays out (picture, title, detail), an
// accessory at the right edge, a separator line under it, and a selected look.
// The standard pieces are made on first use, so a cell whose owner never
// asks for them holds only what the owner puts in the content view.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

class TableView;

enum class TableViewCellStyle {
    Default,   // picture and title
    Value1,    // title on the left, detail on the right
    Value2,    // as Value1 here
    Subtitle,  // title over detail
};

enum class TableViewCellAccessory { None, DisclosureIndicator, Checkmark };

enum class TableViewCellSeparatorStyle { None, SingleLine };

class TableViewCell : public View {
public:
    static constexpr double kAccessoryWidth = 38;
    static constexpr double kTextMargin = 15;

    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style,
                                                 const std::string& reuseIdentifier);
    const char* className() const override { return "TableViewCell"; }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // Where the owner adds its own views; it spans the cell less the
    // accessory.
    std::shared_ptr<View> contentView() const { return content_; }
    // The standard pieces (made on first use, inside the content view).
    std::shared_ptr<Label> textLabel();
    // Nothing for the default style, which has no detail.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessory accessoryType() const { return accessory_; }
    void setAccessoryType(TableViewCellAccessory type);

    // The separator under this cell starts and ends this far in; the
    // table's own inset until one is set on the cell.
    std::optional<EdgeInsets> separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets inset);
    EdgeInsets layoutMargins() const { return layoutMargins_; }
    void setLayoutMargins(EdgeInsets margins);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated = false);

    void layoutSubviews() override;
    void setFrame(Rect frame) override;
    void draw(cairo_t* cr, Rect bounds) const override;
    // Adds the reuse identifier, the style, the accessory and the selection.
    void writeDescription(nlohmann::ordered_json& into) const override;

protected:
    using View::View;

private:
    friend class TableView;
    // Set by the table each time it places the cell.
    struct SeparatorLines {
        TableViewCellSeparatorStyle style = TableViewCellSeparatorStyle::None;
        Color color;
        EdgeInsets tableInset;
        bool fullTop = false;      // the first row of a grouped section
        bool insetBottom = false;  // a row with another row under it
        bool fullBottom = false;   // the last row of a grouped section
    };
    void drawAccessory(cairo_t* cr, Rect bounds) const;

    TableViewCellStyle style_ = TableViewCellStyle::Default;
    std::string reuseIdentifier_;
    std::shared_ptr<View> content_;
    std::shared_ptr<Label> textLabel_, detailLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessory accessory_ = TableViewCellAccessory::None;
    std::optional<EdgeInsets> separatorInset_;
    EdgeInsets layoutMargins_{8, 8, 8, 8};
    bool selected_ = false;
    SeparatorLines lines_;
    bool tapInstalled_ = false;
};

}  // namespace ui
