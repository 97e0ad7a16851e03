#include "platform/ui/CropEditorViewController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TintedButton.h"

namespace ui {

namespace {

// Around the shown box, inside the picture area.
constexpr double kBoxMargin = 10;

// The part of the picture under the box, `outputWidth` pixels wide; what
// the picture does not cover is black.
std::shared_ptr<graphics::Image> renderCrop(const graphics::Image& image, Point origin,
                                            double boxPointsPerImagePoint, Size crop,
                                            double outputWidth) {
    auto usable = [](double side) { return std::isfinite(side) && side > 0; };
    if (!usable(crop.width) || !usable(crop.height) || !usable(outputWidth)) {
        foundation::Log::write("crop editor: a crop box of " + std::to_string(crop.width) + " by " +
                               std::to_string(crop.height) + " points at " +
                               std::to_string(outputWidth) + " pixels wide cannot be drawn");
        return nullptr;
    }
    double outputHeight = std::max(1.0, std::round(outputWidth * crop.height / crop.width));
    double width = std::max(1.0, std::round(outputWidth));
    // A canvas too large to draw is refused (and logged) by the context,
    // which then gives no picture.
    graphics::ImageContext context({width, outputHeight}, true, 1);
    context.fillRect(Rect::make(0, 0, width, outputHeight), Color::black());
    double pixelsPerBoxPoint = width / crop.width;
    Size shown = image.size();
    double s = boxPointsPerImagePoint * pixelsPerBoxPoint;
    image.drawInRect(context.cr(),
                     Rect::make(origin.x * pixelsPerBoxPoint, origin.y * pixelsPerBoxPoint,
                                shown.width * s, shown.height * s));
    return context.image();
}

}  // namespace

CropEditorViewController::CropEditorViewController(std::string nibName, std::string bundleDirectory)
    : nibName_(std::move(nibName)), bundleDirectory_(std::move(bundleDirectory)) {}

CropEditorViewController::~CropEditorViewController() = default;

void CropEditorViewController::setCropSize(Size size) {
    cropSize_ = size;
    keepPictureOverBox();
    if (isViewLoaded()) updateCropView();
}

void CropEditorViewController::setSourceImage(std::shared_ptr<graphics::Image> image) {
    sourceImage_ = std::move(image);
    if (isViewLoaded()) updateCropView();
}

void CropEditorViewController::setPreviewImage(std::shared_ptr<graphics::Image> image) {
    previewImage_ = std::move(image);
    if (isViewLoaded()) updateCropView();
}

double CropEditorViewController::fillScale() const {
    if (!sourceImage_) return 1;
    Size shown = sourceImage_->size();
    if (shown.width <= 0 || shown.height <= 0) return 1;
    return std::max(cropSize_.width / shown.width, cropSize_.height / shown.height);
}

void CropEditorViewController::reset(bool /*animated*/) {
    zoom_ = std::clamp(1.0, minimumScale_, std::max(minimumScale_, maximumScale_));
    if (sourceImage_) {
        Size shown = sourceImage_->size();
        double s = fillScale() * zoom_;
        origin_ = {(cropSize_.width - shown.width * s) / 2,
                   (cropSize_.height - shown.height * s) / 2};
    } else {
        origin_ = {};
    }
    if (isViewLoaded()) updateCropView();
}

void CropEditorViewController::panBy(double dx, double dy) {
    if (rendering_) return;
    double k = 1;
    shownBox(&k);
    origin_.x += dx / k;
    origin_.y += dy / k;
    keepPictureOverBox();
    if (isViewLoaded()) updateCropView();
}

void CropEditorViewController::zoomBy(double factor) {
    if (rendering_ || !(factor > 0) || !std::isfinite(factor)) return;
    double next = std::clamp(zoom_ * factor, minimumScale_, std::max(minimumScale_, maximumScale_));
    double applied = next / zoom_;
    // The point under the box's centre stays there.
    Point centre{cropSize_.width / 2, cropSize_.height / 2};
    origin_ = {centre.x - (centre.x - origin_.x) * applied,
               centre.y - (centre.y - origin_.y) * applied};
    zoom_ = next;
    keepPictureOverBox();
    if (isViewLoaded()) updateCropView();
}

void CropEditorViewController::keepPictureOverBox() {
    if (!sourceImage_) return;
    Size shown = sourceImage_->size();
    double s = fillScale() * zoom_;
    // A picture at least as large as the box keeps covering it, so no drag
    // puts black into the crop; a smaller one (zoomed out below filling)
    // stays wholly inside it.
    auto keep = [](double origin, double picture, double box) {
        if (!std::isfinite(origin)) return (box - picture) / 2;  // centred
        double low = std::min(0.0, box - picture), high = std::max(0.0, box - picture);
        return std::clamp(origin, low, high);
    };
    origin_ = {keep(origin_.x, shown.width * s, cropSize_.width),
               keep(origin_.y, shown.height * s, cropSize_.height)};
}

void CropEditorViewController::done() {
    if (rendering_) {
        foundation::Log::write("crop editor: already rendering; done ignored");
        return;
    }
    auto self = foundation::sharedSelf(this);
    rendering_ = true;
    startTransformHook();
    if (isViewLoaded()) view()->setUserInteractionEnabled(false);
    auto image = sourceImage_;
    Point origin = origin_;
    double scale = fillScale() * zoom_;
    Size crop = cropSize_;
    double width = outputWidth_;
    std::weak_ptr<CropEditorViewController> weak = self;
    foundation::GlobalQueue::defaultPriority().async([=] {
        auto cropped = image ? renderCrop(*image, origin, scale, crop, width) : nullptr;
        foundation::asyncOnMain([weak, cropped] {
            auto editor = weak.lock();
            if (!editor) return;
            if (!cropped) foundation::Log::write("crop editor: nothing to crop");
            if (auto callback = editor->doneCallback_) callback(cropped, false);
            editor->rendering_ = false;
            if (editor->isViewLoaded()) editor->view()->setUserInteractionEnabled(true);
            editor->endTransformHook();
        });
    });
}

void CropEditorViewController::cancel() {
    if (rendering_) {
        foundation::Log::write("crop editor: rendering; cancel ignored");
        return;
    }
    auto self = foundation::sharedSelf(this);
    if (auto callback = doneCallback_) callback(nullptr, true);
}

std::function<void(Control&)> CropEditorViewController::actionForName(const std::string& name) {
    auto call = [this](void (CropEditorViewController::*method)()) {
        return foundation::weakCall(
            this, [method](CropEditorViewController& self, Control&) { (self.*method)(); });
    };
    if (name == "doneAction:") return call(&CropEditorViewController::done);
    if (name == "cancelAction:") return call(&CropEditorViewController::cancel);
    if (name == "resetAction:")
        return foundation::weakCall(
            this, [](CropEditorViewController& self, Control&) { self.reset(true); });
    if (name == "zoomInAction:")
        return foundation::weakCall(
            this, [](CropEditorViewController& self, Control&) { self.zoomBy(1.25); });
    if (name == "zoomOutAction:")
        return foundation::weakCall(
            this, [](CropEditorViewController& self, Control&) { self.zoomBy(0.8); });
    return {};
}

void CropEditorViewController::loadView() {
    Rect bounds = Screen::main().bounds();
    auto root = View::create(bounds);
    root->setBackgroundColor(Color::black());
    setView(root);
    cropView_ =
        CropEditorView::create(Rect::make(0, 0, bounds.width(), bounds.height() - kToolbarHeight));
    root->addSubview(cropView_);
    // A drag moves the picture with the pointer, step by step; the wheel
    // zooms it as the zoom controls do.
    cropView_->addGestureRecognizer(PanGestureRecognizer::create(
        foundation::weakCall(this, [](CropEditorViewController& self, PanGestureRecognizer& pan) {
            Point step = pan.translation();
            self.panBy(step.x, step.y);
            pan.setTranslation({});
        })));
    cropView_->setZoomHandler(foundation::weakCall(
        this, [](CropEditorViewController& self, double factor) { self.zoomBy(factor); }));

    auto nib = Nib::load(nibName_, bundleDirectory_);
    if (!nib) {
        foundation::Log::write("crop editor: no layout \"" + nibName_ + "\": " + nib.error());
        return;
    }
    for (const auto& item : nib->controls) {
        auto button = TintedButton::create(item.frame);
        button->setTitle(item.title, ControlState::Normal);
        if (!item.action.empty()) {
            if (auto action = actionForName(item.action))
                button->addTarget(ControlEvent::TouchUpInside,
                                  [action](Control& sender, const TouchEvent&) { action(sender); });
            else
                foundation::Log::write("crop editor: layout \"" + nibName_ + "\" names no action " +
                                       item.action);
        }
        root->addSubview(button);
        if (item.fromBottom) bottomControls_.emplace_back(button, item.frame.minY());
        if (!item.outlet.empty()) setOutlet(item.outlet, button);
    }
}

void CropEditorViewController::viewDidLayoutSubviews() {
    auto root = view();
    Rect bounds = root->bounds();
    for (auto& [control, fromBottom] : bottomControls_) {
        Rect frame = control->frame();
        frame.origin.y = bounds.height() - fromBottom;
        control->setFrame(frame);
    }
    cropView_->setFrame(Rect::make(0, 0, bounds.width(), bounds.height() - kToolbarHeight));
    updateCropView();
}

Rect CropEditorViewController::pictureArea() const {
    return cropView_ ? cropView_->bounds() : Rect{};
}

Rect CropEditorViewController::shownBox(double* pointsPerBoxPoint) const {
    Rect area = pictureArea();
    double availableWidth = std::max(1.0, area.width() - 2 * kBoxMargin);
    double availableHeight = std::max(1.0, area.height() - 2 * kBoxMargin);
    double k = 1;
    if (cropSize_.width > 0 && cropSize_.height > 0)
        k = std::min({1.0, availableWidth / cropSize_.width, availableHeight / cropSize_.height});
    if (pointsPerBoxPoint) *pointsPerBoxPoint = k;
    double width = cropSize_.width * k, height = cropSize_.height * k;
    return Rect::make(area.minX() + (area.width() - width) / 2,
                      area.minY() + (area.height() - height) / 2, width, height);
}

void CropEditorViewController::updateCropView() {
    if (!cropView_) return;
    double k = 1;
    Rect box = shownBox(&k);
    cropView_->setCropRect(box);
    auto shownPicture = previewImage_ ? previewImage_ : sourceImage_;
    cropView_->setImage(shownPicture);
    if (!sourceImage_) {
        cropView_->setImageRect({});
        return;
    }
    Size shown = sourceImage_->size();
    double s = fillScale() * zoom_ * k;
    cropView_->setImageRect(Rect::make(box.minX() + origin_.x * k, box.minY() + origin_.y * k,
                                       shown.width * s, shown.height * s));
}

}  // namespace ui
