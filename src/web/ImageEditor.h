#pragma once
// The upload's crop editor, on the platform's crop-editor base: a 300 by 150
// box at first (each upload sets its own), zoom from 0.2 to 10, no rotation,
// three aspect actions, and a save button whose tint shows while the crop
// is being made. Its layout is the resource "ImageEditor".
#include <memory>
#include <string>

#include "platform/ui/CropEditorViewController.h"
#include "platform/ui/TintedButton.h"

namespace app {

class ImageEditor : public ui::CropEditorViewController {
public:
    static constexpr const char* kNibName = "ImageEditor";
    // Empty bundle: the application's own resources.
    static std::shared_ptr<ImageEditor> initWithNibName(const std::string& nibName,
                                                        const std::string& bundleDirectory = {});
    ~ImageEditor() override;

    // The tints of the save button while the crop is made and after.
    static constexpr ui::Color kRenderingTint = ui::Color::rgb(0, 49 / 255.0, 98 / 255.0, 1);
    static constexpr ui::Color kReadyTint = ui::Color::rgb(0, 128 / 255.0, 1, 1);

    // Connected from the layout.
    std::shared_ptr<ui::TintedButton> saveButton;

    // The aspect actions' boxes, in points.
    static constexpr ui::Size kSquareBox{320, 320};
    static constexpr ui::Size kLandscapeBox{320, 240};
    static constexpr ui::Size kPortraitBox{240, 320};
    // The aspect actions: the crop box only, not the output width. The
    // sender is not used.
    void setSquareAction(ui::Control& sender);
    void setLandscapeAction(ui::Control& sender);
    void setLPortraitAction(ui::Control& sender);
    // The view is let go: the outlet goes with it.
    void viewDidUnload();

protected:
    using ui::CropEditorViewController::CropEditorViewController;
    void startTransformHook() override;
    void endTransformHook() override;
    std::function<void(ui::Control&)> actionForName(const std::string& name) override;
    void setOutlet(const std::string& name, const std::shared_ptr<ui::Control>& control) override;
};

}  // namespace app
