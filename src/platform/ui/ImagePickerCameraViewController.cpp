#include "platform/ui/ImagePickerCameraViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace ui {

std::shared_ptr<ImagePickerCameraViewController> ImagePickerCameraViewController::create(
    std::string nextPhoto, std::function<void()> onShutter, std::function<void()> onCancel) {
    auto screen =
        std::shared_ptr<ImagePickerCameraViewController>(new ImagePickerCameraViewController());
    screen->nextPhoto_ = std::move(nextPhoto);
    screen->onShutter_ = std::move(onShutter);
    screen->onCancel_ = std::move(onCancel);
    screen->setTitle("相机");
    screen->navigationItem().setTitle("相机");
    auto cancel = Button::create(ButtonType::System, Rect::make(0, 0, 50, 30));
    cancel->setTitle("取消", ControlState::Normal);
    cancel->setTitleColor(Color::rgb(0, 122 / 255.0, 1), ControlState::Normal);
    std::weak_ptr<ImagePickerCameraViewController> weak = screen;
    cancel->addTarget(ControlEvent::TouchUpInside, [weak](Control&, const TouchEvent&) {
        if (auto self = weak.lock())
            if (auto callback = self->onCancel_) callback();
    });
    screen->navigationItem().setRightBarButtonItem(BarButtonItem::create(cancel));
    return screen;
}

void ImagePickerCameraViewController::loadView() {
    auto root = View::create(Screen::main().bounds());
    root->setBackgroundColor(Color::black());
    setView(root);
    viewfinder_ = ImageView::create(Rect{});
    viewfinder_->setContentMode(ContentMode::ScaleAspectFit);
    if (!nextPhoto_.empty()) {
        auto preview = graphics::Image::thumbnailFromFile(nextPhoto_, 750);
        if (preview)
            viewfinder_->setImage(*preview);
        else
            foundation::Log::write("camera: cannot show " + nextPhoto_ + ": " + preview.error());
    }
    root->addSubview(viewfinder_);
    shutter_ = Button::create(ButtonType::Custom, Rect::make(0, 0, kShutterSize, kShutterSize));
    shutter_->setTitle("拍照", ControlState::Normal);
    shutter_->setTitleColor(Color::black(), ControlState::Normal);
    shutter_->setBackgroundColor(Color::white());
    shutter_->setCornerRadius(kShutterSize / 2);
    std::weak_ptr<ImagePickerCameraViewController> weak =
        std::static_pointer_cast<ImagePickerCameraViewController>(shared_from_this());
    shutter_->addTarget(ControlEvent::TouchUpInside, [weak](Control&, const TouchEvent&) {
        if (auto self = weak.lock())
            if (auto callback = self->onShutter_) callback();
    });
    root->addSubview(shutter_);
}

void ImagePickerCameraViewController::viewDidLayoutSubviews() {
    Rect bounds = view()->bounds();
    double bar = kShutterSize + 24;
    viewfinder_->setFrame(Rect::make(0, 0, bounds.width(), bounds.height() - bar));
    shutter_->setFrame(Rect::make((bounds.width() - kShutterSize) / 2, bounds.height() - bar + 12,
                                  kShutterSize, kShutterSize));
}

}  // namespace ui
