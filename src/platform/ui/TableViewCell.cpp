#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/ui/Screen.h"

namespace ui {

namespace {

constexpr Color kSelectedBackground = Color::rgb255(217, 217, 217);
constexpr Color kAccessoryColor = Color::rgb255(199, 199, 204);
constexpr Color kCheckmarkColor = Color::rgb255(0, 122, 255);
constexpr Color kDetailColor = Color::rgb255(142, 142, 147);

const char* styleName(TableViewCellStyle style) {
    switch (style) {
        case TableViewCellStyle::Default:
            return "default";
        case TableViewCellStyle::Value1:
            return "value1";
        case TableViewCellStyle::Value2:
            return "value2";
        case TableViewCellStyle::Subtitle:
            return "subtitle";
    }
    return "default";
}

const char* accessoryName(TableViewCellAccessory accessory) {
    switch (accessory) {
        case TableViewCellAccessory::None:
            return "none";
        case TableViewCellAccessory::DisclosureIndicator:
            return "disclosureIndicator";
        case TableViewCellAccessory::Checkmark:
            return "checkmark";
    }
    return "none";
}

void strokeLine(cairo_t* cr, double x0, double x1, double y, Color color) {
    if (x1 <= x0) return;
    // One device pixel high, lying inside the cell's edge.
    double height = 1 / Screen::main().scale();
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_rectangle(cr, x0, y, x1 - x0, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style,
                                                     const std::string& reuseIdentifier) {
    std::shared_ptr<TableViewCell> cell(new TableViewCell(Rect::make(0, 0, 320, 44)));
    cell->style_ = style;
    cell->reuseIdentifier_ = reuseIdentifier;
    cell->setBackgroundColor(Color::white());
    cell->content_ = View::create(cell->bounds());
    cell->addSubview(cell->content_);
    return cell;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = Label::create();
        textLabel_->setFont(graphics::Font::systemFont(17));
        content_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailLabel_) {
        detailLabel_ = Label::create();
        bool below = style_ == TableViewCellStyle::Subtitle;
        detailLabel_->setFont(graphics::Font::systemFont(below ? 12 : 17));
        detailLabel_->setTextColor(below ? Color::black() : kDetailColor);
        detailLabel_->setTextAlignment(below ? TextAlignment::Left : TextAlignment::Right);
        content_->addSubview(detailLabel_);
        setNeedsLayout();
    }
    return detailLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = ImageView::create(Rect{});
        content_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessory type) {
    accessory_ = type;
    setNeedsLayout();
}

void TableViewCell::setSeparatorInset(EdgeInsets inset) {
    separatorInset_ = inset;
    setNeedsDisplay();
}

void TableViewCell::setLayoutMargins(EdgeInsets margins) {
    layoutMargins_ = margins;
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool /*animated*/) {
    selected_ = selected;
    setNeedsDisplay();
}

void TableViewCell::setFrame(Rect frame) {
    View::setFrame(frame);
    // The content view follows at once, so that an owner who places its own
    // views from the cell's size finds the content view sized already.
    layoutSubviews();
}

void TableViewCell::layoutSubviews() {
    Size size = frame().size;
    double contentWidth = std::max(
        0.0, size.width - (accessory_ == TableViewCellAccessory::None ? 0 : kAccessoryWidth));
    content_->setFrame(Rect::make(0, 0, contentWidth, size.height));

    double x = kTextMargin;
    if (imageView_) {
        auto picture = imageView_->image();
        if (picture) {
            Size pictureSize = picture->size();
            imageView_->setFrame(Rect::make(kTextMargin, (size.height - pictureSize.height) / 2,
                                            pictureSize.width, pictureSize.height));
            x = imageView_->frame().maxX() + kTextMargin;
        } else {
            imageView_->setFrame(Rect{});
        }
    }
    double right = contentWidth - kTextMargin;
    double width = std::max(0.0, right - x);
    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame(Rect::make(x, 0, width, size.height));
            break;
        case TableViewCellStyle::Value1:
        case TableViewCellStyle::Value2: {
            double titleWidth = textLabel_ ? std::min(width, textLabel_->sizeThatFits(0).width) : 0;
            if (textLabel_) textLabel_->setFrame(Rect::make(x, 0, titleWidth, size.height));
            if (detailLabel_) {
                double left = x + titleWidth + kTextMargin / 2;
                detailLabel_->setFrame(
                    Rect::make(left, 0, std::max(0.0, right - left), size.height));
            }
            break;
        }
        case TableViewCellStyle::Subtitle:
            if (textLabel_) textLabel_->setFrame(Rect::make(x, 0, width, size.height * 0.55));
            if (detailLabel_)
                detailLabel_->setFrame(Rect::make(x, size.height * 0.5, width, size.height * 0.4));
            break;
    }
}

void TableViewCell::draw(cairo_t* cr, Rect bounds) const {
    View::draw(cr, bounds);
    if (selected_) {
        cairo_save(cr);
        cairo_set_source_rgba(cr, kSelectedBackground.red, kSelectedBackground.green,
                              kSelectedBackground.blue, 1);
        cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
        cairo_fill(cr);
        cairo_restore(cr);
    }
    drawAccessory(cr, bounds);
    if (lines_.style == TableViewCellSeparatorStyle::None) return;
    double pixel = 1 / Screen::main().scale();
    if (lines_.fullTop) strokeLine(cr, bounds.minX(), bounds.maxX(), bounds.minY(), lines_.color);
    if (lines_.fullBottom) {
        strokeLine(cr, bounds.minX(), bounds.maxX(), bounds.maxY() - pixel, lines_.color);
    } else if (lines_.insetBottom) {
        EdgeInsets inset = separatorInset_.value_or(lines_.tableInset);
        strokeLine(cr, bounds.minX() + inset.left, bounds.maxX() - inset.right,
                   bounds.maxY() - pixel, lines_.color);
    }
}

void TableViewCell::drawAccessory(cairo_t* cr, Rect bounds) const {
    if (accessory_ == TableViewCellAccessory::None) return;
    double midY = bounds.minY() + bounds.height() / 2;
    double right = bounds.maxX() - kTextMargin;
    cairo_save(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (accessory_ == TableViewCellAccessory::DisclosureIndicator) {
        // A chevron 8 by 13 points pointing right.
        cairo_set_source_rgba(cr, kAccessoryColor.red, kAccessoryColor.green, kAccessoryColor.blue,
                              1);
        cairo_move_to(cr, right - 7, midY - 6.5);
        cairo_line_to(cr, right, midY);
        cairo_line_to(cr, right - 7, midY + 6.5);
    } else {
        cairo_set_source_rgba(cr, kCheckmarkColor.red, kCheckmarkColor.green, kCheckmarkColor.blue,
                              1);
        cairo_move_to(cr, right - 13, midY);
        cairo_line_to(cr, right - 8, midY + 5);
        cairo_line_to(cr, right, midY - 6);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void TableViewCell::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["reuseIdentifier"] = reuseIdentifier_;
    into["style"] = styleName(style_);
    into["accessory"] = accessoryName(accessory_);
    into["selected"] = selected_;
}

}  // namespace ui
