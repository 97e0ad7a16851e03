#pragma once
// What both share sheets are made of: a dimmed view over the whole screen
// holding a white panel that slides up from the bottom edge, with an optional
// title, a grid of square picture buttons with a caption under each, and an
// optional cancel button across the full width. The two sheets differ only in
// their column count.
//
// Widths and gaps are 32-bit floats, the panel's height a double, as the
// sheet has always kept them: horizontal positions are worked out in float
// arithmetic from the stored gaps, so they match to the last bit wherever the
// gap is not a whole number.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "share/ShareTileSheetDelegate.h"

namespace app {

class ShareTileSheetBase : public ui::View {
public:
    // Both slides, in and out.
    static constexpr double kSlideSeconds = 0.25;
    // Picture buttons are this high whatever their width; captions this high.
    static constexpr double kShareButtonHeight = 60;
    static constexpr double kShareLabelHeight = 20;
    // A line of picture buttons, and of captions, takes this much height.
    static constexpr double kButtonLineHeight = 80;
    static constexpr double kLabelLineHeight = 70;

    const char* className() const override { return "ShareTileSheetBase"; }
    int columns() const { return columns_; }

    // Puts the sheet on top of the root view of the application's window,
    // whatever view is given (the sheet always covers the whole screen).
    void showInView(const std::shared_ptr<ui::View>& view);

    // --- the steps of the build, each callable on its own ---------------
    // Builds the panel and starts the slide-in.
    void creatButtonsWithTitle(const std::optional<std::string>& title,
                               const std::optional<std::string>& cancelButtonTitle,
                               const std::vector<std::string>& shareButtonTitles,
                               const std::vector<std::string>& shareButtonImagesName);
    std::shared_ptr<ui::Label> creatTitleLabelWith(const std::string& text);
    // Line first, column second, both from 1 (the first label names the
    // column but carries the line).
    std::shared_ptr<ui::Button> creatShareButtonWithColumn(std::int32_t line, std::int32_t column);
    std::shared_ptr<ui::Label> creatShareLabelWithColumn(std::int32_t line, std::int32_t column);
    std::shared_ptr<ui::Button> creatCancelButtonWith(const std::string& text);

    // --- taps -----------------------------------------------------------
    // The action of every picture button and of the cancel button: tells the
    // delegate which, then dismisses the sheet.
    void didClickOnImageIndex(ui::Control& button);
    // A tap on the button reports its index (or the cancel) to the delegate.
    void reportTaps(ui::Button& button);
    // Dismisses the sheet: tells the delegate, slides the panel out, fades
    // the sheet and takes it out of its parent when that has finished. Also
    // the action of the sheet's own tap recognizer (the dimmed area).
    void tappedCancel();
    // The action of the panel's tap recognizer: a tap on the panel between
    // its buttons leaves the sheet up.
    void tappedBackGroundView() {}
    // Passes the news that the sheet goes away on to the delegate.
    void disAppear();

    // The recognizers of the sheet and of the panel (none when the system
    // version is below 6).
    std::shared_ptr<ui::TapGestureRecognizer> sheetTapRecognizer() const { return sheetTap_; }
    std::shared_ptr<ui::TapGestureRecognizer> panelTapRecognizer() const { return panelTap_; }
    // The cancel button, when the sheet has one.
    std::shared_ptr<ui::Button> cancelButton() const { return cancelButton_; }

    // Taps: a picture button or the cancel button takes its own; a tap
    // elsewhere on the panel goes to the panel's recognizer, one on the
    // dimmed area to the sheet's. While the panel slides in it takes no
    // touches (the platform's default animation options), so a tap on it
    // falls to the sheet; while the sheet fades out it takes none at all.
    std::shared_ptr<ui::View> hitTest(ui::Point point) override;

    // --- properties -------------------------------------------------------
    float sharebutton_width = 0;
    float sharebutton_interval_width = 0;
    float sharetitle_width = 0;
    float sharetitle_interval_width = 0;
    float title_interval_width = 0;
    float title_width = 0;
    float button_width = 0;                    // no layout step reads it
    float button_interval_width = 0;           // no layout step reads it
    std::shared_ptr<ui::View> backGroundView;  // the white panel
    std::optional<std::string> actionTitle;    // never set
    // Buttons made so far: the tag of the next one.
    std::int64_t postionIndexNumber = 0;
    bool isHadTitle = false;
    bool isHadShareButton = false;
    bool isHadCancelButton = false;
    double ShareTileSheetHeight = 0;  // the panel's height
    std::weak_ptr<ShareTileSheetDelegate> delegate;

protected:
    // The view's own initialiser and nothing more.
    ShareTileSheetBase(ui::Rect frame, int columns);

    // The sheet's initialiser, run once right after construction: widths and
    // gaps, the dimmed full-screen view and its tap recognizer, the delegate,
    // then the panel with its slide-in.
    void initSheet(const std::optional<std::string>& title,
                   std::weak_ptr<ShareTileSheetDelegate> sheetDelegate,
                   const std::optional<std::string>& cancelButtonTitle,
                   const std::vector<std::string>& shareButtonTitles,
                   const std::vector<std::string>& shareButtonImagesName);

private:
    std::int32_t lineOf(std::size_t index) const;
    std::int32_t columnOf(std::size_t index) const;
    // Left edge of a picture button or caption in a column, in float
    // arithmetic from the stored gap and width.
    static float columnX(float gap, float width, std::int32_t column);
    void slideIn();

    int columns_;
    std::shared_ptr<ui::TapGestureRecognizer> sheetTap_, panelTap_;
    std::shared_ptr<ui::Button> cancelButton_;
    bool panelSliding_ = false;
};

}  // namespace app
