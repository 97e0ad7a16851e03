#include "platform/ui/ImagePickerController.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/ImagePickerAlbumViewController.h"
#include "platform/ui/ImagePickerCameraViewController.h"
#include "platform/ui/PhotoAlbum.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace fs = std::filesystem;
using foundation::Log;

namespace {

std::string& cameraFolder() {
    static std::string folder;
    return folder;
}

// The camera folder's files, by name: the photos it "takes" in turn.
std::vector<std::string> cameraPhotos() {
    std::vector<std::string> photos;
    std::error_code ec;
    for (fs::directory_iterator it(cameraFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (it->is_regular_file(entryError)) photos.push_back(it->path().string());
    }
    std::sort(photos.begin(), photos.end());
    return photos;
}

// A square from the middle of the picture, as the picker's own editing
// gives by default.
std::shared_ptr<graphics::Image> centreSquare(const graphics::Image& image) {
    Size shown = image.size();
    double side = std::min(shown.width, shown.height);
    if (side <= 0) return nullptr;
    graphics::ImageContext context({side, side}, true, image.scale());
    image.drawInRect(context.cr(), Rect::make((side - shown.width) / 2, (side - shown.height) / 2,
                                              shown.width, shown.height));
    return context.image();
}

}  // namespace

std::shared_ptr<ImagePickerController> ImagePickerController::create() {
    return std::shared_ptr<ImagePickerController>(new ImagePickerController());
}

ImagePickerController::~ImagePickerController() = default;

void ImagePickerController::setCameraDirectory(const std::string& directory) {
    foundation::assertMainThread("ImagePickerController::setCameraDirectory");
    cameraFolder() = directory;
}

std::string ImagePickerController::cameraDirectory() {
    return cameraFolder();
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType source) {
    if (source == ImagePickerSourceType::PhotoLibrary) return true;
    std::error_code ec;
    return !cameraFolder().empty() && fs::is_directory(cameraFolder(), ec);
}

void ImagePickerController::setSourceType(ImagePickerSourceType source) {
    if (source == source_) return;
    if (!isSourceTypeAvailable(source)) {
        Log::write("image picker: the camera is not available; the source stays");
        return;
    }
    source_ = source;
    if (!navigation_) return;
    // An open picker shows the new source's screen in place of its stack.
    auto old = navigation_;
    if (onScreen_) old->beginAppearance(false, false);
    if (old->isViewLoaded()) old->view()->removeFromSuperview();
    if (onScreen_) old->endAppearance(false, false);
    makeNavigation();
    if (isViewLoaded()) {
        auto navView = navigation_->view();
        navView->setFrame(view()->bounds());
        view()->addSubview(navView);
    }
    if (onScreen_) {
        if (auto top = navigation_->topViewController()) tellWillShow(*top, false);
        navigation_->beginAppearance(true, false);
        navigation_->endAppearance(true, false);
    }
}

void ImagePickerController::makeNavigation() {
    std::weak_ptr<ImagePickerController> weak = foundation::sharedSelf(this);
    auto onCancel = [weak] {
        if (auto self = weak.lock()) self->cancel();
    };
    std::shared_ptr<ViewController> root;
    if (source_ == ImagePickerSourceType::Camera) {
        auto photos = cameraPhotos();
        std::string next = photos.empty() ? "" : photos[nextPhoto_ % photos.size()];
        root = ImagePickerCameraViewController::create(
            next,
            [weak] {
                if (auto self = weak.lock()) self->takePicture();
            },
            onCancel);
    } else {
        root = ImagePickerAlbumViewController::create(
            PhotoAlbum::pictureFiles(),
            [weak](std::size_t index) {
                if (auto self = weak.lock()) self->pickItemAtIndex(index);
            },
            onCancel);
    }
    navigation_ = NavigationController::create(root);
    // The grid and the editor start under the bar, not behind it.
    navigation_->navigationBar()->setTranslucent(false);
}

void ImagePickerController::tellWillShow(ViewController& screen, bool animated) {
    auto self = foundation::sharedSelf(this);
    if (auto listener = delegate()) {
        auto navigation = navigation_;
        listener->navigationControllerWillShowViewController(*navigation, screen, animated);
    }
}

void ImagePickerController::pushViewController(std::shared_ptr<ViewController> controller,
                                               bool animated) {
    if (!controller || !navigation_) return;
    tellWillShow(*controller, animated);
    navigation_->pushViewController(std::move(controller), animated);
}

std::vector<std::string> ImagePickerController::albumItems() const {
    if (navigation_ && !navigation_->viewControllers().empty())
        if (auto album = std::dynamic_pointer_cast<ImagePickerAlbumViewController>(
                navigation_->viewControllers().front()))
            return album->files();
    return PhotoAlbum::pictureFiles();
}

bool ImagePickerController::pickItemAtIndex(std::size_t index) {
    if (source_ != ImagePickerSourceType::PhotoLibrary) {
        Log::write("image picker: the album is not showing; no pick");
        return false;
    }
    auto items = albumItems();
    if (index >= items.size()) {
        Log::writef("image picker: no picture %zu (the album has %zu)", index, items.size());
        return false;
    }
    return pickFile(items[index]);
}

bool ImagePickerController::takePicture() {
    if (source_ != ImagePickerSourceType::Camera) {
        Log::write("image picker: the camera is not showing; no photo taken");
        return false;
    }
    auto photos = cameraPhotos();
    if (photos.empty()) {
        Log::write("camera: no photo to take in " + cameraFolder());
        return false;
    }
    return pickFile(photos[nextPhoto_++ % photos.size()]);
}

bool ImagePickerController::pickFile(const std::string& path) {
    auto bytes = foundation::readFile(path);
    if (!bytes) {
        Log::write("image picker: cannot read " + path + ": " + bytes.error());
        return false;
    }
    auto picture = graphics::Image::fromData(*bytes);
    if (!picture) {
        Log::write("image picker: " + path + " is no picture: " + picture.error());
        return false;
    }
    ImagePickerMediaInfo info;
    info.originalImage = *picture;
    info.path = path;
    if (allowsEditing_) info.editedImage = centreSquare(**picture);
    auto self = foundation::sharedSelf(this);
    if (auto listener = delegate())
        listener->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
    return true;
}

void ImagePickerController::cancel() {
    auto self = foundation::sharedSelf(this);
    if (auto listener = delegate()) listener->imagePickerControllerDidCancel(*this);
}

void ImagePickerController::loadView() {
    auto root = View::create(Screen::main().bounds());
    root->setBackgroundColor(Color::white());
    setView(root);
    if (!navigation_) makeNavigation();
    auto navView = navigation_->view();
    navView->setFrame(root->bounds());
    root->addSubview(navView);
}

void ImagePickerController::viewWillAppear(bool animated) {
    onScreen_ = true;
    if (auto top = navigation_->topViewController()) tellWillShow(*top, animated);
    navigation_->beginAppearance(true, animated);
}

void ImagePickerController::viewDidAppear(bool animated) {
    navigation_->endAppearance(true, animated);
}

void ImagePickerController::viewWillDisappear(bool animated) {
    navigation_->beginAppearance(false, animated);
}

void ImagePickerController::viewDidDisappear(bool animated) {
    navigation_->endAppearance(false, animated);
    onScreen_ = false;
}

void ImagePickerController::viewDidLayoutSubviews() {
    if (!navigation_->isViewLoaded()) return;
    navigation_->view()->setFrame(view()->bounds());
    navigation_->layoutView();
}

void ImagePickerController::writeDescription(nlohmann::ordered_json& into) const {
    ViewController::writeDescription(into);
    into["sourceType"] = static_cast<int>(source_);
    if (navigation_)
        navigation_->writeDescription(into["navigation"]);
    else
        into["navigation"] = nullptr;
}

}  // namespace ui
