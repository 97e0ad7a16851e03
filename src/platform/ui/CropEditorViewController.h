#pragma once
// The crop editor: a picture under a crop box, moved and zoomed until the
// box frames the part wanted; its done control renders that part at the
// output width (height after the box's aspect) and hands it to the done
// callback; its cancel control hands over nothing.
//
// Made from a layout resource (ui::Nib) whose controls name the actions
// "doneAction:", "cancelAction:", "resetAction:", "zoomInAction:" and
// "zoomOutAction:"; a subclass adds its own through actionForName and takes
// its outlets in setOutlet.
//
// The zoom is relative to the picture filling the box (1 after reset) and
// stays within the minimum and maximum. A picture that fills the box cannot
// be moved off any of its edges; one zoomed out below that stays inside it. The box as shown is
// fitted into the picture area when larger, keeping its aspect; the output does not change.
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/CropEditorView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class CropEditorViewController : public ViewController {
public:
    // (picture, cancelled): the crop at scale 1 and false after done; no
    // picture and true after cancel. Always on the main thread.
    using DoneCallback = std::function<void(std::shared_ptr<graphics::Image>, bool)>;
    // The bar of controls at the bottom of the view.
    static constexpr double kToolbarHeight = 50;

    ~CropEditorViewController() override;

    Size cropSize() const { return cropSize_; }
    void setCropSize(Size size);
    double minimumScale() const { return minimumScale_; }
    void setMinimumScale(double scale) { minimumScale_ = scale; }
    double maximumScale() const { return maximumScale_; }
    void setMaximumScale(double scale) { maximumScale_ = scale; }
    bool rotationEnabled() const { return rotationEnabled_; }
    void setRotationEnabled(bool enabled) { rotationEnabled_ = enabled; }
    double outputWidth() const { return outputWidth_; }
    void setOutputWidth(double width) { outputWidth_ = width; }
    std::shared_ptr<graphics::Image> sourceImage() const { return sourceImage_; }
    void setSourceImage(std::shared_ptr<graphics::Image> image);
    // Null: made from the source picture.
    void setPreviewImage(std::shared_ptr<graphics::Image> image);
    const DoneCallback& doneCallback() const { return doneCallback_; }
    void setDoneCallback(DoneCallback callback) { doneCallback_ = std::move(callback); }

    // The picture back to filling the box, centred, at zoom 1.
    void reset(bool animated);

    // --- input (the controls, gestures and tests) --------------------------
    // Moves the picture by a distance in view points.
    void panBy(double dx, double dy);
    // Zooms about the box's centre; the zoom stays within its limits.
    void zoomBy(double factor);
    double zoomScale() const { return zoom_; }
    // The done control: renders the crop off the main thread, then calls
    // the done callback on it. The view takes no touches meanwhile.
    void done();
    void cancel();
    bool isRendering() const { return rendering_; }

    void loadView() override;
    void viewDidLayoutSubviews() override;
    std::shared_ptr<CropEditorView> cropView() const { return cropView_; }

protected:
    CropEditorViewController(std::string nibName, std::string bundleDirectory);
    // Called when done starts rendering, and after the done callback.
    virtual void startTransformHook() {}
    virtual void endTransformHook() {}
    // The action a layout control names; nothing for a name not known.
    virtual std::function<void(Control&)> actionForName(const std::string& name);
    // A layout control named as an outlet.
    virtual void setOutlet(const std::string& /*name*/, const std::shared_ptr<Control>& /*c*/) {}

private:
    // Moves the picture back over the box after a move, zoom or new box.
    void keepPictureOverBox();
    // Where the picture and the box stand in the view, from the model.
    void updateCropView();
    Rect pictureArea() const;
    // The box as shown, and how many view points one box point takes.
    Rect shownBox(double* pointsPerBoxPoint) const;
    double fillScale() const;

    std::string nibName_, bundleDirectory_;
    Size cropSize_{300, 150};
    double minimumScale_ = 0.2, maximumScale_ = 10;
    bool rotationEnabled_ = true;
    double outputWidth_ = 300;
    std::shared_ptr<graphics::Image> sourceImage_, previewImage_;
    DoneCallback doneCallback_;
    // The picture's top-left corner in box points (the box's own top-left
    // is 0, 0), and the zoom.
    Point origin_;
    double zoom_ = 1;
    bool rendering_ = false;
    std::shared_ptr<CropEditorView> cropView_;
    // Controls whose y counts from the bottom: their distance from it.
    std::vector<std::pair<std::shared_ptr<Control>, double>> bottomControls_;
};

}  // namespace ui
