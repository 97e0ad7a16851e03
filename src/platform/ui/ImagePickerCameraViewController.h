#pragma once
// The image picker's camera screen: the desktop has no camera, so the
// "viewfinder" shows the next photo of the camera folder and the shutter
// takes it. The bar has a cancel button on the right.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class ImagePickerCameraViewController : public ViewController {
public:
    static constexpr double kShutterSize = 64;

    // The photo the viewfinder shows (empty for none), the shutter's and the
    // cancel button's actions.
    static std::shared_ptr<ImagePickerCameraViewController> create(std::string nextPhoto,
                                                                   std::function<void()> onShutter,
                                                                   std::function<void()> onCancel);
    std::shared_ptr<Button> shutterButton() const { return shutter_; }

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    ImagePickerCameraViewController() = default;
    std::string nextPhoto_;
    std::function<void()> onShutter_, onCancel_;
    std::shared_ptr<ImageView> viewfinder_;
    std::shared_ptr<Button> shutter_;
};

}  // namespace ui
