#pragma once
// The image picker: a modal screen with its own navigation stack. Its photo
// album source shows the album folder's pictures (ui::PhotoAlbum) as a grid
// to tap; its camera source, there only when a camera folder is set (the
// desktop has no camera: --camera DIR names a folder of "photos"), shows the
// next photo and a shutter. The delegate hears the picked picture, a cancel,
// and each screen about to be shown on the picker's stack.
//
// Tests and the window drive it alike: a tap on a grid cell or the shutter
// is pickItemAtIndex / takePicture, the bar's cancel button is cancel.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace ui {

// The platform's values: 0 the photo album, 1 the camera.
enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1 };

class ImagePickerController;

// What a pick hands over: the unedited picture, and the picker's own square
// crop of it when its editing is on.
struct ImagePickerMediaInfo {
    std::shared_ptr<graphics::Image> originalImage;
    std::shared_ptr<graphics::Image> editedImage;
    std::string path;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(
        ImagePickerController& /*picker*/, const ImagePickerMediaInfo& /*info*/) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController& /*picker*/) {}
    // Before a screen of the picker's stack shows (its first screen, a
    // pushed one, the first of a new source).
    virtual void navigationControllerWillShowViewController(NavigationController& /*navigation*/,
                                                            ViewController& /*screen*/,
                                                            bool /*animated*/) {}
};

class ImagePickerController : public ViewController {
public:
    static std::shared_ptr<ImagePickerController> create();
    ~ImagePickerController() override;

    // Where the camera takes its photos from; empty: there is no camera.
    static void setCameraDirectory(const std::string& directory);
    static std::string cameraDirectory();
    static bool isSourceTypeAvailable(ImagePickerSourceType source);

    ImagePickerSourceType sourceType() const { return source_; }
    // On an open picker, its screens become the new source's.
    void setSourceType(ImagePickerSourceType source);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }

    // The picker's navigation stack.
    std::shared_ptr<NavigationController> navigation() const { return navigation_; }
    // Pushes a screen onto the stack, telling the delegate first.
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);

    // --- input ------------------------------------------------------------
    // The pictures the album screen offers, in grid order.
    std::vector<std::string> albumItems() const;
    // A tap on the album's cell `index`; false (with a log line) when there
    // is no such cell or its file is no picture.
    bool pickItemAtIndex(std::size_t index);
    // The camera's shutter; false when there is no camera or no photo.
    bool takePicture();
    // The bar's cancel button.
    void cancel();
    // A picture file picked (album cell or camera photo).
    bool pickFile(const std::string& path);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void writeDescription(nlohmann::ordered_json& into) const override;

private:
    ImagePickerController() = default;
    // A navigation stack whose root is the source's screen.
    void makeNavigation();
    void tellWillShow(ViewController& screen, bool animated);

    ImagePickerSourceType source_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    bool onScreen_ = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    std::shared_ptr<NavigationController> navigation_;
    // The next camera photo (they are taken in turn).
    std::size_t nextPhoto_ = 0;
};

}  // namespace ui
