#include "platform/ui/ImagePickerAlbumViewController.h"

#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

// Thumbnails at the screen's scale, a cell being about 92 points.
constexpr int kThumbnailPixels = 200;

}  // namespace

std::shared_ptr<ImagePickerAlbumViewController> ImagePickerAlbumViewController::create(
    std::vector<std::string> files, std::function<void(std::size_t)> onPick,
    std::function<void()> onCancel) {
    auto screen =
        std::shared_ptr<ImagePickerAlbumViewController>(new ImagePickerAlbumViewController());
    screen->files_ = std::move(files);
    screen->onPick_ = std::move(onPick);
    screen->onCancel_ = std::move(onCancel);
    screen->setTitle("照片");
    screen->navigationItem().setTitle("照片");
    auto cancel = Button::create(ButtonType::System, Rect::make(0, 0, 50, 30));
    cancel->setTitle("取消", ControlState::Normal);
    cancel->setTitleColor(Color::rgb(0, 122 / 255.0, 1), ControlState::Normal);
    std::weak_ptr<ImagePickerAlbumViewController> weak = screen;
    cancel->addTarget(ControlEvent::TouchUpInside, [weak](Control&, const TouchEvent&) {
        if (auto self = weak.lock())
            if (auto callback = self->onCancel_) callback();
    });
    screen->navigationItem().setRightBarButtonItem(BarButtonItem::create(cancel));
    return screen;
}

std::shared_ptr<ImageView> ImagePickerAlbumViewController::cellAt(std::size_t index) const {
    return index < cells_.size() ? cells_[index] : nullptr;
}

void ImagePickerAlbumViewController::loadView() {
    auto root = View::create(Screen::main().bounds());
    root->setBackgroundColor(Color::white());
    setView(root);
    grid_ = ScrollView::create(root->bounds());
    root->addSubview(grid_);
    if (files_.empty()) {
        auto empty = Label::create(Rect::make(0, 120, root->bounds().width(), 30));
        empty->setText("相册里没有照片");
        empty->setTextAlignment(TextAlignment::Center);
        empty->setTextColor(Color::rgb(0.5, 0.5, 0.5));
        grid_->addSubview(empty);
        return;
    }
    std::weak_ptr<ImagePickerAlbumViewController> weak =
        std::static_pointer_cast<ImagePickerAlbumViewController>(shared_from_this());
    for (std::size_t i = 0; i < files_.size(); ++i) {
        auto cell = ImageView::create(Rect{});
        cell->setTag(kCellTagBase + static_cast<int>(i));
        cell->setContentMode(ContentMode::ScaleAspectFill);
        cell->setClipsToBounds(true);
        // Picture views take no touches by default; a cell is tapped.
        cell->setUserInteractionEnabled(true);
        cell->setBackgroundColor(Color::rgb(0.9, 0.9, 0.9));
        auto thumbnail = graphics::Image::thumbnailFromFile(files_[i], kThumbnailPixels);
        if (thumbnail)
            cell->setImage(*thumbnail);
        else
            foundation::Log::write("image picker: no thumbnail for " + files_[i] + ": " +
                                   thumbnail.error());
        cell->addGestureRecognizer(TapGestureRecognizer::create([weak, i] {
            if (auto self = weak.lock())
                if (auto pick = self->onPick_) pick(i);
        }));
        grid_->addSubview(cell);
        cells_.push_back(cell);
    }
}

void ImagePickerAlbumViewController::viewDidLayoutSubviews() {
    Rect bounds = view()->bounds();
    grid_->setFrame(bounds);
    double side = (bounds.width() - kSpacing * (kColumns + 1)) / kColumns;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        double column = static_cast<double>(i % kColumns);
        double row = static_cast<double>(i / kColumns);
        cells_[i]->setFrame(Rect::make(kSpacing + column * (side + kSpacing),
                                       kSpacing + row * (side + kSpacing), side, side));
    }
    double rows = std::ceil(static_cast<double>(cells_.size()) / kColumns);
    grid_->setContentSize({bounds.width(), kSpacing + rows * (side + kSpacing)});
}

}  // namespace ui
